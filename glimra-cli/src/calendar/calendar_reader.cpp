/*
 * Runs the separate calendar program and turns its JSON answer into events. window_around gives
 * the time span, run_calendar_reader passes it on as arguments and returns the raw text, and the
 * caller hands that text to parse_reader_output. No state is kept between these calls. A run that
 * fails, or an answer of the wrong overall shape, comes back as an error text, while a single
 * unreadable item inside a good answer is dropped without one.
 */
#include "calendar/calendar_reader.h"

#include <unistd.h>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "glimra/calendar.h"
#include "glimra/time_text.h"
#include "glimra/utf8.h"

namespace glimra {
namespace {

using Json = nlohmann::json;

// Each midnight is resolved in the zone for its own day, not reached by adding 24 hours to another
// one, because a day on which the clocks change lasts 23 or 25 hours in many zones.
ZonedTime local_midnight(date::year_month_day day, const TimeZone* zone) {
  const ZonedMillis midnight = resolve_wall_time(day, std::chrono::minutes{0}, zone);
  return ZonedTime{zone, midnight.get_sys_time()};
}

// The regular file test is needed beside access(), since a folder can carry the execute permission
// too. With an error code passed in, a path that cannot be looked at counts as false and nothing
// is thrown.
bool is_executable_file(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error) && ::access(path.c_str(), X_OK) == 0;
}

// A missing member, a null and a value of another type all give nothing, so that the callers below
// need only one fallback for each field.
std::optional<std::string> text_or_nothing(const Json& object, const char* key) {
  const auto member = object.find(key);
  if (member == object.end() || !member->is_string()) return std::nullopt;
  return member->get<std::string>();
}

// Only a JSON true counts: 1 or the text "true" reads as false. The type is tested before
// get<bool>(), which throws on other types.
bool flag(const Json& object, const char* key) {
  const auto member = object.find(key);
  return member != object.end() && member->is_boolean() && member->get<bool>();
}

std::optional<CalendarEvent> read_event(const Json& item, const TimeZone* zone) {
  if (!item.is_object()) return std::nullopt;
  const auto start_text = text_or_nothing(item, "start");
  const auto end_text = text_or_nothing(item, "end");
  if (!start_text || !end_text) return std::nullopt;
  const auto start = parse_rfc3339_millis(*start_text);
  const auto end = parse_rfc3339_millis(*end_text);
  if (!start || !end || *end <= *start) return std::nullopt;
  // Only the two times are required; the other fields fall back to a default or stay absent. An
  // event without a key takes its start text as written, so two such events with the same start
  // text share one key.
  return CalendarEvent{.title = text_or_nothing(item, "title").value_or(""),
                       .description = text_or_nothing(item, "description"),
                       .editUrl = std::nullopt,
                       .start = ZonedMillis{zone, *start},
                       .end = ZonedMillis{zone, *end},
                       .id = 0,
                       .calendar = text_or_nothing(item, "calendar").value_or("Calendar"),
                       .url = text_or_nothing(item, "url"),
                       .key = text_or_nothing(item, "key").value_or(*start_text),
                       .free = flag(item, "free"),
                       .all_day = flag(item, "allDay"),
                       .meeting_url = text_or_nothing(item, "meeting"),
                       .is_private = flag(item, "private")};
}

// Only an item that is not an object is dropped. A source with missing fields is still listed,
// with an empty name or kind and a count of 0.
std::optional<CalendarSourceState> read_source(const Json& item) {
  if (!item.is_object()) return std::nullopt;
  CalendarSourceState state{.name = text_or_nothing(item, "name").value_or(""),
                            .kind = text_or_nothing(item, "kind").value_or(""),
                            .events = 0,
                            .error = text_or_nothing(item, "error")};
  if (const auto read = text_or_nothing(item, "read")) state.read = parse_rfc3339_millis(*read);
  // A count written as 3 is taken, but 3.0 is a floating-point number in this JSON library and
  // leaves the count at 0.
  if (const auto events = item.find("events"); events != item.end() && events->is_number_integer()) {
    state.events = events->get<std::int64_t>();
  }
  return state;
}

}  // namespace

