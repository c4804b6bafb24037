#include "calendar_reading.h"

#include <algorithm>
#include <system_error>

#include <nlohmann/json.hpp>

#include "glimra/json_text.h"
#include "glimra/time_text.h"

namespace glimra {
namespace {

std::vector<std::filesystem::path> folder_items(const std::filesystem::path& folder,
                                                std::error_code& error) {
  std::vector<std::filesystem::path> items;
  std::filesystem::directory_iterator entries{folder, error};
  for (; !error && entries != std::filesystem::directory_iterator{}; entries.increment(error)) {
    const std::filesystem::path& item = entries->path();
    std::error_code ignored;
    if (item.extension() == ".ics" && entries->is_regular_file(ignored)) items.push_back(item);
  }
  std::ranges::sort(items);
  return items;
}

nlohmann::ordered_json text_or_null(const std::optional<std::string>& text) {
  return text ? nlohmann::ordered_json(*text) : nlohmann::ordered_json(nullptr);
}

}  // namespace

SourceReading read_source(const CalendarSource& source, const IcsReadOptions& window) {
  SourceReading reading{.name = source.name, .kind = source.kind, .events = {}, .error = {}};
  IcsReadOptions options = window;
  options.me = source.me;
  if (source.kind != CalendarKind::Folder) {
    auto events = read_ics_file(source.location, options);
    if (events) {
      reading.events = std::move(*events);
    } else {
      reading.error = events.error();
    }
    return reading;
  }
  std::error_code error;
  const auto items = folder_items(source.location, error);
  if (error) {
    reading.error = "could not read the folder: " + error.message();
    return reading;
  }
  for (const auto& item : items) {
    auto events = read_ics_file(item, options);
    if (!events) {
      // The first item that does not read is named; the others still count.
      if (!reading.error) reading.error = item.filename().string() + ": " + events.error();
      continue;
    }
    std::ranges::move(*events, std::back_inserter(reading.events));
  }
  return reading;
}

SourceReading unread_source(std::string name, CalendarKind kind, std::string error) {
  return {.name = std::move(name), .kind = kind, .events = {}, .error = std::move(error)};
}

std::string calendar_document(const std::vector<SourceReading>& sources, const TimeZone* zone) {
  struct Listed {
    const SourceReading* source;
    const CalendarOccurrence* event;
  };
  std::vector<Listed> listed;
  auto calendars = nlohmann::ordered_json::array();
  for (const SourceReading& source : sources) {
    calendars.push_back({{"name", source.name},
                         {"kind", calendar_kind_text(source.kind)},
                         {"events", source.events.size()},
                         {"error", text_or_null(source.error)}});
    for (const CalendarOccurrence& event : source.events) listed.push_back({&source, &event});
  }
  std::ranges::stable_sort(listed, [](const Listed& a, const Listed& b) {
    return std::tie(a.event->start, a.event->title) < std::tie(b.event->start, b.event->title);
  });
  auto events = nlohmann::ordered_json::array();
  for (const auto& [source, event] : listed) {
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
  }
  nlohmann::ordered_json document;
  document["calendars"] = std::move(calendars);
  document["events"] = std::move(events);
  return to_compact_json_text(document);
}

}  // namespace glimra
