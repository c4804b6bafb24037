#include "system/wakeup.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <thread>

#include "temp_folder.h"

namespace glimra {
namespace {

using std::chrono::milliseconds;

// A Wakeup over the writing end of a pipe whose reading end the test holds, as a status bar
// holds a watch's output.
struct Fixture {
  int ends[2] = {-1, -1};
  std::unique_ptr<Wakeup> wakeup;

  Fixture() {
    EXPECT_EQ(::pipe(ends), 0);
    auto opened = Wakeup::open(ends[1]);
    EXPECT_TRUE(opened) << opened.error();
    wakeup = *std::move(opened);
  }
  ~Fixture() {
    wakeup.reset();
    for (const int fd : ends) {
      if (fd >= 0) ::close(fd);
    }
  }
  // Waits for what comes within `patience`, with no wall-clock deadline due.
  Wakening wait(milliseconds patience = milliseconds{2000}) {
    const auto now = Wakeup::Clock::now();
    return wakeup->wait(now + std::chrono::hours{1}, std::chrono::steady_clock::now() + patience,
                        now);
  }
};

TEST(Wakeup, ANudgeFromAnotherThreadWakesTheWait) {
  Fixture fixture;
  std::thread([nudge = fixture.wakeup->notifier()] { nudge(); }).join();
  EXPECT_TRUE(fixture.wait().nudged);
}

TEST(Wakeup, ANudgeAfterTheWakeupIsGoneGoesNowhere) {
  std::function<void()> late_nudge;
  {
    Fixture fixture;
    late_nudge = fixture.wakeup->notifier();
  }
  // The descriptor number may be reused by now; the nudge must not write into it.
  int reused[2];
  ASSERT_EQ(::pipe(reused), 0);
  late_nudge();
  char byte = 0;
  ::close(reused[1]);
  EXPECT_EQ(::read(reused[0], &byte, 1), 0);
  ::close(reused[0]);
}

TEST(Wakeup, TheReaderGoingAwayEndsTheWait) {
  Fixture fixture;
  ::close(fixture.ends[0]);
  fixture.ends[0] = -1;
  EXPECT_TRUE(fixture.wait().output_gone);
}

TEST(Wakeup, APassedDeadlineEndsTheWait) {
  Fixture fixture;
  const auto now = Wakeup::Clock::now();
  const Wakening woken = fixture.wakeup->wait(now - milliseconds{1}, std::nullopt, now);
  EXPECT_TRUE(woken.deadline);
  EXPECT_FALSE(woken.clock_changed);
}

TEST(Wakeup, OnlyTheWatchedFileOfAFolderWakesTheWait) {
  testing::TempFolder folder;
  testing::write_file(folder / "config.json", "{}");
  Fixture fixture;
  ASSERT_TRUE(fixture.wakeup->watch_file(folder / "config.json"));

  testing::write_file(folder / "other.json", "{}");
  EXPECT_FALSE(fixture.wait(milliseconds{200}).file_changed);
  // Replaced by a rename, as every save does.
  testing::write_file(folder / ".config.json.tmp", "{\"visible\": []}");
  std::filesystem::rename(folder / ".config.json.tmp", folder / "config.json");
  EXPECT_TRUE(fixture.wait().file_changed);
}

}  // namespace
}  // namespace glimra
