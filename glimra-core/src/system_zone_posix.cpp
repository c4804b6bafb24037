#include <climits>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>

#include "glimra/local_time.h"

namespace glimra {
namespace {

constexpr const char* kLocalTimeFile = "/etc/localtime";
constexpr const char* kTimeZoneNameFile = "/etc/timezone";

// The zone /etc/localtime links to, named by the part of the link's target after "zoneinfo/".
const TimeZone* linked_zone() {
  struct stat status{};
  if (::lstat(kLocalTimeFile, &status) != 0 || !S_ISLNK(status.st_mode)) return nullptr;
  char resolved[PATH_MAX];
  if (::realpath(kLocalTimeFile, resolved) == nullptr) return nullptr;
  const std::string_view target = resolved;
  constexpr std::string_view kFolderName = "zoneinfo/";
  const std::size_t folder = target.rfind(kFolderName);
  if (folder == std::string_view::npos) return nullptr;
  return zone_from_file(resolved, target.substr(folder + kFolderName.size()));
}

const TimeZone* named_zone() {
  std::ifstream file(kTimeZoneNameFile);
  std::string name;
  if (!std::getline(file, name)) return nullptr;
  while (!name.empty() && (name.back() == ' ' || name.back() == '\r')) name.pop_back();
  return find_time_zone(name);
}

// TZ as the C library reads it, so that glimra and `date` in the same shell agree: after an
// optional ':', a zone file (a path, or a name in the zone folder) when there is one, else a
// POSIX rule. Relative names stay plain names of the zone folder.
const TimeZone* zone_of_tz(std::string_view value) {
  if (value.starts_with(':')) value.remove_prefix(1);
  const TimeZone* file_zone = value.starts_with('/')
                                  ? zone_from_file(std::string{value}, value)
                                  : find_time_zone(value);
  if (file_zone) return file_zone;
  return zone_from_rule(value);
}

}  // namespace

const TimeZone* system_time_zone() {
  if (const TimeZone* zone = linked_zone()) return zone;
  // A copied file wins over /etc/timezone, which may not have been kept up with it: `date` reads
  // the file.
  if (const TimeZone* zone = zone_from_file(kLocalTimeFile, "localtime")) return zone;
  return named_zone();
}

const TimeZone* choose_time_zone(std::optional<std::string_view> tz_value) {
  if (tz_value) {
    if (const TimeZone* zone = zone_of_tz(*tz_value)) return zone;
  }
  if (const TimeZone* zone = system_time_zone()) return zone;
  if (const TimeZone* zone = find_time_zone("UTC")) return zone;
  // A machine without zone files still has UTC.
  return &TimeZone::utc();
}

}  // namespace glimra
