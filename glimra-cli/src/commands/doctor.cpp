#include "commands/doctor.h"

#include <cstdio>
#include <fmt/format.h>

#include "calendar/calendar_sources.h"
#include "glimra/config_store.h"
#include "glimra/snapshot.h"
#include "glimra/utf8.h"

namespace glimra {

std::expected<std::string, std::string> doctor_report(const std::filesystem::path& path,
                                                      const Environment& environment) {
  const auto settings = ConfigStore::load_or_initialise(path);
  if (!settings) return std::unexpected(settings.error());
  if (auto valid = validate_settings(*settings); !valid) return std::unexpected(valid.error());
  const ZonedTime now = local_now(choose_time_zone(environment("TZ")));
  if (auto snapshot = compute_snapshot(*settings, now); !snapshot) {
    return std::unexpected(snapshot.error());
  }

  // calendars.json is checked only when it exists: without it, nothing about calendars is said.
  const std::filesystem::path calendars_file = calendar_settings_path(path);
  const auto calendars = load_calendar_settings(calendars_file);
  if (!calendars) return std::unexpected(calendars.error());
  std::string calendars_line;
  if (*calendars) {
    const std::size_t count = (*calendars)->calendars.size();
    calendars_line = fmt::format("Calendars: {} ({} calendar{}{})\n", calendars_file.string(), count,
                                 count == 1 ? "" : "s",
                                 find_calendar_reader(own_program_path())
                                     ? ""
                                     : fmt::format("; {} not found", kCalendarReaderName));
  }

  auto term = environment("TERM");
  if (!term || !is_valid_utf8(*term)) term = "unknown";
  return fmt::format(
      "Settings: {}\n"
      "Schema:   version {}\n"
      "Terminal: {}\n"
      "{}"
      "Status:   OK\n",
      path.string(), settings->version, *term, calendars_line);
}

std::expected<void, std::string> doctor(const std::filesystem::path& path,
                                        const Environment& environment) {
  const auto report = doctor_report(path, environment);
  if (!report) return std::unexpected(report.error());
  std::fwrite(report->data(), 1, report->size(), stdout);
  std::fflush(stdout);
  return {};
}

}  // namespace glimra
