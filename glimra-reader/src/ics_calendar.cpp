#include "glimra/ics_calendar.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <system_error>
#include <unordered_map>

#include <libical/ical.h>

#include "day_filter.h"
#include "event_zone.h"
#include "glimra/meeting_link.h"
#include "glimra/time_text.h"

namespace glimra {
namespace {

using std::chrono::days;
using std::chrono::seconds;

struct ComponentFree {
  void operator()(icalcomponent* component) const { icalcomponent_free(component); }
};
using OwnedComponent = std::unique_ptr<icalcomponent, ComponentFree>;
struct IteratorFree {
  void operator()(icalrecur_iterator* iterator) const { icalrecur_iterator_free(iterator); }
};
using OwnedIterator = std::unique_ptr<icalrecur_iterator, IteratorFree>;

// The instants glimra can write; an instance outside them is never in a window.
const date::sys_seconds kEarliest{date::sys_days{date::year{1} / 1 / 1}};
const date::sys_seconds kLatest{date::sys_days{date::year{9999} / 12 / 31}};
// A length beyond this is cut to it (a DURATION of four billion weeks).
constexpr days kLongestLength{366 * 200};
// How many instances a single rule may produce: more than a day's worth of a rule repeating
// every second.
constexpr int kMaxRuleSteps = 100'000;

// An event's length: whole days counted on the wall clock of the event's zone (a day across a
// change to summer time is 23 hours), then exact seconds.
struct Length {
  days nominal{0};
  seconds exact{0};
};

// A time as a property writes it, made concrete.
struct WrittenTime {
  date::sys_seconds instant;
  date::local_seconds wall;  // in `zone`
  EventZone zone;
  bool is_date = false;
};

std::optional<date::local_seconds> wall_of(const icaltimetype& time) {
  if (time.year < 1 || time.year > 9999) return std::nullopt;
  const date::year_month_day day{date::year{time.year}, date::month(static_cast<unsigned>(time.month)),
                                 date::day(static_cast<unsigned>(time.day))};
  if (time.month < 1 || time.month > 12 || time.day < 1 || !day.ok()) return std::nullopt;
  if (time.is_date) return date::local_seconds{date::local_days{day}};
  if (time.hour < 0 || time.hour > 23 || time.minute < 0 || time.minute > 59 || time.second < 0 ||
      time.second > 60) {
    return std::nullopt;
  }
  return date::local_days{day} + std::chrono::hours{time.hour} + std::chrono::minutes{time.minute} +
         seconds{std::min(time.second, 59)};
}

bool equal_ignoring_case(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    return lower(x) == lower(y);
  });
}

std::string_view without_mailto(std::string_view address) {
  constexpr std::string_view kMailto = "mailto:";
  if (address.size() >= kMailto.size() && equal_ignoring_case(address.substr(0, kMailto.size()), kMailto)) {
    address.remove_prefix(kMailto.size());
  }
  return address;
}

std::optional<std::string> text_of(icalcomponent* component, icalproperty_kind kind,
                                   const char* (*value_of)(const icalproperty*)) {
  icalproperty* property = icalcomponent_get_first_property(component, kind);
  if (property == nullptr) return std::nullopt;
  const char* value = value_of(property);
  if (value == nullptr) return std::nullopt;
  return std::string{value};
}

// The values of the properties that hold a meeting's address and nothing else: CONFERENCE,
// then Google's and Microsoft's own, each property a value of its own.
std::vector<std::string_view> conference_values(icalcomponent* event) {
  std::vector<std::string_view> values;
  for (icalproperty* property = icalcomponent_get_first_property(event, ICAL_CONFERENCE_PROPERTY);
       property != nullptr;
       property = icalcomponent_get_next_property(event, ICAL_CONFERENCE_PROPERTY)) {
    if (const char* value = icalproperty_get_conference(property)) values.emplace_back(value);
  }
  for (const std::string_view name : {"X-GOOGLE-CONFERENCE", "X-MICROSOFT-SKYPETEAMSMEETINGURL"}) {
    for (icalproperty* property = icalcomponent_get_first_property(event, ICAL_X_PROPERTY);
         property != nullptr; property = icalcomponent_get_next_property(event, ICAL_X_PROPERTY)) {
      const char* x_name = icalproperty_get_x_name(property);
      const char* value = icalproperty_get_x(property);
      if (x_name != nullptr && value != nullptr && equal_ignoring_case(x_name, name)) {
        values.emplace_back(value);
      }
    }
  }
  return values;
}

