#include "glimra/time_zone.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <mutex>

#include "zone_file.h"

namespace glimra {
namespace {

using std::chrono::hours;
using std::chrono::minutes;
using std::chrono::seconds;

// The C library's daylight time rules for a TZ text that names daylight time without them.
constexpr std::string_view kDefaultDstRules = ",M3.2.0,M11.1.0";

// Local time offsets stay within a day and two hours of UTC (RFC 8536 allows -25 to +26 hours).
constexpr hours kOffsetReach{26};
constexpr seconds kLowestOffset = -hours{25};

const date::sys_seconds kEarliest{date::sys_days{date::year::min() / date::January / 1}};
const date::sys_seconds kLatest{date::sys_days{date::year::max() / date::December / 31}};

// Big-endian fields of a TZif file, read front to back.
class ByteReader {
 public:
  explicit ByteReader(std::string_view bytes) : bytes_(bytes) {}

  bool has(std::size_t count) const { return bytes_.size() - at_ >= count; }
  std::string_view take(std::size_t count) {
    const std::string_view taken = bytes_.substr(at_, count);
    at_ += count;
    return taken;
  }
  std::int64_t number(std::size_t width) {  // width 1, 4 or 8; signed for 4 and 8
    std::uint64_t value = 0;
    for (const char c : take(width)) value = value << 8 | static_cast<unsigned char>(c);
    if (width == 4) return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
    return static_cast<std::int64_t>(value);
  }
  std::string_view rest() const { return bytes_.substr(at_); }

 private:
  std::string_view bytes_;
  std::size_t at_ = 0;
};

struct TzifCounts {
  std::int64_t ut_flags = 0;
  std::int64_t std_flags = 0;
  std::int64_t leaps = 0;
  std::int64_t transitions = 0;
  std::int64_t types = 0;
  std::int64_t abbrev_bytes = 0;

