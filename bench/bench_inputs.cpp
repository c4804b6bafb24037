/*
 * Builds benchmark inputs from constants, so that runs can be compared. settings_with_checks
 * starts from full_settings and dates its check-ins back from bench_now, never from the real
 * clock.
 */
#include "bench_inputs.h"

#include <stdexcept>

#include "glimra/time_text.h"

namespace glimra::bench {

ZonedTime bench_now() {
  const auto instant = parse_rfc3339("2025-06-02T15:42:17.250+02:00");
  if (!instant) throw std::logic_error("bench moment does not read");
  return ZonedTime{find_time_zone("Europe/Berlin"), *instant};
}

Settings full_settings() {
  Settings settings;
  settings.solar.latitude = 52.52;
  settings.solar.longitude = 13.405;
  settings.life.birthDate = "1990-05-17";
  settings.macOS.statusItemSource = "week";
  return settings;
}

Settings settings_with_checks(int count) {
  Settings settings = full_settings();
  const auto now_seconds = date::floor<std::chrono::seconds>(bench_now().get_sys_time());
  const auto now = static_cast<double>(now_seconds.time_since_epoch().count());
  settings.awareness.checks.reserve(static_cast<std::size_t>(count));
  // Counting down stores the oldest check-in first: a count of 3 gives now minus 899.875, 599.875
  // and 299.875 seconds. Even values of i carry a bundle identifier, odd ones none.
  for (int i = count; i > 0; --i) {
    settings.awareness.checks.push_back(InteractionCheck{
        .timestamp = now - 300.0 * i + 0.125,
        .source = "day",
        .appName = "WezTerm",
        .bundleIdentifier = i % 2 == 0 ? std::optional<std::string>("com.github.wez.wezterm")
                                       : std::nullopt,
    });
  }
  return settings;
}

}  // namespace glimra::bench