// The meeting's address: the conference properties first, each a candidate of its own, then
// the URL, the location and the description.
std::optional<std::string> meeting_url_of(const std::vector<std::string_view>& conferences,
                                          const CalendarOccurrence& occurrence) {
  std::vector<MeetingLinkCandidate> candidates;
  for (const std::string_view value : conferences) {
    candidates.push_back({.text = value, .conference = true});
  }
  for (const auto* text : {&occurrence.url, &occurrence.location, &occurrence.description}) {
    if (*text) candidates.push_back({.text = **text});
  }
  return find_meeting_link(candidates);
}

bool is_private(icalcomponent* event) {
  icalproperty* property = icalcomponent_get_first_property(event, ICAL_CLASS_PROPERTY);
  if (property == nullptr) return false;
  const icalproperty_class value = icalproperty_get_class(property);
  return value == ICAL_CLASS_PRIVATE || value == ICAL_CLASS_CONFIDENTIAL;
}

bool is_cancelled(icalcomponent* event) {
  return icalcomponent_get_status(event) == ICAL_STATUS_CANCELLED;
}

bool is_free(icalcomponent* event) {
  icalproperty* transp = icalcomponent_get_first_property(event, ICAL_TRANSP_PROPERTY);
  if (transp == nullptr) return false;
  const icalproperty_transp value = icalproperty_get_transp(transp);
  return value == ICAL_TRANSP_TRANSPARENT || value == ICAL_TRANSP_TRANSPARENTNOCONFLICT;
}

// Reads one file's events: the series grouped by UID, each expanded over the window.
class EventReader {
 public:
  EventReader(icalcomponent* calendar, const IcsReadOptions& options, int& steps_left)
      : zone_names_(calendar), options_(options), steps_left_(steps_left) {}

  void read_series(const std::string& uid, icalcomponent* master,
                   const std::vector<icalcomponent*>& overrides,
                   std::vector<CalendarOccurrence>& out) {
    if (master != nullptr && is_cancelled(master)) return;
    shift_slack_ = seconds{0};
    std::set<date::sys_seconds> overridden;
    const std::optional<WrittenTime> master_start =
        master == nullptr ? std::nullopt : start_of(master);
    // An instance that gives no length of its own keeps the series'.
    const Length master_length = master_start ? length_of(master, *master_start).value_or(
                                                    default_length(*master_start))
                                              : Length{};
    // An override with RANGE=THISANDFUTURE changes its instance and every later one: they move
    // by as much as it moved, last as long and read as it does.
    struct LaterChange {
      date::sys_seconds from;
      seconds shift;
      Length length;
      icalcomponent* event;
    };
    std::vector<LaterChange> later_changes;
    for (icalcomponent* instance : overrides) {
      icalproperty* id = icalcomponent_get_first_property(instance, ICAL_RECURRENCEID_PROPERTY);
      const auto original = written_time(id, icalproperty_get_recurrenceid(id));
      const auto start = start_of(instance);
      if (!original || !start) continue;
      overridden.insert(original->instant);
      const Length length = length_of(instance, *start).value_or(
          master_start ? master_length : default_length(*start));
      emit(instance, uid, original->instant, start->instant, end_of(*start, length), start->is_date,
           out);
      icalparameter* range = icalproperty_get_first_parameter(id, ICAL_RANGE_PARAMETER);
      if (range != nullptr && icalparameter_get_range(range) == ICAL_RANGE_THISANDFUTURE) {
        const seconds shift = std::clamp(start->instant - original->instant,
                                         -seconds{kLongestLength}, seconds{kLongestLength});
        later_changes.push_back({original->instant, shift, length, instance});
        shift_slack_ = std::max(shift_slack_, shift < seconds{0} ? -shift : shift);
      }
    }
    if (!master_start) return;
    std::ranges::sort(later_changes, {}, &LaterChange::from);
    const std::set<date::sys_seconds> excluded = excluded_starts(master);
    const auto instances = instances_of(master, *master_start, master_length);
    for (const auto& [start, end] : instances) {
      if (excluded.contains(start) || overridden.contains(start)) continue;
      const auto after = std::ranges::upper_bound(later_changes, start, {}, &LaterChange::from);
      WrittenTime instance = *master_start;
      if (after == later_changes.begin()) {
        instance.instant = start;
        instance.wall = instance.zone.to_local(start);
        emit(master, uid, start, start, end.value_or(end_of(instance, master_length)),
             master_start->is_date, out);
        continue;
      }
      const LaterChange& change = *std::prev(after);
      instance.instant = std::clamp(start + change.shift, kEarliest, kLatest);
      instance.wall = instance.zone.to_local(instance.instant);
      emit(change.event, uid, start, instance.instant, end_of(instance, change.length),
           master_start->is_date, out);
    }
  }

