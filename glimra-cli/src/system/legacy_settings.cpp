#include "system/legacy_settings.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <system_error>
#include <unistd.h>

#include "glimra/config_store.h"
#include "glimra/json_text.h"
#include "glimra/utf8.h"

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
  auto text = ConfigStore::read_text(fs::path(path));
  if (!text) return std::nullopt;
  return *std::move(text);
}

// Create-new, so that the copy never replaces a file that appeared meanwhile.
void write_file(const std::string& path, std::string_view text) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return;
  bool written = true;
  while (written && !text.empty()) {
    const ssize_t count = ::write(fd, text.data(), text.size());
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) {
      written = false;
    } else {
      text.remove_prefix(static_cast<std::size_t>(count));
    }
  }
  if (::close(fd) != 0) written = false;
  if (written) return;
  // A half-written file would make every later load fail; without it the first load creates
  // the default file, as after any other failed copy.
  std::error_code ignored;
  fs::remove(fs::path(path), ignored);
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
