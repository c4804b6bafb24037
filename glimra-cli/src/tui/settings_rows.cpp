/*
 * Describes the rows of the settings screen: their section and label, their value as text, and
 * what Enter and a step do to them. The caller asks row_enter_action or row_step_action what kind
 * of action a row takes, and step_setting carries out a change on a copy of the settings. Rows
 * that show or hide a period are recognised first through visible_period, and the rest go through
 * a switch on the row. Lists wrap around at both ends, while the reminder and the life expectancy
 * stop at their limits. No state is kept between calls.
 */
#include "tui/settings_rows.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <functional>
#include <optional>

#include <fmt/format.h>

#include "glimra/life.h"

namespace glimra::tui {
namespace {

constexpr int kMinutesPerDay = 24 * 60;
constexpr int kTimeStepMinutes = 15;
constexpr double kMinExpectancy = 1.0;
constexpr double kMaxExpectancy = 150.0;
// Steps run through 0 to 3 decimal places, the same four values that the picker offers, so the two
// must change together.
constexpr int kPrecisionCount = 4;
constexpr int kReminderStep = 5;
// The reminder moves in steps of 5 minutes and stays between 5 minutes and 8 hours.
constexpr int kMinReminder = 5;
constexpr int kMaxReminder = 480;

struct RowInfo {
  std::string_view section;
  std::string_view label;
};

// Entries are found by position through row_index, so their order must follow that index. Too many
// entries do not compile, but too few leave empty texts at the end, and a swapped pair mislabels
// rows without any error.
constexpr std::array<RowInfo, kSettingsRowCount> kRowInfo{{
    {"VISIBLE PROGRESS", "Day"},
    {"VISIBLE PROGRESS", "Week"},
    {"VISIBLE PROGRESS", "Week starts on"},
    {"VISIBLE PROGRESS", "Month"},
    {"VISIBLE PROGRESS", "Quarter"},
    {"VISIBLE PROGRESS", "Quarter cycle"},
    {"VISIBLE PROGRESS", "Year"},
    {"VISIBLE PROGRESS", "Life estimate"},
    {"WAKING DAY", "Starts"},
    {"WAKING DAY", "Ends"},
    {"SUN", "Show sunrise and sunset"},
    {"SUN", "Location"},
    {"LIFE ESTIMATE", "Birth date"},
    {"LIFE ESTIMATE", "Country"},
    {"LIFE ESTIMATE", "Life expectancy"},
    {"APPEARANCE", "Display"},
    {"APPEARANCE", "Decimal places"},
    {"APPEARANCE", "Accent"},
    {"APPEARANCE", "Menu-bar source"},
    {"TIME AWARENESS", "Reminder after"},
    {"TIME AWARENESS", "Check history"},
    {"TERMINAL", "Theme"},
    {"TERMINAL", "Motion"},
}};

// An empty result means that the row is not a check box for a period. "Week starts on" and
// "Quarter cycle" sit among the period rows but belong to that group.
std::optional<Period> visible_period(SettingsRow row) {
  switch (row) {
    case SettingsRow::Day:
      return Period::Day;
    case SettingsRow::Week:
      return Period::Week;
    case SettingsRow::Month:
      return Period::Month;
    case SettingsRow::Quarter:
      return Period::Quarter;
    case SettingsRow::Year:
      return Period::Year;
    case SettingsRow::LifeEstimate:
      return Period::Life;
    default:
      return std::nullopt;
  }
}

std::string_view check_box(bool checked) { return checked ? "[x]" : "[ ]"; }

// The neighbour of the current value in a list that wraps around at both ends; a current value
// that is not in the list counts as the first entry.
template <typename List, typename Value, typename Projection = std::identity>
const auto& stepped_entry(const List& list, const Value& current, int direction,
                          Projection projection = {}) {
  const auto found = std::ranges::find(list, current, projection);
  // The size is made signed so that a step back from index 0 can go negative. The list must not be
  // empty, since the size is the divisor below.
  const auto size = static_cast<std::ptrdiff_t>(std::ranges::size(list));
  const std::ptrdiff_t index =
      found == std::ranges::end(list) ? 0 : found - std::ranges::begin(list);
  // The remainder keeps the sign of the dividend: in a list of 4, a step of -1 from index 0 gives
  // -1, and adding 4 gives 3. A step of 1 from index 3 gives 0.
  std::ptrdiff_t next = (index + direction) % size;
  if (next < 0) next += size;
  // The result refers into the list, so callers copy what they need from it while the list still
  // exists.
  return list[static_cast<std::size_t>(next)];
}

// The neighbour of an enumeration's value in the order the table offers them.
template <typename Enum>
Enum stepped_value(Enum current, int direction) {
  return stepped_entry(enum_entries<Enum>(), current, direction, &EnumEntry<Enum>::value).value;
}

std::optional<int> parse_signed_whole(std::string_view text) {
  // from_chars reads a minus sign but not a plus sign.
  if (text.starts_with('+')) {
    text.remove_prefix(1);
    // Without this test "+-5" would read as -5 once the plus sign is gone.
    if (text.starts_with('-')) return std::nullopt;
  }
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text has to be the number. "5x" stops early, an empty text has no digits and a
  // number too large for int reports an error, so all three give no value.
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

void toggle_visible(std::vector<Period>& visible, Period period) {
  // Hiding removes every copy of the period, so a list with duplicates is also cleared by one
  // toggle.
  if (std::ranges::find(visible, period) != visible.end()) {
    std::erase(visible, period);
    return;
  }
  visible.push_back(period);
  // Sorting puts a period shown again back at its place in the enumeration's order, whatever order
  // the rows were toggled in.
  std::ranges::sort(visible);
}

// A stored source that names no period shows as the first.
std::string source_label(std::string_view key) {
  return std::string(display_name(enum_from_text<Period>(key).value_or(Period::Day)));
}

std::string location_text(const SolarSettings& solar) {
  // One coordinate alone does not count as a location. A complete pair is shown with four
  // decimals, so 1.5 and -2.25 read "1.5000, -2.2500".
  if (!solar.latitude || !solar.longitude) return "Not configured";
  return fmt::format("{:.4f}, {:.4f}", *solar.latitude, *solar.longitude);
}

std::expected<void, std::string> step_wall_time(std::string& time, int direction) {
  // The time is replaced only after the shift has succeeded, so text that does not read stays as
  // it was.
  auto shifted = shifted_wall_time(time, direction * kTimeStepMinutes);
  if (!shifted) return std::unexpected(std::move(shifted.error()));
  time = std::move(*shifted);
  return {};
}

// One year less or more, kept within the steps' range of 1 to 150. The settings allow any
// value above 0, so a value below 1 stays where it is on the way down instead of being raised
// to 1: a step never moves a value the wrong way.
double stepped_expectancy(double years, int direction) {
  const double stepped = std::clamp(years + direction, kMinExpectancy, kMaxExpectancy);
  // The clamp can turn a step around at either end. From 0.5 down it gives 1, and from 200 up it
  // gives 150, so both keep the old value. From 200 down it gives 150, which is the right
  // direction and is accepted.
  if (direction < 0 ? stepped > years : stepped < years) return years;
  return stepped;
}

}  // namespace

std::string_view row_section(SettingsRow row) { return kRowInfo[row_index(row)].section; }

std::string_view row_label(SettingsRow row) { return kRowInfo[row_index(row)].label; }

std::string row_value_text(SettingsRow row, const Settings& settings) {
  // Period rows are answered here, before the switch, which therefore has no cases for them.
  if (const auto period = visible_period(row)) {
    return std::string(
        check_box(std::ranges::find(settings.visible, *period) != settings.visible.end()));
  }
  switch (row) {
    case SettingsRow::WeekStartsOn:
      return std::string(display_name(settings.week.startsOn));
    case SettingsRow::QuarterCycle:
      return std::string(display_name(settings.quarter.cycle));
    case SettingsRow::DayStart:
      return settings.day.start;
    case SettingsRow::DayEnd:
      return settings.day.end;
    case SettingsRow::SolarEnabled:
      return std::string(check_box(settings.solar.enabled));
    case SettingsRow::Location:
      return location_text(settings.solar);
    case SettingsRow::BirthDate:
      return settings.life.birthDate.value_or("Not configured");
    case SettingsRow::Country:
      // The stored text is shown as it is, so a country outside the presets still appears.
      return settings.life.country;
    case SettingsRow::LifeExpectancy:
      return fmt::format("{:.1f} years", settings.life.expectancyYears);
    case SettingsRow::Display:
      return settings.macOS.showRemaining ? "Remaining" : "Elapsed";
    case SettingsRow::DecimalPlaces:
      return fmt::format("{}", settings.macOS.precision);
    case SettingsRow::Accent:
      return settings.macOS.accent;
    case SettingsRow::MenuBarSource:
      return source_label(settings.macOS.statusItemSource);
    case SettingsRow::ReminderAfter:
      return fmt::format("{} min", settings.awareness.thresholdMinutes);
    case SettingsRow::CheckHistory:
      return fmt::format("{} checks · Enter to clear", settings.awareness.checks.size());
    case SettingsRow::Theme:
      return std::string(display_name(settings.tui.theme));
    case SettingsRow::Motion:
      return std::string(display_name(settings.tui.motion));
    default:
      return {};
  }
}

// The rows that open a picker must be those for which picker_options has a list. Rows left to the
// default change in place on Enter, such as the check boxes and the menu-bar source.
EnterAction row_enter_action(SettingsRow row) {
  switch (row) {
    case SettingsRow::WeekStartsOn:
    case SettingsRow::QuarterCycle:
    case SettingsRow::Country:
    case SettingsRow::Display:
    case SettingsRow::DecimalPlaces:
    case SettingsRow::Accent:
    case SettingsRow::Theme:
    case SettingsRow::Motion:
      return EnterAction::OpenPicker;
    case SettingsRow::DayStart:
    case SettingsRow::DayEnd:
    case SettingsRow::Location:
    case SettingsRow::BirthDate:
    case SettingsRow::LifeExpectancy:
      return EnterAction::OpenEditor;
    case SettingsRow::CheckHistory:
      return EnterAction::ClearHistory;
    default:
      return EnterAction::Step;
  }
}

StepAction row_step_action(SettingsRow row) {
  switch (row) {
    // A location or a birth date has no neighbouring value to step to, so a step acts like Enter,
    // which opens the editor for both.
    case SettingsRow::Location:
    case SettingsRow::BirthDate:
      return StepAction::PressEnter;
    case SettingsRow::CheckHistory:
      return StepAction::SaveUnchanged;
    default:
      return StepAction::Change;
  }
}

std::expected<std::string, std::string> shifted_wall_time(std::string_view text, int minutes) {
  // The text splits at the first colon, so "08:30:00" leaves "30:00" as the minute and is refused.
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos) return std::unexpected("Invalid time");
  const auto hour = parse_signed_whole(text.substr(0, colon));
  if (!hour) return std::unexpected("Invalid hour");
  const auto minute = parse_signed_whole(text.substr(colon + 1));
  if (!minute) return std::unexpected("Invalid minute");
  // The sum is made in 64 bits because the hour may be any int, and 60 times a large one would
  // overflow.
  const std::int64_t total = std::int64_t{*hour} * 60 + *minute + minutes;
  // The time wraps at midnight. "23:50" plus 15 is 1445 minutes, which leaves 5 and gives "00:05",
  // while "00:05" minus 15 is -10, which becomes 1430 and gives "23:50". An hour past 23 is folded
  // in the same way, so "25:00" plus 15 gives "01:15".
  std::int64_t wrapped = total % kMinutesPerDay;
  if (wrapped < 0) wrapped += kMinutesPerDay;
  return fmt::format("{:02}:{:02}", wrapped / 60, wrapped % 60);
}

std::expected<Settings, std::string> step_setting(SettingsRow row, const Settings& settings,
                                                  int direction) {
  Settings changed = settings;
  if (const auto period = visible_period(row)) {
    // A check box has two states, so the direction does not matter here, nor for the solar and
    // display rows below.
    toggle_visible(changed.visible, *period);
    return changed;
  }
  switch (row) {
    case SettingsRow::WeekStartsOn:
      changed.week.startsOn = stepped_value(changed.week.startsOn, direction);
      break;
    case SettingsRow::QuarterCycle:
      changed.quarter.cycle = stepped_value(changed.quarter.cycle, direction);
      break;
    case SettingsRow::DayStart:
    case SettingsRow::DayEnd: {
      // A reference into the copy lets one branch serve both times. If the stored time does not
      // read, the error is returned and the copy is dropped.
      std::string& time = row == SettingsRow::DayStart ? changed.day.start : changed.day.end;
      if (auto stepped = step_wall_time(time, direction); !stepped) {
        return std::unexpected(std::move(stepped.error()));
      }
      break;
    }
    case SettingsRow::SolarEnabled:
      changed.solar.enabled = !changed.solar.enabled;
      break;
    case SettingsRow::Country: {
      const LifeExpectancyPreset& preset = stepped_entry(
          kLifeExpectancyPresets, changed.life.country, direction, &LifeExpectancyPreset::country);
      changed.life.country = std::string(preset.country);
      // The years follow the country, as they do in the picker, so a step here replaces an
      // expectancy that was typed by hand.
      changed.life.expectancyYears = preset.years;
      break;
    }
    case SettingsRow::LifeExpectancy:
      changed.life.expectancyYears = stepped_expectancy(changed.life.expectancyYears, direction);
      break;
    case SettingsRow::Display:
      changed.macOS.showRemaining = !changed.macOS.showRemaining;
      break;
    case SettingsRow::DecimalPlaces: {
      // The sum is an int, so it can go below zero before the cast: 0 with a step of -1 gives -1
      // and becomes 3, and 3 with a step of 1 gives 4 % 4 = 0.
      const int next = (changed.macOS.precision + direction) % kPrecisionCount;
      changed.macOS.precision = static_cast<std::uint8_t>(next < 0 ? next + kPrecisionCount : next);
      break;
    }
    case SettingsRow::Accent:
      changed.macOS.accent = std::string(
          stepped_entry(kAccents, changed.macOS.accent, direction, &NamedText::text).text);
      break;
    case SettingsRow::MenuBarSource:
      // A stored source that names no period counts as the first entry, in line with what
      // source_label shows, so a step forward goes to the second.
      changed.macOS.statusItemSource = std::string(
          stepped_entry(enum_entries<Period>(), changed.macOS.statusItemSource, direction,
                        &EnumEntry<Period>::text)
              .text);
      break;
    case SettingsRow::ReminderAfter:
      changed.awareness.thresholdMinutes = static_cast<std::uint16_t>(
          std::clamp(changed.awareness.thresholdMinutes + direction * kReminderStep, kMinReminder,
                     kMaxReminder));
      break;
    case SettingsRow::Theme:
      changed.tui.theme = stepped_value(changed.tui.theme, direction);
      break;
    case SettingsRow::Motion:
      changed.tui.motion = stepped_value(changed.tui.motion, direction);
      break;
    default:
      // Rows without a step of their own return an unchanged copy, not an error.
      break;
  }
  return changed;
}

}  // namespace glimra::tui
