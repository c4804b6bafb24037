/*
 * Records and clears check-ins against a real config.json in a temporary folder. The usual path is
 * to save a Settings value, call record_check_in or clear_check_history on the same path, and
 * compare the returned settings with what ConfigStore::load reads back, so a result that never
 * reached the disk is caught. The callback passed to record_check_in runs between an attempt's
 * read and its write; changing the file there drives the retry and the giving up.
 */
#include "glimra/check_in.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "glimra/config_store.h"
#include "glimra/settings_file.h"
#include "temp_folder.h"

namespace glimra {
namespace {

using testing::read_file;
using testing::TempFolder;
using testing::write_file;

// The app name differs from the "Terminal" that check_at gives, so the new entry can be told from
// prepared ones.
const CheckInMoment kMoment{1700000000.123, "WezTerm"};

InteractionCheck check_at(double timestamp) {
  return {timestamp, "day", "Terminal", std::nullopt};
}

// Runs `work` in a child process and waits for it: a real second writer of the file.
void in_other_process(const std::function<void()>& work) {
  // The child gets a copy of the parent's memory, so variables it changes stay unchanged here;
  // only the file and the exit status come back.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // `work` may end the child itself with another status. If it returns, _exit keeps the child
    // from running the rest of the test a second time, and skips the exit handlers copied from the
    // parent.
    work();
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // A child killed by a signal has no exit status, hence WIFEXITED before WEXITSTATUS.
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

class CheckInTest : public ::testing::Test {
 protected:
  // Must stay above `path`: members are initialised in the order of declaration, and `path` is
  // built from it.
  TempFolder folder;
  std::filesystem::path path = folder / "config.json";

  void save(const Settings& settings) { ASSERT_TRUE(ConfigStore::save(path, settings)); }
};

TEST_F(CheckInTest, FirstCheckInCreatesTheFile) {
  const auto settings = record_check_in(path, kMoment);
  ASSERT_TRUE(settings) << settings.error();
  const InteractionCheck expected{1700000000.123, "day", "WezTerm", std::nullopt};
  ASSERT_EQ(settings->awareness.checks, std::vector{expected});
  EXPECT_EQ(ConfigStore::load(path), *settings);
  // A missing bundle identifier is written as null, not left out of the object.
  EXPECT_NE(read_file(path).find("\"bundleIdentifier\": null"), std::string::npos);
}

TEST_F(CheckInTest, SourceIsTheStatusSourceOfTheFile) {
  Settings settings;
  settings.macOS.statusItemSource = "week";
  save(settings);
  const auto recorded = record_check_in(path, kMoment);
  ASSERT_TRUE(recorded);
  EXPECT_EQ(recorded->awareness.checks.back().source, "week");
}

TEST_F(CheckInTest, LogIsCappedByDroppingTheOldest) {
  // The two sizes sit on either side of the cap. 499 + 1 makes 500, so entry 0 stays in front; 500
  // + 1 makes 501, so entry 0 is dropped and 1 leads.
  for (const std::size_t existing : {499u, 500u}) {
    Settings settings;
    for (std::size_t i = 0; i < existing; ++i) {
      settings.awareness.checks.push_back(check_at(static_cast<double>(i)));
    }
    save(settings);
    const auto recorded = record_check_in(path, kMoment);
    ASSERT_TRUE(recorded);
    const auto& checks = recorded->awareness.checks;
    ASSERT_EQ(checks.size(), 500u);
    EXPECT_EQ(checks.front().timestamp, existing == 500 ? 1.0 : 0.0);
    EXPECT_EQ(checks.back().timestamp, kMoment.timestamp);
  }
}

TEST_F(CheckInTest, RetriesAfterAnotherProcessAppended) {
  save(Settings{});
  bool first_attempt = true;
  const auto recorded = record_check_in(path, kMoment, [&] {
    // exchange hands back the old value, true only on the first call. Writing on each attempt
    // would exhaust the retries.
    if (!std::exchange(first_attempt, false)) return;
    in_other_process([&] {
      const bool ok = record_check_in(path, CheckInMoment{1.0, "Other"}).has_value();
      ::_exit(ok ? 0 : 1);
    });
  });
  ASSERT_TRUE(recorded) << recorded.error();
  const auto loaded = ConfigStore::load(path);
  ASSERT_TRUE(loaded);
  const auto& checks = loaded->awareness.checks;
  ASSERT_EQ(checks.size(), 2u);
  // The other process's entry comes first, because the second attempt appends to the list as it
  // was read again.
  EXPECT_EQ(checks[0].appName, "Other");
  EXPECT_EQ(checks[1].appName, "WezTerm");
}

TEST_F(CheckInTest, GivesUpAfterThreeChangedAttempts) {
  save(Settings{});
  double other_timestamp = 0;
  const auto recorded = record_check_in(path, kMoment, [&] {
    auto current = ConfigStore::load(path);
    ASSERT_TRUE(current);
    // Each attempt leaves its own number in the file, so the final 1, 2, 3 shows that exactly
    // three attempts ran and that none of them wrote kMoment.
    current->awareness.checks.push_back(check_at(++other_timestamp));
    save(*current);
  });
  ASSERT_FALSE(recorded);
  EXPECT_EQ(recorded.error(), kCheckInKeptChanging);
  const auto loaded = ConfigStore::load(path);
  ASSERT_TRUE(loaded);
  const auto& checks = loaded->awareness.checks;
  EXPECT_EQ(checks, (std::vector{check_at(1), check_at(2), check_at(3)}));
}

TEST_F(CheckInTest, InvalidFileIsReportedAndKept) {
  write_file(path, R"({"macOS": {"accent": "red"}, "awareness": {}})");
  const auto recorded = record_check_in(path, kMoment);
  ASSERT_FALSE(recorded);
  EXPECT_EQ(recorded.error(), "macOS.accent is not supported");
  EXPECT_EQ(read_file(path), R"({"macOS": {"accent": "red"}, "awareness": {}})");
}

TEST(CheckInMomentTest, AppNameComesFromTermProgram) {
  struct Case {
    std::optional<std::string_view> term_program;
    std::string_view app_name;
  };
  // An unset variable and one that is not valid UTF-8 both fall back to "Terminal".
  const Case cases[] = {
      {.term_program = std::nullopt, .app_name = "Terminal"},
      {.term_program = "iTerm.app", .app_name = "iTerm.app"},
      {.term_program = "", .app_name = ""},
      {.term_program = "\xff", .app_name = "Terminal"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(current_check_in_moment(c.term_program).appName, c.app_name)
        << c.term_program.value_or("(unset)");
  }

  const double timestamp = current_check_in_moment(std::nullopt).timestamp;
  EXPECT_EQ(timestamp * 1000, std::floor(timestamp * 1000 + 0.5));  // whole milliseconds
}

TEST_F(CheckInTest, ClearingEmptiesOnlyTheLog) {
  Settings settings;
  settings.awareness.collapsedSources = {"week"};
  save(settings);
  const std::string untouched = read_file(path);
  // With no checks to clear, the file keeps its exact bytes.
  EXPECT_EQ(clear_check_history(path, settings), settings);
  EXPECT_EQ(read_file(path), untouched);

  settings.awareness.checks = {check_at(1), check_at(2)};
  save(settings);
  const auto cleared = clear_check_history(path, settings);
  ASSERT_TRUE(cleared);
  Settings expected = settings;
  expected.awareness.checks.clear();
  EXPECT_EQ(*cleared, expected);
  EXPECT_EQ(ConfigStore::load(path), expected);
  EXPECT_NE(read_file(path).find("\"checks\": []"), std::string::npos);
}

TEST_F(CheckInTest, ClearingRefusesWhenTheFileChanged) {
  Settings settings;
  settings.awareness.checks = {check_at(1)};
  save(settings);
  // The caller's copy has a check the file lacks, so clearing on the strength of it is refused.
  Settings stale = settings;
  stale.awareness.checks.push_back(check_at(2));
  const auto cleared = clear_check_history(path, stale);
  ASSERT_FALSE(cleared);
  EXPECT_EQ(cleared.error(), kChangedExternally);
  EXPECT_EQ(ConfigStore::load(path), settings);
}

}  // namespace
}  // namespace glimra
