#pragma once

// Reading the zone files, one implementation per operating system (zone_file_posix.cpp,
// zone_file_windows.cpp).

#include <optional>
#include <string>

namespace glimra::zone_file {

// Zone files are a few kilobytes; anything far larger is not one.
inline constexpr long long kMaxZoneFileBytes = 1024 * 1024;

// The whole of a regular file no larger than kMaxZoneFileBytes; nothing when it cannot be read.
std::optional<std::string> read_small_file(const std::string& path);

// The path with the identity of the file it leads to now; nothing when there is none.
std::optional<std::string> file_key(const std::string& path);

}  // namespace glimra::zone_file
