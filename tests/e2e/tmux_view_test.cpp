// The interactive view's keyboard and drawing in a real terminal: pastes, modifier keys, and
// characters whose width terminals disagree about.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "tmux_session.h"

namespace glimra {
namespace {

using testing::InteractiveView;
using testing::read_file;
using testing::write_file;

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end == std::string::npos ? end : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

void expect_quit_cleanly(testing::Tmux& tmux) {
  const std::string after = tmux.wait_for_text("icanon");
  EXPECT_NE(after.find("exit=0"), std::string::npos) << after;
  EXPECT_NE(after.find("\necho\n"), std::string::npos) << after;
  EXPECT_EQ(after.find("time at a glance"), std::string::npos) << after;
}

TEST_F(InteractiveView, APasteIsNotTakenForKeys) {
  write_file(config, R"({"visible": ["day", "week"], "awareness": {}})");
  start_glimra();
  tmux.wait_for_text("time at a glance");
  const std::string before = read_file(config);
  // As keys, the space would fold a row, e open the settings and q quit.
  tmux.paste("see notes: jjq");
  tmux.send_keys({"h"});
  const std::string history = tmux.wait_for_text("Check-ins by hour");
  EXPECT_NE(history.find("Check-ins by hour"), std::string::npos) << history;
  EXPECT_EQ(read_file(config), before);
  tmux.send_keys({"q"});
  expect_quit_cleanly(tmux);
}

TEST_F(InteractiveView, CtrlAndAltLettersAreNotLettersAndCtrlCQuits) {
  write_file(config, R"({"visible": ["day", "week"], "awareness": {}})");
  for (const std::vector<std::string>& way_in :
       {std::vector<std::string>{}, std::vector<std::string>{"h"},
        std::vector<std::string>{"e"}}) {
    start_glimra();
    tmux.wait_for_text("time at a glance");
    const std::string before = read_file(config);
    // Ctrl+S, Ctrl+J, Ctrl+E, Alt+Q, Alt+Space: no save, no fold, no settings screen, no quit.
    tmux.send_keys({"C-s", "C-j", "C-e", "M-q", "M-Space"});
    tmux.send_keys({"h"});
    tmux.wait_for_text("Check-ins by hour");
    tmux.send_keys({"h"});
    tmux.wait_for_text("time at a glance");
    EXPECT_EQ(read_file(config), before);
    if (!way_in.empty()) tmux.send_keys(way_in);
    if (way_in == std::vector<std::string>{"e"}) tmux.wait_for_text("Glimra settings");
    tmux.send_keys({"C-c"});
    expect_quit_cleanly(tmux);
    tmux.kill_session();
  }
}

// tmux draws a thumbs-up with a skin tone in four columns where our width table says two:
// the frame after such a cluster must still be the frame the view drew.
TEST_F(InteractiveView, ClustersOfDisputedWidthLeaveNothingBehind) {
  const double now = std::chrono::duration<double>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
  std::string checks;
  for (int i = 8; i >= 1; --i) {
    if (!checks.empty()) checks += ",";
    checks += R"({"timestamp": )" + std::to_string(now - i) +
              R"(, "source": "day", "appName": "\ud83d\udc4d\ud83c\udffd Chat", )"
              R"("bundleIdentifier": null})";
  }
  write_file(config, R"({"visible": ["day"], "tui": {"motion": "off"}, "awareness": {"checks": [)" +
                         checks + "]}}");
  start_glimra();
  // The rows below the footer: blank in the main view, and where the history view's check
  // lines were. (Rows above follow the clock.)
  const auto main_view = [](const std::string& pane) {
    std::vector<std::string> rows = lines_of(pane);
    const auto footer = std::find_if(rows.begin(), rows.end(), [](const std::string& row) {
      return row.find("q quit") != std::string::npos;
    });
    return std::vector<std::string>(footer, rows.end());
  };
  const std::vector<std::string> before = main_view(tmux.wait_for_text("q quit"));
  tmux.send_keys({"h"});
  const std::string history = tmux.wait_for_text("Check history");
  EXPECT_NE(history.find("Chat 8"), std::string::npos) << history;
  tmux.send_keys({"h"});
  const std::string after = tmux.wait_for([](const std::string& pane) {
    return pane.find("q quit") != std::string::npos &&
           pane.find("Check history") == std::string::npos;
  });
  EXPECT_EQ(main_view(after), before) << after;
  tmux.send_keys({"q"});
  expect_quit_cleanly(tmux);
}

}  // namespace
}  // namespace glimra
