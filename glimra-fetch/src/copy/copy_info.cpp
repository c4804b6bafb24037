#include "copy_info.h"

#include <cstdint>
#include <fstream>
#include <nlohmann/json.hpp>

#include "cache_files.h"
#include "glimra/json_text.h"

namespace glimra::copy_info {
namespace {

constexpr std::size_t kLargestInfo = 64 * 1024;

std::optional<std::string> optional_text(const nlohmann::json& document, const char* key) {
  auto member = document.find(key);
  if (member == document.end() || !member->is_string()) return std::nullopt;
  return member->get<std::string>();
}

nlohmann::ordered_json json_or_null(const std::optional<std::string>& text) {
  return text ? nlohmann::ordered_json(*text) : nlohmann::ordered_json(nullptr);
}

}  // namespace

std::optional<StoredInfo> read_info(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text(kLargestInfo, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<std::size_t>(in.gcount()));
  auto document = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!document.is_object()) return std::nullopt;
  auto checked = document.find("checkedAt");
  if (checked == document.end() || !checked->is_number_integer()) return std::nullopt;
  return StoredInfo{.etag = optional_text(document, "etag"),
                    .last_modified = optional_text(document, "lastModified"),
                    .checked_at = std::chrono::system_clock::time_point(
                        std::chrono::milliseconds(checked->get<std::int64_t>())),
                    .error = optional_text(document, "error")};
}

std::expected<void, std::string> write_info(const std::filesystem::path& file,
                                            const StoredInfo& info) {
  nlohmann::ordered_json document;
  document["etag"] = json_or_null(info.etag);
  document["lastModified"] = json_or_null(info.last_modified);
  document["checkedAt"] =
      std::chrono::duration_cast<std::chrono::milliseconds>(info.checked_at.time_since_epoch())
          .count();
  document["error"] = json_or_null(info.error);
  return cache_files::replace_file(file, to_pretty_json_text(document) + "\n");
}

}  // namespace glimra::copy_info