ReadingWindow window_around(const ZonedTime& now) {
  const TimeZone* zone = now.get_time_zone();
  const date::year_month_day today = local_date(now);
  // The end is shifted by 2 because it is the midnight that closes the following day: at any time
  // on 10 May the window runs from 9 May 00:00 to 12 May 00:00.
  return {.from = local_midnight(shift_days(today, -1, "the day before the reading window"), zone),
          .to = local_midnight(shift_days(today, 2, "the day after the reading window"), zone)};
}

std::optional<std::filesystem::path> find_calendar_reader(const std::filesystem::path& own_program) {
  const std::filesystem::path folder = own_program.parent_path();
  // The first match wins, so a reader in the program's own folder hides an installed one. For
  // /usr/bin/glimra the second place is /usr/bin/../libexec/glimra, which lexically_normal
  // shortens to /usr/libexec/glimra by text alone, without following links.
  for (const std::filesystem::path& candidate :
       {folder / kCalendarReaderName, folder / "../libexec/glimra" / kCalendarReaderName}) {
    if (is_executable_file(candidate)) return candidate.lexically_normal();
  }
  return std::nullopt;
}

// A link that cannot be read gives an empty path, not an exception.
std::filesystem::path own_program_path() {
  std::error_code error;
  return std::filesystem::read_symlink("/proc/self/exe", error);
}

std::vector<std::string> calendar_reader_arguments(const std::filesystem::path& calendars_file,
                                                   const ReadingWindow& window, bool refresh) {
  std::vector<std::string> arguments{"--calendars", calendars_file.string(),
                                     "--from",      format_rfc3339(window.from),
                                     "--to",        format_rfc3339(window.to)};
  if (refresh) arguments.emplace_back("--refresh");
  return arguments;
}

std::expected<CalendarReading, std::string> parse_reader_output(std::string_view output,
                                                                const TimeZone* zone) {
  // Titles come from invitations of every origin; one stray byte must not lose the rest.
  const std::string text = to_valid_utf8(output);
  // With exceptions off, a syntax error gives a discarded value. That is not an object, so the
  // check below turns it into the error text.
  const Json document = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  // The contains() tests must come before the indexing: on a const document, operator[] with a
  // missing key is undefined behaviour.
  if (!document.is_object() || !document.contains("calendars") || !document.contains("events") ||
      !document["calendars"].is_array() || !document["events"].is_array()) {
    return std::unexpected(std::string{"the calendar reader's answer does not read"});
  }
  CalendarReading reading;
  for (const Json& item : document["calendars"]) {
    if (auto source = read_source(item)) reading.calendars.push_back(std::move(*source));
  }
  for (const Json& item : document["events"]) {
    if (auto event = read_event(item, zone)) reading.events.push_back(std::move(*event));
  }
  return reading;
}

std::expected<std::string, std::string> run_calendar_reader(
    const std::filesystem::path& reader, const std::filesystem::path& calendars_file,
    const ReadingWindow& window, bool refresh, const CaptureLimits& limits) {
  const auto run = run_capturing_output(
      {reader.string(), calendar_reader_arguments(calendars_file, window, refresh)}, limits);
  if (!run) return std::unexpected(fmt::format("the calendar reader did not start: {}", run.error()));
  // How the run ended is looked at before its exit status, so that a reader stopped at a limit is
  // reported as slow or too wordy and not as failed.
  if (run->ending == RunEnding::PastTimeLimit) {
    return std::unexpected(std::string{"the calendar reader took too long"});
  }
  if (run->ending == RunEnding::PastOutputLimit) {
    return std::unexpected(std::string{"the calendar reader wrote too much"});
  }
  // Whatever a failing reader wrote before it ended is dropped, so a partial answer never reaches
  // the parser.
  if (!run->status.success()) {
    return std::unexpected(
        fmt::format("the calendar reader failed ({})", describe_exit_status(run->status)));
  }
  return std::move(run->output);
}

}  // namespace glimra
