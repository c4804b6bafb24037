// `status --waybar --watch` from outside: the stream held to the one-shot line, the error line
// and its recovery, SIGUSR1, and the ways it ends.

#include <gtest/gtest.h>
#include <signal.h>

#include <fmt/format.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "command_line_fixture.h"
#include "running_program.h"

namespace glimra {
namespace {

using testing::RunningProgram;
using testing::write_file;
using testing::write_script;

class StatusWatch : public testing::CommandLine {
 protected:
  // The library of faketime(1) preloaded as the wrapper does, but without the wrapper: signals
  // then reach glimra itself, and no semaphore of the wrapper's is left behind to collide with a
  // later one's. `moment` stops the clock there, or with "@" starts it there.
  testing::Environment at(const std::string& moment) const {
    testing::Environment faked = environment;
    faked["ASAN_OPTIONS"] = "verify_asan_link_order=0";
    faked["LD_PRELOAD"] = "/usr/$LIB/faketime/libfaketimeMT.so.1";
    faked["FAKETIME"] = moment;
    return faked;
  }

  std::unique_ptr<RunningProgram> watch(const std::string& moment) const {
    return std::make_unique<RunningProgram>(
        std::vector<std::string>{GLIMRA_BINARY, "status", "--waybar", "--watch"}, at(moment));
  }

  // What `status --waybar` prints at the stopped moment, without its line feed.
  std::string one_shot_at(const std::string& moment) const {
    auto run = testing::run_program({GLIMRA_BINARY, "status", "--waybar"}, at(moment));
    EXPECT_EQ(run.exit_code, 0) << run.err;
    if (!run.out.empty()) run.out.pop_back();
    return run.out;
  }
};

std::string error_line(std::string_view message) {
  std::string escaped;
  for (const char c : message) {
    if (c == '"' || c == '\\') escaped += '\\';
    escaped += c;
  }
  return R"({"class":"error","percentage":0,"text":"⚠","tooltip":")" + escaped + R"("})";
}

// A waking day seven minutes long gives a new tenth every 0.42 s, and no whole second of the
// first twenty falls on a step where rounding could go either way. Every line the one-shot
// command prints at one of those seconds must be in the stream, in order, and the stream never
// repeats a line.
TEST_F(StatusWatch, EveryLineIsTheOneShotLineOfItsMoment) {
  write_settings(R"("day": {"start": "08:00", "end": "08:07"}, "awareness": {})");
  install_calendar_tool(R"({"data": [{"id": 7, "title": "Standup",
      "starts_at": "2025-01-06T08:00:05.500+01:00", "ends_at": "2025-01-06T08:07:05.500+01:00"}]})");
  auto program = watch("@2025-01-06 08:00:00");
  std::vector<std::string> stream;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds{11};
  while (std::chrono::steady_clock::now() < until) {
    auto line = program->read_line();
    ASSERT_TRUE(line) << "after " << stream.size() << " lines";
    if (!stream.empty()) {
      ASSERT_NE(*line, stream.back());
    }
    stream.push_back(*std::move(line));
  }
  program.reset();

  std::size_t position = 0;
  int seconds = 0;
  for (; seconds < 20; ++seconds) {
    const std::string expected = one_shot_at(fmt::format("2025-01-06 08:00:{:02}", seconds));
    while (position < stream.size() && stream[position] != expected) ++position;
    if (position == stream.size()) break;
  }
  EXPECT_GE(seconds, 10) << "not in the stream: the one-shot line at second " << seconds;
  EXPECT_NE(stream.back().find("\U0001F4C5"), std::string::npos) << "the event never started";
}

TEST_F(StatusWatch, AFileThatDoesNotLoadGivesTheErrorLineAndTheNextGoodFileTheLine) {
  const std::string moment = testing::kFixedMoment;
  write_settings(R"("visible": ["day"], "awareness": {})");
  const std::string good = one_shot_at(moment);
  auto program = watch(moment);
  EXPECT_EQ(program->read_line(), good);

  struct Case {
    std::string settings;
    std::string message;
  };
  const Case cases[] = {
      {.settings = R"("awareness": {"thresholdMinutes": 1})",
       .message = "awareness.thresholdMinutes must be between 5 and 480"},
      {.settings = R"("visible": [], "awareness": {})",
       .message = "the selected Waybar source is not visible"},
      {.settings = R"("visible": ["day"], "awareness": {}, "tui": {"theme": "nope"})",
       .message = "invalid configuration in " + config.string() +
                  R"(: tui.theme: unknown value "nope"; expected one of auto, color, )"
                  "catppuccin, tokyoNight, gruvbox, glimra, monochrome"},
  };
  for (const Case& c : cases) {
    write_settings(c.settings);
    EXPECT_EQ(program->read_line(), error_line(c.message));
    write_settings(R"("visible": ["day"], "awareness": {})");
    EXPECT_EQ(program->read_line(), good);
  }
  program->send(SIGTERM);
  EXPECT_EQ(program->wait(), 0);
}

