#include "system/process.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

#include "process_state.h"
#include "temp_folder.h"

namespace glimra {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// Short, so that the program that never ends costs the test little; the linger is left as it is.
constexpr CaptureLimits kTestLimits{.time_limit = milliseconds{300}, .output_limit = 1024 * 1024};

// The program itself was waited for: it is no zombie of ours.
bool was_reaped(pid_t pid) { return ::waitpid(pid, nullptr, WNOHANG) < 0 && errno == ECHILD; }

class CaptureTest : public ::testing::Test {
 protected:
  testing::TempFolder folder;

  // A program that writes its own process id to `program` and that of a process it leaves
  // running to `child`, once `script` has set it going.
  CapturedRun run_script(const std::string& script, const CaptureLimits& limits = kTestLimits) {
    const auto program = folder / "program";
    testing::write_script(program, "#!/bin/sh\necho $$ > '" + (folder / "pid").string() + "'\n" +
                                       script);
    auto run = run_capturing_output({program.string(), {(folder / "child").string()}}, limits);
    EXPECT_TRUE(run) << run.error();
    return run ? *std::move(run) : CapturedRun{};
  }
  pid_t program_pid() const { return testing::pid_in_file(folder / "pid").value_or(0); }
  pid_t child_pid() const { return testing::pid_in_file(folder / "child").value_or(0); }
};

// The output is read as far as it goes; the program and what it started end at the limit.
TEST_F(CaptureTest, AProgramThatNeverEndsIsEndedWithItsGroupAtTheTimeLimit) {
  const CapturedRun run = run_script("sleep 600 &\necho $! > \"$1\"\nprintf started\nwait\n");
  EXPECT_EQ(run.ending, RunEnding::PastTimeLimit);
  EXPECT_FALSE(run.succeeded());
  EXPECT_EQ(run.output, "started");
  EXPECT_EQ(run.status.signal, SIGKILL);
  EXPECT_TRUE(was_reaped(program_pid()));
  EXPECT_TRUE(testing::ends_within_a_while(child_pid()));
}

// A program that exits but leaves a child holding its output is complete when it exits: the
// child is not waited for beyond a short linger, and is ended.
TEST_F(CaptureTest, AChildLeftHoldingTheOutputIsEndedAfterTheProgramExits) {
  const CapturedRun run = run_script("printf '{\"data\": []}'\nsleep 600 &\necho $! > \"$1\"\n",
                                     {.time_limit = seconds{600}, .output_limit = 1024});
  EXPECT_EQ(run.ending, RunEnding::Exited);
  EXPECT_TRUE(run.succeeded());
  EXPECT_EQ(run.output, "{\"data\": []}");
  EXPECT_TRUE(was_reaped(program_pid()));
  EXPECT_TRUE(testing::ends_within_a_while(child_pid()));
}

// A child that let go of the output is the program's own business.
TEST_F(CaptureTest, AProgramThatClosesItsOutputEarlyIsStillWaitedFor) {
  const CapturedRun run = run_script(
      "sleep 600 >/dev/null &\necho $! > \"$1\"\nexec >&-\nsleep 0.2\nexit 3\n",
      {.time_limit = seconds{600}, .output_limit = 1024});
  EXPECT_EQ(run.ending, RunEnding::Exited);
  EXPECT_EQ(run.status.code, 3);
  EXPECT_TRUE(was_reaped(program_pid()));
  const pid_t child = child_pid();
  ASSERT_GT(child, 0);
  EXPECT_TRUE(testing::is_running(child));
  ::kill(child, SIGKILL);
}

TEST_F(CaptureTest, AProgramThatWritesPastTheOutputLimitIsEnded) {
  const CapturedRun run = run_script("exec yes\n", {.time_limit = seconds{600},
                                                    .output_limit = 100'000});
  EXPECT_EQ(run.ending, RunEnding::PastOutputLimit);
  EXPECT_GT(run.output.size(), 100'000u);
  EXPECT_TRUE(run.output.starts_with("y\ny\n"));
  EXPECT_TRUE(was_reaped(program_pid()));
}

// Signals ignored or blocked here (a watch ignores SIGPIPE; a launcher may ignore SIGHUP or
// SIGINT) reach no child: the program sees each at its default action and none blocked.
TEST_F(CaptureTest, ChildrenStartWithDefaultSignalsAndNoneBlocked) {
  struct sigaction ignore{};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  const int ignored[] = {SIGPIPE, SIGHUP, SIGINT, SIGUSR1};
  struct sigaction saved[std::size(ignored)];
  for (std::size_t i = 0; i < std::size(ignored); ++i) sigaction(ignored[i], &ignore, &saved[i]);
  sigset_t blocked, saved_mask;
  sigemptyset(&blocked);
  sigaddset(&blocked, SIGUSR2);
  pthread_sigmask(SIG_BLOCK, &blocked, &saved_mask);

  // grep reads its own status, after exec: the shell's status would show the shell blocking
  // every signal for a moment around each fork, which its child can catch it doing.
  const auto report = folder / "report";
  testing::write_script(folder / "report-signals",
                        "#!/bin/sh\nif [ -n \"$1\" ]; then exec > \"$1\"; fi\n"
                        "exec grep -E '^Sig(Blk|Ign)' /proc/self/status\n");
  const std::string program = (folder / "report-signals").string();
  const auto captured = run_capturing_output({program, {}}, kTestLimits);
  const auto foreground = run_in_foreground({program, {report.string()}});

  pthread_sigmask(SIG_SETMASK, &saved_mask, nullptr);
  for (std::size_t i = 0; i < std::size(ignored); ++i) sigaction(ignored[i], &saved[i], nullptr);

  constexpr std::string_view kDefaults = "SigBlk:\t0000000000000000\nSigIgn:\t0000000000000000\n";
  ASSERT_TRUE(captured);
  EXPECT_EQ(captured->output, kDefaults);
  ASSERT_TRUE(foreground);
  EXPECT_EQ(testing::read_file(report), kDefaults);
}

TEST_F(CaptureTest, AProgramThatCannotStartIsAMessage) {
  const auto run = run_capturing_output({(folder / "missing").string(), {}}, kTestLimits);
  ASSERT_FALSE(run);
  EXPECT_EQ(run.error(), "No such file or directory");
}

}  // namespace
}  // namespace glimra
