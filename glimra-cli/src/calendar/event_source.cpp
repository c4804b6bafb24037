/*
 * Collects the events of the calendar tool and of calendars.json into one list and can do so on a
 * background thread. run_event_worker sends the list through a promise, and EventFetcher holds the
 * matching future. Its owner calls start_if_due and take_result in turn: until a list has been
 * taken, no further fetch starts. A failed fetch sends an empty list, which looks the same as a
 * day without events.
 */
#include "calendar/event_source.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <thread>

#include "glimra/utf8_path.h"
#include "system/process.h"

namespace glimra {
namespace {

char separator_of(Platform platform) { return platform == Platform::Windows ? '\\' : '/'; }

std::string join(std::string folder, std::string_view name, Platform platform) {
  if (folder.empty()) return std::string{name};
  // On Windows both separators count, so "C:/bin/" gets no second one. Elsewhere a backslash is an
  // ordinary character of a file name.
  const bool has_separator =
      folder.back() == '/' || (platform == Platform::Windows && folder.back() == '\\');
  if (!has_separator) folder += separator_of(platform);
  return folder += name;
}

// Windows splits PATH at semicolons outside double quotes and drops the quotes; elsewhere it
// is split at every colon.
std::vector<std::string> split_path_variable(std::string_view value, Platform platform) {
  // Starting with one empty entry keeps back() valid from the first character. An empty value thus
  // gives one empty entry, and "a::b" gives three: "a", "" and "b".
  std::vector<std::string> entries(1);
  bool quoted = false;
  for (const char c : value) {
    if (platform == Platform::Windows) {
      if (c == '"') {
        // The quotes only switch the splitting off and on: "C:\a;b";C:\c gives the two entries
        // C:\a;b and C:\c.
        quoted = !quoted;
      } else if (c == ';' && !quoted) {
        entries.emplace_back();
      } else {
        entries.back() += c;
      }
    } else if (c == ':') {
      entries.emplace_back();
    } else {
      entries.back() += c;
    }
  }
  return entries;
}

// A folder that happens to be called yat is passed over here; in fetch_events it would otherwise
// end the search. Links are followed, so one that points nowhere counts as missing.
bool is_existing_non_folder(const std::string& path) {
  std::error_code error;
  const auto status = std::filesystem::status(utf8_path(path), error);
  return !error && std::filesystem::exists(status) && !std::filesystem::is_directory(status);
}

}  // namespace

std::vector<std::string> calendar_tool_candidates(const Environment& environment,
                                                  Platform platform) {
  std::vector<std::string> candidates;
  // A relative HOME would run whatever `.local/bin/yat` the current folder holds.
  if (const auto home = absolute_path_variable(environment, "HOME", platform)) {
    candidates.push_back(join(*home, ".local/bin/yat", platform));
  }
  candidates.emplace_back("/opt/homebrew/bin/yat");
  candidates.emplace_back("/usr/local/bin/yat");
  if (const auto path = environment("PATH")) {
    const std::string_view tool = platform == Platform::Windows ? "yat.exe" : "yat";
    for (std::string& entry : split_path_variable(*path, platform)) {
      candidates.push_back(join(std::move(entry), tool, platform));
    }
  }
  return candidates;
}

std::vector<CalendarEvent> fetch_events(const ZonedTime& now, const Environment& environment,
                                        Platform platform, const CaptureLimits& limits) {
  for (std::string& candidate : calendar_tool_candidates(environment, platform)) {
    if (!is_existing_non_folder(candidate)) continue;
    // The path may be moved out because each way on from here returns. The first existing
    // candidate decides: if it fails, the later ones are not tried, and the time limit is spent at
    // most once.
    const auto run =
        run_capturing_output({std::move(candidate), calendar_tool_arguments(now)}, limits);
    if (!run || !run->succeeded()) return {};
    return parse_calendar_output(run->output, now.get_time_zone()).value_or(
        std::vector<CalendarEvent>{});
  }
  return {};
}

std::vector<CalendarEvent> fetch_all_events(const ZonedTime& now, const CalendarLookup& lookup) {
  std::vector<CalendarEvent> events = fetch_events(now, lookup.environment);
  std::vector<CalendarEvent> from_calendars = calendar_events(now, lookup);
  // The tool's events stay in front. Of events that tie in every other way, choose_current_event
  // and choose_next_event take the first in the list, so this order decides between the two
  // origins.
  events.insert(events.end(), std::make_move_iterator(from_calendars.begin()),
                std::make_move_iterator(from_calendars.end()));
  return events;
}

void run_event_worker(std::promise<std::vector<CalendarEvent>> channel, const TimeZone* zone,
                      const CalendarLookup& lookup) {
  channel.set_value(fetch_all_events(local_now(zone), lookup));
}

EventFetcher::EventFetcher(Worker worker) : worker_(std::move(worker)) {}

EventFetcher::Clock::duration EventFetcher::interval_for(const CalendarLookup& lookup) {
  const std::optional<std::chrono::minutes> refresh = address_refresh_interval(lookup);
  // Addresses can only shorten the interval: 2 minutes gives 120 s, while 60 minutes stays at 300
  // s.
  return refresh ? std::min<Clock::duration>(kInterval, *refresh) : kInterval;
}

void EventFetcher::start_if_due(Clock::time_point now, Clock::duration early) {
  // Capped at half the interval, so a large `early` cannot make fetches follow each other closely:
  // with 300 s and an `early` of 400 s the lead is 150 s, and the next start comes 150 s after the
  // last at the soonest.
  const Clock::duration lead = std::min(early, interval_ / 2);
  if (receiver_ || (last_start_ && now - *last_start_ < interval_ - lead)) return;
  std::promise<std::vector<CalendarEvent>> sender;
  // The future must be taken before the promise is moved into the thread.
  auto receiver = sender.get_future();
  try {
    // Detached: quitting must never wait for a slow calendar tool.
    std::thread(worker_, std::move(sender)).detach();
  } catch (const std::system_error&) {
    return;  // no thread to be had now; the next call tries again
  }
  // Set only once the thread runs, so a failed start leaves the fetcher idle and still due. The
  // interval counts from the start of a fetch, not from its end.
  receiver_ = std::move(receiver);
  last_start_ = now;
}

std::optional<EventFetcher::Clock::time_point> EventFetcher::next_start() const {
  if (receiver_) return std::nullopt;
  // The earliest time there is lies before any `now`, so a caller that compares the two sees the
  // fetch as due at once.
  if (!last_start_) return Clock::time_point::min();
  return *last_start_ + interval_;
}

std::optional<std::vector<CalendarEvent>> EventFetcher::take_result() {
  if (!receiver_ || receiver_->wait_for(std::chrono::milliseconds{0}) != std::future_status::ready) {
    return std::nullopt;
  }
  // get() can be called once only and leaves the future empty. The reset then marks the fetcher as
  // idle, which lets start_if_due begin the next fetch.
  auto events = receiver_->get();
  receiver_.reset();
  return events;
}

}  // namespace glimra