TEST_F(StatusWatch, SigusrOneRunsTheCalendarToolAgainAtOnce) {
  write_settings(R"("visible": ["day"], "awareness": {})");
  // Counts its runs once its output is complete.
  const auto bin = home / ".local/bin";
  std::filesystem::create_directories(bin);
  write_file(folder / "events.json", R"({"data": []})");
  write_script(bin / "yat", "#!/bin/sh\ncat '" + (folder / "events.json").string() +
                                "'\necho run >> '" + (folder / "runs").string() + "'\n");
  const auto runs = [&] {
    return std::filesystem::exists(folder / "runs") ? testing::read_file(folder / "runs")
                                                    : std::string{};
  };

  auto program = watch(testing::kFixedMoment);
  const auto first = program->read_line();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->find("\U0001F4C5"), std::string::npos);
  for (int i = 0; i < 500 && runs().empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds{10});
  }
  ASSERT_EQ(runs(), "run\n");

  write_file(folder / "events.json", R"({"data": [{"id": 7, "title": "Standup",
      "starts_at": "2025-01-06T14:00:00+01:00", "ends_at": "2025-01-06T15:00:00+01:00"}]})");
  program->send(SIGUSR1);
  const std::string with_event = one_shot_at(testing::kFixedMoment);
  EXPECT_NE(with_event.find("\U0001F4C5"), std::string::npos);
  EXPECT_EQ(program->read_line(), with_event);
}

// `pkill -USR1 -x glimra` reaches every glimra of the user, a one-shot status among them.
TEST_F(StatusWatch, SigusrOneMeantForAWatchLeavesAOneShotStatusAlone) {
  write_settings(R"("visible": ["day"], "awareness": {})");
  const auto bin = home / ".local/bin";
  std::filesystem::create_directories(bin);
  write_script(bin / "yat", "#!/bin/sh\ntouch '" + (folder / "started").string() +
                                "'\nsleep 1\necho '{\"data\": []}'\n");
  RunningProgram status({GLIMRA_BINARY, "status", "--waybar"}, environment);
  for (int i = 0; i < 500 && !std::filesystem::exists(folder / "started"); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds{10});
  }
  status.send(SIGUSR1);
  EXPECT_TRUE(status.read_line());
  EXPECT_EQ(status.wait(), 0);
}

TEST_F(StatusWatch, EndsQuietlyOnTermIntAndHup) {
  write_settings(R"("visible": ["day"], "awareness": {})");
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    auto program = watch(testing::kFixedMoment);
    ASSERT_TRUE(program->read_line());
    program->send(signal);
    EXPECT_EQ(program->wait(), 0) << strsignal(signal);
    EXPECT_EQ(program->errors(), "");
  }
}

// Waybar quits or reloads: the pipe closes while no line is due (the clock stands still), and
// the watch must end on its own instead of lingering until it next writes.
TEST_F(StatusWatch, EndsWhenTheReaderGoesAway) {
  write_settings(R"("visible": ["day"], "awareness": {})");
  auto program = watch(testing::kFixedMoment);
  ASSERT_TRUE(program->read_line());
  program->close_output();
  EXPECT_EQ(program->wait(), 0);
}

// A calendar tool that hangs holds up neither the first line nor the end.
TEST_F(StatusWatch, AHangingCalendarToolDelaysNothing) {
  write_settings(R"("visible": ["day"], "awareness": {})");
  const auto bin = home / ".local/bin";
  std::filesystem::create_directories(bin);
  write_script(bin / "yat", "#!/bin/sh\nexec sleep 20\n");
  auto program = watch(testing::kFixedMoment);
  ASSERT_TRUE(program->read_line(std::chrono::seconds{5}));
  program->send(SIGTERM);
  EXPECT_EQ(program->wait(std::chrono::seconds{5}), 0);
}

}  // namespace
}  // namespace glimra