 private:
  // A property's time with its own zone: a date or floating time is in the user's zone, a UTC
  // time in UTC, a TZID names its zone (one that names none is read as the user's).
  std::optional<WrittenTime> written_time(icalproperty* property, const icaltimetype& time) {
    if (property == nullptr || icaltime_is_null_time(time)) return std::nullopt;
    const std::optional<date::local_seconds> wall = wall_of(time);
    if (!wall) return std::nullopt;
    EventZone zone{options_.zone};
    if (!time.is_date && icaltime_is_utc(time)) {
      zone = EventZone{&TimeZone::utc()};
    } else if (!time.is_date) {
      icalparameter* tzid = icalproperty_get_first_parameter(property, ICAL_TZID_PARAMETER);
      if (tzid != nullptr) zone = zone_names_.find(icalparameter_get_tzid(tzid)).value_or(zone);
    }
    const date::sys_seconds instant = zone.to_instant(*wall);
    if (instant < kEarliest || instant > kLatest) return std::nullopt;
    return WrittenTime{.instant = instant, .wall = *wall, .zone = zone, .is_date = time.is_date != 0};
  }

  std::optional<WrittenTime> start_of(icalcomponent* event) {
    icalproperty* start = icalcomponent_get_first_property(event, ICAL_DTSTART_PROPERTY);
    return start == nullptr ? std::nullopt : written_time(start, icalproperty_get_dtstart(start));
  }

  static Length default_length(const WrittenTime& start) {
    return start.is_date ? Length{.nominal = days{1}} : Length{};
  }

  // What DTEND or DURATION says; nothing when the event has neither.
  std::optional<Length> length_of(icalcomponent* event, const WrittenTime& start) {
    if (icalproperty* end = icalcomponent_get_first_property(event, ICAL_DTEND_PROPERTY)) {
      const auto written = written_time(end, icalproperty_get_dtend(end));
      if (!written) return std::nullopt;
      if (start.is_date && written->is_date) {
        const auto span = date::floor<days>(written->wall) - date::floor<days>(start.wall);
        return Length{.nominal = std::clamp(span, days{0}, kLongestLength)};
      }
      return Length{.exact = std::clamp(written->instant - start.instant, seconds{0},
                                        seconds{kLongestLength})};
    }
    if (icalproperty* span = icalcomponent_get_first_property(event, ICAL_DURATION_PROPERTY)) {
      const icaldurationtype duration = icalproperty_get_duration(span);
      if (duration.is_neg) return Length{};
      const auto whole_days = std::min<long long>(7LL * duration.weeks + duration.days,
                                                  kLongestLength.count());
      const auto exact = std::min<long long>(
          3600LL * duration.hours + 60LL * duration.minutes + duration.seconds,
          seconds{kLongestLength}.count());
      return Length{.nominal = days{whole_days}, .exact = seconds{exact}};
    }
    return std::nullopt;
  }

  static date::sys_seconds end_of(const WrittenTime& start, const Length& length) {
    const date::sys_seconds end =
        length.nominal == days{0}
            ? start.instant
            : start.zone.to_instant(start.zone.to_local(start.instant) + length.nominal);
    return std::min(end + length.exact, kLatest);
  }

  std::set<date::sys_seconds> excluded_starts(icalcomponent* master) {
    std::set<date::sys_seconds> excluded;
    for (icalproperty* property = icalcomponent_get_first_property(master, ICAL_EXDATE_PROPERTY);
         property != nullptr;
         property = icalcomponent_get_next_property(master, ICAL_EXDATE_PROPERTY)) {
      if (const auto time = written_time(property, icalproperty_get_exdate(property))) {
        excluded.insert(time->instant);
      }
    }
    return excluded;
  }

