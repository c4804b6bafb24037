#pragma once

// Where the settings file lives: `--config`, else GLIMRA_CONFIG, else the platform's usual place
// for settings. The default place may first receive a one-time copy of the file an earlier
// edition of the product (Vorlandix) kept beside it.
//
// Paths are computed as texts with the separator of a given platform flavour, so that the rules
// of every flavour can be checked on any machine.

#include <expected>
#include <optional>
#include <string>

#include "system/environment.h"
#include "system/platform.h"

namespace glimra {

// Only the default location has a legacy file to copy from.
struct LegacySettingsCopy {
  std::string legacy_file;
  std::string settings_folder;  // created before the copy is written
  bool operator==(const LegacySettingsCopy&) const = default;
};

struct SettingsLocation {
  std::string path;
  std::optional<LegacySettingsCopy> legacy;
  bool operator==(const SettingsLocation&) const = default;
};

// Touches no file. An empty GLIMRA_CONFIG counts as unset, and so do an empty or relative HOME
// and USERPROFILE. Fails with "could not determine the home directory" when the default location
// is needed and neither HOME nor USERPROFILE is set, even where the location itself would not use
// the home directory.
std::expected<SettingsLocation, std::string> locate_settings(
    const std::optional<std::string>& config_override, const Environment& environment,
    Platform platform);

// locate_settings, then the legacy copy when the default file does not exist yet.
std::expected<std::string, std::string> resolve_settings_path(
    const std::optional<std::string>& config_override, const Environment& environment,
    Platform platform = build_platform());

}  // namespace glimra
