// Several processes change one settings file at the same time: three run `glimra config set` on
// keys of their own over and over, two record check-ins. Whatever a process was told had been
// saved must be in the file at the end, no check-in may appear twice, and the only refusals are
// the two that concurrent writers are specified to get.

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <sstream>

#include "glimra/check_in.h"
#include "glimra/config_store.h"
#include "run_program.h"
#include "temp_folder.h"

namespace glimra {
namespace {

using testing::read_file;
using testing::TempFolder;
using testing::write_file;

constexpr int kRounds = 40;

// One line per operation: "saved VALUE" or "failed MESSAGE".
struct Outcome {
  bool saved = false;
  std::string text;
};

struct SetWorker {
  std::string key;
  std::string (*value)(int round);
};

const SetWorker kSetWorkers[] = {
    {"life.country", [](int round) { return fmt::format("country {}", round); }},
    {"awareness.thresholdMinutes", [](int round) { return std::to_string(100 + round); }},
    {"day.start", [](int round) { return fmt::format("06:{:02}", round); }},
};
constexpr int kCheckInWorkers = 2;

double check_in_timestamp(int worker, int round) { return 1'700'000'000.0 + worker * 1000 + round; }
std::string check_in_app(int worker) { return fmt::format("writer {}", worker); }

class ConcurrentWriters : public ::testing::Test {
 protected:
  TempFolder folder;
  std::filesystem::path settings_folder = folder / "settings";
  std::filesystem::path config = settings_folder / "config.json";

  std::filesystem::path report_of(int worker) const {
    return folder / fmt::format("report-{}", worker);
  }

  std::vector<Outcome> outcomes_of(int worker) const {
    std::vector<Outcome> outcomes;
    std::istringstream lines{read_file(report_of(worker))};
    for (std::string line; std::getline(lines, line);) {
      const bool saved = line.starts_with("saved ");
      outcomes.push_back({saved, line.substr(line.find(' ') + 1)});
    }
    return outcomes;
  }

  std::string set_outcome(const SetWorker& worker, int round) const {
    const std::string value = worker.value(round);
    const auto run = testing::run_program({GLIMRA_BINARY, "config", "set", worker.key, value},
                                          {{"HOME", folder.path().string()},
                                           {"PATH", "/usr/bin:/bin"},
                                           {"TZ", "UTC"},
                                           {"GLIMRA_CONFIG", config.string()}});
    if (run.exit_code == 0 &&
        run.out == fmt::format("Updated {} in {}\n", worker.key, config.string())) {
      return "saved " + value;
    }
    // The whole of standard error, line feeds escaped, so that any stray text shows.
    std::string failure = "failed " + run.err;
    for (std::size_t at; (at = failure.find('\n')) != std::string::npos;)
      failure.replace(at, 1, "\\n");
    return failure;
  }

  std::string check_in_outcome(int worker, int round) const {
    const CheckInMoment moment{check_in_timestamp(worker, round), check_in_app(worker)};
    const auto recorded = record_check_in(config, moment);
    if (recorded) return fmt::format("saved {}", round);
    return "failed " + recorded.error();
  }

  // Runs in a child process: waits for the start signal, then does its rounds.
  [[noreturn]] void work(int worker, int start_signal) const {
    char go = 0;
    if (::read(start_signal, &go, 1) < 0) ::_exit(2);
    std::string report;
    for (int round = 0; round < kRounds; ++round) {
      const bool sets = worker < static_cast<int>(std::size(kSetWorkers));
      report += (sets ? set_outcome(kSetWorkers[worker], round) : check_in_outcome(worker, round));
      report += '\n';
    }
    write_file(report_of(worker), report);
    ::_exit(0);
  }
};

TEST_F(ConcurrentWriters, NoSavedChangeIsLostAndRefusalsAreTheSpecifiedOnes) {
  const int workers = static_cast<int>(std::size(kSetWorkers)) + kCheckInWorkers;
  int start[2];
  ASSERT_EQ(::pipe(start), 0);
  std::vector<pid_t> children;
  for (int worker = 0; worker < workers; ++worker) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(start[1]);
      work(worker, start[0]);
    }
    children.push_back(child);
  }
  // Closing the write end lets every child's read return at once: they start together.
  ::close(start[0]);
  ::close(start[1]);
  for (const pid_t child : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "worker status " << status;
  }

  const auto loaded = ConfigStore::load(config);
  ASSERT_TRUE(loaded) << loaded.error();
  const Settings& settings = *loaded;
  const std::map<std::string, std::string> in_file{
      {"life.country", settings.life.country},
      {"awareness.thresholdMinutes", std::to_string(settings.awareness.thresholdMinutes)},
      {"day.start", settings.day.start}};

  const std::string set_refusal = "Error: " + std::string{kChangedExternally} + "\\n";
  int saved = 0;
  int refused = 0;
  for (int worker = 0; worker < workers; ++worker) {
    const auto outcomes = outcomes_of(worker);
    ASSERT_EQ(outcomes.size(), static_cast<std::size_t>(kRounds)) << "worker " << worker;
    const bool sets = worker < static_cast<int>(std::size(kSetWorkers));
    std::optional<std::string> last_saved;
    std::vector<int> saved_check_ins;  // by round
    for (int round = 0; round < kRounds; ++round) {
      const Outcome& outcome = outcomes[static_cast<std::size_t>(round)];
      if (!outcome.saved) {
        ++refused;
        EXPECT_EQ(outcome.text, sets ? set_refusal : std::string{kCheckInKeptChanging})
            << "worker " << worker << " round " << round;
        continue;
      }
      ++saved;
      last_saved = outcome.text;
      if (!sets) saved_check_ins.push_back(round);
    }
    ASSERT_TRUE(last_saved) << "worker " << worker << " never got a change through";

    if (sets) {
      // Nobody else touches this key, so its last saved value must have survived every other
      // writer's save.
      EXPECT_EQ(in_file.at(kSetWorkers[worker].key), *last_saved) << "worker " << worker;
      continue;
    }
    // Exactly the saved check-ins, once each and in the order they were recorded.
    std::vector<int> in_log;
    for (const InteractionCheck& check : settings.awareness.checks) {
      if (check.appName != check_in_app(worker)) continue;
      const int round = static_cast<int>(check.timestamp - check_in_timestamp(worker, 0));
      ASSERT_EQ(check.timestamp, check_in_timestamp(worker, round));
      in_log.push_back(round);
    }
    EXPECT_EQ(in_log, saved_check_ins) << "worker " << worker;
  }

  // Nothing but the file and the lock beside it: no save left a temporary file.
  std::set<std::string> expected_entries{"config.json", ".config.json.lock"};
  std::set<std::string> entries;
  for (const auto& entry : std::filesystem::directory_iterator(settings_folder)) {
    entries.insert(entry.path().filename().string());
  }
  EXPECT_EQ(entries, expected_entries);
  std::printf("%d processes x %d operations: %d saved, %d refused as specified\n", workers, kRounds,
              saved, refused);
}

}  // namespace
}  // namespace glimra
