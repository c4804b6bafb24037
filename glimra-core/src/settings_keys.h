#pragma once

// The keys of every record of the settings file, listed once for both of its readers so that
// they can never disagree on a name or on which keys a file must hold.
//
// `Keys<Record>::list<Make>()` gives the keys of one record: each reader passes its own `Make`,
// a type with
//   template <auto member> static constexpr auto field(std::string_view key, bool required);
// that turns one key into that reader's description of it, and gets an array of them back.

#include <array>
#include <string_view>

#include "glimra/settings.h"

namespace glimra::settings_keys {

template <typename T>
struct Keys;

// The record that `member`, a pointer to one of its members, belongs to.
template <typename Member>
struct MemberPointerTraits;
template <typename Record, typename Value>
struct MemberPointerTraits<Value Record::*> {
  using record = Record;
};
template <auto member>
using RecordOf = typename MemberPointerTraits<decltype(member)>::record;

// A record of the settings file: an object read key by key.
template <typename T>
concept Record = requires {
  sizeof(Keys<T>);
};

template <>
struct Keys<DaySettings> {
  template <typename Make>
  static constexpr auto list() {
    return std::array{Make::template field<&DaySettings::start>("start", false),
                      Make::template field<&DaySettings::end>("end", false)};
  }
};

template <>
struct Keys<WeekSettings> {
  template <typename Make>
  static constexpr auto list() {
    return std::array{Make::template field<&WeekSettings::startsOn>("startsOn", false)};
  }
};

template <>
struct Keys<QuarterSettings> {
  template <typename Make>
  static constexpr auto list() {
    return std::array{Make::template field<&QuarterSettings::cycle>("cycle", false)};
  }
};

template <>
struct Keys<SolarSettings> {
  template <typename Make>
  static constexpr auto list() {
    return std::array{Make::template field<&SolarSettings::enabled>("enabled", false),
                      Make::template field<&SolarSettings::latitude>("latitude", false),
                      Make::template field<&SolarSettings::longitude>("longitude", false)};
  }
};

template <>
struct Keys<LifeSettings> {
  template <typename Make>
  static constexpr auto list() {
    return std::array{
        Make::template field<&LifeSettings::birthDate>("birthDate", false),
        Make::template field<&LifeSettings::country>("country", false),
        Make::template field<&LifeSettings::expectancyYears>("expectancyYears", false)};
  }
};

template <>
struct Keys<MacOsSettings> {
  template <typename Make>
  static constexpr auto list() {
    return std::array{
        Make::template field<&MacOsSettings::accent>("accent", false),
        Make::template field<&MacOsSettings::precision>("precision", false),
        Make::template field<&MacOsSettings::showRemaining>("showRemaining", false),
        Make::template field<&MacOsSettings::statusItemSource>("statusItemSource", false)};
  }
};

template <>
struct Keys<TuiSettings> {
  template <typename Make>
  static constexpr auto list() {
    return std::array{Make::template field<&TuiSettings::theme>("theme", false),
                      Make::template field<&TuiSettings::motion>("motion", false)};
  }
};

// A check-in without its moment or its row is no check-in; the rest may be missing.
template <>
struct Keys<InteractionCheck> {
  template <typename Make>
  static constexpr auto list() {
    return std::array{
        Make::template field<&InteractionCheck::timestamp>("timestamp", true),
        Make::template field<&InteractionCheck::source>("source", true),
        Make::template field<&InteractionCheck::appName>("appName", false),
        Make::template field<&InteractionCheck::bundleIdentifier>("bundleIdentifier", false)};
  }
};

template <>
struct Keys<AwarenessSettings> {
  template <typename Make>
  static constexpr auto list() {
    return std::array{
        Make::template field<&AwarenessSettings::thresholdMinutes>("thresholdMinutes", false),
        Make::template field<&AwarenessSettings::collapsedSources>("collapsedSources", false),
        Make::template field<&AwarenessSettings::checks>("checks", false)};
  }
};

// The top level; "awareness" comes last, and its absence marks a file of an earlier layout.
template <>
struct Keys<Settings> {
  template <typename Make>
  static constexpr auto list() {
    return std::array{Make::template field<&Settings::version>("version", false),
                      Make::template field<&Settings::timeZone>("timeZone", false),
                      Make::template field<&Settings::day>("day", false),
                      Make::template field<&Settings::week>("week", false),
                      Make::template field<&Settings::quarter>("quarter", false),
                      Make::template field<&Settings::solar>("solar", false),
                      Make::template field<&Settings::life>("life", false),
                      Make::template field<&Settings::visible>("visible", false),
                      Make::template field<&Settings::macOS>("macOS", false),
                      Make::template field<&Settings::tui>("tui", false),
                      Make::template field<&Settings::awareness>("awareness", false)};
  }
};

// Row keys of an earlier layout ("counter:" and a number) that the current one no longer has:
// a file that holds one is cleaned up on its next save.
inline constexpr std::string_view kLegacyRowKeyPrefix = "counter:";

}  // namespace glimra::settings_keys
