// A process that dies in the middle of a save (power cut, kill -9) must leave the settings file
// as it was or as the save wanted it, complete, and the temporary files it leaves behind must
// never get in the way of later saves. A child saves in a loop and is killed at random moments.

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

#include "glimra/config_store.h"
#include "glimra/settings_file.h"
#include "temp_folder.h"

namespace glimra {
namespace {

using testing::read_file;
using testing::TempFolder;
using testing::write_file;

// The value of the n-th save: the country names n, and a few hundred check-ins make the file
// large enough that writing it is not over in an instant.
Settings generation(int n) {
  Settings settings;
  settings.life.country = fmt::format("generation {}", n);
  for (int i = 0; i < 200; ++i) {
    settings.awareness.checks.push_back(
        {1'700'000'000.0 + n + i / 1000.0, "day", "crash test", std::nullopt});
  }
  return settings;
}

int generation_of(const Settings& settings) {
  return std::stoi(settings.life.country.substr(std::string_view{"generation "}.size()));
}

// Junk where the child's first temporary files would go: what a killed save of an earlier
// process with the same id would have left. The store must step over it, never read it.
void plant_leftovers(const std::filesystem::path& folder) {
  for (int counter = 0; counter < 16; ++counter) {
    write_file(folder / fmt::format(".config.json.{}.{}.tmp", ::getpid(), counter), "{\"ver");
  }
}

// Saves generations first, first + 1, ... and writes one byte to `report` after each.
[[noreturn]] void save_forever(const std::filesystem::path& path, int first, int report,
                               bool leftovers) {
  if (leftovers) plant_leftovers(path.parent_path());
  for (int n = first;; ++n) {
    if (!ConfigStore::save(path, generation(n))) ::_exit(2);
    if (::write(report, "s", 1) != 1) ::_exit(3);
  }
}

int count_reports(int fd) {
  int count = 0;
  char buffer[256];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return count;
    count += static_cast<int>(got);
  }
}

TEST(SaveCrash, KilledSavesLeaveTheOldOrTheNewFile) {
  constexpr int kCycles = 200;
  TempFolder folder;
  const auto path = folder / "config.json";
  // How long one save takes on this machine and build: the kills spread over about that long.
  const auto before_saves = std::chrono::steady_clock::now();
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(ConfigStore::save(path, generation(0)));
  const auto save_time = (std::chrono::steady_clock::now() - before_saves) / 3;

  std::mt19937 random{20250106};  // fixed, so that a failure can be replayed
  int current = 0;
  int saves = 0;
  std::vector<pid_t> planted_for;
  for (int cycle = 0; cycle < kCycles; ++cycle) {
    const bool leftovers = cycle % 10 == 5;
    int pipe_ends[2];
    ASSERT_EQ(::pipe(pipe_ends), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(pipe_ends[0]);
      save_forever(path, current + 1, pipe_ends[1], leftovers);
    }
    ::close(pipe_ends[1]);
    if (leftovers) planted_for.push_back(child);

    // Once the first save is through (past any leftovers, too), the kill comes at a random
    // moment within about two more saves.
    char byte = 0;
    ASSERT_EQ(::read(pipe_ends[0], &byte, 1), 1) << "cycle " << cycle << ": no save succeeded";
    std::uniform_int_distribution<std::int64_t> delay{0, 2 * save_time.count()};
    std::this_thread::sleep_for(std::chrono::steady_clock::duration{delay(random)});
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "the saving child stopped by itself with status " << status;
    const int reported = 1 + count_reports(pipe_ends[0]);
    ::close(pipe_ends[0]);

    // Every completed save is in; the one cut short is either fully in or not at all.
    const auto loaded = ConfigStore::load(path);
    ASSERT_TRUE(loaded) << "cycle " << cycle << ": " << loaded.error();
    const int found = generation_of(*loaded);
    ASSERT_TRUE(found == current + reported || found == current + reported + 1)
        << "cycle " << cycle << ": file holds generation " << found << " after generation "
        << current << " and " << reported << " reported saves";
    ASSERT_EQ(read_file(path), encode_settings(generation(found))) << "cycle " << cycle;
    saves += found - current;
    current = found;
  }

  // The leftovers were neither read nor cleaned up, and the next save is not disturbed by them
  // or by the temporary files the kills left.
  for (const pid_t pid : planted_for) {
    EXPECT_EQ(read_file(folder / fmt::format(".config.json.{}.0.tmp", pid)), "{\"ver");
  }
  const Settings last = *ConfigStore::load(path);
  ASSERT_TRUE(ConfigStore::save_if_unchanged(path, generation(current + 1), last));
  EXPECT_EQ(ConfigStore::load(path), generation(current + 1));
  std::printf("%d kill cycles survived, %d saves completed, %zu files left beside the settings\n",
              kCycles, saves, folder.entries().size() - 1);
}

}  // namespace
}  // namespace glimra
