/*
 * Keeps one calendar answer per settings path, in a file whose first line is the key it was made
 * under, and gives it back only when that line equals the caller's key byte for byte. The key
 * comes from the window, the zone and stat results, so checking it opens no calendar. Apart from
 * this, the modification time of a marker file records when the address interval last began.
 */
#include "calendar/calendar_cache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstring>
#include <functional>

#include <fmt/format.h>

#include "calendar/kept_events.h"
#include "glimra/json_text.h"
#include "glimra/private_file.h"
#include "glimra/time_text.h"

namespace glimra {
namespace {

// Size and modification time to the nanosecond; "-" for what is not there.
std::string identity_of(const std::filesystem::path& path, bool with_size) {
  struct stat status{};
  // Any failed stat gives "-", so a file that appears or vanishes changes the key.
  if (::stat(path.c_str(), &status) != 0) return "-";
  // Nanoseconds are padded to nine digits: 7 ns past second 5 reads "5.000000007".
  const auto time = fmt::format("{}.{:09}", status.st_mtim.tv_sec, status.st_mtim.tv_nsec);
  return with_size ? fmt::format("{} {}", status.st_size, time) : time;
}

// A name that stands for the text without showing it: addresses are secrets.
std::string fingerprint(std::string_view text) {
  return fmt::format("{:016x}", std::hash<std::string_view>{}(text));
}

// A kept answer's first line: the key as a JSON string (a path may hold a line feed).
std::string key_line(std::string_view key) {
  // Escaping leaves no raw line feed inside the key, so the first one in the file ends it. The
  // closing quote keeps a key from matching a longer one that begins with it.
  std::string line;
  append_json_string(line, key);
  line += '\n';
  return line;
}

}  // namespace

std::optional<std::filesystem::path> glimra_cache_folder(const Environment& environment) {
  if (const auto cache = absolute_path_variable(environment, "XDG_CACHE_HOME", Platform::Linux)) {
    return std::filesystem::path{*cache} / "glimra";
  }
  if (const auto home = absolute_path_variable(environment, "HOME", Platform::Linux)) {
    return std::filesystem::path{*home} / ".cache/glimra";
  }
  return std::nullopt;
}

std::string calendar_cache_key(const ReadingWindow& window, std::optional<std::string_view> tz,
                               const std::filesystem::path& calendars_file,
                               const std::vector<CalendarSource>& sources,
                               const std::filesystem::path& cache_folder) {
  std::string key = fmt::format("{} {} ", format_rfc3339(window.from), format_rfc3339(window.to));
  // TZ set to nothing gives "TZ=", which stays distinct from "TZ unset".
  key += tz ? "TZ=" + std::string{*tz} : std::string{"TZ unset"};
  return key + calendar_sources_identity(calendars_file, sources, cache_folder);
}

std::string calendar_sources_identity(const std::filesystem::path& calendars_file,
                                      const std::vector<CalendarSource>& sources,
                                      const std::filesystem::path& cache_folder) {
  std::string key = " | " + calendars_file.string() + " " + identity_of(calendars_file, true);
  for (const CalendarSource& source : sources) {
    key += fmt::format(" | {} ", calendar_kind_text(source.kind));
    switch (source.kind) {
      case CalendarKind::File:
        key += source.location.string() + " " + identity_of(source.location, true);
        break;
      case CalendarKind::Folder:
        key += source.location.string() + " " + identity_of(source.location, false);
        break;
      case CalendarKind::Address:
        // The addresses share one folder time, so a copy renamed in for one of them changes the
        // key of every configuration that has an address.
        key += fingerprint(source.address) + " " + identity_of(cache_folder / "addresses", false);
        break;
    }
  }
  return key;
}

std::filesystem::path calendar_cache_file(const std::filesystem::path& cache_folder,
                                          const std::filesystem::path& calendars_file) {
  // The name depends on the settings path alone, so an answer under a new key replaces the old one
  // instead of piling up beside it.
  return cache_folder / fmt::format("calendar-events-{}.txt", fingerprint(calendars_file.string()));
}

std::optional<std::string> read_cached_answer(const std::filesystem::path& file,
                                              std::string_view key) {
  auto whole = read_whole_file(file);
  if (!whole) return std::nullopt;
  std::string text = std::move(*whole);
  const std::string expected = key_line(key);
  if (!text.starts_with(expected)) return std::nullopt;
  text.erase(0, expected.size());
  return text;
}

// Scans the file once to note where the chosen lines stand, then reads just those again by offset
// and decodes them.
std::optional<std::vector<CalendarEvent>> read_shown_cached_events(
    const std::filesystem::path& file, std::string_view key, const TimeZone* zone,
    const Instant& now, bool with_all_day) {
  const std::string expected = key_line(key);
  std::array<char, 16 * 1024> buffer;
  // A key or a line longer than the buffer is read the plain way.
  const auto whole_file = [&]() -> std::optional<std::vector<CalendarEvent>> {
    const auto answer = read_cached_answer(file, key);
    if (!answer) return std::nullopt;
    return decode_shown_kept_events(*answer, zone, now, with_all_day);
  };
  if (expected.size() > buffer.size()) return whole_file();

  struct Descriptor {
    int number;
    ~Descriptor() {
      if (number >= 0) ::close(number);
    }
  } const descriptor{::open(file.c_str(), O_RDONLY | O_CLOEXEC)};
  if (descriptor.number < 0) return std::nullopt;
  std::uint64_t buffer_offset = 0;  // where buffer[0] stands in the file
  std::size_t begin = 0;            // the first byte not yet taken
  std::size_t end = 0;              // the bytes read into the buffer
  // Moves what is left to the front and reads on; false at the end of the file or on an error.
  const auto read_more = [&] {
    // The sum buffer_offset + begin stays the same across the move. With begin 16000 and end
    // 16384, 384 bytes go to the front and 16000 become free.
    std::memmove(buffer.data(), buffer.data() + begin, end - begin);
    buffer_offset += begin;
    end -= begin;
    begin = 0;
    const ssize_t count = ::read(descriptor.number, buffer.data() + end, buffer.size() - end);
    if (count <= 0) return false;
    end += static_cast<std::size_t>(count);
    return true;
  };

  // A read may return less than asked, so this repeats until the key line is complete or the file
  // ends.
  while (end < expected.size() && read_more()) {
  }
  if (std::string_view(buffer.data(), end).substr(0, expected.size()) != expected) {
    return std::nullopt;
  }
  begin = expected.size();
  ShownLineChooser chooser(now, with_all_day);
  for (;;) {
    const std::string_view rest(buffer.data() + begin, end - begin);
    const std::size_t line_end = rest.find('\n');
    if (line_end != std::string_view::npos) {
      // The chooser is given a place in the file, since the next read_more overwrites the bytes
      // this view points at.
      if (!chooser.add(rest.substr(0, line_end), buffer_offset + begin, line_end)) {
        return std::nullopt;
      }
      begin += line_end + 1;
      continue;
    }
    // Must come before read_more: with a full buffer it would ask for 0 bytes and take the answer
    // for the end of the file.
    if (begin == 0 && end == buffer.size()) return whole_file();
    if (!read_more()) break;
  }
  if (begin != end) return std::nullopt;  // cut short: not all of it is here

  // An empty list means the answer is known and has nothing to show; nullopt means the reader has
  // to run.
  std::vector<CalendarEvent> events;
  for (const LinePlace& place : chooser.chosen()) {
    std::string line(place.length, '\0');
    // The descriptor still refers to the file the offsets came from, even if a rename has since
    // put a newer answer at the path.
    if (::pread(descriptor.number, line.data(), line.size(), static_cast<off_t>(place.offset)) !=
        static_cast<ssize_t>(line.size())) {
      return std::nullopt;
    }
    auto event = decode_kept_line(line, zone);
    if (!event) return std::nullopt;
    events.push_back(std::move(*event));
  }
  return events;
}

// Each line of the answer must end in a line feed, or read_shown_cached_events takes the file as
// cut short.
void keep_answer(const std::filesystem::path& file, std::string_view key, std::string_view answer) {
  std::string text = key_line(key);
  text += answer;
  replace_private_file(file, text);
}

bool address_refresh_due(const std::filesystem::path& marker, int refresh_minutes) {
  struct stat status{};
  if (::stat(marker.c_str(), &status) != 0) return true;
  const auto marked = std::chrono::system_clock::from_time_t(status.st_mtim.tv_sec);
  // With 15 minutes and a marker from 12:00:00, a fetch is due from 12:15:00 on; a marker time in
  // the future is not due.
  return std::chrono::system_clock::now() - marked >= std::chrono::minutes{refresh_minutes};
}

void mark_address_refresh(const std::filesystem::path& marker) {
  std::error_code error;
  std::filesystem::create_directories(marker.parent_path(), error);
  // Opening leaves an existing marker's time alone; futimens with a null pointer sets it to now.
  const int descriptor = ::open(marker.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  if (descriptor < 0) return;
  ::futimens(descriptor, nullptr);
  ::close(descriptor);
}

}  // namespace glimra
