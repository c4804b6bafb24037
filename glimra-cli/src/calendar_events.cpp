#include "calendar_events.h"

#include <algorithm>
#include <array>
#include <fmt/format.h>
#include <limits>
#include <nlohmann/json.hpp>
#include <set>
#include <utility>

#include "glimra/time_text.h"

namespace glimra {
namespace {

using Json = nlohmann::json;
using std::chrono::milliseconds;

constexpr std::array<std::string_view, 8> kEventMembers{
    "id", "title", "summary", "description", "edit_url", "starts_at", "ends_at", "all_day"};

// Finds members given twice where the tool's format forbids it: `data` in the envelope and the
// known members of an event. Other members are ignored by the reader, duplicates included.
class DuplicateMemberCheck {
 public:
  bool found() const { return found_; }

  bool operator()(int /*depth*/, Json::parse_event_t event, Json& parsed) {
    switch (event) {
      case Json::parse_event_t::object_start:
      case Json::parse_event_t::array_start:
        open(event == Json::parse_event_t::object_start);
        break;
      case Json::parse_event_t::object_end:
      case Json::parse_event_t::array_end:
        containers_.pop_back();
        break;
      case Json::parse_event_t::key:
        note_key(parsed.get_ref<const std::string&>());
        break;
      case Json::parse_event_t::value:
        break;
    }
    return true;
  }

 private:
  enum class Role { Envelope, Data, Event, Other };
  struct Container {
    Role role;
    std::string last_key;
    std::set<std::string, std::less<>> keys;
  };

  void open(bool is_object) {
    Role role = Role::Other;
    if (containers_.empty()) {
      role = is_object ? Role::Envelope : Role::Other;
    } else if (const Container& parent = containers_.back();
               parent.role == Role::Envelope && parent.last_key == "data" && !is_object) {
      role = Role::Data;
    } else if (parent.role == Role::Data && is_object) {
      role = Role::Event;
    }
    containers_.push_back({role, {}, {}});
  }

  void note_key(const std::string& key) {
    Container& object = containers_.back();
    object.last_key = key;
    const bool checked = (object.role == Role::Envelope && key == "data") ||
                         (object.role == Role::Event &&
                          std::ranges::find(kEventMembers, key) != kEventMembers.end());
    if (checked && !object.keys.insert(key).second) found_ = true;
  }

  std::vector<Container> containers_;
  bool found_ = false;
};

// A member that may be absent or null, or else must be a string. False when it is neither.
bool read_optional_text(const Json& event, const char* name, std::optional<std::string>& out) {
  const auto member = event.find(name);
  if (member == event.end() || member->is_null()) return true;
  if (!member->is_string()) return false;
  out = member->get<std::string>();
  return true;
}

struct RawEvent {
  std::int64_t id = 0;
  std::optional<std::string> title, summary, description, edit_url;
  std::string starts_at, ends_at;
  bool all_day = false;
};

std::optional<RawEvent> read_raw_event(const Json& event) {
  if (!event.is_object()) return std::nullopt;
  RawEvent raw;
  const auto id = event.find("id");
  if (id == event.end()) return std::nullopt;
  if (id->is_number_unsigned()) {
    const auto value = id->get<std::uint64_t>();
    if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      return std::nullopt;
    }
    raw.id = static_cast<std::int64_t>(value);
  } else if (id->is_number_integer()) {
    raw.id = id->get<std::int64_t>();
  } else {
    return std::nullopt;
  }
  if (!read_optional_text(event, "title", raw.title) ||
      !read_optional_text(event, "summary", raw.summary) ||
      !read_optional_text(event, "description", raw.description) ||
      !read_optional_text(event, "edit_url", raw.edit_url)) {
    return std::nullopt;
  }
  for (auto [name, out] : {std::pair{"starts_at", &raw.starts_at}, {"ends_at", &raw.ends_at}}) {
    const auto member = event.find(name);
    if (member == event.end() || !member->is_string()) return std::nullopt;
    *out = member->get<std::string>();
  }
  if (const auto all_day = event.find("all_day"); all_day != event.end() && !all_day->is_null()) {
    if (!all_day->is_boolean()) return std::nullopt;
    raw.all_day = all_day->get<bool>();
  }
  return raw;
}

std::optional<CalendarEvent> to_calendar_event(RawEvent raw, const TimeZone* zone) {
  if (raw.all_day) return std::nullopt;
  const auto start = parse_rfc3339(raw.starts_at);
  if (!start) return std::nullopt;
  const auto end = parse_rfc3339(raw.ends_at);
  if (!end || *end <= *start) return std::nullopt;

  std::string title = raw.title    ? std::move(*raw.title)
                      : raw.summary ? std::move(*raw.summary)
                                    : std::string{"Untitled event"};
  return CalendarEvent{std::move(title),       std::move(raw.description),
                       std::move(raw.edit_url), ZonedTime{zone, *start},
                       ZonedTime{zone, *end},   raw.id};
}

// Whole milliseconds since the epoch and the nanoseconds left over (0 to 999999).
std::pair<std::int64_t, std::int64_t> split_milliseconds(const Instant& instant) {
  const std::int64_t nanoseconds = instant.time_since_epoch().count();
  std::int64_t whole = nanoseconds / 1'000'000;
  std::int64_t rest = nanoseconds % 1'000'000;
  if (rest < 0) {
    rest += 1'000'000;
    --whole;
  }
  return {whole, rest};
}

// Whole milliseconds from `from` to `to`, the fraction dropped toward zero. Worked out from the
// split instants, because the difference in nanoseconds overflows for instants more than 292
// years apart, and the tool may well report such an event.
std::int64_t whole_milliseconds_between(const Instant& from, const Instant& to) {
  const auto [from_whole, from_rest] = split_milliseconds(from);
  const auto [to_whole, to_rest] = split_milliseconds(to);
  std::int64_t count = to_whole - from_whole;
  const std::int64_t rest = to_rest - from_rest;  // less than a millisecond either way
  if (count > 0 && rest < 0) --count;
  if (count < 0 && rest > 0) ++count;
  return count;
}

}  // namespace

