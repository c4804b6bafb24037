#pragma once

// The interactive view reads the settings file every half second so that changes from other
// programs show at once. Parsing a file with a full check-in log costs far more than asking the
// file system whether it changed, so the file is read again only when it may have changed.

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>

#include "glimra/settings.h"

namespace glimra {

// What the file system tells about a file without reading it. Any write changes the change
// time; a replacement by rename also changes the inode.
struct FileStamp {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t size = 0;
  std::int64_t modified_ns = 0;  // since the epoch
  std::int64_t changed_ns = 0;
  bool operator==(const FileStamp&) const = default;
};

// The stamp of the file at `path` (symbolic links followed); absent when it cannot be had.
std::optional<FileStamp> file_stamp(const std::filesystem::path& path);

// File systems keep times at a granularity of a clock tick up to two seconds, so a file changed
// twice within one tick, to the same size, keeps its stamp. A stamp is only trusted once the
// file has been left alone for longer than that.
inline constexpr std::chrono::seconds kStampSettleTime{3};

class SettingsReloader {
 public:
  explicit SettingsReloader(std::filesystem::path path) : path_(std::move(path)) {}

  // ConfigStore::load's result for the file as it is now, except that a file known to be the
  // one loaded successfully last time is not read again: then the result is an empty optional.
  // A failed load is never remembered, so the next call tries again. `now` is the wall clock,
  // which file times are compared with.
  std::expected<std::optional<Settings>, std::string> reload(
      std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

 private:
  std::filesystem::path path_;
  std::optional<FileStamp> loaded_;  // the stamp of the last successful load, once trusted
};

}  // namespace glimra
