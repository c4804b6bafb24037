#include "glimra/local_time.h"

#include <cstdlib>
#include <exception>

#include "glimra/internal_failure.h"

namespace glimra {
namespace {

// The date library reports an unknown name, and a machine without a zone database, by throwing.
const date::time_zone* find_zone(std::string_view name) {
  try {
    return date::locate_zone(name);
  } catch (const std::exception&) {
    return nullptr;
  }
}

const date::time_zone* system_zone() {
  try {
    return date::current_zone();
  } catch (const std::exception&) {
    return nullptr;
  }
}

}  // namespace

const date::time_zone* choose_time_zone(std::optional<std::string_view> tz_value) {
  if (tz_value) {
    std::string_view name = *tz_value;
    if (name.starts_with(':')) name.remove_prefix(1);
    if (!name.empty()) {
      if (const date::time_zone* zone = find_zone(name)) return zone;
    }
  }
  if (const date::time_zone* zone = system_zone()) return zone;
  if (const date::time_zone* zone = find_zone("UTC")) return zone;
  if (const date::time_zone* zone = find_zone("Etc/UTC")) return zone;
  // Without any zone there is no local date-time to compute with; the packages glimra depends
  // on include the zone database, so only a broken installation gets here.
  internal_failure("time zone database");
}

const date::time_zone* local_time_zone() {
  static const date::time_zone* const zone = [] {
    const char* value = std::getenv("TZ");
    return choose_time_zone(value ? std::optional<std::string_view>{value} : std::nullopt);
  }();
  return zone;
}

ZonedTime local_now() {
  const Instant now = date::floor<std::chrono::nanoseconds>(std::chrono::system_clock::now());
  return ZonedTime{local_time_zone(), now};
}

}  // namespace glimra
