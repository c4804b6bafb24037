#include "glimra/settings_reload.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "glimra/settings_file.h"
#include "temp_folder.h"

namespace glimra {
namespace {

using std::chrono::hours;
using std::chrono::system_clock;
using testing::TempFolder;
using testing::write_file;

// Two files of the same size that differ in one setting.
std::string file_with_start(const char* start) {
  Settings settings;
  settings.day.start = start;
  return encode_settings(settings);
}

class SettingsReloaderTest : public ::testing::Test {
 protected:
  TempFolder folder;
  std::filesystem::path path = folder / "config.json";
  SettingsReloader reloader{path};

  // The day's start in the settings a reload brought, or "unchanged".
  std::string reloaded_start(system_clock::time_point now = system_clock::now()) {
    const auto reloaded = reloader.reload(now);
    if (!reloaded) return "error: " + reloaded.error();
    return *reloaded ? (*reloaded)->day.start : "unchanged";
  }
};

// Pretends that hours have passed since the file was written, so its stamp counts as settled.
system_clock::time_point later() { return system_clock::now() + hours{1}; }

TEST_F(SettingsReloaderTest, ASettledFileIsNotReadAgain) {
  write_file(path, file_with_start("08:00"));
  EXPECT_EQ(reloaded_start(later()), "08:00");
  EXPECT_EQ(reloaded_start(later()), "unchanged");
  EXPECT_EQ(reloaded_start(later()), "unchanged");
}

TEST_F(SettingsReloaderTest, AFreshlyWrittenFileIsReadUntilItSettles) {
  write_file(path, file_with_start("08:00"));
  EXPECT_EQ(reloaded_start(), "08:00");
  EXPECT_EQ(reloaded_start(), "08:00");
}

// Written twice within the same second, to the same size: only a stamp that settled is trusted,
// so the second text is seen however fine the file system's clock is.
TEST_F(SettingsReloaderTest, ARewriteToTheSameSizeIsSeenAtOnce) {
  write_file(path, file_with_start("08:00"));
  ASSERT_EQ(reloaded_start(), "08:00");
  write_file(path, file_with_start("09:00"));
  EXPECT_EQ(reloaded_start(), "09:00");
}

TEST_F(SettingsReloaderTest, AReplacementByRenameIsSeen) {
  write_file(path, file_with_start("08:00"));
  ASSERT_EQ(reloaded_start(later()), "08:00");
  const auto replacement = folder / "replacement.json";
  write_file(replacement, file_with_start("09:00"));
  std::filesystem::rename(replacement, path);
  EXPECT_EQ(reloaded_start(later()), "09:00");
}

TEST_F(SettingsReloaderTest, AChangeOfSizeIsSeen) {
  write_file(path, file_with_start("08:00"));
  ASSERT_EQ(reloaded_start(later()), "08:00");
  write_file(path, file_with_start("08:00") + "\n");
  EXPECT_EQ(reloaded_start(later()), "08:00");
}

TEST_F(SettingsReloaderTest, FailuresAreTriedAgainEveryTime) {
  EXPECT_TRUE(reloaded_start(later()).starts_with("error: could not read"));
  write_file(path, "{ broken");
  EXPECT_TRUE(reloaded_start(later()).starts_with("error: invalid configuration in"));
  EXPECT_TRUE(reloaded_start(later()).starts_with("error: invalid configuration in"));
  write_file(path, file_with_start("08:00"));
  EXPECT_EQ(reloaded_start(later()), "08:00");
}

TEST(FileStamp, NamesTheFileAndItsSize) {
  TempFolder folder;
  const auto path = folder / "file";
  EXPECT_FALSE(file_stamp(path));
  write_file(path, "four");
  const auto stamp = file_stamp(path);
  ASSERT_TRUE(stamp);
  EXPECT_EQ(stamp->size, 4);
  EXPECT_NE(stamp->inode, 0u);
  EXPECT_GT(stamp->changed_ns, 0);
}

}  // namespace
}  // namespace glimra
