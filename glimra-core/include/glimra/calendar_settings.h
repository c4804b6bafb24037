#pragma once

// calendars.json: the calendars glimra reads itself (iCalendar files, vdir folders, addresses).
// It lives beside the settings file rather than in it because the settings file is shared with a
// program that drops the keys it does not know. The file is written by hand, so every fault names
// its line.

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace glimra {

// One element of "calendars": a path or an address, as the user wrote it.
struct CalendarEntry {
  std::optional<std::string> path = {};  // may start with "~", may be a glob
  std::optional<std::string> url = {};   // https, http or webcal
  std::optional<std::string> name = {};
  std::vector<std::string> me = {};  // the user's own addresses, to recognise their attendance
};

struct CalendarSettings {
  std::vector<CalendarEntry> calendars;
  bool all_day_events = false;
  int refresh_minutes = 15;
  int next_event_minutes = 60;  // how long before it starts the i3bar shows the next event
  bool hide_titles = false;     // "Busy" for every title in status lines, for screen sharing
};

// The bounds of refreshMinutes: at least a minute between fetches, at most a day.
inline constexpr int kMinRefreshMinutes = 1;
inline constexpr int kMaxRefreshMinutes = 1440;
// The bounds of nextEventMinutes: the next event is one of the coming day.
inline constexpr int kMinNextEventMinutes = 1;
inline constexpr int kMaxNextEventMinutes = 1440;

// The file's text. Faults read "line N: …"; the caller puts "calendars.json: " before them.
std::expected<CalendarSettings, std::string> parse_calendar_settings(std::string_view text);

// The file's text as glimra writes it when it adds or removes a calendar: two-space layout, the
// keys of each calendar in the order path, url, name, me, one final line feed. nextEventMinutes
// and hideTitles are written only when they differ from their defaults, so that a file that
// never set them reads as it did.
std::string encode_calendar_settings(const CalendarSettings& settings);

// calendars.json in the folder of the settings file, so that --config and GLIMRA_CONFIG move it.
std::filesystem::path calendar_settings_path(const std::filesystem::path& settings_path);

enum class CalendarKind { File, Folder, Address };  // an .ics file, a vdir collection, a url

struct CalendarSource {
  CalendarKind kind = CalendarKind::File;
  std::filesystem::path location = {};  // File and Folder: the concrete path; Address: empty
  std::string address = {};  // Address only: the url, webcal:// read as https://
  std::string name = {};  // the entry's name, else vdir `displayname`, else file or folder name, else host
  std::vector<std::string> me = {};
};

// One entry made concrete: `~` is `home`, a glob matches files and folders (sorted; of the files
// only .ics ones), a folder is a vdir collection. Nothing matching is an empty list, not an error.
std::vector<CalendarSource> resolve_calendar_entry(const CalendarEntry& entry,
                                                   const std::filesystem::path& home);

// What may be shown of an address, which is a secret: "https://calendar.example.com/…", the
// scheme and host alone (webcal read as https).
std::string redact_calendar_address(std::string_view address);

// "file", "folder" or "address": the words of listings and of the reader's answer.
std::string_view calendar_kind_text(CalendarKind kind);

}  // namespace glimra
