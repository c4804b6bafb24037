#pragma once

// The rows of the settings screen: which setting each shows, how its value reads, what its
// arrow keys do and what Enter opens. The table is fixed; values are always read from the
// settings passed in, so a change by another writer shows on the next frame.

#include <array>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "glimra/settings.h"

namespace glimra::tui {

// In display order.
enum class SettingsRow : std::uint8_t {
  Day,
  Week,
  WeekStartsOn,
  Month,
  Quarter,
  QuarterCycle,
  Year,
  LifeEstimate,
  DayStart,
  DayEnd,
  SolarEnabled,
  Location,
  BirthDate,
  Country,
  LifeExpectancy,
  Display,
  DecimalPlaces,
  Accent,
  MenuBarSource,
  ReminderAfter,
  CheckHistory,
  Theme,
  Motion,
};

inline constexpr std::size_t kSettingsRowCount = 23;

constexpr std::array<SettingsRow, kSettingsRowCount> all_settings_rows() {
  std::array<SettingsRow, kSettingsRowCount> rows{};
  for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<SettingsRow>(i);
  return rows;
}

constexpr std::size_t row_index(SettingsRow row) { return static_cast<std::size_t>(row); }

// "VISIBLE PROGRESS", "WAKING DAY", ...: the title of the section the row belongs to.
std::string_view row_section(SettingsRow row);
std::string_view row_label(SettingsRow row);

// The value as the row shows it ("[x]", "08:00", "84.0 years", "12 checks · Enter to clear").
std::string row_value_text(SettingsRow row, const Settings& settings);

// What Enter does on the row.
enum class EnterAction : std::uint8_t {
  Step,  // the same as Right
  OpenPicker,
  OpenEditor,
  ClearHistory,  // with its two-press confirmation
};
EnterAction row_enter_action(SettingsRow row);

// What Left (-1), Right or Space (+1) do on the row.
enum class StepAction : std::uint8_t {
  Change,         // step_setting gives the changed copy
  PressEnter,     // nothing to step: the row is typed in an editor
  SaveUnchanged,  // the check history: saving the same settings tells whether the file moved on
};
StepAction row_step_action(SettingsRow row);

// The copy of `settings` after one step of a Change row, or the message when the stored value
// cannot be stepped. Rows of the other step actions come back unchanged.
std::expected<Settings, std::string> step_setting(SettingsRow row, const Settings& settings,
                                                  int direction);

// "HH:MM" moved by `minutes` around the clock. Each part is a whole number with an optional
// sign; messages "Invalid time", "Invalid hour", "Invalid minute".
std::expected<std::string, std::string> shifted_wall_time(std::string_view text, int minutes);

}  // namespace glimra::tui
