#pragma once

// What is kept beside an address's copy: its validators, the end of the last check and, after a
// failed one, why it failed. A small JSON file, replaced whole at each check.

#include <chrono>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>

namespace glimra::copy_info {

struct StoredInfo {
  std::optional<std::string> etag{}, last_modified{};
  std::chrono::system_clock::time_point checked_at{};
  std::optional<std::string> error{};
};

// Nothing when the file is missing or not what write_info writes: the next check then asks
// without validators, which costs one full download and nothing else.
std::optional<StoredInfo> read_info(const std::filesystem::path& file);

std::expected<void, std::string> write_info(const std::filesystem::path& file,
                                            const StoredInfo& info);

}  // namespace glimra::copy_info
