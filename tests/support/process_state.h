#pragma once

// Whether a process a test started (through a program under test) is still there.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

namespace glimra::testing {

// The process id a stand-in program wrote into `file`, once it has.
inline std::optional<pid_t> pid_in_file(const std::filesystem::path& file) {
  std::ifstream in(file);
  pid_t pid = 0;
  if (!(in >> pid)) return std::nullopt;
  return pid;
}

// Alive and not a zombie. A process ended by the program under test is reparented and reaped
// elsewhere, which may take a moment, or never happen where the container's first process
// reaps nothing.
inline bool is_running(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  const auto state = line.rfind(") ");
  return state != std::string::npos && line[state + 2] != 'Z' && line[state + 2] != 'X';
}

// Waits a generous while for the process to end.
inline bool ends_within_a_while(pid_t pid) {
  for (int i = 0; i < 500 && is_running(pid); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds{10});
  }
  return !is_running(pid);
}

}  // namespace glimra::testing
