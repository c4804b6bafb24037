// The README's status bar recipes, run as written with the program as shipped, in the bars that
// run without a display: tmux (in a pane of a tmux of the test's own, whose bottom line is the
// inner tmux's status line) and i3blocks (which writes the i3bar protocol to its standard
// output). Then the README's examples of what a command prints, held to what it prints.

#include <date/date.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "command_line_fixture.h"
#include "running_program.h"
#include "tmux_session.h"

namespace glimra {
namespace {

using testing::write_file;

// The rest of the fenced block of README.md from its line `first_line` on, without that line.
std::string readme_recipe(const std::string& first_line) {
  std::ifstream readme(GLIMRA_SOURCE_DIR "/README.md");
  std::string line;
  while (std::getline(readme, line) && line != first_line) {
  }
  std::string recipe;
  while (std::getline(readme, line) && !line.starts_with("```")) recipe += line + "\n";
  return recipe;
}

class StatusBarRecipe : public testing::CommandLine {
 protected:
  std::filesystem::path bin = folder / "bin";

  void SetUp() override {
    testing::CommandLine::SetUp();
    // The recipes call glimra by name.
    std::filesystem::create_directories(bin);
    std::filesystem::create_symlink(GLIMRA_SHIPPED_BINARY, bin / "glimra");
    environment["PATH"] = bin.string() + ":/usr/bin:/bin";
    // A whole day awake, and a meeting from an hour ago to an hour from now on the real clock.
    write_settings(R"("day": {"start": "00:00", "end": "00:00"}, "awareness": {})");
    const auto now = date::floor<std::chrono::seconds>(std::chrono::system_clock::now());
    install_calendar_tool(R"({"data": [{"id": 1, "title": "Standup", "starts_at": ")" +
                          date::format("%FT%TZ", now - std::chrono::hours{1}) +
                          R"(", "ends_at": ")" +
                          date::format("%FT%TZ", now + std::chrono::hours{1}) + R"("}]})");
  }

  // What `status --format TEMPLATE` prints now, without its line feed.
  std::string one_shot(const std::string& line_template) const {
    auto run = testing::run_program({GLIMRA_SHIPPED_BINARY, "status", "--format", line_template},
                                    environment);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    if (!run.out.empty()) run.out.pop_back();
    return run.out;
  }

  // Whether a glimra that runs with this test's settings file is still alive.
  bool a_glimra_runs() const {
    const std::string marker = "GLIMRA_CONFIG=" + config.string();
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
      std::ifstream comm(entry.path() / "comm");
      std::string name;
      if (!std::getline(comm, name) || name != "glimra") continue;
      std::ifstream environ(entry.path() / "environ");
      std::stringstream variables;
      variables << environ.rdbuf();
      if (variables.str().find(marker) != std::string::npos) return true;
    }
    return false;
  }
};

TEST_F(StatusBarRecipe, Tmux) {
  const std::string recipe = readme_recipe("# ~/.tmux.conf");
  ASSERT_NE(recipe.find("status-right"), std::string::npos) << recipe;
  write_file(folder / "tmux.conf", recipe);

  std::string inner = "env -i";
  for (const auto& [name, value] : environment) {
    inner += " " + name + "=" + testing::shell_quoted(value);
  }
  inner += " TERM=xterm-256color tmux -S " +
           testing::shell_quoted((folder / "inner.socket").string()) + " -f " +
           testing::shell_quoted((folder / "tmux.conf").string()) + " new-session 'sleep 60'";
  testing::Tmux outer(folder.path());
  outer.start(inner, 80, 10);

  // The line may move on to a new percentage between the two readings; a few tries settle it.
  std::string expected;
  std::string screen;
  for (int attempt = 0; attempt < 3; ++attempt) {
    expected = one_shot("{day} {event}");
    screen = outer.wait_for_text(expected);
    if (screen.find(expected) != std::string::npos) break;
  }
  EXPECT_NE(expected.find("% Standup"), std::string::npos) << expected;
  EXPECT_NE(screen.find(expected), std::string::npos) << screen;
  testing::run_program({"tmux", "-S", (folder / "inner.socket").string(), "kill-server"},
                       environment);
}

TEST_F(StatusBarRecipe, Ithreeblocks) {
  if (!std::filesystem::exists("/usr/bin/i3blocks")) GTEST_SKIP() << "i3blocks is not installed";
  const std::string recipe = readme_recipe("# ~/.config/i3blocks/config");
  ASSERT_NE(recipe.find("interval=persist"), std::string::npos) << recipe;
  write_file(folder / "i3blocks.conf", recipe);
  const std::string command = recipe.substr(recipe.find("command=") + 8);
  const std::string line_template =
      command.substr(command.find('"') + 1, command.rfind('"') - command.find('"') - 1);

  {
    testing::RunningProgram bar({"i3blocks", "-c", (folder / "i3blocks.conf").string()},
                                environment);
    bool shown = false;
    std::string last;
    for (int lines = 0; lines < 20 && !shown; ++lines) {
      const auto line = bar.read_line(std::chrono::seconds{5});
      if (!line) break;
      last = *line;
      const std::string expected = "\"full_text\":\"" + one_shot(line_template) + "\"";
      shown = line->find(expected) != std::string::npos;
    }
    EXPECT_TRUE(shown) << last;
    EXPECT_NE(last.find("Standup"), std::string::npos) << last;
    EXPECT_TRUE(a_glimra_runs());
    bar.send(SIGKILL);
  }
  // With the bar gone, the pipe glimra writes to has no reader: it must not stay behind.
  for (int i = 0; i < 40 && a_glimra_runs(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds{50});
  }
  EXPECT_FALSE(a_glimra_runs());
}

// The README's examples of a command and what it prints, run with the program as shipped.
class ReadmeExample : public testing::CommandLine {};

// "glimra status prints, for example:" at the moment it shows, with the rows and the event it
// shows.
TEST_F(ReadmeExample, StatusPrintsTheRowsAndTheEvent) {
  const std::string first_line = "Glimra · Monday, Jan 6 · 14:30";
  const std::string example = first_line + "\n" + readme_recipe(first_line);
  write_settings(R"("visible": ["day", "week"], "awareness": {})");
  install_calendar_tool(R"({"data": [{"id": 1, "title": "Standup",
      "starts_at": "2025-01-06T14:00:00+01:00", "ends_at": "2025-01-06T15:00:00+01:00"}]})");
  const testing::ProgramRun run = testing::run_program(
      {GLIMRA_SHIPPED_BINARY, "status", "--at", "2025-01-06 14:30"}, environment);
  testing::expect_run(run, 0, example);
}

// A block that opens with a command line after "$ " and then shows what the command writes to the
// terminal (its standard output, then its errors); the command runs in sh with glimra on PATH.
TEST_F(ReadmeExample, TranscriptsPrintWhatTheyShow) {
  const auto bin = folder / "bin";
  std::filesystem::create_directories(bin);
  std::filesystem::create_symlink(GLIMRA_SHIPPED_BINARY, bin / "glimra");
  environment["PATH"] = bin.string() + ":/usr/bin:/bin";
  for (const std::string first_line : {
           R"($ glimra status --format "{dya} left")",
       }) {
    SCOPED_TRACE(first_line);
    const std::string shown = readme_recipe(first_line);
    ASSERT_FALSE(shown.empty());
    const testing::ProgramRun run =
        testing::run_program({"/bin/sh", "-c", first_line.substr(2)}, environment);
    EXPECT_EQ(run.out + run.err, shown);
  }
}

}  // namespace
}  // namespace glimra