  // Every start of the series near the window (DTSTART, the rules', RDATE's), with the end of
  // those that carry their own (an RDATE period).
  std::map<date::sys_seconds, std::optional<date::sys_seconds>> instances_of(
      icalcomponent* master, const WrittenTime& start, const Length& length) {
    std::map<date::sys_seconds, std::optional<date::sys_seconds>> starts;
    starts.emplace(start.instant, std::nullopt);
    for (icalproperty* rule = icalcomponent_get_first_property(master, ICAL_RRULE_PROPERTY);
         rule != nullptr; rule = icalcomponent_get_next_property(master, ICAL_RRULE_PROPERTY)) {
      expand_rule(icalproperty_get_rrule(rule), start, length, starts);
    }
    for (icalproperty* rdate = icalcomponent_get_first_property(master, ICAL_RDATE_PROPERTY);
         rdate != nullptr; rdate = icalcomponent_get_next_property(master, ICAL_RDATE_PROPERTY)) {
      const icaldatetimeperiodtype value = icalproperty_get_rdate(rdate);
      if (!icaltime_is_null_time(value.period.start)) {
        const auto from = written_time(rdate, value.period.start);
        if (!from) continue;
        std::optional<date::sys_seconds> end;
        if (!icaltime_is_null_time(value.period.end)) {
          if (const auto until = written_time(rdate, value.period.end)) end = until->instant;
        } else {
          const icaldurationtype duration = value.period.duration;
          end = from->instant + seconds{std::min<long long>(
                                    duration.is_neg ? 0
                                                    : 86400LL * (7LL * duration.weeks + duration.days) +
                                                          3600LL * duration.hours +
                                                          60LL * duration.minutes + duration.seconds,
                                    seconds{kLongestLength}.count())};
        }
        if (end) end = std::clamp(*end, from->instant, kLatest);
        starts.insert_or_assign(from->instant, end);
      } else if (const auto at = written_time(rdate, value.time)) {
        starts.emplace(at->instant, std::nullopt);
      }
    }
    return starts;
  }

  // The rule's starts whose instance can overlap the window. The rule runs on the wall clock of
  // the event's zone (a weekly 09:00 stays at 09:00 across a change to summer time); libical is
  // given floating times only, so that it converts no zone itself, and an UNTIL in UTC is
  // brought onto that wall clock first.
  // Where a rule can start walking: its instances repeat with a fixed period in the units of
  // its frequency, so it starts as many whole periods later as fit before the window, instead
  // of walking through years of instances (or, for one that repeats every second, through
  // hundreds of millions of them). Months and years move by whole years, keeping the day of
  // the month, except from February 29. With COUNT every instance counts.
  static date::local_seconds rule_start(const icalrecurrencetype& rule, int count,
                                        date::local_seconds start, date::local_seconds earliest) {
    if (count > 0 || earliest <= start) return start;
    const int interval = std::max<int>(rule.interval, 1);
    seconds unit{0};
    switch (rule.freq) {
      case ICAL_SECONDLY_RECURRENCE:
        unit = seconds{1};
        break;
      case ICAL_MINUTELY_RECURRENCE:
        unit = std::chrono::minutes{1};
        break;
      case ICAL_HOURLY_RECURRENCE:
        unit = std::chrono::hours{1};
        break;
      case ICAL_DAILY_RECURRENCE:
        unit = days{1};
        break;
      case ICAL_WEEKLY_RECURRENCE:
        unit = date::weeks{1};
        break;
      case ICAL_MONTHLY_RECURRENCE:
      case ICAL_YEARLY_RECURRENCE:
        return start_whole_years_later(start, earliest, interval);
      default:
        return start;
    }
    const seconds period = unit * interval;
    return start + (earliest - start) / period * period;
  }

  static date::local_seconds start_whole_years_later(date::local_seconds start,
                                                     date::local_seconds earliest, int interval) {
    const date::local_days start_day = date::floor<days>(start);
    const date::year_month_day day{start_day};
    if (day.month() == date::February && day.day() == date::day{29}) return start;
    const int years_before =
        (date::year_month_day{date::floor<days>(earliest)}.year() - day.year()).count() - 1;
    const int years = years_before / interval * interval;
    if (years <= 0) return start;
    return date::local_days{day + date::years{years}} + (start - start_day);
  }

