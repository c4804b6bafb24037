/*
 * Answers the calendar commands on Windows, where listing, adding and removing all return the same
 * refusal as their error, without looking at their arguments or touching a file. Only the doctor
 * line does any work: it looks for calendars.json beside the refusal text.
 */
#include "commands/calendars_command.h"

#include <fmt/format.h>

#include "glimra/calendar_settings.h"

namespace glimra {
namespace {

// The Windows program shows the calendar tool's events; the reader of calendars.json is a
// separate Linux program.
constexpr std::string_view kNotInThisBuild =
    "reading calendars directly is not part of the Windows build";

}  // namespace

// The signatures match the shared header, so callers need no platform check; they get the refusal
// through the usual error path.
std::expected<std::string, std::string> calendars_listing(const std::filesystem::path&,
                                                          const command::Calendars&,
                                                          const Environment&,
                                                          const std::filesystem::path&) {
  return std::unexpected(std::string{kNotInThisBuild});
}

std::expected<void, std::string> calendars(const std::filesystem::path&, const command::Calendars&,
                                           const Environment&) {
  return std::unexpected(std::string{kNotInThisBuild});
}

std::expected<void, std::string> calendars_add(const std::filesystem::path&,
                                               const command::CalendarsAdd&) {
  return std::unexpected(std::string{kNotInThisBuild});
}

std::expected<void, std::string> calendars_remove(const std::filesystem::path&,
                                                  const command::CalendarsRemove&) {
  return std::unexpected(std::string{kNotInThisBuild});
}

std::expected<std::string, std::string> calendars_doctor_line(
    const std::filesystem::path& settings_path) {
  const std::filesystem::path calendars_file = calendar_settings_path(settings_path);
  std::error_code error;
  // The error_code overload does not throw; a failed lookup counts as no file and gives no line.
  if (!std::filesystem::exists(calendars_file, error)) return std::string{};
  // The file is not opened, so even a malformed one yields this line and not an error.
  return fmt::format("Calendars: {} ({})\n", calendars_file.string(), kNotInThisBuild);
}

}  // namespace glimra
