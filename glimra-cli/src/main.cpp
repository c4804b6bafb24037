#include <cstdio>
#include <string>
#include <vector>

#include "app.h"

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  const auto result = glimra::run_glimra(arguments, glimra::process_environment());
  if (result) return 0;
  const std::string report = "Error: " + result.error() + "\n";
  std::fwrite(report.data(), 1, report.size(), stderr);
  return 1;
}