  void expand_rule(icalrecurrencetype rule, const WrittenTime& start, const Length& length,
                   std::map<date::sys_seconds, std::optional<date::sys_seconds>>& starts) {
    if (rule.freq == ICAL_NO_RECURRENCE || !names_possible_days(rule)) return;
    // COUNT is counted here, DTSTART first even off the rule (libical leaves it out then), and
    // only among the days the day filter lets through.
    const int count = rule.count;
    rule.count = 0;
    const std::optional<DayFilter> day_filter = take_day_filter(rule);
    if (!icaltime_is_null_time(rule.until)) {
      const auto until = wall_of(rule.until);
      if (!until) return;
      date::local_seconds wall = *until;
      if (rule.until.is_date && !start.is_date) {
        wall += days{1} - seconds{1};
      } else if (!rule.until.is_date && icaltime_is_utc(rule.until)) {
        wall = start.zone.to_local(date::sys_seconds{until->time_since_epoch()});
      }
      rule.until = floating_time(wall, start.is_date);
    }
    const date::sys_seconds window_start =
        std::max(date::sys_seconds{date::floor<seconds>(options_.from)} - shift_slack_, kEarliest);
    const date::sys_seconds window_end =
        std::min(date::sys_seconds{date::ceil<seconds>(options_.to)} + shift_slack_, kLatest);
    // The longest an instance can last: a day of the wall clock is at most 25 hours.
    const seconds longest = length.nominal.count() * seconds{std::chrono::hours{25}} + length.exact;
    const date::local_seconds earliest_wall =
        start.zone.to_local(window_start) - longest - std::chrono::hours{3};
    OwnedIterator iterator{icalrecur_iterator_new(
        rule, floating_time(rule_start(rule, count, start.wall, earliest_wall), start.is_date))};
    if (!iterator) return;
    int counted = 1;
    for (int steps = 0; steps < kMaxRuleSteps && steps_left_ > 0; ++steps, --steps_left_) {
      const icaltimetype next = icalrecur_iterator_next(iterator.get());
      if (icaltime_is_null_time(next)) break;
      const auto wall = wall_of(next);
      if (!wall) break;
      if (*wall == start.wall) continue;
      const date::sys_seconds instant = start.zone.to_instant(*wall);
      if (instant >= window_end) break;
      if (day_filter && !day_filter->matches(date::year_month_day{date::floor<days>(*wall)})) continue;
      if (count > 0 && counted >= count) break;
      ++counted;
      if (instant + longest < window_start) continue;
      starts.emplace(instant, std::nullopt);
    }
  }

  bool declined_by_me(icalcomponent* event) const {
    for (icalproperty* attendee = icalcomponent_get_first_property(event, ICAL_ATTENDEE_PROPERTY);
         attendee != nullptr;
         attendee = icalcomponent_get_next_property(event, ICAL_ATTENDEE_PROPERTY)) {
      const char* address = icalproperty_get_attendee(attendee);
      if (address == nullptr) continue;
      icalparameter* state = icalproperty_get_first_parameter(attendee, ICAL_PARTSTAT_PARAMETER);
      if (state == nullptr || icalparameter_get_partstat(state) != ICAL_PARTSTAT_DECLINED) continue;
      for (const std::string& mine : options_.me) {
        if (equal_ignoring_case(without_mailto(address), without_mailto(mine))) return true;
      }
    }
    return false;
  }

  bool overlaps_window(date::sys_seconds start, date::sys_seconds end) const {
    const MillisInstant begins{start};
    const MillisInstant ends{end};
    if (begins >= options_.to) return false;
    return ends > options_.from || (ends == begins && begins >= options_.from);
  }

  void emit(icalcomponent* event, const std::string& uid, date::sys_seconds original,
            date::sys_seconds start, date::sys_seconds end, bool all_day,
            std::vector<CalendarOccurrence>& out) const {
    if (!overlaps_window(start, end) || is_cancelled(event) || declined_by_me(event)) return;
    const std::vector<std::string_view> conferences = conference_values(event);
    CalendarOccurrence& occurrence = out.emplace_back(CalendarOccurrence{
        .title = text_of(event, ICAL_SUMMARY_PROPERTY, icalproperty_get_summary).value_or(""),
        .start = MillisInstant{start},
        .end = MillisInstant{end},
        .all_day = all_day,
        .free = is_free(event),
        .key = uid + "/" + format_rfc3339(ZonedMillis{&TimeZone::utc(), MillisInstant{original}}),
        .url = text_of(event, ICAL_URL_PROPERTY, icalproperty_get_url),
        .description = text_of(event, ICAL_DESCRIPTION_PROPERTY, icalproperty_get_description),
        .location = text_of(event, ICAL_LOCATION_PROPERTY, icalproperty_get_location),
        .conference = conferences.empty() ? std::nullopt
                                          : std::optional<std::string>{conferences.front()},
        .meeting_url = std::nullopt,
        .is_private = is_private(event),
    });
    occurrence.meeting_url = meeting_url_of(conferences, occurrence);
  }

  ZoneNames zone_names_;
  const IcsReadOptions& options_;
  int& steps_left_;
  // How far a THISANDFUTURE change moves the series being expanded: its instances that far
  // outside the window can move into it.
  seconds shift_slack_{0};
};

