#pragma once

// The program run from outside in a temporary folder: a home folder, a settings file of its
// own, a clean environment, and a stand-in for the calendar tool.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "run_program.h"
#include "temp_folder.h"

namespace glimra::testing {

using Environment = std::map<std::string, std::string>;

// Monday, 2025-01-06, 14:30 in Berlin (UTC+01:00).
constexpr const char* kFixedMoment = "2025-01-06 14:30:00";

class CommandLine : public ::testing::Test {
 protected:
  TempFolder folder;
  std::filesystem::path home = folder / "home";
  std::filesystem::path config = folder / "config.json";
  Environment environment{{"HOME", home.string()},
                          {"PATH", "/usr/bin:/bin"},
                          {"TZ", "Europe/Berlin"},
                          {"GLIMRA_CONFIG", config.string()}};

  void SetUp() override { std::filesystem::create_directories(home); }

  ProgramRun glimra(std::vector<std::string> arguments) const {
    arguments.insert(arguments.begin(), GLIMRA_BINARY);
    return run_program(arguments, environment);
  }

  // The same with the clock standing still at `local_time` ("2025-01-06 14:30:00" in TZ).
  // faketime preloads its library, which AddressSanitizer would refuse in the sanitized build;
  // other builds ignore the option.
  ProgramRun glimra_under_stopped_clock(std::vector<std::string> arguments,
                                        const std::string& local_time) const {
    arguments.insert(arguments.begin(), {"faketime", "-f", local_time, GLIMRA_BINARY});
    Environment with_faketime = environment;
    with_faketime["ASAN_OPTIONS"] = "verify_asan_link_order=0";
    return run_program(arguments, with_faketime);
  }

  ProgramRun glimra_at_fixed_moment(std::vector<std::string> arguments) const {
    return glimra_under_stopped_clock(std::move(arguments), kFixedMoment);
  }

  // A stand-in for the calendar tool that records its arguments and prints `output`.
  void install_calendar_tool(const std::string& output, int exit_code = 0) const {
    const auto bin = home / ".local/bin";
    std::filesystem::create_directories(bin);
    write_file(folder / "events.json", output);
    write_script(bin / "yat", "#!/bin/sh\necho \"$@\" > '" + (folder / "arguments").string() +
                                  "'\ncat '" + (folder / "events.json").string() + "'\nexit " +
                                  std::to_string(exit_code) + "\n");
  }

  void write_settings(const std::string& awareness_and_more) const {
    write_file(config, "{" + awareness_and_more + "}");
  }
};

inline void expect_run(const ProgramRun& run, int exit_code, const std::string& out,
                       const std::string& err = "") {
  EXPECT_EQ(run.exit_code, exit_code);
  EXPECT_EQ(run.out, out);
  EXPECT_EQ(run.err, err);
}

}  // namespace glimra::testing
