#include <windows.h>

#include <gtest/gtest.h>

#include <thread>

#include "glimra/config_store.h"
#include "glimra/utf8_path.h"
#include "temp_folder.h"

namespace glimra {
namespace {

using testing::TempFolder;

// Each writer adds one year at a time against the value it read, trying again when the file
// changed meanwhile: with the lock and the replacement in one step, no addition is lost.
void add_years(const std::filesystem::path& path, int count) {
  for (int added = 0; added < count;) {
    auto settings = ConfigStore::load(path);
    ASSERT_TRUE(settings.has_value()) << settings.error();
    Settings changed = *settings;
    changed.life.expectancyYears += 1;
    const auto saved = ConfigStore::save_if_unchanged(path, changed, *settings);
    if (saved) {
      ++added;
    } else {
      ASSERT_EQ(saved.error(), kChangedExternally);
    }
  }
}

TEST(WindowsStore, TwoWritersLoseNothing) {
  const TempFolder folder;
  const auto path = folder.path() / utf8_path("Zo\u00eb") / "config.json";
  Settings start;
  start.life.expectancyYears = 10;
  ASSERT_TRUE(ConfigStore::save(path, start).has_value());
  std::thread first(add_years, path, 40);
  std::thread second(add_years, path, 40);
  first.join();
  second.join();
  const auto end = ConfigStore::load(path);
  ASSERT_TRUE(end.has_value()) << end.error();
  EXPECT_EQ(end->life.expectancyYears, 90);
  // Only the file and its lock are left: every temporary file took the file's place.
  EXPECT_EQ(testing::TempFolder::entries_of(path.parent_path()),
            (std::set<std::string>{".config.json.lock", "config.json"}));
}

// An indexer or an antivirus holds the file for a moment: the replacement is tried again until
// the file is let go.
TEST(WindowsStore, AReplacementRefusedForAMomentIsTriedAgain) {
  const TempFolder folder;
  const auto path = folder / "config.json";
  ASSERT_TRUE(ConfigStore::save(path, Settings{}).has_value());
  const HANDLE holder = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  std::thread letting_go([holder] {
    ::Sleep(100);
    ::CloseHandle(holder);
  });
  Settings changed;
  changed.life.expectancyYears = 70;
  const auto saved = ConfigStore::save(path, changed);
  letting_go.join();
  ASSERT_TRUE(saved.has_value()) << saved.error();
  EXPECT_EQ(ConfigStore::load(path)->life.expectancyYears, 70);
}

TEST(WindowsStore, AFileHeldWithoutSharingFailsWithTheSystemsMessage) {
  const TempFolder folder;
  const auto path = folder / "config.json";
  ASSERT_TRUE(ConfigStore::save(path, Settings{}).has_value());
  const HANDLE holder =
      ::CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  const auto saved = ConfigStore::save(path, Settings{});
  ::CloseHandle(holder);
  ASSERT_FALSE(saved.has_value());
  EXPECT_TRUE(saved.error().starts_with("could not replace " + path.string() + ": "))
      << saved.error();
  EXPECT_EQ(testing::TempFolder::entries_of(folder.path()), std::set<std::string>{"config.json"});
}

}  // namespace
}  // namespace glimra
