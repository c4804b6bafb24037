#include "calendar/calendar_cache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>

#include <fmt/format.h>

#include "glimra/json_text.h"
#include "glimra/private_file.h"
#include "glimra/time_text.h"

namespace glimra {
namespace {

// Size and modification time to the nanosecond; "-" for what is not there.
std::string identity_of(const std::filesystem::path& path, bool with_size) {
  struct stat status{};
  if (::stat(path.c_str(), &status) != 0) return "-";
  const auto time = fmt::format("{}.{:09}", status.st_mtim.tv_sec, status.st_mtim.tv_nsec);
  return with_size ? fmt::format("{} {}", status.st_size, time) : time;
}

// A name that stands for the text without showing it: addresses are secrets.
std::string fingerprint(std::string_view text) {
  return fmt::format("{:016x}", std::hash<std::string_view>{}(text));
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
        key += fingerprint(source.address) + " " + identity_of(cache_folder / "addresses", false);
        break;
    }
  }
  return key;
}

std::filesystem::path calendar_cache_file(const std::filesystem::path& cache_folder,
                                          const std::filesystem::path& calendars_file) {
  return cache_folder / fmt::format("calendar-events-{}.txt", fingerprint(calendars_file.string()));
}

std::optional<std::string> read_cached_answer(const std::filesystem::path& file,
                                              std::string_view key) {
  auto whole = read_whole_file(file);
  if (!whole) return std::nullopt;
  std::string text = std::move(*whole);
  // The first line is the key as a JSON string (a path may hold a line feed), then the answer.
  std::string expected;
  append_json_string(expected, key);
  expected += '\n';
  if (!text.starts_with(expected)) return std::nullopt;
  text.erase(0, expected.size());
  return text;
}

void keep_answer(const std::filesystem::path& file, std::string_view key, std::string_view answer) {
  std::string text;
  append_json_string(text, key);
  text += '\n';
  text += answer;
  replace_private_file(file, text);
}

bool address_refresh_due(const std::filesystem::path& marker, int refresh_minutes) {
  struct stat status{};
  if (::stat(marker.c_str(), &status) != 0) return true;
  const auto marked = std::chrono::system_clock::from_time_t(status.st_mtim.tv_sec);
  return std::chrono::system_clock::now() - marked >= std::chrono::minutes{refresh_minutes};
}

void mark_address_refresh(const std::filesystem::path& marker) {
  std::error_code error;
  std::filesystem::create_directories(marker.parent_path(), error);
  const int descriptor = ::open(marker.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  if (descriptor < 0) return;
  ::futimens(descriptor, nullptr);
  ::close(descriptor);
}

}  // namespace glimra
