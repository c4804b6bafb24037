#pragma once

// Runs a program with exactly the given environment and collects what it wrote.

#include <map>
#include <string>
#include <vector>

namespace glimra::testing {

struct ProgramRun {
  int exit_code = -1;  // -1 when it did not exit normally
  std::string out;
  std::string err;
};

ProgramRun run_program(const std::vector<std::string>& argv,
                       const std::map<std::string, std::string>& environment);

}  // namespace glimra::testing
