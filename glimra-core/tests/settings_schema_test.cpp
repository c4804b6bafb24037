/*
 * Checks the walk over the settings schema, which calls a visitor once per value with a type
 * describing the setting and its dotted key. The first test fixes the keys, their order and which
 * of them are settable. The second writes through Setting::in and looks at the struct, to show
 * that a key and its member belong together.
 */
#include "glimra/settings_schema.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace glimra {
namespace {

// The dotted keys in the file's order, with what a file and `config set` may do with each.
TEST(SettingsSchema, EveryValueWithItsDottedKeyInFileOrder) {
  std::vector<std::string> keys;
  settings_schema::for_each_setting([&]<typename Setting>(Setting, const std::string& dotted) {
    // The suffix folds the settable trait into the key, so one comparison covers both.
    keys.push_back(dotted + (Setting::kTraits.settable ? "" : " (file only)"));
  });
  EXPECT_EQ(keys, (std::vector<std::string>{
                      "version (file only)",
                      "timeZone (file only)",
                      "day.start",
                      "day.end",
                      "week.startsOn",
                      "quarter.cycle",
                      "solar.enabled",
                      "solar.latitude",
                      "solar.longitude",
                      "life.birthDate",
                      "life.country",
                      "life.expectancyYears",
                      "visible",
                      "macOS.accent",
                      "macOS.precision",
                      "macOS.showRemaining",
                      "macOS.statusItemSource",
                      "tui.theme",
                      "tui.motion",
                      "awareness.thresholdMinutes",
                      "awareness.collapsedSources (file only)",
                      "awareness.checks (file only)",
                  }));
}

TEST(SettingsSchema, ASettingReachesItsMember) {
  Settings settings;
  settings_schema::for_each_setting([&]<typename Setting>(Setting, const std::string& dotted) {
    // The visitor is compiled for every setting, and assigning a text to a number or a flag would
    // not compile, so other types are discarded here.
    if constexpr (std::is_same_v<std::remove_cvref_t<decltype(Setting::in(settings))>,
                                 std::string>) {
      Setting::in(settings) = dotted;
    }
  });
  // Each member must hold its own key; two settings tied to one member would leave the later key
  // in it.
  EXPECT_EQ(settings.timeZone, "timeZone");
  EXPECT_EQ(settings.day.end, "day.end");
  EXPECT_EQ(settings.life.country, "life.country");
  EXPECT_EQ(settings.macOS.statusItemSource, "macOS.statusItemSource");
}

}  // namespace
}  // namespace glimra
