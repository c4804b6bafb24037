#include "legacy_settings.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <system_error>

#include "glimra/json_text.h"
#include "glimra/utf8.h"

namespace glimra {
namespace {

namespace fs = std::filesystem;

std::optional<std::string> read_file(const std::string& path) {
  std::ifstream in(fs::path(path), std::ios::binary);
  if (!in) return std::nullopt;
  std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) return std::nullopt;
  return text;
}

void write_file(const std::string& path, std::string_view text) {
  std::ofstream out(fs::path(path), std::ios::binary | std::ios::trunc);
  if (!out) return;
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  out.close();
  if (!out.fail()) return;
  // A half-written file would make every later load fail; without it the first load creates
  // the default file, as after any other failed copy.
  std::error_code ignored;
  fs::remove(fs::path(path), ignored);
}

}  // namespace

std::optional<std::string> convert_legacy_settings_text(std::string_view text) {
  if (!is_valid_utf8(text)) return std::nullopt;
  // nlohmann::json keeps object members sorted by key bytes, which is the order we write.
  nlohmann::json document = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (document.is_discarded()) return std::nullopt;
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
  if (fs::exists(fs::path(settings_path), error)) return;

  const auto legacy_text = read_file(copy.legacy_file);
  if (!legacy_text) return;
  const auto text = convert_legacy_settings_text(*legacy_text);
  if (!text) return;
  fs::create_directories(fs::path(copy.settings_folder), error);
  if (error) return;
  write_file(settings_path, *text);
}

}  // namespace glimra
