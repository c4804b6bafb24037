/*
 * Runs the steps a status report depends on, from loading and validating the settings to computing
 * one snapshot, and turns the outcome into a short text. The first step that fails ends the run
 * with its message, and doctor prints only a finished report.
 */
#include "commands/doctor.h"

#include <cstdio>
#include <fmt/format.h>

#include "commands/calendars_command.h"
#include "glimra/config_store.h"
#include "glimra/snapshot.h"
#include "glimra/utf8.h"
#include "system/standard_output.h"

namespace glimra {

std::expected<std::string, std::string> doctor_report(const std::filesystem::path& path,
                                                      const Environment& environment) {
  const auto settings = ConfigStore::load_or_initialise(path);
  if (!settings) return std::unexpected(settings.error());
  if (auto valid = validate_settings(*settings); !valid) return std::unexpected(valid.error());
  const ZonedTime now = local_now(choose_time_zone(environment("TZ")));
  // Only success counts here: the rows are dropped when the if ends.
  if (auto snapshot = compute_snapshot(*settings, now); !snapshot) {
    return std::unexpected(snapshot.error());
  }

  // The format below adds no line feed after this text, so it has to end its own line.
  const auto calendars_line = calendars_doctor_line(path);
  if (!calendars_line) return std::unexpected(calendars_line.error());

  auto term = environment("TERM");
  if (!term || !is_valid_utf8(*term)) term = "unknown";
  return fmt::format(
      "Settings: {}\n"
      "Schema:   version {}\n"
      "Terminal: {}\n"
      "{}"
      "Status:   OK\n",
      path.string(), settings->version, *term, *calendars_line);
}

std::expected<void, std::string> doctor(const std::filesystem::path& path,
                                        const Environment& environment) {
  const auto report = doctor_report(path, environment);
  if (!report) return std::unexpected(report.error());
  (void)write_standard_stream(stdout, *report);
  return {};
}

}  // namespace glimra
