#pragma once

// The settings store's file operations, one implementation per operating system
// (config_store_posix.cpp, config_store_windows.cpp). The store's rules (what is loaded, when a
// file is rewritten, when a save is refused) stay in config_store.cpp; here are the reads, the
// lock and the replacement in one step, with the system's own error texts.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace glimra::store_file {

// Whether anything is there whose details may be read.
bool metadata_readable(const std::filesystem::path& path);

// The bytes of a regular UTF-8 file, or "could not read {path}: {error}". Opening never waits.
std::expected<std::string, std::string> read_settings_text(const std::filesystem::path& path);

// Puts `text` in place of the settings file in one step, through a temporary file beside the
// file that is replaced (a link's target), flushed before it takes the file's place.
std::expected<void, std::string> replace_settings_file(const std::filesystem::path& settings_path,
                                                       std::string_view text);

// An exclusive lock on a file beside the settings file, held while a save compares and
// replaces, so that two glimra processes never overwrite each other's change. A missing folder
// is made first. Without a lock (a read-only folder) the optimistic comparison still applies.
class SaveLock {
 public:
  explicit SaveLock(const std::filesystem::path& settings_path);
  ~SaveLock();
  SaveLock(const SaveLock&) = delete;
  SaveLock& operator=(const SaveLock&) = delete;

 private:
  std::intptr_t handle_ = -1;  // the system's handle of the lock file; closing it unlocks
};

}  // namespace glimra::store_file
