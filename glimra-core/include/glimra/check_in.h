#pragma once

// The check-in log: every opening of the interactive view appends one check-in to
// `awareness.checks` in the shared settings file, safely against other writers.

#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "glimra/settings.h"

namespace glimra {

inline constexpr std::string_view kCheckInKeptChanging =
    "configuration kept changing externally; could not record this check-in";

// What a check-in records about its moment, taken once so that every retry carries the moment
// the view was opened.
struct CheckInMoment {
  double timestamp = 0.0;  // seconds since the Unix epoch, whole milliseconds
  std::string appName;
};

// The clock to the whole millisecond, and the terminal's name as TERM_PROGRAM gives it
// (`term_program`: "Terminal" when unset or not UTF-8, an empty name kept as it is).
CheckInMoment current_check_in_moment(std::optional<std::string_view> term_program);

// Appends a check-in and returns the settings that now hold it. Retries twice when another
// writer changed the file meanwhile. `before_save`, when given, runs between the load and the
// save of every attempt (tests use it to stand in for another process).
std::expected<Settings, std::string> record_check_in(
    const std::filesystem::path& path, const CheckInMoment& moment,
    const std::function<void()>& before_save = {});

// Empties the log of `current` and saves against it, without retry. When the log is already
// empty nothing is saved and `current` comes back as it was.
std::expected<Settings, std::string> clear_check_history(const std::filesystem::path& path,
                                                         const Settings& current);

}  // namespace glimra
