#pragma once

// The settings value: every user setting of glimra in one plain record, with the enumerations
// and their texts, the defaults, and the rules a value must pass before it is saved.

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <date/date.h>

namespace glimra {

enum class Period { Day, Week, Month, Quarter, Year, Life };
enum class WeekStart { Monday, Sunday };
enum class QuarterCycle { Calendar, JapanFiscal };
enum class Theme { Auto, Color, Catppuccin, TokyoNight, Gruvbox, Glimra, Monochrome };
enum class Motion { Full, Reduced, Off };

// One value of an enumeration: the text the settings file stores and the name the settings
// screen shows.
template <typename Enum>
struct EnumEntry {
  Enum value;
  std::string_view text;
  std::string_view name;
};

// One table per enumeration, in the order glimra offers the values: the pickers and the arrow
// keys of the settings screen, the refusal of `config set`, the shell completions and the manual
// page all go through them in this order. The file reader's messages list the texts in
// declaration order instead.
template <typename Enum>
struct EnumTable;

template <>
struct EnumTable<Period> {
  // The names are those of the menu-bar source, the one place a period is shown as a value.
  static constexpr std::array<EnumEntry<Period>, 6> entries{{
      {Period::Day, "day", "Waking day"},
      {Period::Week, "week", "Week"},
      {Period::Month, "month", "Month"},
      {Period::Quarter, "quarter", "Quarter"},
      {Period::Year, "year", "Year"},
      {Period::Life, "life", "Life"},
  }};
};
template <>
struct EnumTable<WeekStart> {
  static constexpr std::array<EnumEntry<WeekStart>, 2> entries{{
      {WeekStart::Monday, "monday", "Monday"},
      {WeekStart::Sunday, "sunday", "Sunday"},
  }};
};
template <>
struct EnumTable<QuarterCycle> {
  static constexpr std::array<EnumEntry<QuarterCycle>, 2> entries{{
      {QuarterCycle::Calendar, "calendar", "Calendar"},
      {QuarterCycle::JapanFiscal, "japanFiscal", "Japan fiscal"},
  }};
};
template <>
struct EnumTable<Theme> {
  // glimra's own theme right after the automatic choice, not where the enumeration has it.
  static constexpr std::array<EnumEntry<Theme>, 7> entries{{
      {Theme::Auto, "auto", "Auto"},
      {Theme::Glimra, "glimra", "Glimra"},
      {Theme::Color, "color", "Color"},
      {Theme::Catppuccin, "catppuccin", "Catppuccin"},
      {Theme::TokyoNight, "tokyoNight", "Tokyo Night"},
      {Theme::Gruvbox, "gruvbox", "Gruvbox"},
      {Theme::Monochrome, "monochrome", "Monochrome"},
  }};
};
template <>
struct EnumTable<Motion> {
  static constexpr std::array<EnumEntry<Motion>, 3> entries{{
      {Motion::Full, "full", "Full"},
      {Motion::Reduced, "reduced", "Reduced"},
      {Motion::Off, "off", "Off"},
  }};
};

// The enumeration's values in the order glimra offers them.
template <typename Enum>
constexpr std::span<const EnumEntry<Enum>> enum_entries() {
  return EnumTable<Enum>::entries;
}

// The table's entry of `value`; every value has one (checked below).
template <typename Enum>
constexpr const EnumEntry<Enum>& enum_entry(Enum value) {
  for (const EnumEntry<Enum>& entry : EnumTable<Enum>::entries) {
    if (entry.value == value) return entry;
  }
  return EnumTable<Enum>::entries.front();
}

template <typename Enum>
constexpr std::string_view to_text(Enum value) {
  return enum_entry(value).text;
}

// The name the settings screen shows ("Tokyo Night", "Japan fiscal").
template <typename Enum>
constexpr std::string_view display_name(Enum value) {
  return enum_entry(value).name;
}

// Exact, case-sensitive match against the enumeration's texts.
template <typename Enum>
constexpr std::optional<Enum> enum_from_text(std::string_view text) {
  for (const EnumEntry<Enum>& entry : EnumTable<Enum>::entries) {
    if (entry.text == text) return entry.value;
  }
  return std::nullopt;
}

// Every value of the enumeration, in declaration order.
template <typename Enum>
constexpr auto all_values() {
  std::array<Enum, EnumTable<Enum>::entries.size()> values{};
  for (std::size_t i = 0; i < values.size(); ++i) values[i] = static_cast<Enum>(i);
  return values;
}

// Each value of the enumeration exactly once, with a text and a name.
template <typename Enum>
consteval bool is_complete_table() {
  for (Enum value : all_values<Enum>()) {
    std::size_t found = 0;
    for (const EnumEntry<Enum>& entry : EnumTable<Enum>::entries) {
      if (entry.value == value) ++found;
      if (entry.text.empty() || entry.name.empty()) return false;
    }
    if (found != 1) return false;
  }
  return true;
}
static_assert(is_complete_table<Period>() && is_complete_table<WeekStart>() &&
              is_complete_table<QuarterCycle>() && is_complete_table<Theme>() &&
              is_complete_table<Motion>());

// A plain-text setting with a fixed list of texts, each with the name the settings screen shows.
struct NamedText {
  std::string_view text;
  std::string_view name;
};

// Accents of the menu-bar app, in the order it offers them. `macOS.accent` is text, not an
// enumeration: a file may hold anything there, and validation accepts only these.
inline constexpr std::array<NamedText, 7> kAccents{{
    {"glimra", "Glimra"},
    {"system", "System"},
    {"orange", "Orange"},
    {"blue", "Blue"},
    {"green", "Green"},
    {"purple", "Purple"},
    {"monochrome", "Monochrome"},
}};

inline constexpr std::size_t kMaxChecks = 500;

struct DaySettings {
  std::string start = "08:00";
  std::string end = "23:00";
  bool operator==(const DaySettings&) const = default;
};

struct WeekSettings {
  WeekStart startsOn = WeekStart::Monday;
  bool operator==(const WeekSettings&) const = default;
};

struct QuarterSettings {
  QuarterCycle cycle = QuarterCycle::Calendar;
  bool operator==(const QuarterSettings&) const = default;
};

struct SolarSettings {
  bool enabled = true;
  std::optional<double> latitude;
  std::optional<double> longitude;
  bool operator==(const SolarSettings&) const = default;
};

struct LifeSettings {
  std::optional<std::string> birthDate;
  std::string country = "Japan";
  double expectancyYears = 84.0;
  bool operator==(const LifeSettings&) const = default;
};

struct MacOsSettings {
  std::string accent = "glimra";
  std::uint8_t precision = 1;
  bool showRemaining = false;
  std::string statusItemSource = "day";
  bool operator==(const MacOsSettings&) const = default;
};

struct TuiSettings {
  Theme theme = Theme::Auto;
  Motion motion = Motion::Full;
  bool operator==(const TuiSettings&) const = default;
};

// One check-in of the shared log.
struct InteractionCheck {
  double timestamp = 0.0;  // seconds since the Unix epoch, whole milliseconds when we write it
  std::string source;
  std::optional<std::string> appName;
  std::optional<std::string> bundleIdentifier;  // written by the menu-bar app only
  bool operator==(const InteractionCheck&) const = default;
};

struct AwarenessSettings {
  std::uint16_t thresholdMinutes = 90;
  std::vector<std::string> collapsedSources;
  std::vector<InteractionCheck> checks;  // oldest first
  bool operator==(const AwarenessSettings&) const = default;
};

struct Settings {
  std::uint32_t version = 1;
  std::string timeZone = "local";
  DaySettings day;
  WeekSettings week;
  QuarterSettings quarter;
  SolarSettings solar;
  LifeSettings life;
  std::vector<Period> visible{Period::Day,     Period::Week, Period::Month,
                              Period::Quarter, Period::Year, Period::Life};
  MacOsSettings macOS;
  TuiSettings tui;
  AwarenessSettings awareness;
  bool operator==(const Settings&) const = default;
};

// Success, or the message of the first rule the value breaks.
std::expected<void, std::string> validate_settings(const Settings& settings);

// The rule validate_settings holds every check-in to: a finite, non-negative timestamp and a
// source that is not blank.
bool is_valid_check(const InteractionCheck& check);

// Minutes since midnight (0 to 1439) of a clock time written "HH:MM".
std::expected<int, std::string> parse_wall_time(std::string_view text);

// Minutes from `day.start` to `day.end`, across midnight when the end is not after the start;
// a whole day when either does not read as "HH:MM".
int waking_day_minutes(const DaySettings& day);

// A birth date as the settings file holds it: "YYYY-MM-DD" (month and day may have one digit),
// naming a day that exists.
std::optional<date::year_month_day> parse_birth_date(std::string_view text);

}  // namespace glimra
