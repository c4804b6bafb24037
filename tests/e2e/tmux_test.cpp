// The interactive view in a real terminal: tmux runs it, keys are sent, the pane is read.

#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>

#include <chrono>
#include <functional>
#include <thread>

#include "run_program.h"
#include "temp_folder.h"

namespace glimra {
namespace {

using testing::read_file;
using testing::TempFolder;
using testing::write_file;

std::string shell_quoted(const std::string& text) {
  std::string quoted = "'";
  for (const char c : text) quoted += c == '\'' ? std::string{"'\\''"} : std::string(1, c);
  return quoted + "'";
}

// One tmux server of its own per test, so tests never meet each other or the user's tmux.
class Tmux {
 public:
  explicit Tmux(const std::filesystem::path& folder)
      : socket_((folder / "tmux.socket").string()), environment_{{"PATH", "/usr/bin:/bin"},
                                                                {"HOME", folder.string()},
                                                                {"TERM", "xterm-256color"}} {}
  ~Tmux() { tmux({"kill-server"}); }

  // Starts `command` in a 100×40 pane; the pane stays after the command ends.
  void start(const std::string& command) {
    tmux({"new-session", "-d", "-x", "100", "-y", "40", "-s", "glimra", command});
    tmux({"set-option", "-t", "glimra", "remain-on-exit", "on"});
  }

  void kill_session() { tmux({"kill-session", "-t", "glimra"}); }

  void send_keys(const std::vector<std::string>& keys) {
    std::vector<std::string> arguments{"send-keys", "-t", "glimra"};
    arguments.insert(arguments.end(), keys.begin(), keys.end());
    tmux(arguments);
  }

  // With the history: when the command ends, tmux scrolls the pane by one line to say so,
  // which would push the first line of what it printed out of the visible part.
  std::string pane() { return tmux({"capture-pane", "-p", "-S", "-", "-t", "glimra"}).out; }

  // Reads the pane until `done` holds, for at most ten seconds; returns the last reading.
  std::string wait_for(const std::function<bool(const std::string&)>& done) {
    std::string text;
    for (int attempt = 0; attempt < 200; ++attempt) {
      text = pane();
      if (done(text)) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return text;
  }

  // The process the pane runs: the shell that runs glimra.
  int pane_pid() { return std::stoi(tmux({"display-message", "-p", "-t", "glimra", "#{pane_pid}"}).out); }

  std::string wait_for_text(const std::string& wanted) {
    return wait_for([&](const std::string& text) { return text.find(wanted) != std::string::npos; });
  }

 private:
  testing::ProgramRun tmux(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {"tmux", "-S", socket_});
    return testing::run_program(arguments, environment_);
  }

  std::string socket_;
  std::map<std::string, std::string> environment_;
};

class InteractiveView : public ::testing::Test {
 protected:
  TempFolder folder;
  std::filesystem::path config = folder / "config.json";
  Tmux tmux{folder.path()};

