#pragma once

// A program left running while a test reads its output line by line, signals it or closes the
// pipe it writes to. Killed when the test lets go of it.

#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace glimra::testing {

class RunningProgram {
 public:
  RunningProgram(const std::vector<std::string>& argv,
                 const std::map<std::string, std::string>& environment);
  ~RunningProgram();
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;

  // The next line of standard output without its line feed; nothing when none came in time or
  // the output ended.
  std::optional<std::string> read_line(std::chrono::milliseconds patience = std::chrono::seconds{10});
  // Waits until standard output holds something to read, and reads none of it: for a test that
  // plays a reader which stopped reading. False when nothing came in time.
  bool wait_for_output(std::chrono::milliseconds patience = std::chrono::seconds{10}) const;
  void send(int signal) const;
  // Closes the reading end of standard output, as a status bar that quits does.
  void close_output();
  // The exit status once it has ended; nothing when it did not end in time or ended by a signal.
  std::optional<int> wait(std::chrono::milliseconds patience = std::chrono::seconds{10});
  // What it wrote to standard error (complete once it has ended).
  std::string errors();

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  int err_ = -1;
  bool reaped_ = false;
  std::string pending_;
};

}  // namespace glimra::testing