struct Series {
  icalcomponent* master = nullptr;
  std::vector<icalcomponent*> overrides;
};

void read_calendar(icalcomponent* calendar, const IcsReadOptions& options, int& steps_left,
                   std::vector<CalendarOccurrence>& out) {
  std::vector<std::pair<std::string, Series>> series;
  std::unordered_map<std::string, std::size_t> by_uid;
  for (icalcomponent* event = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT);
       event != nullptr; event = icalcomponent_get_next_component(calendar, ICAL_VEVENT_COMPONENT)) {
    icalproperty* uid_property = icalcomponent_get_first_property(event, ICAL_UID_PROPERTY);
    const char* uid_text = uid_property == nullptr ? nullptr : icalproperty_get_uid(uid_property);
    const bool is_override =
        icalcomponent_get_first_property(event, ICAL_RECURRENCEID_PROPERTY) != nullptr;
    // Events without a UID are each a series of their own.
    if (uid_text == nullptr) {
      series.emplace_back("", Series{});
    } else if (const auto [found, added] = by_uid.try_emplace(uid_text, series.size()); added) {
      series.emplace_back(uid_text, Series{});
    } else {
      Series& known = series[found->second].second;
      if (!is_override && known.master != nullptr) continue;  // a second master is ignored
    }
    Series& current =
        uid_text == nullptr ? series.back().second : series[by_uid.at(uid_text)].second;
    if (is_override) {
      current.overrides.push_back(event);
    } else {
      current.master = event;
    }
  }
  EventReader reader{calendar, options, steps_left};
  for (const auto& [uid, one] : series) reader.read_series(uid, one.master, one.overrides, out);
}

void quiet_libical() {
  static const bool once = [] {
    icalerror_set_errors_are_fatal(0);
    return true;
  }();
  (void)once;
}

// `text` as libical reads it: up to its first NUL.
std::expected<std::vector<CalendarOccurrence>, std::string> read_terminated_text(
    const std::string& text, const IcsReadOptions& options) {
  quiet_libical();
  const OwnedComponent root{icalparser_parse_string(text.c_str())};
  std::vector<icalcomponent*> calendars;
  if (root && icalcomponent_isa(root.get()) == ICAL_VCALENDAR_COMPONENT) {
    calendars.push_back(root.get());
  } else if (root && icalcomponent_isa(root.get()) == ICAL_XROOT_COMPONENT) {
    for (icalcomponent* part = icalcomponent_get_first_component(root.get(), ICAL_VCALENDAR_COMPONENT);
         part != nullptr;
         part = icalcomponent_get_next_component(root.get(), ICAL_VCALENDAR_COMPONENT)) {
      calendars.push_back(part);
    }
  }
  if (calendars.empty()) return std::unexpected("not an iCalendar file");
  std::vector<CalendarOccurrence> occurrences;
  int steps_left = kMaxRecurrenceSteps;
  for (icalcomponent* calendar : calendars) read_calendar(calendar, options, steps_left, occurrences);
  std::ranges::stable_sort(occurrences, [](const CalendarOccurrence& a, const CalendarOccurrence& b) {
    return std::tie(a.start, a.title) < std::tie(b.start, b.title);
  });
  if (occurrences.size() > kMaxOccurrences) occurrences.resize(kMaxOccurrences);
  return occurrences;
}

}  // namespace

std::expected<std::vector<CalendarOccurrence>, std::string> read_ics_text(
    std::string_view text, const IcsReadOptions& options) {
  if (text.size() > kMaxCalendarFileBytes) return std::unexpected("larger than 32 MiB");
  return read_terminated_text(std::string{text}, options);
}

std::expected<std::vector<CalendarOccurrence>, std::string> read_ics_file(
    const std::filesystem::path& path, const IcsReadOptions& options) {
  std::error_code error;
  const auto size = std::filesystem::file_size(path, error);
  if (error) return std::unexpected("cannot be read: " + error.message());
  if (size > kMaxCalendarFileBytes) return std::unexpected("larger than 32 MiB");
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::unexpected("cannot be read");
  // Read no more than the limit even if the file grew since its size was taken.
  std::string text;
  text.reserve(static_cast<std::size_t>(size));
  char chunk[65536];
  while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
    text.append(chunk, static_cast<std::size_t>(in.gcount()));
    if (text.size() > kMaxCalendarFileBytes) return std::unexpected("larger than 32 MiB");
  }
  return read_terminated_text(text, options);
}

}  // namespace glimra
