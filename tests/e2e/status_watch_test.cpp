// The watching status commands from outside (`status --waybar --watch`, `status --format …
// --watch`, `status --i3bar`): each stream held to the one-shot line, the error line and its
// recovery, SIGUSR1, and the ways it ends.

#include <gtest/gtest.h>
#include <signal.h>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "running_program.h"
#include "status_watch_fixture.h"

namespace glimra {
namespace {

using testing::RunningProgram;
using testing::write_file;
using testing::write_script;

class StatusWatch : public testing::StatusWatchFixture {
 protected:
  // Reads the stream for eleven seconds; no line may repeat the one before it.
  static std::vector<std::string> read_for_a_while(RunningProgram& program) {
    std::vector<std::string> stream;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds{11};
    while (std::chrono::steady_clock::now() < until) {
      auto line = program.read_line();
      if (!line) {
        ADD_FAILURE() << "no line after " << stream.size();
        break;
      }
      if (!stream.empty()) {
        EXPECT_NE(*line, stream.back());
      }
      stream.push_back(*std::move(line));
    }
    return stream;
  }

  // A watching template from 08:00:00 on, read for a while: the one-shot line of each of its
  // first ten seconds must be in the stream, in order.
  std::vector<std::string> template_stream_of_one_shot_lines(const std::string& line_template) {
    auto program = watch("@2025-01-06 08:00:00", {"--format", line_template, "--watch"});
    std::vector<std::string> stream = read_for_a_while(*program);
    program.reset();
    const int seconds = seconds_in_order(stream, [&](int second) {
      return one_shot_at(fmt::format("2025-01-06 08:00:{:02}", second), {"--format", line_template});
    });
    EXPECT_GE(seconds, 10) << "not in the stream: the one-shot line at second " << seconds;
    return stream;
  }

  // The number of whole seconds from 08:00:00 on whose one-shot line, as `one_shot` prints it,
  // is in `stream` in order.
  static int seconds_in_order(const std::vector<std::string>& stream,
                              const std::function<std::string(int)>& one_shot) {
    std::size_t position = 0;
    int seconds = 0;
    for (; seconds < 20; ++seconds) {
      const std::string expected = one_shot(seconds);
      while (position < stream.size() && stream[position] != expected) ++position;
      if (position == stream.size()) break;
    }
    return seconds;
  }
};

std::string second_of_the_day(int seconds) {
  return fmt::format("2025-01-06 08:00:{:02}", seconds);
}

// A waking day seven minutes long with an event that starts five seconds into it.
constexpr const char* kShortDay = R"("day": {"start": "08:00", "end": "08:07"}, "awareness": {})";
constexpr const char* kEventInTheShortDay = R"({"data": [{"id": 7, "title": "Standup",
    "starts_at": "2025-01-06T08:00:05.500+01:00", "ends_at": "2025-01-06T08:07:05.500+01:00"}]})";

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
// command prints at one of those seconds must be in the stream, in order.
TEST_F(StatusWatch, EveryLineIsTheOneShotLineOfItsMoment) {
  write_settings(kShortDay);
  install_calendar_tool(kEventInTheShortDay);
  auto program = watch("@2025-01-06 08:00:00");
  const std::vector<std::string> stream = read_for_a_while(*program);
  program.reset();

  const int seconds = seconds_in_order(
      stream, [&](int second) { return one_shot_at(second_of_the_day(second)); });
  EXPECT_GE(seconds, 10) << "not in the stream: the one-shot line at second " << seconds;
  EXPECT_NE(stream.back().find("\U0001F4C5"), std::string::npos) << "the event never started";
}

TEST_F(StatusWatch, ATemplateLineIsTheOneShotLineOfItsMoment) {
  write_settings(kShortDay);
  install_calendar_tool(kEventInTheShortDay);
  const std::vector<std::string> stream =
      template_stream_of_one_shot_lines("{day.pct} left {day.left} | {event} {event.pct}");
  EXPECT_NE(stream.back().find("Standup"), std::string::npos) << "the event never started";
}

// The countdown to an event 2 min 5 s ahead: tenths of a minute, then whole seconds.
TEST_F(StatusWatch, TheNextEventCountsDownAsTheOneShotLineDoes) {
  write_settings(kShortDay);
  install_calendar_tool(R"({"data": [{"id": 8, "title": "Retro",
      "starts_at": "2025-01-06T08:02:05+01:00", "ends_at": "2025-01-06T08:30:00+01:00"}]})");
  const std::vector<std::string> stream =
      template_stream_of_one_shot_lines("{next} in {next.in} at {next.start}");
  EXPECT_NE(std::ranges::find(stream, "Retro in 2.0 min at 08:02"), stream.end());
  EXPECT_NE(std::ranges::find(stream, "Retro in 119 sec at 08:02"), stream.end());
}

