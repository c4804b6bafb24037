// The settings screen in a real terminal: small panes, pastes, Ctrl and Alt, wide characters.

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "tmux_session.h"

namespace glimra {
namespace {

using testing::InteractiveView;
using testing::read_file;
using testing::write_file;

constexpr std::string_view kClearPrompt = "Press Enter again to clear all check history";

// The pane's line that holds `wanted`, or nothing.
std::string line_with(const std::string& pane, std::string_view wanted) {
  std::istringstream lines(pane);
  for (std::string line; std::getline(lines, line);) {
    if (line.find(wanted) != std::string::npos) return line;
  }
  return {};
}

class SettingsInTmux : public InteractiveView {
 protected:
  // glimra on its settings screen, `rows` rows down the list.
  void open_settings(int width, int height, int rows = 0, std::string_view shown = "1 / 23") {
    start_glimra("", width, height);
    tmux.wait_for_text("Glimra");
    tmux.send_keys({"e"});
    tmux.wait_for_text(std::string(shown));
    for (int row = 0; row < rows; ++row) tmux.send_keys({"Down"});
  }

  // q on the row list quits (Escape and q sent together would read as Alt+q).
  void quit() {
    tmux.send_keys({"q"});
    EXPECT_NE(tmux.wait_for_text("exit=").find("exit=0"), std::string::npos) << tmux.pane();
  }
};

TEST_F(SettingsInTmux, AShortPaneStillAsksBeforeClearingTheHistory) {
  open_settings(80, 11, 20);
  tmux.wait_for_text("21 / 23");
  tmux.send_keys({"Enter"});
  const std::string asked = tmux.wait_for_text(std::string(kClearPrompt));
  EXPECT_NE(asked.find(kClearPrompt), std::string::npos) << asked;
  EXPECT_NE(asked.find("Check history"), std::string::npos) << asked;
  tmux.send_keys({"Enter"});
  tmux.wait_for_text("Check history cleared");
  EXPECT_NE(read_file(config).find("\"checks\": []"), std::string::npos) << read_file(config);
  quit();
}

TEST_F(SettingsInTmux, APaneWithoutRoomForTheQuestionClearsNothing) {
  // Six rows leave nothing inside the frame: no list, no question, so Enter must not clear.
  open_settings(80, 6, 0, "┌ settings");
  for (int row = 0; row < 20; ++row) tmux.send_keys({"Down"});
  tmux.send_keys({"Enter", "Enter", "q"});
  EXPECT_NE(tmux.wait_for_text("exit=").find("exit=0"), std::string::npos);
  EXPECT_EQ(read_file(config).find("\"checks\": []"), std::string::npos) << read_file(config);
}

TEST_F(SettingsInTmux, APasteIntoAnEditorIsTypedAsOneLine) {
  open_settings(100, 40, 12);
  tmux.wait_for_text("13 / 23");
  tmux.send_keys({"Enter"});
  tmux.wait_for_text("YYYY-MM-DD");
  // A bracketed paste that ends in a line break: the break is dropped, not taken as Enter, so
  // the editor stays open with the cursor after the pasted text and nothing is saved yet.
  tmux.send_keys({"-l", "\x1b[200~1990-02-\t28\n\x1b[201~"});
  const std::string pasted = tmux.wait_for_text("1990-02-28▏");
  EXPECT_NE(line_with(pasted, "Birth date").find("1990-02-28▏"), std::string::npos) << pasted;
  EXPECT_EQ(read_file(config).find("1990-02-28"), std::string::npos);
  tmux.send_keys({"Enter"});
  const std::string saved = tmux.wait_for_text("Saved");
  EXPECT_NE(line_with(saved, "Birth date").find("1990-02-28"), std::string::npos) << saved;
  EXPECT_NE(read_file(config).find("\"birthDate\": \"1990-02-28\""), std::string::npos);
  quit();
}

TEST_F(SettingsInTmux, CtrlAndAltLettersAreNoCommandsExceptTheEditorsOwn) {
  open_settings(100, 40);
  // Ctrl+E and Alt+Q would close or quit, Alt+J move, Ctrl+Space toggle "Day".
  tmux.send_keys({"C-e", "M-q", "M-j", "C-Space", "j"});
  const std::string moved = tmux.wait_for_text("2 / 23");
  EXPECT_NE(moved.find("Glimra settings"), std::string::npos) << moved;
  EXPECT_EQ(read_file(config).find("\"visible\": [\n    \"week\""), std::string::npos);

  for (int row = 1; row < 12; ++row) tmux.send_keys({"Down"});
  tmux.wait_for_text("13 / 23");
  tmux.send_keys({"Enter"});
  tmux.wait_for_text("YYYY-MM-DD");
  tmux.send_keys({"-l", "02-28"});
  tmux.send_keys({"C-a"});
  tmux.send_keys({"-l", "1990-"});
  tmux.send_keys({"C-e", "C-b", "M-x", "Enter"});
  tmux.wait_for_text("Saved");
  EXPECT_NE(read_file(config).find("\"birthDate\": \"1990-02-28\""), std::string::npos)
      << tmux.pane();
  quit();
}

TEST_F(SettingsInTmux, WideCharactersKeepTheRowsInTheirColumns) {
  open_settings(60, 24, 12);
  tmux.wait_for_text("13 / 23");
  tmux.send_keys({"Enter"});
  tmux.wait_for_text("YYYY-MM-DD");
  tmux.send_keys({"-l", "東京東京東京東京東京東京東京東京東京東京"});
  // The characters may come over several reads, each drawn: wait for the frame of the last.
  const std::string typed = tmux.wait_for_text("京東京東京東京東京東京東京東京▏");
  // The end of the text slides into view with the cursor mark, and the border stays put.
  EXPECT_EQ(line_with(typed, "Birth date"),
            "│  › Birth date          京東京東京東京東京東京東京東京▏   │")
      << typed;
  EXPECT_EQ(line_with(typed, "Show sunrise"),
            "│    Show sunrise and sunset [x]                           │")
      << typed;
  tmux.send_keys({"Escape"});
  tmux.wait_for_text("Edit cancelled");
  quit();
}

}  // namespace
}  // namespace glimra