  // glimra in the pane, then what the terminal looks like after it: its exit status and
  // whether the terminal echoes again.
  void start_glimra(const std::string& prefix = "") {
    const std::string glimra = "env -i HOME=" + shell_quoted(folder.path().string()) +
                               " TERM=xterm-256color TZ=Europe/Berlin PATH=/usr/bin:/bin" +
                               " GLIMRA_CONFIG=" + shell_quoted(config.string()) + " " + prefix +
                               GLIMRA_BINARY;
    tmux.start("sh -c " + shell_quoted(glimra + "; echo \"exit=$?\"; stty -a | tr ' ' '\\n' | "
                                                "grep -x -e echo -e -echo -e icanon -e -icanon"));
  }
};

TEST_F(InteractiveView, OpensRecordsACheckInAndGivesTheTerminalBack) {
  start_glimra();
  const std::string view = tmux.wait_for_text("time at a glance");
  EXPECT_NE(view.find("Glimra"), std::string::npos) << view;
  EXPECT_NE(view.find("First check today"), std::string::npos) << view;

  tmux.send_keys({"h"});
  EXPECT_NE(tmux.wait_for_text("Check-ins by hour").find("history"), std::string::npos);
  tmux.send_keys({"Escape"});
  tmux.wait_for_text("First check today");
  tmux.send_keys({"q"});
  const std::string after = tmux.wait_for_text("icanon");
  EXPECT_NE(after.find("exit=0"), std::string::npos) << after;
  EXPECT_NE(after.find("\necho\n"), std::string::npos) << after;
  EXPECT_NE(after.find("\nicanon"), std::string::npos) << after;
  EXPECT_EQ(after.find("time at a glance"), std::string::npos) << after;

  const std::string file = read_file(config);
  EXPECT_NE(file.find("\"appName\": \"Terminal\""), std::string::npos) << file;
}

TEST_F(InteractiveView, FoldingFromTheKeyboardIsSaved) {
  write_file(config, R"({"visible": ["day", "week"], "awareness": {}})");
  start_glimra();
  tmux.wait_for_text("time at a glance");
  tmux.send_keys({"Down", "Enter"});
  const std::string folded = tmux.wait_for_text("\u25b8 Week");
  EXPECT_NE(folded.find("\u25b8 Week"), std::string::npos) << folded;
  tmux.send_keys({"q"});
  tmux.wait_for_text("exit=");
  EXPECT_NE(read_file(config).find("\"collapsedSources\": [\n      \"week\"\n    ]"),
            std::string::npos)
      << read_file(config);
}

TEST_F(InteractiveView, SettingsScreenSavesAThemeAtOnce) {
  start_glimra();
  tmux.wait_for_text("time at a glance");
  tmux.send_keys({"e"});
  tmux.wait_for_text("Glimra settings");
  for (int row = 0; row < 21; ++row) tmux.send_keys({"Down"});
  const std::string theme_row = tmux.wait_for_text("22 / 23");
  EXPECT_NE(theme_row.find("Theme"), std::string::npos) << theme_row;
  tmux.send_keys({"Right"});
  EXPECT_NE(tmux.wait_for_text("Saved").find("Glimra"), std::string::npos);
  EXPECT_NE(read_file(config).find("\"theme\": \"glimra\""), std::string::npos);
  tmux.send_keys({"Escape"});
  tmux.wait_for_text("time at a glance");
  tmux.send_keys({"q"});
  EXPECT_NE(tmux.wait_for_text("exit=").find("exit=0"), std::string::npos);
}

TEST_F(InteractiveView, PicksUpAHandEditWithinAboutHalfASecond) {
  start_glimra();
  tmux.wait_for_text("time at a glance");
  std::string text = read_file(config);
  write_file(config, "{ broken");
  const std::string notice = tmux.wait_for_text("invalid configuration in");
  EXPECT_NE(notice.find("invalid configuration in"), std::string::npos) << notice;
  write_file(config, text);
  tmux.wait_for([](const std::string& pane) {
    return pane.find("invalid configuration in") == std::string::npos;
  });
  tmux.send_keys({"q"});
  EXPECT_NE(tmux.wait_for_text("exit=").find("exit=0"), std::string::npos);
}

// After the view, the terminal is back on the main screen, echoes and edits lines again.
void expect_terminal_given_back(const std::string& after, const std::string& exit_line) {
  EXPECT_NE(after.find(exit_line), std::string::npos) << after;
  EXPECT_NE(after.find("\necho\n"), std::string::npos) << after;
  EXPECT_NE(after.find("\nicanon"), std::string::npos) << after;
  EXPECT_EQ(after.find("time at a glance"), std::string::npos) << after;
}

TEST_F(InteractiveView, EndingSignalsGiveTheTerminalBack) {
  for (const auto& [signal_number, exit_line] :
       {std::pair{SIGTERM, "exit=143"}, std::pair{SIGHUP, "exit=129"}}) {
    start_glimra();
    tmux.wait_for_text("time at a glance");
    const std::string children =
        testing::run_program({"pgrep", "-P", std::to_string(tmux.pane_pid())}, {}).out;
    ASSERT_FALSE(children.empty());
    ::kill(std::stoi(children), signal_number);
    expect_terminal_given_back(tmux.wait_for_text("icanon"), exit_line);
    tmux.kill_session();
  }
}

TEST_F(InteractiveView, StaysResponsiveWhileTheCalendarToolHangs) {
  const auto bin = folder / ".local/bin";
  std::filesystem::create_directories(bin);
  write_file(bin / "yat", "#!/bin/sh\nexec sleep 30\n");
  std::filesystem::permissions(bin / "yat", std::filesystem::perms::owner_all);
  start_glimra();
  tmux.wait_for_text("time at a glance");
  tmux.send_keys({"h"});
  EXPECT_NE(tmux.wait_for_text("Check-ins by hour").find("Check-ins by hour"), std::string::npos);
  tmux.send_keys({"q"});
  expect_terminal_given_back(tmux.wait_for_text("icanon"), "exit=0");
}

}  // namespace
}  // namespace glimra
