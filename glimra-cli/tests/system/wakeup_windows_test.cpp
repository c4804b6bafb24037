#include <windows.h>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <io.h>

#include <filesystem>
#include <string>
#include <thread>

#include "system/wakeup.h"
#include "temp_folder.h"

namespace glimra {
namespace {

using std::chrono::milliseconds;

// A Wakeup over the writing end of an anonymous pipe whose reading end the test holds, as a
// status bar holds a watch's output.
struct Fixture {
  HANDLE read_end = nullptr;
  int write_end = -1;  // a descriptor, as the watch's standard output is
  std::unique_ptr<Wakeup> wakeup;

  Fixture() {
    HANDLE write_handle = nullptr;
    EXPECT_TRUE(::CreatePipe(&read_end, &write_handle, nullptr, 0));
    write_end = _open_osfhandle(reinterpret_cast<intptr_t>(write_handle), _O_WRONLY);
    auto opened = Wakeup::open(write_end);
    EXPECT_TRUE(opened) << opened.error();
    wakeup = *std::move(opened);
  }
  ~Fixture() {
    wakeup.reset();
    close_reader();
    _close(write_end);
  }
  void close_reader() {
    if (read_end) ::CloseHandle(read_end);
    read_end = nullptr;
  }
  // Waits for what comes within `patience`, with no wall-clock deadline due.
  Wakening wait(milliseconds patience = milliseconds{2000}) {
    const auto now = Wakeup::Clock::now();
    return wakeup->wait(now + std::chrono::hours{1}, std::chrono::steady_clock::now() + patience,
                        now);
  }
  // Waits until `seen` holds for a wait's result; false when it did not within `patience` (the
  // wait itself wakes every second to look around, which is no news).
  template <typename Seen>
  bool comes(Seen seen, milliseconds patience = milliseconds{5000}) {
    const auto until = std::chrono::steady_clock::now() + patience;
    while (std::chrono::steady_clock::now() < until) {
      const auto left =
          std::chrono::duration_cast<milliseconds>(until - std::chrono::steady_clock::now());
      if (seen(wait(std::max(left, milliseconds{1})))) return true;
    }
    return false;
  }
  bool file_changes(milliseconds patience = milliseconds{5000}) {
    return comes([](const Wakening& woken) { return woken.file_changed; }, patience);
  }
};

// A file written whole under its name, as editors and glimra's own saves write.
void replace_file(const std::filesystem::path& path, const std::string& text) {
  const auto temporary = path.parent_path() / ("." + path.filename().string() + ".tmp");
  testing::write_file(temporary, text);
  std::filesystem::rename(temporary, path);
}

TEST(WindowsWakeup, ANudgeFromAnotherThreadWakesTheWait) {
  Fixture fixture;
  std::thread([nudge = fixture.wakeup->notifier()] { nudge(); }).join();
  EXPECT_TRUE(fixture.wait().nudged);
}

TEST(WindowsWakeup, ANudgeAfterTheWakeupIsGoneGoesNowhere) {
  std::function<void()> late_nudge;
  {
    Fixture fixture;
    late_nudge = fixture.wakeup->notifier();
  }
  late_nudge();
  Fixture next;
  EXPECT_FALSE(next.wait(milliseconds{100}).nudged);
}

TEST(WindowsWakeup, APassedDeadlineEndsTheWait) {
  Fixture fixture;
  const auto now = Wakeup::Clock::now();
  const Wakening woken = fixture.wakeup->wait(now - milliseconds{1}, std::nullopt, now);
  EXPECT_TRUE(woken.deadline);
  EXPECT_FALSE(woken.clock_changed);
}

TEST(WindowsWakeup, ADeadlineSoonIsReachedOnTheTimer) {
  Fixture fixture;
  const auto now = Wakeup::Clock::now();
  Wakening woken;
  for (int i = 0; i < 50 && !woken.deadline; ++i) {
    woken = fixture.wakeup->wait(now + milliseconds{200}, std::nullopt, now);
  }
  EXPECT_TRUE(woken.deadline);
}

// Closing the pipe's reading end is not told to the writer by Windows; the wait finds out.
TEST(WindowsWakeup, TheReaderGoingAwayEndsTheWait) {
  Fixture fixture;
  fixture.close_reader();
  EXPECT_TRUE(fixture.comes([](const Wakening& woken) { return woken.output_gone; }));
}

TEST(WindowsWakeup, AWriteEndsWhenTheReaderHasGone) {
  Fixture fixture;
  EXPECT_EQ(fixture.wakeup->write_output("line\n"), Delivery::Written);
  char line[8] = {};
  DWORD read = 0;
  ASSERT_TRUE(::ReadFile(fixture.read_end, line, sizeof line, &read, nullptr));
  EXPECT_EQ(std::string(line, read), "line\n");
  fixture.close_reader();
  EXPECT_EQ(fixture.wakeup->write_output("line\n"), Delivery::Ended);
}

TEST(WindowsWakeup, OnlyTheWatchedFileOfAFolderWakesTheWait) {
  testing::TempFolder folder;
  testing::write_file(folder / "config.json", "{}");
  Fixture fixture;
  ASSERT_TRUE(fixture.wakeup->watch_file(folder / "config.json"));

  testing::write_file(folder / "other.json", "{}");
  EXPECT_FALSE(fixture.file_changes(milliseconds{1500}));
  replace_file(folder / "config.json", "{\"visible\": []}");
  EXPECT_TRUE(fixture.file_changes());
  // Written in place, as a plain editor does.
  testing::write_file(folder / "config.json", "{\"visible\": [\"day\"]}");
  EXPECT_TRUE(fixture.file_changes());
  std::filesystem::remove(folder / "config.json");
  EXPECT_TRUE(fixture.file_changes());
}

// A settings folder that does not exist yet is watched from the folder above it, and then itself.
TEST(WindowsWakeup, AFileInAFolderMadeLaterIsWatched) {
  testing::TempFolder top;
  const auto folder = top / "Glimra";
  Fixture fixture;
  ASSERT_TRUE(fixture.wakeup->watch_file(folder / "config.json"));
  std::filesystem::create_directory(folder);
  replace_file(folder / "config.json", "{}");
  EXPECT_TRUE(fixture.file_changes());
  replace_file(folder / "config.json", "{\"visible\": []}");
  EXPECT_TRUE(fixture.file_changes());
}

TEST(WindowsWakeup, EveryEntryOfAWatchedFolderCounts) {
  testing::TempFolder folder;
  Fixture fixture;
  ASSERT_TRUE(fixture.wakeup->watch_folder_contents(folder.path()));
  testing::write_file(folder / "item.ics", "BEGIN:VCALENDAR");
  EXPECT_TRUE(fixture.file_changes());
}

// A path without a drive depends on the current drive: refused, so that the caller looks itself.
TEST(WindowsWakeup, APathWithoutADriveIsNotWatched) {
  Fixture fixture;
  EXPECT_FALSE(fixture.wakeup->watch_file("/etc/localtime"));
}

}  // namespace
}  // namespace glimra