  std::int64_t data_bytes(std::int64_t time_width) const {
    return transitions * time_width + transitions + types * 6 + abbrev_bytes +
           leaps * (time_width + 4) + std_flags + ut_flags;
  }
};

// "TZif", the version, fifteen reserved bytes and six counts, followed by data with times
// `time_width` bytes wide.
std::optional<TzifCounts> read_header(ByteReader& reader, std::int64_t time_width,
                                      char& version) {
  if (!reader.has(44) || reader.take(4) != "TZif") return std::nullopt;
  version = reader.take(1)[0];
  reader.take(15);
  TzifCounts counts;
  for (std::int64_t* count : {&counts.ut_flags, &counts.std_flags, &counts.leaps,
                              &counts.transitions, &counts.types, &counts.abbrev_bytes}) {
    *count = reader.number(4);
    if (*count < 0) return std::nullopt;
  }
  if (counts.types < 1 || counts.types > 256 || counts.abbrev_bytes < 1) return std::nullopt;
  if (!reader.has(static_cast<std::size_t>(counts.data_bytes(time_width)))) return std::nullopt;
  return counts;
}

// Yearly transitions of a rule as instants, for the years around `year`, in time order; at
// equal instants the end of daylight time comes first, so that a rule with daylight time all
// year ends in daylight time.
struct RuleTransition {
  date::sys_seconds at;
  bool to_dst = false;
};

date::local_seconds moment_in(date::year year, const ZoneRule::Moment& moment) {
  using Kind = ZoneRule::Moment::Kind;
  const date::local_days new_year{year / date::January / 1};
  switch (moment.kind) {
    case Kind::Julian1: {
      // February 29 is never counted: day 60 is March 1 in every year.
      const int leap_day = year.is_leap() && moment.day > 59 ? 1 : 0;
      return new_year + date::days{moment.day - 1 + leap_day} + moment.time;
    }
    case Kind::Julian0: return new_year + date::days{moment.day} + moment.time;
    case Kind::MonthWeekDay: break;
  }
  const date::month month{static_cast<unsigned>(moment.month)};
  const date::weekday weekday{static_cast<unsigned>(moment.weekday)};
  const date::local_days day =
      moment.week == 5
          ? date::local_days{year / month / weekday[date::last]}
          : date::local_days{year / month / weekday[static_cast<unsigned>(moment.week)]};
  return day + moment.time;
}

std::array<RuleTransition, 6> rule_transitions(const ZoneRule& rule, date::year year) {
  std::array<RuleTransition, 6> transitions;
  std::size_t i = 0;
  for (const date::year y : {year - date::years{1}, year, year + date::years{1}}) {
    const date::local_seconds start = moment_in(y, rule.dst_start);
    const date::local_seconds end = moment_in(y, rule.dst_end);
    transitions[i++] = {date::sys_seconds{start.time_since_epoch() - rule.std_offset}, true};
    transitions[i++] = {date::sys_seconds{end.time_since_epoch() - rule.dst_offset}, false};
  }
  std::ranges::sort(transitions, [](const RuleTransition& a, const RuleTransition& b) {
    return a.at < b.at || (a.at == b.at && !a.to_dst && b.to_dst);
  });
  return transitions;
}

date::sys_info make_info(date::sys_seconds begin, date::sys_seconds end, seconds offset,
                         bool is_dst, const std::string& abbrev) {
  // Files do not tell how much of the offset is daylight saving; like the date library's own
  // zones, a non-zero save only says that it is daylight time.
  return date::sys_info{begin, end, offset, is_dst ? minutes{1} : minutes{0}, abbrev};
}

// A zone name as the zone folder holds it: relative, without empty, "." or ".." parts and
// without hidden files.
bool is_plain_zone_name(std::string_view name) {
  if (name.empty() || name.size() > 255) return false;
  std::size_t start = 0;
  while (start <= name.size()) {
    const std::size_t slash = std::min(name.find('/', start), name.size());
    const std::string_view part = name.substr(start, slash - start);
    if (part.empty() || part.front() == '.') return false;
    start = slash + 1;
  }
  return true;
}

// Every zone read, for the life of the process: zoned times keep pointers to them. A file is
// known by its path and by which file stands there and when it was last written, so that a
// zone file copied over /etc/localtime is read again instead of answering with the old zone.
struct ZoneRegistry {
  std::mutex mutex;
  std::map<std::string, std::unique_ptr<const TimeZone>, std::less<>> zones;  // by file_key
  std::map<std::string, std::unique_ptr<const TimeZone>, std::less<>> rules;  // by rule text
};

ZoneRegistry& registry() {
  static ZoneRegistry* const instance = new ZoneRegistry;  // never destroyed: see above
  return *instance;
}

}  // namespace

std::expected<TimeZone, std::string> TimeZone::from_tzif(std::string name, std::string_view bytes) {
  const auto fail = [](std::string_view what) {
    return std::unexpected(std::string{"not a zone file: "} + std::string{what});
  };
  ByteReader reader(bytes);
  char version = 0;
  std::int64_t time_width = 4;
  auto counts = read_header(reader, time_width, version);
  if (!counts) return fail("bad header");
  if (version != '\0') {
    // Version 2 and later repeat the data with 64-bit times after the 32-bit block.
    reader.take(static_cast<std::size_t>(counts->data_bytes(time_width)));
    time_width = 8;
    counts = read_header(reader, time_width, version);
    if (!counts) return fail("bad second header");
  }
  if (counts->leaps > 0) return fail("leap seconds");

  TimeZone zone;
  zone.name_ = std::move(name);
  const auto transition_count = static_cast<std::size_t>(counts->transitions);
  zone.transitions_.reserve(transition_count);
  for (std::size_t i = 0; i < transition_count; ++i) {
    const date::sys_seconds at{seconds{reader.number(static_cast<std::size_t>(time_width))}};
    if (!zone.transitions_.empty() && at <= zone.transitions_.back()) {
      return fail("transitions out of order");
    }
    zone.transitions_.push_back(at);
  }
  for (std::size_t i = 0; i < transition_count; ++i) {
    const auto type = static_cast<std::uint8_t>(reader.number(1));
    if (type >= counts->types) return fail("unknown local time type");
    zone.transition_types_.push_back(type);
  }
  struct RawType {
    std::int64_t offset;
    bool is_dst;
    std::size_t abbrev_at;
  };
  std::vector<RawType> raw_types;
  for (std::int64_t i = 0; i < counts->types; ++i) {
    const std::int64_t offset = reader.number(4);
    const bool is_dst = reader.number(1) != 0;
    const auto abbrev_at = static_cast<std::size_t>(reader.number(1));
    if (offset < kLowestOffset.count() || offset > kOffsetReach.count() * 3600) {
      return fail("offset");
    }
    raw_types.push_back({offset, is_dst, abbrev_at});
  }
  const std::string_view abbrevs = reader.take(static_cast<std::size_t>(counts->abbrev_bytes));
  for (const RawType& raw : raw_types) {
    if (raw.abbrev_at >= abbrevs.size()) return fail("abbreviation");
    const std::string_view from = abbrevs.substr(raw.abbrev_at);
    const std::string_view abbrev = from.substr(0, from.find('\0'));
    zone.types_.push_back({seconds{raw.offset}, raw.is_dst, std::string{abbrev}});
  }
  reader.take(static_cast<std::size_t>(counts->std_flags + counts->ut_flags));

  // The footer: a line with the rule for instants after the last transition.
  if (time_width == 8) {
    const std::string_view footer = reader.rest();
    if (footer.size() >= 2 && footer.front() == '\n') {
      const std::size_t end = footer.find('\n', 1);
      if (end != std::string_view::npos && end > 1) {
        zone.rule_ = parse_zone_rule(footer.substr(1, end - 1));
      }
    }
  }
  return zone;
}

TimeZone TimeZone::from_rule(std::string name, ZoneRule rule) {
  TimeZone zone;
  zone.name_ = std::move(name);
  // Without transitions the rule holds at every instant; the type is there because every zone
  // has at least one.
  zone.types_.push_back({rule.std_offset, false, rule.std_abbrev});
  zone.rule_ = std::move(rule);
  return zone;
}

TimeZone TimeZone::from_yearly_rules(std::string name,
                                     std::function<ZoneRule(date::year)> rules_of) {
  TimeZone zone;
  zone.name_ = std::move(name);
  zone.types_.push_back({seconds{0}, false, "UTC"});  // unused: every instant asks the rules
  zone.yearly_rules_ = std::move(rules_of);
  return zone;
}

// The changes of the years around `time`, each year by its own rules: its new year (where the
// standard offset of one year may differ from the last), the start and the end of daylight
// time. Changes that change nothing are dropped, so that a period runs from a real change.
date::sys_info TimeZone::yearly_info_at(date::sys_seconds time) const {
  struct Change {
    date::sys_seconds at;
    seconds offset;
    bool is_dst;
    std::string abbrev;
  };
  const date::year year = date::year_month_day{date::floor<date::days>(time)}.year();
  std::vector<Change> changes;
  for (int step = -2; step <= 1; ++step) {
    const date::year y = year + date::years{step};
    const ZoneRule rule = yearly_rules_(y);
    const date::local_seconds new_year{date::local_days{y / date::January / 1}};
    const auto at = [](date::local_seconds local, seconds offset) {
      return date::sys_seconds{local.time_since_epoch() - offset};
    };
    if (!rule.dst_abbrev) {
      changes.push_back({at(new_year, rule.std_offset), rule.std_offset, false, rule.std_abbrev});
      continue;
    }
    const date::local_seconds start = moment_in(y, rule.dst_start);
    const date::local_seconds end = moment_in(y, rule.dst_end);
    if (end < start) {  // the southern half of the world: the year begins in daylight time
      changes.push_back({at(new_year, rule.dst_offset), rule.dst_offset, true, *rule.dst_abbrev});
    } else {
      changes.push_back({at(new_year, rule.std_offset), rule.std_offset, false, rule.std_abbrev});
    }
    changes.push_back({at(start, rule.std_offset), rule.dst_offset, true, *rule.dst_abbrev});
    changes.push_back({at(end, rule.dst_offset), rule.std_offset, false, rule.std_abbrev});
  }
  std::ranges::stable_sort(changes, {}, &Change::at);
  std::vector<Change> real;
  for (Change& change : changes) {
    if (!real.empty() && real.back().offset == change.offset &&
        real.back().is_dst == change.is_dst && real.back().abbrev == change.abbrev) {
      continue;
    }
    real.push_back(std::move(change));
  }
  const auto after = std::ranges::upper_bound(real, time, {}, &Change::at);
  // The first change is two new years back, before `time`.
  const Change& current = after == real.begin() ? real.front() : after[-1];
  const date::sys_seconds begin = after == real.begin() ? kEarliest : current.at;
  const date::sys_seconds end = after == real.end() ? kLatest : after->at;
  return make_info(begin, end, current.offset, current.is_dst, current.abbrev);
}

const TimeZone& TimeZone::utc() {
  static const TimeZone* const zone = [] {
    auto* utc = new TimeZone;  // never destroyed: zoned times may outlive static destructors
    utc->name_ = "UTC";
    utc->types_.push_back({seconds{0}, false, "UTC"});
    return utc;
  }();
  return *zone;
}

date::sys_info TimeZone::info_at(date::sys_seconds time) const {
  if (yearly_rules_) return yearly_info_at(time);
  const auto after = std::ranges::upper_bound(transitions_, time);
  if (after == transitions_.begin()) {
    // Before the first transition, or a zone without any: the rule when there are no
    // transitions at all, else the first local time type.
    if (transitions_.empty() && rule_) return rule_info_at(time, kEarliest);
    const LocalTimeType& first = types_.front();
    const date::sys_seconds end = transitions_.empty() ? kLatest : transitions_.front();
    return make_info(kEarliest, end, first.offset, first.is_dst, first.abbrev);
  }
  const auto index = static_cast<std::size_t>(after - transitions_.begin()) - 1;
  if (after == transitions_.end() && rule_) return rule_info_at(time, transitions_.back());
  const LocalTimeType& type = types_[transition_types_[index]];
  const date::sys_seconds end = after == transitions_.end() ? kLatest : *after;
  return make_info(transitions_[index], end, type.offset, type.is_dst, type.abbrev);
}

date::sys_info TimeZone::rule_info_at(date::sys_seconds time, date::sys_seconds not_before) const {
  const ZoneRule& rule = *rule_;
  if (!rule.dst_abbrev) {
    return make_info(not_before, kLatest, rule.std_offset, false, rule.std_abbrev);
  }
  const date::year year = date::year_month_day{date::floor<date::days>(time)}.year();
  const auto transitions = rule_transitions(rule, year);
  const auto after = std::ranges::upper_bound(transitions, time, {}, &RuleTransition::at);
  // The years around `time` always hold a transition before it and one after it.
  const RuleTransition& last = after == transitions.begin() ? transitions.front() : after[-1];
  const date::sys_seconds end = after == transitions.end() ? kLatest : after->at;
  const date::sys_seconds begin = std::max(last.at, not_before);
  if (last.to_dst) return make_info(begin, end, rule.dst_offset, true, *rule.dst_abbrev);
  return make_info(begin, end, rule.std_offset, false, rule.std_abbrev);
}

date::local_info TimeZone::local_info_at(date::local_seconds time) const {
  // Every instant that the wall clock shows as `time` lies within the offset reach of `time`
  // read as UTC; walk the periods over that stretch and keep those that contain one.
  const date::sys_seconds as_utc{time.time_since_epoch()};
  date::local_info result{};
  int found = 0;
  std::optional<date::sys_info> before_gap;
  date::sys_info period = info_at(as_utc - kOffsetReach);
  for (;;) {
    const date::sys_seconds instant = as_utc - period.offset;
    if (period.begin <= instant && instant < period.end) {
      (found == 0 ? result.first : result.second) = period;
      if (++found == 2) break;
    } else if (instant >= period.end && found == 0) {
      before_gap = period;  // the wall clock had not reached `time` when this period ended
    } else if (instant < period.begin && found == 0 && before_gap) {
      // It jumped over `time` at the start of this period.
      result.result = date::local_info::nonexistent;
      result.first = *before_gap;
      result.second = period;
      return result;
    }
    if (period.end >= kLatest || period.begin > as_utc + kOffsetReach) break;
    period = info_at(period.end);
  }
  result.result = found == 2 ? date::local_info::ambiguous : date::local_info::unique;
  return result;
}

const TimeZone* zone_from_file(const std::string& path, std::string_view name) {
  const auto key = zone_file::file_key(path);
  if (!key) return nullptr;
  ZoneRegistry& zones = registry();
  const std::lock_guard lock(zones.mutex);
  if (const auto found = zones.zones.find(*key); found != zones.zones.end()) {
    return found->second.get();
  }
  const auto bytes = zone_file::read_small_file(path);
  if (!bytes) return nullptr;
  auto zone = TimeZone::from_tzif(std::string{name}, *bytes);
  if (!zone) return nullptr;
  auto kept = std::make_unique<const TimeZone>(std::move(*zone));
  const TimeZone* pointer = kept.get();
  zones.zones.emplace(*key, std::move(kept));
  return pointer;
}

const TimeZone* zone_from_rule(std::string_view text) {
  ZoneRegistry& zones = registry();
  const std::lock_guard lock(zones.mutex);
  if (const auto found = zones.rules.find(text); found != zones.rules.end()) {
    return found->second.get();
  }
  auto rule = parse_zone_rule(text);
  if (!rule && text.find(',') == std::string_view::npos) {
    rule = parse_zone_rule(std::string{text} + std::string{kDefaultDstRules});
  }
  if (!rule) return nullptr;
  auto kept = std::make_unique<const TimeZone>(TimeZone::from_rule(std::string{text}, *rule));
  const TimeZone* pointer = kept.get();
  zones.rules.emplace(text, std::move(kept));
  return pointer;
}

const TimeZone* find_time_zone(std::string_view name) {
  if (!is_plain_zone_name(name)) return nullptr;
  std::string path{kZoneFolder};
  path += '/';
  path += name;
  return zone_from_file(path, name);
}

}  // namespace glimra
