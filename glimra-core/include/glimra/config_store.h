#pragma once

// The settings file on disk: loading (with creation and migration), and safe replacement.
// Several processes share the file (open views, `config set` from other terminals, the menu-bar
// app), so every change is saved against the value it started from and refused when the file no
// longer holds it.

#include <expected>
#include <filesystem>
#include <string>

#include "glimra/settings.h"

namespace glimra {

inline constexpr std::string_view kChangedExternally =
    "configuration changed externally; reload before saving";

struct ConfigStore {
  // Reads, decodes and validates the file. Never writes, never takes a lock.
  static std::expected<Settings, std::string> load(const std::filesystem::path& path);

  // The file's bytes, which must be UTF-8, or "could not read {path}: {error}". Only a regular
  // file is read; opening never waits, so a FIFO or a device is refused unread.
  static std::expected<std::string, std::string> read_text(const std::filesystem::path& path);

  // Like load, but creates a missing file with the defaults and rewrites a file that still has
  // legacy content or lacks the awareness section. A current file is never rewritten.
  static std::expected<Settings, std::string> load_or_initialise(
      const std::filesystem::path& path);

  // load_or_initialise for a caller that never shows the check-in log: the log is judged by
  // every rule, with the same messages, but not kept, and comes back empty. A file that must be
  // rewritten keeps its whole log.
  static std::expected<Settings, std::string> load_or_initialise_without_log(
      const std::filesystem::path& path);

  // Validates, then replaces the file in one step through a temporary file beside it. A
  // symbolic link is followed: the file it points to is replaced and the link stays.
  static std::expected<void, std::string> save(const std::filesystem::path& path,
                                               const Settings& settings);

  // Saves `settings` only when the file still holds `baseline`; otherwise fails with
  // kChangedExternally. A missing file is simply saved.
  static std::expected<void, std::string> save_if_unchanged(const std::filesystem::path& path,
                                                            const Settings& settings,
                                                            const Settings& baseline);
};

}  // namespace glimra
