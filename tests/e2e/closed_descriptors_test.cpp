// The program started with standard input and output closed, as some launchers and a careless
// `<&- >&-` start it: it must neither fail to write nor take a descriptor of its own for one of
// them.

#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <thread>
#include <vector>

#include "command_line_fixture.h"
#include "running_program.h"

namespace glimra {
namespace {

using testing::write_script;

class ClosedDescriptors : public testing::CommandLine {
 protected:
  // `arguments` for glimra, started by a shell with `redirections` first.
  static std::vector<std::string> started_with(const std::string& redirections,
                                               std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(),
                     {"/bin/sh", "-c", R"(exec "$0" "$@" )" + redirections, GLIMRA_BINARY});
    return arguments;
  }
};

TEST_F(ClosedDescriptors, CommandsWriteIntoNothingWithoutAnError) {
  write_settings(R"("visible": ["day"], "awareness": {})");
  const std::vector<std::vector<std::string>> commands = {
      {"status"}, {"status", "--waybar"}, {"config", "path"}, {"config", "show"}};
  for (const auto& command : commands) {
    testing::expect_run(testing::run_program(started_with("<&- >&-", command), environment), 0,
                        "");
  }
}

// The watch's signal pipe would take descriptor 1; the watch would then write its lines into
// the pipe's reading end and end on the first.
TEST_F(ClosedDescriptors, AWatchWithoutStandardOutputRunsAndAnswersSignals) {
  write_settings(R"("visible": ["day"], "awareness": {})");
  const auto bin = home / ".local/bin";
  std::filesystem::create_directories(bin);
  const auto runs_file = folder / "runs";
  write_script(bin / "yat", "#!/bin/sh\necho run >> '" + runs_file.string() +
                                "'\necho '{\"data\": []}'\n");
  const auto runs_come_to = [&](const std::string& expected) {
    for (int i = 0; i < 500; ++i) {
      if (std::filesystem::exists(runs_file) && testing::read_file(runs_file) == expected) {
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds{10});
    }
    return false;
  };

  testing::RunningProgram program(started_with(">&-", {"status", "--waybar", "--watch"}),
                                  environment);
  ASSERT_TRUE(runs_come_to("run\n"));
  program.send(SIGUSR1);
  EXPECT_TRUE(runs_come_to("run\nrun\n"));
  program.send(SIGTERM);
  EXPECT_EQ(program.wait(), 0);
  EXPECT_EQ(program.errors(), "");
}

}  // namespace
}  // namespace glimra