std::optional<std::vector<CalendarEvent>> parse_calendar_output(std::string_view output,
                                                                const TimeZone* zone) {
  DuplicateMemberCheck duplicates;
  const Json document = Json::parse(output.begin(), output.end(), std::ref(duplicates),
                                    /*allow_exceptions=*/false);
  if (document.is_discarded() || duplicates.found() || !document.is_object()) return std::nullopt;
  const auto data = document.find("data");
  if (data == document.end() || !data->is_array()) return std::nullopt;

  std::vector<RawEvent> raw_events;
  raw_events.reserve(data->size());
  for (const Json& event : *data) {
    auto raw = read_raw_event(event);
    if (!raw) return std::nullopt;
    raw_events.push_back(std::move(*raw));
  }
  std::vector<CalendarEvent> events;
  for (RawEvent& raw : raw_events) {
    if (auto event = to_calendar_event(std::move(raw), zone)) events.push_back(std::move(*event));
  }
  return events;
}

std::vector<std::string> calendar_tool_arguments(const ZonedTime& now) {
  using namespace std::chrono;
  const auto day = hours{24};
  const ZonedTime before{now.get_time_zone(), now.get_sys_time() - day};
  const ZonedTime after{now.get_time_zone(), now.get_sys_time() + day};
  return {"event",      "list",  "--starts-on", format_local(before, "%Y-%m-%d"), "--ends-on",
          format_local(after, "%Y-%m-%d"), "--all", "--json"};
}

double event_elapsed(const CalendarEvent& event, const Instant& now) {
  const auto start = event.start.get_sys_time();
  const auto length = whole_milliseconds_between(start, event.end.get_sys_time());
  if (length <= 0) return now >= event.end.get_sys_time() ? 1.0 : 0.0;
  const auto elapsed = whole_milliseconds_between(start, now);
  return std::clamp(static_cast<double>(elapsed) / static_cast<double>(length), 0.0, 1.0);
}

const CalendarEvent* find_current_event(const std::vector<CalendarEvent>& events,
                                        const Instant& now) {
  const CalendarEvent* current = nullptr;
  for (const CalendarEvent& event : events) {
    const bool in_progress = event.start.get_sys_time() <= now && event.end.get_sys_time() > now;
    if (in_progress && (!current || event.end.get_sys_time() < current->end.get_sys_time())) {
      current = &event;
    }
  }
  return current;
}

std::string event_row_key(const CalendarEvent& event) {
  return fmt::format("yat-event:{}", event.id);
}

}  // namespace glimra
