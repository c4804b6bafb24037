/*
 * Turns calendar sources into listed events and joins those into one JSON document. read_source
 * picks the file or the folder path; given a ReadingCache, both reuse kept units whose file
 * identity and context still match, and parse the rest again. Every parsed event is written as
 * JSON at once, so a kept reading needs neither the calendar parser nor the JSON writer.
 * calendar_document then only sorts and joins those texts.
 */
#include "calendar_reading.h"

#include <dirent.h>
#include <sys/stat.h>

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <iterator>
#include <nlohmann/json.hpp>
#include <system_error>

#include "glimra/json_text.h"
#include "glimra/time_text.h"

namespace glimra {
namespace {

using Clock = std::chrono::system_clock;

// A name from the folder listing; without an identity the file could not be examined, so no kept
// reading can serve it.
struct FolderItem {
  std::string name;
  std::optional<FileIdentity> identity;
};

// The `.ics` files of the folder (links followed), sorted by name. Read with readdir and one
// stat per item: a vdir may hold thousands, listed on every run that reads it.
std::vector<FolderItem> folder_items(const std::filesystem::path& folder, std::error_code& error) {
  std::vector<FolderItem> items;
  DIR* entries = ::opendir(folder.c_str());
  if (entries == nullptr) {
    // Set only when the folder cannot be opened, so the caller must pass in an error_code that is
    // clear.
    error = std::error_code{errno, std::generic_category()};
    return items;
  }
  std::string path = folder.string() + '/';
  const std::size_t base = path.size();
  while (const dirent* entry = ::readdir(entries)) {
    const std::string_view name{entry->d_name};
    // The length test leaves out a file named just ".ics".
    if (name.size() <= 4 || !name.ends_with(".ics")) continue;
    // Cuts the path back to the folder and its slash, so one buffer serves every item.
    path.resize(base);
    path += name;
    struct stat status{};
    if (::stat(path.c_str(), &status) != 0) {
      // Gone since it was listed, or not to be looked at: read (and failing) as it is.
      if (errno != ENOENT) items.push_back({.name = std::string{name}, .identity = std::nullopt});
      continue;
    }
    // Leaves out anything but regular files, such as a subfolder whose name ends in ".ics".
    if (S_ISREG(status.st_mode)) {
      items.push_back({.name = std::string{name}, .identity = identity_of(status)});
    }
  }
  ::closedir(entries);
  // read_folder_source walks this list beside the kept one, which works only while both are in
  // this order.
  std::ranges::sort(items, {}, &FolderItem::name);
  return items;
}

nlohmann::ordered_json text_or_null(const std::optional<std::string>& text) {
  return text ? nlohmann::ordered_json(*text) : nlohmann::ordered_json(nullptr);
}

// When a source was read, to the second.
std::string read_text(MillisInstant read, const TimeZone* zone) {
  return format_rfc3339(ZonedMillis{zone, date::floor<std::chrono::seconds>(read)});
}

MillisInstant now_millis() { return std::chrono::floor<std::chrono::milliseconds>(Clock::now()); }

// Each occurrence as the document lists it, written once when its file is read and kept so.
std::vector<ListedEvent> listed_events(const CalendarSource& calendar,
                                       const std::vector<CalendarOccurrence>& occurrences,
                                       const TimeZone* zone) {
  // The calendar's name goes into every event's JSON, so renaming a calendar makes its kept events
  // stale; source_context allows for that.
  std::vector<ListedEvent> listed;
  listed.reserve(occurrences.size());
  const CalendarSource* source = &calendar;
  for (const CalendarOccurrence& occurrence : occurrences) {
    const CalendarOccurrence* event = &occurrence;
    auto events = nlohmann::ordered_json::array();
    events.push_back({{"calendar", source->name},
                      {"title", event->title},
                      {"start", format_rfc3339(ZonedMillis{zone, event->start})},
                      {"end", format_rfc3339(ZonedMillis{zone, event->end})},
                      {"allDay", event->all_day},
                      {"free", event->free},
                      {"url", text_or_null(event->url)},
                      {"key", event->key},
                      {"description", text_or_null(event->description)},
                      {"location", text_or_null(event->location)},
                      {"conference", text_or_null(event->conference)},
                      {"meeting", text_or_null(event->meeting_url)},
                      {"private", event->is_private}});
    // Start and title are kept beside the JSON because calendar_document sorts by them without
    // parsing the text again.
    listed.push_back(
        {.start = event->start, .title = event->title, .json = to_compact_json_text(events[0])});
  }
  return listed;
}

// One file read now, with the identity it had just before.
KeptUnit read_unit(std::string name, const std::filesystem::path& file, FileIdentity identity,
                   const CalendarSource& source, const IcsReadOptions& options) {
  // The identity dates from before the parse. If the file changes meanwhile, the unit carries the
  // old identity, does not match on the next run and is read again.
  KeptUnit unit{.name = std::move(name),
                .identity = identity,
                .read = now_millis(),
                .error = {},
                .events = {}};
  auto events = read_ics_file(file, options);
  if (events) {
    unit.events = listed_events(source, *events, options.zone);
  } else {
    unit.error = events.error();
  }
  return unit;
}

// Everything of the source's own settings that its kept events depend on, beside the window.
std::string source_context(const ReadingCache& cache, const CalendarSource& source) {
  // The name is written into the events, and the `me` addresses decide which declined ones are
  // left out, so a change to either must void the kept reading.
  std::string context = cache.context + "\nname=" + source.name;
  for (const std::string& address : source.me) context += "\nme=" + address;
  return context;
}

// Reads one file, or serves its kept reading. Without a cache, or when the file has no identity to
// compare, it is parsed directly and nothing is stored.
SourceReading read_file_source(const CalendarSource& source, const IcsReadOptions& options,
                               const ReadingCache* cache) {
  SourceReading reading{
      .name = source.name, .kind = source.kind, .events = {}, .error = {}, .read = now_millis()};
  const auto identity = file_identity(source.location);
  if (!cache || !identity) {
    auto events = read_ics_file(source.location, options);
    if (events) {
      reading.events = listed_events(source, *events, options.zone);
    } else {
      reading.error = events.error();
    }
    return reading;
  }
  const std::string context = source_context(*cache, source);
  // The "file" and "folder" prefixes keep the two kinds of reading apart even for the same path.
  const auto file = kept_source_file(cache->folder, "file\n" + source.location.string());
  auto kept = load_kept_source(file, context);
  // A file is kept as exactly one unit, with an empty name. Any other count, or an identity that
  // no longer matches, leads to a new reading.
  if (!kept || kept->units.size() != 1 || !kept->units[0].serves(*identity)) {
    KeptUnit unit = read_unit("", source.location, *identity, source, options);
    kept = KeptSource{.context = context, .read = unit.read, .units = {std::move(unit)}};
    keep_source(file, *kept);
  }
  KeptUnit& unit = kept->units[0];
  reading.events = std::move(unit.events);
  // A kept error is served like kept events: a file that failed to parse is not tried again until
  // its identity or the context changes.
  reading.error = std::move(unit.error);
  reading.read = kept->read;
  return reading;
}

// Reads a folder item by item, so that one changed file costs one parse and the others come from
// the kept reading. Without a cache every item is parsed.
SourceReading read_folder_source(const CalendarSource& source, const IcsReadOptions& options,
                                 const ReadingCache* cache) {
  const MillisInstant started = now_millis();
  SourceReading reading{
      .name = source.name, .kind = source.kind, .events = {}, .error = {}, .read = started};
  std::error_code error;
  const auto items = folder_items(source.location, error);
  if (error) {
    reading.error = "could not read the folder: " + error.message();
    return reading;
  }
  const std::string context = cache ? source_context(*cache, source) : std::string{};
  const auto file = cache ? kept_source_file(cache->folder, "folder\n" + source.location.string())
                          : std::filesystem::path{};
  std::optional<KeptSource> kept = cache ? load_kept_source(file, context) : std::nullopt;
  KeptSource now{.context = context, .read = kept ? kept->read : started, .units = {}};
  // The count reveals deletions. With a, b and c kept and only a and c left, the loop reuses both
  // and would notice nothing; 3 against 2 marks the change.
  bool changed = !kept || kept->units.size() != items.size();
  auto earlier = kept ? kept->units.begin() : std::vector<KeptUnit>::iterator{};
  for (const FolderItem& item : items) {
    std::string name = item.name;
    // Both lists are sorted by name: the kept reading of an item is found walking beside it.
    while (kept && earlier != kept->units.end() && earlier->name < name) ++earlier;
    // With a, b, d kept and a, c, d listed: a is reused; at c the walk passes b and stops at d, so
    // c is read; d is then still there to be reused.
    if (kept && item.identity && earlier != kept->units.end() && earlier->name == name &&
        earlier->serves(*item.identity)) {
      now.units.push_back(std::move(*earlier));
      continue;
    }
    changed = true;
    // An item that cannot be looked at is read (and fails) as it is, and never kept as read.
    const std::filesystem::path file = source.location / name;
    now.units.push_back(read_unit(std::move(name), file,
                                  item.identity.value_or(FileIdentity{}), source, options));
  }
  if (changed) {
    // Only a changed folder gets a new time and is stored again; otherwise the earlier time stands
    // and nothing is written.
    now.read = started;
    if (cache) keep_source(file, now);
  }
  // Units are taken in name order, so the error reported is that of the first failing name. A
  // failed unit has no events to add.
  for (KeptUnit& unit : now.units) {
    // The first item that does not read is named; the others still count.
    if (unit.error && !reading.error) reading.error = unit.name + ": " + *unit.error;
    std::ranges::move(unit.events, std::back_inserter(reading.events));
  }
  reading.read = now.read;
  return reading;
}

}  // namespace

// Describes what kept events depend on besides their source: the window's ends as millisecond
// counts, the TZ text and the zone's name. A missing TZ is written as "(unset)", which keeps it
// distinct from an empty one.
std::string reading_context(const IcsReadOptions& window, std::optional<std::string_view> tz) {
  return fmt::format("from={}\nto={}\nTZ={}\nzone={}", window.from.time_since_epoch().count(),
                     window.to.time_since_epoch().count(), tz ? *tz : std::string_view{"(unset)"},
                     window.zone->name());
}

SourceReading read_source(const CalendarSource& source, const IcsReadOptions& window,
                          const ReadingCache* cache) {
  // Works on a copy of the options because the `me` addresses differ between sources; whatever the
  // caller set there is replaced.
  IcsReadOptions options = window;
  options.me = source.me;
  if (source.kind == CalendarKind::Folder) return read_folder_source(source, options, cache);
  return read_file_source(source, options, cache);
}

// A source that gave no reading at all: it has no events, and its empty time appears as null in
// the document.
SourceReading unread_source(std::string name, CalendarKind kind, std::string error) {
  return {
      .name = std::move(name), .kind = kind, .events = {}, .error = std::move(error), .read = {}};
}

// Calendars stay in the order of the sources, while the events of all of them are merged into one
// list. The pointers refer into `sources`, which outlives them here.
std::string calendar_document(const std::vector<SourceReading>& sources, const TimeZone* zone) {
  std::vector<const ListedEvent*> listed;
  auto calendars = nlohmann::ordered_json::array();
  for (const SourceReading& source : sources) {
    calendars.push_back({{"name", source.name},
                         {"kind", calendar_kind_text(source.kind)},
                         {"events", source.events.size()},
                         {"error", text_or_null(source.error)},
                         {"read", source.read
                                      ? nlohmann::ordered_json(read_text(*source.read, zone))
                                      : nlohmann::ordered_json(nullptr)}});
    for (const ListedEvent& event : source.events) listed.push_back(&event);
  }
  // Stable, so events with the same start and title keep the order of their sources.
  std::ranges::stable_sort(listed, [](const ListedEvent* a, const ListedEvent* b) {
    return std::tie(a->start, a->title) < std::tie(b->start, b->title);
  });
  // The events were written as JSON when they were read: joined, not written again.
  std::string document = R"({"calendars":)" + to_compact_json_text(calendars) + R"(,"events":[)";
  for (const ListedEvent* event : listed) {
    // Compares pointers, not contents, so only the first element goes without a comma, even among
    // identical events. With no sources the result is {"calendars":[],"events":[]}.
    if (event != listed.front()) document += ',';
    document += event->json;
  }
  return document + "]}";
}

}  // namespace glimra
