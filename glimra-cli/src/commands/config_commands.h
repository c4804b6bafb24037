#pragma once

// `config path`, `config show`, `config edit` and `config set`: finding, printing, editing and
// changing the settings file without the interactive view.

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "glimra/settings.h"
#include "system/environment.h"
#include "system/platform.h"

namespace glimra {

std::expected<void, std::string> config_path(const std::filesystem::path& path);
std::expected<void, std::string> config_show(const std::filesystem::path& path);
std::expected<void, std::string> config_edit(const std::filesystem::path& path,
                                             const Environment& environment,
                                             Platform platform = build_platform());
std::expected<void, std::string> config_set(const std::filesystem::path& path,
                                            std::string_view key, std::string_view value);

// The editor's words: VISUAL when set (even empty), else EDITOR, else the platform's default,
// split at runs of white space. Fails with "editor command is empty" when there is no word.
std::expected<std::vector<std::string>, std::string> editor_words(const Environment& environment,
                                                                  Platform platform);

// The dotted keys `config set` takes ("day.start", "solar.location"), in the order of the file.
std::vector<std::string> config_set_keys();

// Reads `value` the way the key wants it and stores it in `settings`. Fails with the key's own
// message, or "unsupported setting {key}". Validation is the caller's.
std::expected<void, std::string> apply_setting(Settings& settings, std::string_view key,
                                               std::string_view value);

}  // namespace glimra
