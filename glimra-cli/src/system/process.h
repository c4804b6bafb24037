#pragma once

// Starting other programs directly, never through a shell: the calendar tool, the user's editor
// and the system's page handler. Arguments reach the program exactly as given.

#include <expected>
#include <optional>
#include <string>
#include <vector>

namespace glimra {

struct ProcessCommand {
  std::string program;  // a path, or a bare name looked up in PATH when `search_path` is set
  std::vector<std::string> arguments;
  bool search_path = false;
};

// How a finished program ended: its exit code, or the signal that stopped it.
struct ExitStatus {
  std::optional<int> code;
  std::optional<int> signal;
  bool success() const { return code == 0; }
};

// "exit status: N" or "signal: N", the way the program's ending is reported to the user.
std::string describe_exit_status(const ExitStatus& status);

struct CapturedRun {
  ExitStatus status;
  std::string output;  // everything written to standard output
};

// Runs the program with standard input from the null device, captures standard output and
// discards standard error, and waits for it to end. Fails with the system's description when it
// cannot be started.
std::expected<CapturedRun, std::string> run_capturing_output(const ProcessCommand& command);

// Runs the program with this process's standard streams (it takes over the terminal) and waits.
std::expected<ExitStatus, std::string> run_in_foreground(const ProcessCommand& command);

// Starts the program with standard output and error on the null device and returns at once; a
// detached thread waits for it so that it never lingers as a zombie.
std::expected<void, std::string> start_detached(const ProcessCommand& command);

}  // namespace glimra
