#include "system/settings_path.h"

#include <initializer_list>
#include <utility>

#include "system/legacy_settings.h"

namespace glimra {
namespace {

bool is_separator(char c, Platform platform) {
  return c == '/' || (platform == Platform::Windows && c == '\\');
}

// A separator goes only between two components: not before the first one when the base is
// empty, and not twice when the base already ends with one.
std::string join(std::string base, std::initializer_list<std::string_view> components,
                 Platform platform) {
  const char separator = platform == Platform::Windows ? '\\' : '/';
  for (const auto component : components) {
    if (!base.empty() && !is_separator(base.back(), platform)) base += separator;
    base += component;
  }
  return base;
}

struct Folders {
  std::string settings;
  std::string legacy;
};

Folders default_folders(const Environment& environment, Platform platform,
                        const std::string& home) {
  switch (platform) {
    case Platform::Windows: {
      // "AppData/Roaming" keeps its forward slash as written; Windows reads both separators.
      const std::string appdata =
          environment("APPDATA").value_or(join(home, {"AppData/Roaming"}, platform));
      return {join(appdata, {"Glimra"}, platform), join(appdata, {"Vorlandix"}, platform)};
    }
    case Platform::MacOS: {
      const std::string support = join(home, {"Library", "Application Support"}, platform);
      return {join(support, {"Glimra"}, platform), join(support, {"Vorlandix"}, platform)};
    }
    case Platform::Linux: {
      // The XDG rules say a relative XDG_CONFIG_HOME is invalid and must be ignored.
      const std::string base = absolute_path_variable(environment, "XDG_CONFIG_HOME", platform)
                                   .value_or(join(home, {".config"}, platform));
      return {join(base, {"glimra"}, platform), join(base, {"vorlandix"}, platform)};
    }
  }
  return {};
}

}  // namespace

std::expected<SettingsLocation, std::string> locate_settings(
    const std::optional<std::string>& config_override, const Environment& environment,
    Platform platform) {
  if (config_override) return SettingsLocation{*config_override, std::nullopt};
  // An empty GLIMRA_CONFIG is what `GLIMRA_CONFIG= glimra` and a unit file's blank line leave: no
  // file is named there, as an empty XDG_CONFIG_HOME names no folder.
  if (auto path = environment("GLIMRA_CONFIG"); path && !path->empty()) {
    return SettingsLocation{*path, std::nullopt};
  }

  std::optional<std::string> home = absolute_path_variable(environment, "HOME", platform);
  if (!home) home = absolute_path_variable(environment, "USERPROFILE", platform);
  if (!home) return std::unexpected("could not determine the home directory");

  const Folders folders = default_folders(environment, platform, *home);
  return SettingsLocation{
      join(folders.settings, {"config.json"}, platform),
      LegacySettingsCopy{join(folders.legacy, {"config.json"}, platform), folders.settings}};
}

std::expected<std::string, std::string> resolve_settings_path(
    const std::optional<std::string>& config_override, const Environment& environment,
    Platform platform) {
  auto location = locate_settings(config_override, environment, platform);
  if (!location) return std::unexpected(std::move(location.error()));
  if (location->legacy) copy_legacy_settings_if_missing(location->path, *location->legacy);
  return std::move(location->path);
}

}  // namespace glimra
