#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app.h"

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  const auto result = glimra::run_glimra(arguments, glimra::process_environment());
  if (!result) {
    const std::string report = "Error: " + result.error() + "\n";
    std::fwrite(report.data(), 1, report.size(), stderr);
  }
  // Ends without running static destructors: a calendar worker of the interactive view may
  // still be waiting for a slow tool, and quitting must neither wait for it nor pull the time
  // zone data out from under it.
  std::fflush(nullptr);
  std::_Exit(result ? 0 : 1);
}
