#include "system/legacy_settings.h"

#include <filesystem>
#include <nlohmann/json.hpp>
#include <system_error>

#include "glimra/config_store.h"
#include "glimra/json_text.h"
#include "glimra/utf8.h"
#include "glimra/utf8_path.h"
#include "system/new_file.h"

namespace glimra {
namespace {

namespace fs = std::filesystem;

// The settings document is four levels deep, and the earlier edition's own sections were not
// much deeper. The writer below recurses once per level, so a deeper document is given up on
// rather than allowed to run the stack out.
constexpr int kMaxLegacyDepth = 64;

// The same reading as the store's: a FIFO or a device at the legacy path must neither block
// every command nor feed it endless bytes.
std::optional<std::string> read_file(const std::string& path) {
  auto text = ConfigStore::read_text(utf8_path(path));
  if (!text) return std::nullopt;
  return *std::move(text);
}

}  // namespace

std::optional<std::string> convert_legacy_settings_text(std::string_view text) {
  if (!is_valid_utf8(text)) return std::nullopt;
  // nlohmann::json keeps object members sorted by key bytes, which is the order we write.
  // The parser itself does not recurse; it tells the depth of every value it meets.
  bool too_deep = false;
  const auto limit_depth = [&too_deep](int depth, nlohmann::json::parse_event_t,
                                       nlohmann::json&) {
    if (depth >= kMaxLegacyDepth) too_deep = true;  // the outermost value is at depth 0
    return !too_deep;
  };
  nlohmann::json document = nlohmann::json::parse(text, limit_depth, /*allow_exceptions=*/false);
  if (too_deep || document.is_discarded()) return std::nullopt;
  if (document.is_object()) {
    const auto mac = document.find("macOS");
    if (mac != document.end() && mac->is_object()) {
      const auto accent = mac->find("accent");
      if (accent != mac->end() && *accent == "system") *accent = "glimra";
    }
  }
  return to_pretty_json_text(document);
}

void copy_legacy_settings_if_missing(const std::string& settings_path,
                                     const LegacySettingsCopy& copy) {
  std::error_code error;
  // Anything whose metadata can be read counts as present, a folder or a broken file included:
  // the copy must never replace what the user has.
  if (fs::exists(utf8_path(settings_path), error)) return;

  const auto legacy_text = read_file(copy.legacy_file);
  if (!legacy_text) return;
  const auto text = convert_legacy_settings_text(*legacy_text);
  if (!text) return;
  fs::create_directories(utf8_path(copy.settings_folder), error);
  if (error) return;
  write_new_file(settings_path, *text);
}

}  // namespace glimra
