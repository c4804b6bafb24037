/*
 * Checks which settings path results from a config override, a set of environment variables and a
 * platform, and whether a legacy copy goes with it. Each table row supplies those three inputs to
 * locate_settings, with the variables wrapped by fixed_environment, and ends with the expected
 * location or error. Because the platform is an ordinary argument, all three layouts are tested on
 * any machine. The rows fix the order of choice: the override, then GLIMRA_CONFIG, then the
 * platform's default, which alone brings a legacy copy. A failing row prints its variables to
 * identify itself.
 */
#include "system/settings_path.h"

#include <gtest/gtest.h>

#include <vector>

namespace glimra {
namespace {

using Variables = std::map<std::string, std::string, std::less<>>;

// One table row: three inputs, then the expected result. The helpers below build that last field,
// and either a location or an error converts to it.
struct Case {
  Platform platform;
  // nullopt means no override was given. An empty string is still an override and wins.
  std::optional<std::string> config_override;
  Variables variables;
  std::expected<SettingsLocation, std::string> location;
};

// A file the user chose has no legacy copy, hence the nullopt.
SettingsLocation given(std::string path) { return {std::move(path), std::nullopt}; }

// The folder is the parent of the path, as in "/xdg/glimra" for "/xdg/glimra/config.json". All
// three parameters are strings, so the compiler does not notice if two are swapped.
SettingsLocation by_default(std::string path, std::string legacy_file, std::string folder) {
  return {std::move(path), LegacySettingsCopy{std::move(legacy_file), std::move(folder)}};
}

// The same message is expected on every platform when no usable home folder is found.
const auto no_home = std::unexpected(std::string("could not determine the home directory"));

TEST(LocateSettings, PrefersConfigThenGlimraConfigWithoutLegacyCopy) {
  using enum Platform;
  // An override hides GLIMRA_CONFIG even when it is empty, as the second row shows. Chosen paths
  // come back unchanged: " rel/a.json" keeps its leading space and stays relative.
  const Case cases[] = {
      {Windows, "x.json", {{"GLIMRA_CONFIG", "E:\\x\\settings.json"}}, given("x.json")},
      {Linux, "", {{"GLIMRA_CONFIG", "/x.json"}}, given("")},
      {Windows, std::nullopt, {{"GLIMRA_CONFIG", "E:\\x\\settings.json"}, {"HOME", "C:\\a"}},
       given("E:\\x\\settings.json")},
      // Neither needs a home directory.
      {Windows, "x.json", {}, given("x.json")},
      {Linux, std::nullopt, {{"GLIMRA_CONFIG", " rel/a.json"}}, given(" rel/a.json")},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(locate_settings(c.config_override, fixed_environment(c.variables), c.platform),
              c.location)
        << testing::PrintToString(c.variables);
  }
}

TEST(LocateSettings, BuildsTheWindowsDefaultUnderAppData) {
  // The mixed separators are intended: "AppData/Roaming" is added as one piece and the other joins
  // use a backslash. APPDATA replaces the home folder plus that piece, so "D:/roam/" gives
  // "D:/roam/Glimra\config.json", with its own trailing slash serving as the separator. A bare
  // drive such as "H:" counts as a home folder.
  const Case cases[] = {
      {Platform::Windows, std::nullopt, {{"HOME", "C:\\Users\\a"}},
       by_default("C:\\Users\\a\\AppData/Roaming\\Glimra\\config.json",
                  "C:\\Users\\a\\AppData/Roaming\\Vorlandix\\config.json",
                  "C:\\Users\\a\\AppData/Roaming\\Glimra")},
      {Platform::Windows, std::nullopt, {{"APPDATA", "D:\\roam"}, {"USERPROFILE", "C:\\Users\\b"}},
       by_default("D:\\roam\\Glimra\\config.json", "D:\\roam\\Vorlandix\\config.json",
                  "D:\\roam\\Glimra")},
      // HOME comes before USERPROFILE.
      {Platform::Windows, std::nullopt, {{"HOME", "H:"}, {"USERPROFILE", "C:\\Users\\b"}},
       by_default("H:\\AppData/Roaming\\Glimra\\config.json",
                  "H:\\AppData/Roaming\\Vorlandix\\config.json", "H:\\AppData/Roaming\\Glimra")},
      {Platform::Windows, std::nullopt, {{"USERPROFILE", "C:\\Users\\b"}},
       by_default("C:\\Users\\b\\AppData/Roaming\\Glimra\\config.json",
                  "C:\\Users\\b\\AppData/Roaming\\Vorlandix\\config.json",
                  "C:\\Users\\b\\AppData/Roaming\\Glimra")},
      // No doubled separator after a folder that already ends with one.
      {Platform::Windows, std::nullopt, {{"HOME", "C:\\Users\\a\\"}, {"APPDATA", "D:/roam/"}},
       by_default("D:/roam/Glimra\\config.json", "D:/roam/Vorlandix\\config.json",
                  "D:/roam/Glimra")},
      // The home directory is required even though APPDATA makes it unnecessary.
      {Platform::Windows, std::nullopt, {{"APPDATA", "D:\\roam"}}, no_home},
      {Platform::Windows, std::nullopt, {}, no_home},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(locate_settings(c.config_override, fixed_environment(c.variables), c.platform),
              c.location)
        << testing::PrintToString(c.variables);
  }
}

TEST(LocateSettings, BuildsTheMacOSDefaultUnderApplicationSupport) {
  // APPDATA and XDG_CONFIG_HOME have no effect on macOS: the first row sets both and still gets
  // the path under HOME, and the last has only XDG_CONFIG_HOME and fails. USERPROFILE stands in
  // for a missing HOME, and its trailing slash is not doubled.
  const Case cases[] = {
      {Platform::MacOS, std::nullopt,
       {{"HOME", "/Users/a"}, {"APPDATA", "D:\\roam"}, {"XDG_CONFIG_HOME", "/xdg"}},
       by_default("/Users/a/Library/Application Support/Glimra/config.json",
                  "/Users/a/Library/Application Support/Vorlandix/config.json",
                  "/Users/a/Library/Application Support/Glimra")},
      {Platform::MacOS, std::nullopt, {{"USERPROFILE", "/Users/b/"}},
       by_default("/Users/b/Library/Application Support/Glimra/config.json",
                  "/Users/b/Library/Application Support/Vorlandix/config.json",
                  "/Users/b/Library/Application Support/Glimra")},
      {Platform::MacOS, std::nullopt, {{"XDG_CONFIG_HOME", "/xdg"}}, no_home},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(locate_settings(c.config_override, fixed_environment(c.variables), c.platform),
              c.location)
        << testing::PrintToString(c.variables);
  }
}

TEST(LocateSettings, BuildsTheLinuxDefaultUnderTheXdgConfigFolder) {
  // An absolute XDG_CONFIG_HOME replaces the home folder plus ".config", but a home folder is
  // required even then, as the row with only "/xdg" shows. A HOME of "/" gives "/.config/glimra",
  // without a doubled slash. Folder names are lower case here, unlike on Windows and macOS, which
  // matters on a case-sensitive file system.
  const Case cases[] = {
      {Platform::Linux, std::nullopt, {{"HOME", "/home/a"}, {"APPDATA", "/roam"}},
       by_default("/home/a/.config/glimra/config.json", "/home/a/.config/vorlandix/config.json",
                  "/home/a/.config/glimra")},
      {Platform::Linux, std::nullopt, {{"HOME", "/home/a"}, {"XDG_CONFIG_HOME", "/xdg"}},
       by_default("/xdg/glimra/config.json", "/xdg/vorlandix/config.json", "/xdg/glimra")},
      {Platform::Linux, std::nullopt, {{"HOME", "/"}, {"XDG_CONFIG_HOME", "/xdg/"}},
       by_default("/xdg/glimra/config.json", "/xdg/vorlandix/config.json", "/xdg/glimra")},
      // A relative or empty XDG_CONFIG_HOME is ignored.
      {Platform::Linux, std::nullopt, {{"HOME", "/home/a"}, {"XDG_CONFIG_HOME", "xdg"}},
       by_default("/home/a/.config/glimra/config.json", "/home/a/.config/vorlandix/config.json",
                  "/home/a/.config/glimra")},
      {Platform::Linux, std::nullopt, {{"HOME", "/"}, {"XDG_CONFIG_HOME", ""}},
       by_default("/.config/glimra/config.json", "/.config/vorlandix/config.json",
                  "/.config/glimra")},
      {Platform::Linux, std::nullopt, {{"USERPROFILE", "/home/b"}},
       by_default("/home/b/.config/glimra/config.json", "/home/b/.config/vorlandix/config.json",
                  "/home/b/.config/glimra")},
      {Platform::Linux, std::nullopt, {{"XDG_CONFIG_HOME", "/xdg"}}, no_home},
      {Platform::Linux, std::nullopt, {}, no_home},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(locate_settings(c.config_override, fixed_environment(c.variables), c.platform),
              c.location)
        << testing::PrintToString(c.variables);
  }
}

// An empty GLIMRA_CONFIG names no file, and an empty or relative home folder would put the
// settings (and the calendar tool) under whatever folder glimra was started in: all count as unset.
TEST(LocateSettings, EmptyOrRelativeValuesCountAsUnset) {
  using enum Platform;
  // Shared by rows that reach /home/a through HOME and through USERPROFILE, since either variable
  // must lead to the same paths.
  const auto linux_default = by_default("/home/a/.config/glimra/config.json",
                                        "/home/a/.config/vorlandix/config.json",
                                        "/home/a/.config/glimra");
  // Adds a backslash after the home folder, so the argument must not end with a separator.
  const auto windows_default = [](const std::string& home) {
    return by_default(home + "\\AppData/Roaming\\Glimra\\config.json",
                      home + "\\AppData/Roaming\\Vorlandix\\config.json",
                      home + "\\AppData/Roaming\\Glimra");
  };
  // A rejected HOME falls through to USERPROFILE, and the error comes only when both fail: "."
  // with "/home/a" works, while "" with "a" does not. "~/a" is relative because no shell has
  // expanded the tilde. On Windows a path needs a drive and a root, or a server: "\Users\a" lacks
  // the drive and "C:Users\a" depends on the current folder of drive C, while "c:/Users/b" and
  // "\\server\b" are accepted. In the last row a usable APPDATA does not make up for the rejected
  // HOME.
  const Case cases[] = {
      {Linux, std::nullopt, {{"GLIMRA_CONFIG", ""}, {"HOME", "/home/a"}}, linux_default},
      {Linux, std::nullopt, {{"GLIMRA_CONFIG", ""}}, no_home},
      {MacOS, std::nullopt, {{"GLIMRA_CONFIG", ""}, {"HOME", "/Users/a"}},
       by_default("/Users/a/Library/Application Support/Glimra/config.json",
                  "/Users/a/Library/Application Support/Vorlandix/config.json",
                  "/Users/a/Library/Application Support/Glimra")},
      {Linux, std::nullopt, {{"HOME", ""}}, no_home},
      {Linux, std::nullopt, {{"HOME", "home/a"}}, no_home},
      {Linux, std::nullopt, {{"HOME", "."}, {"USERPROFILE", "/home/a"}}, linux_default},
      {Linux, std::nullopt, {{"HOME", "/home/a"}, {"USERPROFILE", ""}}, linux_default},
      {Linux, std::nullopt, {{"HOME", ""}, {"USERPROFILE", "a"}}, no_home},
      {MacOS, std::nullopt, {{"HOME", "~/a"}}, no_home},
      {Windows, std::nullopt, {{"HOME", ""}, {"USERPROFILE", "C:\\Users\\b"}},
       windows_default("C:\\Users\\b")},
      {Windows, std::nullopt, {{"HOME", "\\Users\\a"}, {"USERPROFILE", "c:/Users/b"}},
       windows_default("c:/Users/b")},
      {Windows, std::nullopt, {{"HOME", "C:Users\\a"}, {"USERPROFILE", "\\\\server\\b"}},
       windows_default("\\\\server\\b")},
      {Windows, std::nullopt, {{"HOME", "/home/a"}, {"APPDATA", "D:\\roam"}}, no_home},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(locate_settings(c.config_override, fixed_environment(c.variables), c.platform),
              c.location)
        << testing::PrintToString(c.variables);
  }
}

// The lookup itself reports an empty variable as present, so treating empty values as unset is up
// to locate_settings.
TEST(Environment, TellsUnsetFromEmpty) {
  const Environment environment = fixed_environment({{"EMPTY", ""}, {"A", "1"}});
  EXPECT_EQ(environment("EMPTY"), std::optional<std::string>(""));
  EXPECT_EQ(environment("A"), std::optional<std::string>("1"));
  // Names are matched by exact case, so "a" is unset although "A" has a value. Rows for Windows
  // must therefore spell names exactly, even though Windows itself ignores their case.
  EXPECT_EQ(environment("a"), std::nullopt);
  EXPECT_EQ(environment("UNSET"), std::nullopt);
}

}  // namespace
}  // namespace glimra
