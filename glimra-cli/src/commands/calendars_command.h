#pragma once

// `glimra calendars`: the calendars of calendars.json with their state and the day's events, as
// text or JSON; `calendars add` and `calendars remove`, which edit the file safely.

#include <expected>
#include <filesystem>
#include <string>

#include "calendar/calendar_reader.h"
#include "commands/arguments.h"
#include "system/environment.h"

namespace glimra {

// The listing for the settings at `settings_path`, read by the reader of `own_program`.
std::expected<std::string, std::string> calendars_listing(const std::filesystem::path& settings_path,
                                                          const command::Calendars& request,
                                                          const Environment& environment,
                                                          const std::filesystem::path& own_program);

// The listing and its two edits, written to standard output.
std::expected<void, std::string> calendars(const std::filesystem::path& settings_path,
                                           const command::Calendars& request,
                                           const Environment& environment);
std::expected<void, std::string> calendars_add(const std::filesystem::path& settings_path,
                                               const command::CalendarsAdd& request);
std::expected<void, std::string> calendars_remove(const std::filesystem::path& settings_path,
                                                  const command::CalendarsRemove& request);

// What `doctor` says of calendars.json: nothing without one, else a line that ends in a line
// break; a file that does not read is the error.
std::expected<std::string, std::string> calendars_doctor_line(
    const std::filesystem::path& settings_path);

}  // namespace glimra