// The i3bar stream is the header, then one JSON array that never closes: closed by hand after
// any update it must read as an array of updates, each an array of blocks.
TEST_F(StatusWatch, TheIthreeBarStreamIsOneArrayOfUpdates) {
  write_settings(R"("day": {"start": "08:00", "end": "08:07"}, "visible": ["day", "week"],
      "awareness": {})");
  install_calendar_tool(kEventInTheShortDay);
  auto program = watch("@2025-01-06 08:00:00", {"--i3bar"});
  EXPECT_EQ(program->read_line(), R"({"version":1})");
  EXPECT_EQ(program->read_line(), "[");
  const std::vector<std::string> stream = read_for_a_while(*program);
  program.reset();
  ASSERT_GE(stream.size(), 3u);

  std::string document = "[";
  for (const std::string& update : stream) document += update;
  document += "]";
  const auto updates = nlohmann::json::parse(document);
  ASSERT_EQ(updates.size(), stream.size());
  std::vector<std::string> day_texts;
  for (const auto& blocks : updates) {
    ASSERT_TRUE(blocks.is_array());
    ASSERT_GE(blocks.size(), 2u);
    EXPECT_EQ(blocks[0]["name"], "day");
    EXPECT_EQ(blocks[1]["name"], "week");
    for (const auto& block : blocks) {
      EXPECT_TRUE(block["full_text"].get<std::string>().ends_with(
          " " + block["short_text"].get<std::string>()))
          << block;
      EXPECT_TRUE(block["color"] == "#8ec07c" || block["color"] == "#fabd2f" ||
                  block["color"] == "#fb4934")
          << block;
    }
    day_texts.push_back(blocks[0]["full_text"]);
  }
  EXPECT_EQ(updates.back().back()["name"], "event") << "the event never started";
  EXPECT_TRUE(updates.back().back()["full_text"].get<std::string>().starts_with("Standup "));
  // Each update's day block says what the template line of its moment says.
  const int seconds = seconds_in_order(day_texts, [&](int second) {
    return one_shot_at(second_of_the_day(second), {"--format", "{day.title} {day}"});
  });
  EXPECT_GE(seconds, 10) << "not in the stream: the day at second " << seconds;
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

TEST_F(StatusWatch, TheTemplateAndIthreeBarShowTheErrorInTheirOwnForm) {
  const std::string moment = testing::kFixedMoment;
  write_settings(R"("visible": ["day"], "awareness": {})");
  auto line = watch(moment, {"--watch", "--format", "day {day}"});
  auto bar = watch(moment, {"--i3bar"});
  EXPECT_EQ(line->read_line(), one_shot_at(moment, {"--format", "day {day}"}));
  EXPECT_EQ(bar->read_line(), R"({"version":1})");
  EXPECT_EQ(bar->read_line(), "[");
  const auto good_blocks = bar->read_line();
  ASSERT_TRUE(good_blocks);

  write_settings(R"("awareness": {"thresholdMinutes": 1})");
  EXPECT_EQ(line->read_line(), "\u26a0 awareness.thresholdMinutes must be between 5 and 480");
  EXPECT_EQ(bar->read_line(),
            R"(,[{"color":"#fb4934","full_text":"⚠ awareness.thresholdMinutes must be between 5 )"
            R"(and 480","name":"error","short_text":"⚠"}])");
  write_settings(R"("visible": ["day"], "awareness": {})");
  EXPECT_EQ(line->read_line(), one_shot_at(moment, {"--format", "day {day}"}));
  EXPECT_EQ(bar->read_line(), "," + *good_blocks);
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

// Every watching form, so that the ending is tried in each.
const std::vector<std::vector<std::string>> kWatchingForms = {
    {"--waybar", "--watch"}, {"--format", "{day}", "--watch"}, {"--i3bar"}};

TEST_F(StatusWatch, EndsQuietlyOnTermIntAndHup) {
  write_settings(R"("visible": ["day"], "awareness": {})");
  for (const auto& form : kWatchingForms) {
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
      auto program = watch(testing::kFixedMoment, form);
      ASSERT_TRUE(program->read_line());
      program->send(signal);
      EXPECT_EQ(program->wait(), 0) << form[0] << " " << strsignal(signal);
      EXPECT_EQ(program->errors(), "");
    }
  }
}

// The bar quits or reloads: the pipe closes while no line is due (the clock stands still), and
// the watch must end on its own instead of lingering until it next writes.
TEST_F(StatusWatch, EndsWhenTheReaderGoesAway) {
  write_settings(R"("visible": ["day"], "awareness": {})");
  for (const auto& form : kWatchingForms) {
    auto program = watch(testing::kFixedMoment, form);
    ASSERT_TRUE(program->read_line());
    program->close_output();
    EXPECT_EQ(program->wait(), 0) << form[0];
  }
}

// A reader that stops reading (a frozen bar) leaves the watch in the middle of a write: each
// ending signal must end it all the same, or a logout waits for it.
TEST_F(StatusWatch, EndsOnTermIntAndHupWhileItsReaderReadsNothing) {
  write_settings(R"("visible": ["day"], "awareness": {})");
  // The first line alone is more than a pipe holds.
  const std::string line_template = std::string(100'000, '=') + " {day}";
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    auto program = watch(testing::kFixedMoment, {"--format", line_template, "--watch"});
    ASSERT_TRUE(program->wait_for_output());
    program->send(signal);
    EXPECT_EQ(program->wait(std::chrono::seconds{10}), 0) << strsignal(signal);
  }
}

// A write that fails for any reason but a reader gone is an error, as for the one-shot command.
TEST_F(StatusWatch, AFailedWriteEndsItWithAnError) {
  write_settings(R"("visible": ["day"], "awareness": {})");
  for (const auto& form : kWatchingForms) {
    std::vector<std::string> command = {"/bin/sh", "-c", R"(exec "$0" "$@" > /dev/full)",
                                        GLIMRA_BINARY, "status"};
    command.insert(command.end(), form.begin(), form.end());
    testing::expect_run(testing::run_program(command, environment), 1, "",
                        "Error: could not write the report: No space left on device\n");
  }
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
