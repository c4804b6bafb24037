#pragma once

// A real terminal for the interactive view: a tmux server of the test's own runs the program,
// keys are sent and the pane is read.

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "run_program.h"
#include "temp_folder.h"

namespace glimra::testing {

inline std::string shell_quoted(const std::string& text) {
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

  // Starts `command` in a pane of the given size; the pane stays after the command ends.
  void start(const std::string& command, int width = 100, int height = 40) {
    tmux({"new-session", "-d", "-x", std::to_string(width), "-y", std::to_string(height), "-s",
          "glimra", command});
    tmux({"set-option", "-t", "glimra", "remain-on-exit", "on"});
  }

  void kill_session() { tmux({"kill-session", "-t", "glimra"}); }

  void send_keys(const std::vector<std::string>& keys) {
    std::vector<std::string> arguments{"send-keys", "-t", "glimra"};
    arguments.insert(arguments.end(), keys.begin(), keys.end());
    tmux(arguments);
  }

  // Pastes `text` the way a terminal does: inside the bracket markers when the program asked
  // for bracketed paste, as plain keystrokes when it did not.
  void paste(const std::string& text) {
    tmux({"set-buffer", "-b", "glimra-paste", text});
    tmux({"paste-buffer", "-p", "-b", "glimra-paste", "-t", "glimra"});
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
  ProgramRun tmux(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {"tmux", "-S", socket_});
    return run_program(arguments, environment_);
  }

  std::string socket_;
  std::map<std::string, std::string> environment_;
};

// glimra in a pane with a settings file of its own.
class InteractiveView : public ::testing::Test {
 protected:
  TempFolder folder;
  std::filesystem::path config = folder / "config.json";
  Tmux tmux{folder.path()};
  // The program the pane runs: the one faketime can reach, unless a test on the real clock
  // asks for the program as shipped.
  std::string program = GLIMRA_BINARY;

  // glimra in the pane, then what the terminal looks like after it: its exit status and
  // whether the terminal echoes again. The report is printed in one piece, so that a test that
  // sees part of it sees all of it.
  void start_glimra(const std::string& prefix = "", int width = 100, int height = 40) {
    const std::string glimra = "env -i HOME=" + shell_quoted(folder.path().string()) +
                               " TERM=xterm-256color TZ=Europe/Berlin PATH=/usr/bin:/bin" +
                               " GLIMRA_CONFIG=" + shell_quoted(config.string()) + " " + prefix +
                               program;
    tmux.start("sh -c " + shell_quoted(glimra + "; status=$?; modes=$(stty -a | tr ' ' '\\n' | "
                                                "grep -x -e echo -e -echo -e icanon -e -icanon); "
                                                "printf 'exit=%s\\n%s\\n' \"$status\" \"$modes\""),
               width, height);
  }
};

}  // namespace glimra::testing
