/*
 * Lists a day's events from calendars.json and edits the entries of that file. A listing loads the
 * settings, settles on a moment and its local day, has the separate reader program report on that
 * window, then sorts the parsed answer and renders it as text or JSON. An edit loads the settings,
 * changes them in memory and replaces the file only once its checks have passed. The settings are
 * loaded anew on each call, failures travel back as text in std::expected, and standard output is
 * written last.
 */
#include "commands/calendars_command.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "calendar/calendar_sources.h"
#include "calendar/event_source.h"
#include "commands/one_line_text.h"
#include "glimra/calendar.h"
#include "glimra/calendar_settings.h"
#include "glimra/json_text.h"
#include "glimra/time_text.h"

namespace glimra {
namespace {

using Result = std::expected<void, std::string>;

// The clock is read even with --at, because resolve_moment takes the current instant as well as
// the given text.
ZonedTime listing_moment(const command::Calendars& request, const TimeZone* zone) {
  const ZonedTime clock = local_now(zone);
  if (!request.at) return clock;
  return resolve_moment(*request.at, zone, clock.get_sys_time());
}

// The local day of `moment`, midnight to midnight.
ReadingWindow day_of(const ZonedTime& moment) {
  const TimeZone* zone = moment.get_time_zone();
  const auto day = local_date(moment);
  // Each midnight is resolved from its own date instead of adding 24 hours to the first, so the
  // window still fits a day of 23 or 25 hours when the clocks change.
  const auto at_midnight = [&](date::year_month_day date) {
    return ZonedTime{zone, resolve_wall_time(date, std::chrono::minutes{0}, zone).get_sys_time()};
  };
  return {.from = at_midnight(day), .to = at_midnight(shift_days(day, 1, "the day after the listed one"))};
}

std::string count_text(std::int64_t events) {
  return fmt::format("{} event{}", events, events == 1 ? "" : "s");
}

// When the source was last read, or an address fetched: the time alone on the listed day, else
// with its date.
std::string read_text(const CalendarSourceState& source, const ZonedMillis& read,
                      const ZonedTime& moment) {
  // Compared as local dates, which works because the caller puts `read` in the zone of `moment`. A
  // copy fetched at 08:15 on the listed day gives "fetched 08:15"; one from the evening before
  // gives the like of "fetched Mar 4 23:50". With --at on another day, today's reads carry their
  // date too.
  const bool same_day = local_date(read) == local_date(moment);
  return fmt::format("{} {}", source.kind == "address" ? "fetched" : "read",
                     format_local(read, same_day ? "%H:%M" : "%b %-d %H:%M"));
}

// One line per calendar, then the day as a heading, then one line per event in the order given;
// sorting is the caller's part. Both lists say so when they are empty.
std::string render_text(const CalendarReading& reading, const ZonedTime& moment,
                        const std::filesystem::path& calendars_file) {
  std::string out = fmt::format("Calendars in {}\n", calendars_file.string());
  if (reading.calendars.empty()) out += "  No calendars\n";
  for (const CalendarSourceState& source : reading.calendars) {
    out += "  " + on_one_line(source.name) + " \u00b7 " + source.kind + " \u00b7 ";
    // An error takes the place of the event count, but the time of the last read still follows if
    // there is one.
    out += source.error ? on_one_line(*source.error) : count_text(source.events);
    if (source.read) {
      const ZonedMillis read{moment.get_time_zone(), *source.read};
      out += " \u00b7 " + read_text(source, read, moment);
    }
    out += '\n';
  }
  out += format_local(moment, "%A, %b %-d") + '\n';
  if (reading.events.empty()) out += "  No events\n";
  for (const CalendarEvent& event : reading.events) {
    const std::string times =
        event.all_day ? std::string{"all day"}
                      : format_local(event.start, "%H:%M") + " \u2013 " + format_local(event.end, "%H:%M");
    // The padding lines up the titles: "all day" has 7 characters and gets 8 spaces, "09:00 –
    // 10:00" has 13 and gets 2, so both fill 15 columns. A change to the time format needs new
    // numbers here.
    out += "  " + times + std::string(times == "all day" ? 8 : 2, ' ');
    out += on_one_line(event.title) + " \u00b7 " + on_one_line(event.calendar.value_or(""));
    if (event.free) out += " (free)";
    out += '\n';
  }
  return out;
}

// Names, titles and errors go in unaltered here, without the on_one_line of the text form.
// ordered_json keeps the keys in the order written below.
std::string render_json(const CalendarReading& reading, const TimeZone* zone) {
  using Json = nlohmann::ordered_json;
  Json calendars = Json::array();
  for (const CalendarSourceState& source : reading.calendars) {
    // A brace list of pairs that each start with a string becomes a JSON object. `error` and
    // `read` are null when absent, so every calendar has the same keys; wrapping both branches in
    // Json gives the conditional a single type.
    calendars.push_back({{"name", source.name},
                         {"kind", source.kind},
                         {"events", source.events},
                         {"error", source.error ? Json(*source.error) : Json(nullptr)},
                         {"read", source.read
                                      ? Json(format_rfc3339(ZonedMillis{zone, *source.read}))
                                      : Json(nullptr)}});
  }
  Json events = Json::array();
  for (const CalendarEvent& event : reading.events) {
    events.push_back({{"calendar", event.calendar.value_or("")},
                      {"title", event.title},
                      {"start", format_rfc3339(event.start)},
                      {"end", format_rfc3339(event.end)},
                      {"allDay", event.all_day},
                      {"free", event.free}});
  }
  const Json document = {{"calendars", std::move(calendars)}, {"events", std::move(events)}};
  return to_pretty_json_text(document) + '\n';
}

Result write_out(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  if (std::fflush(stdout) != 0) {
    return std::unexpected(fmt::format("could not write the report: {}", std::strerror(errno)));
  }
  return {};
}

bool is_address(std::string_view target) {
  const auto lower_starts = [&](std::string_view prefix) {
    return target.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), target.begin(),
                      [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
  };
  return lower_starts("https://") || lower_starts("http://") || lower_starts("webcal://");
}

// A path as calendars.json keeps it: "~" as written, anything else made absolute, since a
// relative path would mean another file from every folder glimra runs in.
std::string path_as_kept(const std::string& target) {
  if (target.starts_with('~')) return target;
  // Works on the text and the current folder alone, so the file need not exist and symbolic links
  // are not resolved: "../b.ics" given in /home/u/cal becomes "/home/u/b.ics".
  return std::filesystem::absolute(target).lexically_normal().string();
}

// What the messages show of an entry; never a whole address.
std::string shown(const CalendarEntry& entry) {
  if (entry.name) return on_one_line(*entry.name);
  if (entry.url) return redact_calendar_address(*entry.url);
  return on_one_line(entry.path.value_or(""));
}

// The file as it stands (none: no calendars yet); one that does not read is left alone.
std::expected<CalendarSettings, std::string> settings_to_edit(const std::filesystem::path& file) {
  // Three outcomes are folded into two: an unreadable file stays an error, while a missing one and
  // a present one both yield settings to change.
  auto settings = load_calendar_settings(file);
  if (!settings) return std::unexpected(settings.error() + " (left as it is)");
  return settings->value_or(CalendarSettings{});
}

// A temporary file beside it, renamed over it: a reader never sees half a file, and a failure
// leaves the old one. Mode 0600: the file may hold a calendar's secret address.
Result write_calendar_settings(const std::filesystem::path& file, const CalendarSettings& settings) {
  // An error here is ignored because mkstemp then fails in the missing folder and reports it.
  std::error_code ignored;
  std::filesystem::create_directories(file.parent_path(), ignored);
  // The temporary file shares the target's folder because rename replaces a file in one step only
  // within a file system. mkstemp fills in the X's in place, so `temporary` holds the real name
  // afterwards.
  std::string temporary = file.string() + ".XXXXXX";
  const int descriptor = ::mkstemp(temporary.data());
  const auto failure = [&] {
    return std::unexpected(fmt::format("could not write {}: {}", file.string(), std::strerror(errno)));
  };
  if (descriptor < 0) return failure();
  const std::string text = encode_calendar_settings(settings);
  std::size_t written = 0;
  // write may take only part of the text, so the loop goes on from where it stopped. An error or a
  // count of 0 leaves `written` short, which the next check catches.
  while (written < text.size()) {
    const ssize_t count = ::write(descriptor, text.data() + written, text.size() - written);
    if (count <= 0) break;
    written += static_cast<std::size_t>(count);
  }
  const bool synced = written == text.size() && ::fsync(descriptor) == 0;
  // The order matters: close comes first so that the descriptor is released even after a failed
  // write, and rename is reached only when the whole text was written, synced and closed.
  if (::close(descriptor) != 0 || !synced || ::rename(temporary.c_str(), file.c_str()) != 0) {
    // The message is built before unlink, which could overwrite errno.
    auto result = failure();
    ::unlink(temporary.c_str());
    return result;
  }
  return {};
}

}  // namespace

std::expected<std::string, std::string> calendars_listing(const std::filesystem::path& settings_path,
                                                          const command::Calendars& request,
                                                          const Environment& environment,
                                                          const std::filesystem::path& own_program) {
  const std::filesystem::path file = calendar_settings_path(settings_path);
  const auto settings = load_calendar_settings(file);
  if (!settings) return std::unexpected(settings.error());
  const ZonedTime moment = listing_moment(request, choose_time_zone(environment("TZ")));
  CalendarReading reading;
  // With no file or no entries the reader is neither looked for nor run, so an empty listing works
  // without it installed.
  if (*settings && !(*settings)->calendars.empty()) {
    const auto reader = find_calendar_reader(own_program);
    if (!reader) {
      return std::unexpected(fmt::format("{} was not found beside glimra nor in ../libexec/glimra",
                                         kCalendarReaderName));
    }
    // Asked for by hand: the addresses are fetched first when their copies are stale.
    auto answer = run_calendar_reader(*reader, file, day_of(moment), true, kCalendarRefreshLimits);
    if (!answer) return std::unexpected(answer.error());
    auto read = parse_reader_output(*answer, moment.get_time_zone());
    if (!read) return std::unexpected(read.error());
    reading = std::move(*read);
  }
  // By instant, then by title; the stable sort leaves events equal in both in the reader's order.
  std::ranges::stable_sort(reading.events, [](const CalendarEvent& a, const CalendarEvent& b) {
    if (a.start.get_sys_time() != b.start.get_sys_time()) {
      return a.start.get_sys_time() < b.start.get_sys_time();
    }
    return a.title < b.title;
  });
  // JSON is settled before the missing-file message, so a script gets a document with two empty
  // arrays even when calendars.json does not exist.
  if (request.json) return render_json(reading, moment.get_time_zone());
  if (!*settings) {
    return fmt::format("No calendars: {} does not exist.\nAdd one with: glimra calendars add PATH|URL\n",
                       file.string());
  }
  return render_text(reading, moment, file);
}

Result calendars(const std::filesystem::path& settings_path, const command::Calendars& request,
                 const Environment& environment) {
  const auto listing = calendars_listing(settings_path, request, environment, own_program_path());
  if (!listing) return std::unexpected(listing.error());
  return write_out(*listing);
}

Result calendars_add(const std::filesystem::path& settings_path, const command::CalendarsAdd& request) {
  const std::filesystem::path file = calendar_settings_path(settings_path);
  auto settings = settings_to_edit(file);
  if (!settings) return std::unexpected(settings.error());
  CalendarEntry entry;
  if (!is_address(request.target) && request.target.find("://") != std::string::npos) {
    return std::unexpected(std::string{"a calendar's address starts with https://, http:// or webcal://"});
  }
  if (is_address(request.target)) {
    entry.url = request.target;
  } else {
    entry.path = path_as_kept(request.target);
  }
  entry.name = request.name;
  // The text glimra writes must read back: an address it would refuse is refused now.
  CalendarSettings changed = *settings;
  changed.calendars.push_back(entry);
  if (auto check = parse_calendar_settings(encode_calendar_settings(changed)); !check) {
    return std::unexpected(fmt::format("cannot add {}: {}", shown(entry), check.error().substr(
                                                                               check.error().find(": ") + 2)));
  }
  // Searches the settings as loaded, since `changed` already holds the new entry and would always
  // match. The tests on entry.path and entry.url matter too: two entries with addresses both lack
  // a path, and empty optionals compare equal. Names are not compared.
  const bool listed = std::ranges::any_of(settings->calendars, [&](const CalendarEntry& other) {
    return (entry.path && other.path == entry.path) || (entry.url && other.url == entry.url);
  });
  if (listed) return std::unexpected(fmt::format("{} is already in {}", shown(entry), file.string()));
  if (auto written = write_calendar_settings(file, changed); !written) return written;
  return write_out(fmt::format("Added {} to {}\n", shown(entry), file.string()));
}

Result calendars_remove(const std::filesystem::path& settings_path,
                        const command::CalendarsRemove& request) {
  const std::filesystem::path file = calendar_settings_path(settings_path);
  auto settings = settings_to_edit(file);
  if (!settings) return std::unexpected(settings.error());
  const std::string& target = request.target;
  // A path may be given as it stands in the file or relative to the current folder: "a.ics" in
  // /home/u also finds the entry kept as "/home/u/a.ics". Addresses must match exactly, case
  // included.
  const std::string as_path = is_address(target) ? target : path_as_kept(target);
  const auto matches = [&](const CalendarEntry& entry) {
    return entry.url == target || entry.name == target || entry.path == target ||
           entry.path == as_path;
  };
  const auto found = std::ranges::find_if(settings->calendars, matches);
  if (found == settings->calendars.end()) {
    const std::string asked = is_address(target) ? redact_calendar_address(target) : on_one_line(target);
    return std::unexpected(fmt::format("no calendar in {} is {}", file.string(), asked));
  }
  // Taken before the erase, which invalidates `found`.
  const std::string removed = shown(*found);
  // Removes every match, so two calendars that share the given name both go; the message shows the
  // first.
  std::erase_if(settings->calendars, matches);
  if (auto written = write_calendar_settings(file, *settings); !written) return written;
  return write_out(fmt::format("Removed {} from {}\n", removed, file.string()));
}

std::expected<std::string, std::string> calendars_doctor_line(
    const std::filesystem::path& settings_path) {
  // calendars.json is checked only when it exists: without it, nothing about calendars is said.
  const std::filesystem::path calendars_file = calendar_settings_path(settings_path);
  const auto calendars = load_calendar_settings(calendars_file);
  if (!calendars) return std::unexpected(calendars.error());
  if (!*calendars) return std::string{};
  const std::size_t count = (*calendars)->calendars.size();
  // A missing reader is noted within the line and is not an error: one entry gives "(1 calendar)",
  // or "(1 calendar; … not found)" with the reader's name.
  return fmt::format("Calendars: {} ({} calendar{}{})\n", calendars_file.string(), count,
                     count == 1 ? "" : "s",
                     find_calendar_reader(own_program_path())
                         ? ""
                         : fmt::format("; {} not found", kCalendarReaderName));
}

}  // namespace glimra
