#include "glimra/config_store.h"

#include <fmt/format.h>
#include <optional>

#include "glimra/settings_file.h"
#include "store_file.h"

namespace glimra {
namespace {

namespace fs = std::filesystem;
using store_file::metadata_readable;
using store_file::read_settings_text;
using store_file::SaveLock;

std::string display(const fs::path& path) { return path.string(); }

std::expected<Settings, std::string> load_text(const fs::path& path, std::string_view text) {
  return decode_settings(text, display(path));
}

std::expected<Settings, std::string> load_or_initialise_reading(const fs::path& path,
                                                                CheckInLog check_in_log) {
  // A few rounds at most: another writer may replace the file while we decide to rewrite it.
  constexpr int kRounds = 3;
  std::optional<Settings> last_loaded;
  for (int round = 0; round < kRounds; ++round) {
    if (!metadata_readable(path)) {
      // Checked again under the lock: another process may be creating the file right now, and
      // writing defaults over its first save would lose that save.
      const SaveLock lock{path};
      if (!metadata_readable(path)) {
        Settings defaults;
        if (auto saved = ConfigStore::save(path, defaults); !saved) {
          return std::unexpected(saved.error());
        }
        return defaults;
      }
    }
    auto text = read_settings_text(path);
    if (!text) return std::unexpected(std::move(text.error()));
    DecodedSettingsText decoded = decode_settings_and_facts(*text, display(path), check_in_log);
    auto& settings = decoded.settings;
    if (!settings) return std::move(settings);
    if (decoded.facts.has_awareness && !decoded.facts.has_legacy_content) {
      return std::move(settings);
    }
    // The rewrite carries the log over, and the comparison before it needs all of it. Files
    // that need one are rare (an old layout), so they are simply loaded again, keeping the log.
    if (check_in_log == CheckInLog::ValidateOnly) {
      auto kept = load_or_initialise_reading(path, CheckInLog::Keep);
      if (kept) kept->awareness.checks = {};
      return kept;
    }

    // Rewrite in the current layout, but only over the file we read.
    auto saved = ConfigStore::save_if_unchanged(path, *settings, *settings);
    if (saved) return std::move(settings);
    if (saved.error() != kChangedExternally) return std::unexpected(std::move(saved.error()));
    last_loaded = std::move(*settings);
  }
  // Someone else keeps rewriting the file; its content is current enough to work with.
  return *std::move(last_loaded);
}

}  // namespace

std::expected<Settings, std::string> ConfigStore::load(const fs::path& path) {
  auto text = read_settings_text(path);
  if (!text) return std::unexpected(std::move(text.error()));
  return load_text(path, *text);
}

std::expected<Settings, std::string> ConfigStore::load_or_initialise(const fs::path& path) {
  return load_or_initialise_reading(path, CheckInLog::Keep);
}

std::expected<Settings, std::string> ConfigStore::load_or_initialise_without_log(
    const fs::path& path) {
  return load_or_initialise_reading(path, CheckInLog::ValidateOnly);
}

std::expected<std::string, std::string> ConfigStore::read_text(const fs::path& path) {
  return read_settings_text(path);
}

std::expected<void, std::string> ConfigStore::save(const fs::path& settings_path,
                                                   const Settings& settings) {
  if (auto valid = validate_settings(settings); !valid) return valid;
  return store_file::replace_settings_file(settings_path, encode_settings(settings));
}

std::expected<void, std::string> ConfigStore::save_if_unchanged(const fs::path& path,
                                                                const Settings& settings,
                                                                const Settings& baseline) {
  const SaveLock lock{path};
  if (!metadata_readable(path)) return save(path, settings);
  auto current = load(path);
  if (!current) return std::unexpected(std::move(current.error()));
  if (*current != baseline) return std::unexpected(std::string{kChangedExternally});
  return save(path, settings);
}

}  // namespace glimra
