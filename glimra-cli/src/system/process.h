#pragma once

// Starting other programs directly, never through a shell: the calendar tool, the user's editor
// and the system's page handler. Arguments reach the program exactly as given, and every program
// starts with each signal at its default action and none blocked, whatever glimra ignores.

#include <chrono>
#include <cstddef>
#include <cstdint>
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

// After a captured program has exited, how long a process it left behind may keep its output
// open before it is ended: output already written is read at once, so this only bounds a wait for
// a child that holds the pipe and writes nothing more.
inline constexpr std::chrono::milliseconds kOutputLingerAfterExit{200};

// Bounds on a captured run, so that a program that never ends, writes without end or leaves a
// child holding its output cannot hold up its caller.
struct CaptureLimits {
  // From the start; past it the program and every process it started are ended.
  std::chrono::milliseconds time_limit;
  // The most output kept; a program that writes more is ended with its processes.
  std::size_t output_limit;
  std::chrono::milliseconds linger_after_exit = kOutputLingerAfterExit;
};

enum class RunEnding : std::uint8_t {
  Exited,           // the program ended by itself; its output is complete
  PastTimeLimit,    // it was ended at the time limit
  PastOutputLimit,  // it was ended for writing more than the output limit
};

struct CapturedRun {
  ExitStatus status;
  std::string output;  // what was read of standard output
  RunEnding ending = RunEnding::Exited;
  bool succeeded() const { return ending == RunEnding::Exited && status.success(); }
};

// Runs the program in a process group of its own, with standard input from the null device,
// captures standard output and discards standard error. Returns once the program has exited and
// its output has ended; a process it left holding the output is ended `linger_after_exit` after
// the program's exit. At a limit the program is ended with everything it started. The program is
// always waited for. Fails with the system's description when it cannot be started.
std::expected<CapturedRun, std::string> run_capturing_output(const ProcessCommand& command,
                                                             const CaptureLimits& limits);

// Runs the program with this process's standard streams (it takes over the terminal) and waits.
std::expected<ExitStatus, std::string> run_in_foreground(const ProcessCommand& command);

// Starts the program with standard output and error on the null device and returns at once; a
// detached thread waits for it so that it never lingers as a zombie.
std::expected<void, std::string> start_detached(const ProcessCommand& command);

}  // namespace glimra
