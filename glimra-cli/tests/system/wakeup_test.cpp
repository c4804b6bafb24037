#include "system/wakeup.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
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
  // Waits until a watched file is reported changed; false when none was within `patience`.
  bool file_changes(milliseconds patience = milliseconds{3000}) {
    const auto until = std::chrono::steady_clock::now() + patience;
    while (std::chrono::steady_clock::now() < until) {
      const auto left =
          std::chrono::duration_cast<milliseconds>(until - std::chrono::steady_clock::now());
      if (wait(std::max(left, milliseconds{1})).file_changed) return true;
    }
    return false;
  }
};

// A file written whole under its name, as editors and glimra's own saves write.
void replace_file(const std::filesystem::path& path, const std::string& text) {
  const auto temporary = path.parent_path() / ("." + path.filename().string() + ".tmp");
  testing::write_file(temporary, text);
  std::filesystem::rename(temporary, path);
}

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
  EXPECT_FALSE(fixture.file_changes(milliseconds{200}));
  // Replaced by a rename, as every save does.
  testing::write_file(folder / ".config.json.tmp", "{\"visible\": []}");
  std::filesystem::rename(folder / ".config.json.tmp", folder / "config.json");
  EXPECT_TRUE(fixture.wait().file_changed);
}

// The folder's watch goes with the folder; the one that comes in its place must be watched, and
// the one moved away must not be.
TEST(Wakeup, ASettingsFolderRemovedOrMovedAwayIsWatchedAgainOnceItIsBack) {
  struct Case {
    const char* name;
    void (*take_away)(const std::filesystem::path& folder);
  };
  const Case cases[] = {
      {.name = "removed",
       .take_away = [](const std::filesystem::path& folder) { std::filesystem::remove_all(folder); }},
      {.name = "moved away",
       .take_away =
           [](const std::filesystem::path& folder) {
             std::filesystem::rename(folder, folder.string() + ".bak");
           }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempFolder top;
    const auto folder = top / "glimra";
    std::filesystem::create_directory(folder);
    testing::write_file(folder / "config.json", "{}");
    Fixture fixture;
    ASSERT_TRUE(fixture.wakeup->watch_file(folder / "config.json"));

    c.take_away(folder);
    std::filesystem::create_directory(folder);
    replace_file(folder / "config.json", "{\"visible\": []}");
    EXPECT_TRUE(fixture.file_changes());
    if (std::filesystem::exists(top / "glimra.bak")) {
      replace_file(top / "glimra.bak" / "config.json", "{\"visible\": [\"week\"]}");
      EXPECT_FALSE(fixture.file_changes(milliseconds{200}));
    }
    replace_file(folder / "config.json", "{\"visible\": [\"day\"]}");
    EXPECT_TRUE(fixture.file_changes());
  }
}

TEST(Wakeup, ALinkRetargetedIsFollowedToItsNewTarget) {
  testing::TempFolder folder;
  for (const char* dots : {"dots1", "dots2"}) {
    std::filesystem::create_directory(folder / dots);
    testing::write_file(folder / dots / "config.json", "{}");
  }
  std::filesystem::create_symlink("dots1/config.json", folder / "config.json");
  Fixture fixture;
  ASSERT_TRUE(fixture.wakeup->watch_file(folder / "config.json"));

  // As `ln -sfn` does: a new link renamed over the old one.
  std::filesystem::create_symlink("dots2/config.json", folder / ".config.json.new");
  std::filesystem::rename(folder / ".config.json.new", folder / "config.json");
  EXPECT_TRUE(fixture.file_changes());
  replace_file(folder / "dots1/config.json", "{\"visible\": []}");
  EXPECT_FALSE(fixture.file_changes(milliseconds{200}));
  replace_file(folder / "dots2/config.json", "{\"visible\": []}");
  EXPECT_TRUE(fixture.file_changes());
}

// Created and written a moment later, as by a shell's `>` or `cp`: read when it is whole.
TEST(Wakeup, AFileCreatedIsReportedOnceItsWriterIsDone) {
  testing::TempFolder folder;
  Fixture fixture;
  ASSERT_TRUE(fixture.wakeup->watch_file(folder / "config.json"));

  const int created = ::open((folder / "config.json").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
  ASSERT_GE(created, 0);
  EXPECT_FALSE(fixture.file_changes(milliseconds{200}));
  const std::string text = "{}";
  EXPECT_EQ(::write(created, text.data(), text.size()), 2);
  ::close(created);
  EXPECT_TRUE(fixture.file_changes());
}

// A file removed for good is reported after a quiet spell, so that the reader can say so.
TEST(Wakeup, AFileRemovedForGoodIsReported) {
  testing::TempFolder folder;
  testing::write_file(folder / "config.json", "{}");
  Fixture fixture;
  ASSERT_TRUE(fixture.wakeup->watch_file(folder / "config.json"));
  std::filesystem::remove(folder / "config.json");
  EXPECT_TRUE(fixture.file_changes());
}

// A pipe left non-blocking by the reader fills up; the rest waits for the reader, and nothing is
// lost or doubled.
TEST(Wakeup, AWriteToAFullNonBlockingPipeWaitsForTheReader) {
  Fixture fixture;
  ::fcntl(fixture.ends[1], F_SETFL, ::fcntl(fixture.ends[1], F_GETFL) | O_NONBLOCK);
  std::string text;
  for (int i = 0; text.size() < 300'000; ++i) text += std::to_string(i) + ",";
  std::string received;
  std::thread reader([&] {
    std::this_thread::sleep_for(milliseconds{100});
    char buffer[4096];
    ssize_t count = 0;
    while ((count = ::read(fixture.ends[0], buffer, sizeof buffer)) > 0) {
      received.append(buffer, static_cast<std::size_t>(count));
      if (received.size() == text.size()) break;
    }
  });
  EXPECT_EQ(fixture.wakeup->write_output(text), Delivery::Written);
  reader.join();
  EXPECT_EQ(received, text);
}

TEST(Wakeup, AWriteEndsWhenTheReaderHasGoneAndFailsOtherwise) {
  Fixture fixture;
  ::close(fixture.ends[0]);
  fixture.ends[0] = -1;
  EXPECT_EQ(fixture.wakeup->write_output("line\n"), Delivery::Ended);

  fixture.wakeup.reset();  // one at a time per process

  const int full = ::open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  {
    auto opened = Wakeup::open(full);
    ASSERT_TRUE(opened);
    const auto written = (*opened)->write_output("line\n");
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error(), "No space left on device");
  }
  ::close(full);
}

}  // namespace
}  // namespace glimra
