#pragma once

// The schema of the settings file: the keys of every record in the order the file lists them,
// each with the member it fills. The writer, both readers and `config set` all walk this one
// list, so that they can never disagree on a name, an order or which keys a file must hold.
//
// `Keys<Record>::list<Make>()` gives the keys of one record: each user passes its own `Make`, a
// type with
//   template <auto member, KeyTraits traits = {}>
//   static constexpr auto field(std::string_view key);
// that turns one key into that user's description of it, and gets an array of them back.
//
// `for_each_setting(visit)` walks every value below the records with its dotted key
// ("day.start", "visible"): the names of `config set`.

#include <array>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "glimra/settings.h"

namespace glimra::settings_schema {

struct KeyTraits {
  bool required = false;  // a file without the key does not load; else the default fills in
  bool settable = true;   // `config set` changes it by its dotted key
};
inline constexpr KeyTraits kRequired{.required = true};
// Kept in the file, but no command changes it: the version and zone have one valid value each,
// and the folded rows and the check-in log are the interactive view's to keep.
inline constexpr KeyTraits kFileOnly{.settable = false};

template <typename T>
struct Keys;

// The record that `member`, a pointer to one of its members, belongs to, and the member's type.
template <typename Member>
struct MemberPointerTraits;
template <typename Record, typename Value>
struct MemberPointerTraits<Value Record::*> {
  using record = Record;
  using value = Value;
};
template <auto member>
using RecordOf = typename MemberPointerTraits<decltype(member)>::record;
template <auto member>
using ValueOf = typename MemberPointerTraits<decltype(member)>::value;

// A record of the settings file: an object read key by key.
template <typename T>
concept Record = requires {
  sizeof(Keys<T>);
};

template <>
struct Keys<DaySettings> {
  template <typename Make>
  static constexpr auto list() {
    return std::array{Make::template field<&DaySettings::start>("start"),
                      Make::template field<&DaySettings::end>("end")};
  }
};

template <>
struct Keys<WeekSettings> {
  template <typename Make>
  static constexpr auto list() {
    return std::array{Make::template field<&WeekSettings::startsOn>("startsOn")};
  }
};

template <>
struct Keys<QuarterSettings> {
  template <typename Make>
  static constexpr auto list() {
    return std::array{Make::template field<&QuarterSettings::cycle>("cycle")};
  }
};

template <>
struct Keys<SolarSettings> {
  template <typename Make>
  static constexpr auto list() {
    return std::array{Make::template field<&SolarSettings::enabled>("enabled"),
                      Make::template field<&SolarSettings::latitude>("latitude"),
                      Make::template field<&SolarSettings::longitude>("longitude")};
  }
};

template <>
struct Keys<LifeSettings> {
  template <typename Make>
  static constexpr auto list() {
    return std::array{
        Make::template field<&LifeSettings::birthDate>("birthDate"),
        Make::template field<&LifeSettings::country>("country"),
        Make::template field<&LifeSettings::expectancyYears>("expectancyYears")};
  }
};

template <>
struct Keys<MacOsSettings> {
  template <typename Make>
  static constexpr auto list() {
    return std::array{
        Make::template field<&MacOsSettings::accent>("accent"),
        Make::template field<&MacOsSettings::precision>("precision"),
        Make::template field<&MacOsSettings::showRemaining>("showRemaining"),
        Make::template field<&MacOsSettings::statusItemSource>("statusItemSource")};
  }
};

template <>
struct Keys<TuiSettings> {
  template <typename Make>
  static constexpr auto list() {
    return std::array{Make::template field<&TuiSettings::theme>("theme"),
                      Make::template field<&TuiSettings::motion>("motion")};
  }
};

// A check-in without its moment or its row is no check-in; the rest may be missing.
template <>
struct Keys<InteractionCheck> {
  template <typename Make>
  static constexpr auto list() {
    return std::array{
        Make::template field<&InteractionCheck::timestamp, kRequired>("timestamp"),
        Make::template field<&InteractionCheck::source, kRequired>("source"),
        Make::template field<&InteractionCheck::appName>("appName"),
        Make::template field<&InteractionCheck::bundleIdentifier>("bundleIdentifier")};
  }
};

template <>
struct Keys<AwarenessSettings> {
  template <typename Make>
  static constexpr auto list() {
    return std::array{
        Make::template field<&AwarenessSettings::thresholdMinutes>("thresholdMinutes"),
        Make::template field<&AwarenessSettings::collapsedSources, kFileOnly>("collapsedSources"),
        Make::template field<&AwarenessSettings::checks, kFileOnly>("checks")};
  }
};

// The top level; "awareness" comes last, and its absence marks a file of an earlier layout.
template <>
struct Keys<Settings> {
  template <typename Make>
  static constexpr auto list() {
    return std::array{Make::template field<&Settings::version, kFileOnly>("version"),
                      Make::template field<&Settings::timeZone, kFileOnly>("timeZone"),
                      Make::template field<&Settings::day>("day"),
                      Make::template field<&Settings::week>("week"),
                      Make::template field<&Settings::quarter>("quarter"),
                      Make::template field<&Settings::solar>("solar"),
                      Make::template field<&Settings::life>("life"),
                      Make::template field<&Settings::visible>("visible"),
                      Make::template field<&Settings::macOS>("macOS"),
                      Make::template field<&Settings::tui>("tui"),
                      Make::template field<&Settings::awareness>("awareness")};
  }
};

// Row keys of an earlier layout ("counter:" and a number) that the current one no longer has:
// a file that holds one is cleaned up on its next save.
inline constexpr std::string_view kLegacyRowKeyPrefix = "counter:";

// One value below the records: its traits and the chain of members that leads to it from
// Settings.
template <KeyTraits traits, auto... path>
struct Setting {
  static constexpr KeyTraits kTraits = traits;
  static constexpr auto& in(Settings& settings) { return (settings .* ... .* path); }
  static constexpr const auto& in(const Settings& settings) { return (settings .* ... .* path); }
};

namespace detail {

template <typename Of, auto... path, typename Visit>
void walk_record(Visit& visit, const std::string& prefix);

template <typename Visit, auto... outer>
struct WalkKey {
  struct Step {
    std::string_view key;
    void (*walk)(Visit& visit, const std::string& dotted);
  };
  template <auto member, KeyTraits traits = KeyTraits{}>
  static constexpr Step field(std::string_view key) {
    return {key, [](Visit& visit, const std::string& dotted) {
              if constexpr (Record<ValueOf<member>>) {
                walk_record<ValueOf<member>, outer..., member>(visit, dotted + '.');
              } else {
                visit(Setting<traits, outer..., member>{}, dotted);
              }
            }};
  }
};

template <typename Of, auto... path, typename Visit>
void walk_record(Visit& visit, const std::string& prefix) {
  for (const auto& step : Keys<Of>::template list<WalkKey<Visit, path...>>()) {
    step.walk(visit, prefix + std::string(step.key));
  }
}

}  // namespace detail

// Calls visit(Setting<traits, path...>{}, dotted_key) for every value below the records, in the
// order the file lists them.
template <typename Visit>
void for_each_setting(Visit&& visit) {
  detail::walk_record<Settings>(visit, "");
}

}  // namespace glimra::settings_schema
