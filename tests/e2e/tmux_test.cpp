// The interactive view in a real terminal: tmux runs it, keys are sent, the pane is read.

#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>

#include <chrono>
#include <functional>
#include <thread>

#include "tmux_session.h"

namespace glimra {
namespace {

using testing::InteractiveView;
using testing::read_file;
using testing::shell_quoted;
using testing::TempFolder;
using testing::write_file;

// On the real clock, so with the program as shipped: its terminal handling, not only its twin's.
TEST_F(InteractiveView, OpensRecordsACheckInAndGivesTheTerminalBack) {
  // Must be set before start_glimra, which copies the program's path into the command line it
  // hands to the pane.
  program = GLIMRA_SHIPPED_BINARY;
  start_glimra();
  // The banner stands below the rows: once it shows, the whole first frame is on the pane.
  const std::string view = tmux.wait_for_text("First check today");
  EXPECT_NE(view.find("time at a glance"), std::string::npos) << view;
  EXPECT_NE(view.find("Glimra"), std::string::npos) << view;
  EXPECT_NE(view.find("First check today"), std::string::npos) << view;

  tmux.send_keys({"h"});
  EXPECT_NE(tmux.wait_for_text("Check-ins by hour").find("history"), std::string::npos);
  tmux.send_keys({"Escape"});
  // Waiting for the main view here keeps Escape and the q that follows apart, so they can't arrive
  // as one Alt+q.
  tmux.wait_for_text("First check today");
  tmux.send_keys({"q"});
  // The wait also matches "-icanon", so it ends whichever mode the terminal was left in; the line
  // break in front of "icanon" in the check below is what tells the two apart.
  const std::string after = tmux.wait_for_text("icanon");
  EXPECT_NE(after.find("exit=0"), std::string::npos) << after;
  EXPECT_NE(after.find("\necho\n"), std::string::npos) << after;
  EXPECT_NE(after.find("\nicanon"), std::string::npos) << after;
  // The pane is read with its scrollback, so this fails if the view's text was left anywhere on
  // the main screen, not just in the visible rows.
  EXPECT_EQ(after.find("time at a glance"), std::string::npos) << after;

  const std::string file = read_file(config);
  EXPECT_NE(file.find("\"appName\": \"Terminal\""), std::string::npos) << file;
}

TEST_F(InteractiveView, FoldingFromTheKeyboardIsSaved) {
  write_file(config, R"({"visible": ["day", "week"], "awareness": {}})");
  start_glimra();
  tmux.wait_for_text("time at a glance");
  // With two visible sources, one Down moves from "day" to "week", and Enter folds that row.
  tmux.send_keys({"Down", "Enter"});
  const std::string folded = tmux.wait_for_text("\u25b8 Week");
  EXPECT_NE(folded.find("\u25b8 Week"), std::string::npos) << folded;
  tmux.send_keys({"q"});
  tmux.wait_for_text("exit=");
  // Matches the file's exact indentation, and with it that "week" is the only entry in the list.
  EXPECT_NE(read_file(config).find("\"collapsedSources\": [\n      \"week\"\n    ]"),
            std::string::npos)
      << read_file(config);
}

TEST_F(InteractiveView, SettingsScreenSavesAThemeAtOnce) {
  start_glimra();
  tmux.wait_for_text("time at a glance");
  tmux.send_keys({"e"});
  tmux.wait_for_text("Glimra settings");
  // The list opens on row 1, so 21 steps down lead to row 22; waiting for the counter makes sure
  // every key was handled before Right changes a value.
  for (int row = 0; row < 21; ++row) tmux.send_keys({"Down"});
  const std::string theme_row = tmux.wait_for_text("22 / 23");
  EXPECT_NE(theme_row.find("Theme"), std::string::npos) << theme_row;
  tmux.send_keys({"Right"});
  EXPECT_NE(tmux.wait_for_text("Saved").find("Glimra"), std::string::npos);
  // Read while the settings screen is still open, so the theme must have been written by the
  // change itself and not on leaving.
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
  // A shell reports a child ended by a signal as 128 plus its number: 128 + 15 = 143 for SIGTERM,
  // 128 + 1 = 129 for SIGHUP.
  for (const auto& [signal_number, exit_line] :
       {std::pair{SIGTERM, "exit=143"}, std::pair{SIGHUP, "exit=129"}}) {
    start_glimra();
    tmux.wait_for_text("time at a glance");
    // The signal has to go to the shell's child: the shell itself must survive to print the exit
    // status and terminal modes.
    const std::string children =
        testing::run_program({"pgrep", "-P", std::to_string(tmux.pane_pid())}, {}).out;
    // std::stoi throws on empty text, so the test stops here if no child was found.
    ASSERT_FALSE(children.empty());
    ::kill(std::stoi(children), signal_number);
    expect_terminal_given_back(tmux.wait_for_text("icanon"), exit_line);
    // The pane outlives its command and the session name is fixed, so the next round could not
    // create its session while this one exists.
    tmux.kill_session();
  }
}

TEST_F(InteractiveView, StaysResponsiveWhileTheCalendarToolHangs) {
  const auto bin = folder / ".local/bin";
  std::filesystem::create_directories(bin);
  // Thirty seconds is longer than the ten that wait_for allows, so a view that waited for the tool
  // would miss the checks below.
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
