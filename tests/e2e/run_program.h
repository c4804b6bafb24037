#pragma once

// Runs a program with exactly the given environment and collects what it wrote.

#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

namespace glimra::testing {

// A started program with standard input on /dev/null and its output and errors on pipes whose
// read ends belong to the caller.
struct SpawnedProgram {
  pid_t pid = 0;
  int out = -1;
  int err = -1;
};

// Throws when the program cannot be started.
SpawnedProgram spawn_program(const std::vector<std::string>& argv,
                             const std::map<std::string, std::string>& environment);

struct ProgramRun {
  int exit_code = -1;  // -1 when it did not exit normally
  std::string out;
  std::string err;
};

ProgramRun run_program(const std::vector<std::string>& argv,
                       const std::map<std::string, std::string>& environment);

}  // namespace glimra::testing
