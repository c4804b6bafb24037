#pragma once

// Files in glimra's cache folder that only their user may read (what calendars hold is private):
// read whole in one call at their size, since a status run reads one every time, and replaced
// through a temporary file and a rename, so that a reader sees the old text or the new, never a
// part. Only the Linux program keeps such files.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace glimra {

// The whole file; nothing when it cannot be opened.
std::optional<std::string> read_whole_file(const std::filesystem::path& file);

// Replaces `file` with `text` at mode 0600, in a folder made with its parents and set to 0700.
// On failure the old file, if any, stays as it was.
void replace_private_file(const std::filesystem::path& file, std::string_view text);

}  // namespace glimra
