// Calendar tools that misbehave, run by the built program: one that leaves a child holding its
// output, one that never ends, one that writes 10 MiB, one that reports the signals it was given
// ignored, one with a byte that is not UTF-8. Status still answers, with the event where the tool
// gave one, and nothing the tool started is left behind.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "command_line_fixture.h"
#include "process_state.h"
#include "running_program.h"

namespace glimra {
namespace {

using std::chrono::milliseconds;
using testing::read_file;
using testing::write_file;
using testing::write_script;

// The Waybar line at the fixed moment, without and with an event in progress.
const std::string kWithoutEvent =
    "{\"class\":\"middle\",\"percentage\":43,\"text\":\"\u231b 43%\",\"tooltip\":\"Day: 43.3%\"}";
std::string with_event(const std::string& title) {
  return "{\"class\":\"middle\",\"percentage\":43,\"text\":\"\u231b 43%  \U0001F4C5 50%\","
         "\"tooltip\":\"Day: 43.3%\\n" +
         title + ": 50.0%\"}";
}

// From 14:00 to 15:00 in Berlin, in progress at the fixed moment.
std::string event_json(const std::string& title, const std::string& description = "notes") {
  return R"({"data": [{"id": 7, "title": ")" + title + R"(", "description": ")" + description +
         R"(", "starts_at": "2025-01-06T13:00:00Z", "ends_at": "2025-01-06T14:00:00Z"}]})";
}

class CalendarTool : public testing::CommandLine {
 protected:
  void SetUp() override {
    CommandLine::SetUp();
    write_settings(R"("visible": ["day"], "awareness": {})");
  }

  // The tool in ~/.local/bin: `script` after a line that notes its process id in `tool-pid`.
  void install_tool(const std::string& script) const {
    const auto bin = home / ".local/bin";
    std::filesystem::create_directories(bin);
    write_script(bin / "yat", "#!/bin/sh\necho $$ > '" + (folder / "tool-pid").string() + "'\n" +
                                  script);
  }

  std::string path_of(const std::string& name) const { return "'" + (folder / name).string() + "'"; }
};

TEST_F(CalendarTool, StatusAnswersWhateverTheToolDoes) {
  struct Case {
    std::string name;
    std::string script;
    std::string line;
    bool ignoring_signals = false;
  };
  write_file(folder / "event.json", event_json("Standup"));
  write_file(folder / "odd-byte.json", event_json("Standup", "caf\xe9 at 2 \xF0\x9F"));
  const std::string event = "cat " + path_of("event.json") + "\n";
  const std::string note_child = "echo $! > " + path_of("child-pid") + "\n";
  const Case cases[] = {
      // Exits at once; its child keeps standard output open for ten minutes.
      {.name = "leaves a child holding its output",
       .script = event + "sleep 600 &\n" + note_child,
       .line = with_event("Standup")},
      // A complete answer, then 10 MiB of white space: JSON allows it, the limit does not.
      {.name = "prints 10 MiB",
       .script = event + "head -c 10485760 /dev/zero | tr '\\0' ' '\n",
       .line = kWithoutEvent},
      {.name = "has a byte that is not UTF-8 in a description",
       .script = "cat " + path_of("odd-byte.json") + "\n",
       .line = with_event("Standup")},
      // Started under a parent that ignores SIGPIPE, SIGHUP and SIGINT; the event's title is the
      // tool's own mask of ignored signals.
      {.name = "reports the signals it ignores",
       .script = "ignored=$(sed -n 's/^SigIgn:\\t//p' /proc/$$/status)\n"
                 "printf '" +
                 event_json("%s") + "' \"$ignored\"\n",
       .line = with_event("0000000000000000"),
       .ignoring_signals = true},
      // A complete answer, then it never ends: after the time limit it is ended, and an answer
      // from a tool that did not end is not taken.
      {.name = "never ends",
       .script = event + "sleep 600 &\n" + note_child + "wait\n",
       .line = kWithoutEvent},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(folder / "child-pid");
    install_tool(c.script);
    std::vector<std::string> command{"faketime", "-f", testing::kFixedMoment, GLIMRA_BINARY,
                                     "status", "--waybar"};
    if (c.ignoring_signals) {
      command.insert(command.begin(), {"bash", "-c", "trap '' PIPE HUP INT && exec \"$@\"", "bash"});
    }
    testing::Environment with_faketime = environment;
    with_faketime["ASAN_OPTIONS"] = "verify_asan_link_order=0";
    testing::expect_run(testing::run_program(command, with_faketime), 0, c.line + "\n");
    // The tool was waited for (glimra has ended, but it must not have left before it), and
    // what it left running was ended with it.
    const auto tool = testing::pid_in_file(folder / "tool-pid");
    ASSERT_TRUE(tool);
    EXPECT_FALSE(testing::is_running(*tool));
    if (const auto child = testing::pid_in_file(folder / "child-pid")) {
      EXPECT_TRUE(testing::ends_within_a_while(*child));
    }
  }
}

// A tool that hangs must not freeze a watch's events: it is ended at the time limit, without a
// zombie, and SIGUSR1 runs the tool again.
TEST_F(CalendarTool, AWatchGetsOverAToolThatHangs) {
  const auto runs = folder / "runs";
  write_file(folder / "event.json", event_json("Standup"));
  install_tool("echo run >> " + path_of("runs") + "\n" + "if [ \"$(wc -l < " + path_of("runs") +
               ")\" -eq 1 ]; then exec sleep 600; fi\n" + "cat " + path_of("event.json") + "\n");
  testing::Environment faked = environment;
  faked["ASAN_OPTIONS"] = "verify_asan_link_order=0";
  faked["LD_PRELOAD"] = "/usr/$LIB/faketime/libfaketimeMT.so.1";
  faked["FAKETIME"] = testing::kFixedMoment;
  testing::RunningProgram watch({GLIMRA_BINARY, "status", "--waybar", "--watch"}, faked);
  EXPECT_EQ(watch.read_line(), kWithoutEvent);
  // The shell makes the file before it writes the line: wait for the line itself.
  for (int i = 0; i < 500 && read_file(runs) != "run\n"; ++i) {
    std::this_thread::sleep_for(milliseconds{10});
  }
  ASSERT_EQ(read_file(runs), "run\n");
  const auto hung = testing::pid_in_file(folder / "tool-pid");
  ASSERT_TRUE(hung);

  watch.send(SIGUSR1);
  EXPECT_EQ(watch.read_line(std::chrono::seconds{60}), with_event("Standup"));
  EXPECT_EQ(read_file(runs), "run\nrun\n");
  // Reaped by the watch: not even a zombie is left of it.
  EXPECT_FALSE(std::filesystem::exists("/proc/" + std::to_string(*hung)));
}

}  // namespace
}  // namespace glimra
