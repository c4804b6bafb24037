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

// The texts of each enumeration, as stored in the settings file, in declaration order.
template <typename Enum>
struct EnumTexts;

template <>
struct EnumTexts<Period> {
  static constexpr std::array<std::string_view, 6> texts{"day",     "week", "month",
                                                         "quarter", "year", "life"};
};
template <>
struct EnumTexts<WeekStart> {
  static constexpr std::array<std::string_view, 2> texts{"monday", "sunday"};
};
template <>
struct EnumTexts<QuarterCycle> {
  static constexpr std::array<std::string_view, 2> texts{"calendar", "japanFiscal"};
};
template <>
struct EnumTexts<Theme> {
  static constexpr std::array<std::string_view, 7> texts{
      "auto", "color", "catppuccin", "tokyoNight", "gruvbox", "glimra", "monochrome"};
};
template <>
struct EnumTexts<Motion> {
  static constexpr std::array<std::string_view, 3> texts{"full", "reduced", "off"};
};

template <typename Enum>
constexpr std::string_view to_text(Enum value) {
  return EnumTexts<Enum>::texts[static_cast<std::size_t>(value)];
}

// Exact, case-sensitive match against the enumeration's texts.
template <typename Enum>
constexpr std::optional<Enum> enum_from_text(std::string_view text) {
  const auto& texts = EnumTexts<Enum>::texts;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (texts[i] == text) return static_cast<Enum>(i);
  }
  return std::nullopt;
}

// Every value of the enumeration, in declaration order.
template <typename Enum>
constexpr auto all_values() {
  std::array<Enum, EnumTexts<Enum>::texts.size()> values{};
  for (std::size_t i = 0; i < values.size(); ++i) values[i] = static_cast<Enum>(i);
  return values;
}

// Accent names of the menu-bar app, in the order it offers them.
inline constexpr std::array<std::string_view, 7> kAccentNames{
    "glimra", "system", "orange", "blue", "green", "purple", "monochrome"};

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

// Minutes since midnight (0 to 1439) of a clock time written "HH:MM".
std::expected<int, std::string> parse_wall_time(std::string_view text);

// Minutes from `day.start` to `day.end`, across midnight when the end is not after the start;
// a whole day when either does not read as "HH:MM".
int waking_day_minutes(const DaySettings& day);

// A birth date as the settings file holds it: "YYYY-MM-DD" (month and day may have one digit),
// naming a day that exists.
std::optional<date::year_month_day> parse_birth_date(std::string_view text);

}  // namespace glimra
