// Input that glimra did not write and cannot use: every command says what is wrong in one
// clear line and leaves the user's files as they were.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "command_line_fixture.h"
#include "fifo_writer.h"

namespace glimra {
namespace {

using testing::expect_run;
using testing::ProgramRun;
using testing::read_file;
using testing::write_file;

class BadInput : public testing::CommandLine {
 protected:
  // Every command that reads the settings fails with `message` and changes nothing on disk.
  void expect_every_command_refuses(const std::string& message) const {
    const std::vector<std::vector<std::string>> commands{
        {"config", "show"}, {"config", "set", "tui.theme", "gruvbox"}, {"status"}, {"doctor"}};
    for (const auto& command : commands) {
      expect_run(glimra(command), 1, "", "Error: " + message + "\n");
    }
  }
};

std::string nested_arrays(std::size_t depth) {
  return std::string(depth, '[') + std::string(depth, ']');
}

TEST_F(BadInput, SettingsFilesThatCannotBeUsedStayAsTheyAre) {
  struct Case {
    std::string name;
    std::string text;
    std::string message;
  };
  const std::string path = config.string();
  const Case cases[] = {
      {"not UTF-8",
       "{\"life\": {\"country\": \"Espa\xf1"
       "a\"}, \"awareness\": {}}",
       "could not read " + path + ": stream did not contain valid UTF-8"},
      {"deeply nested", "{\"awareness\": " + nested_arrays(100'000) + "}",
       "invalid configuration in " + path + ": awareness: expected an object, got an array"},
      {"nested in a list", "{\"visible\": [" + nested_arrays(100'000) + "], \"awareness\": {}}",
       "invalid configuration in " + path +
           ": visible[0]: expected one of day, week, month, quarter, year, life, got an array"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    write_file(config, c.text);
    expect_every_command_refuses(c.message);
    EXPECT_EQ(read_file(config), c.text);
  }
}

TEST_F(BadInput, HugeSettingsFileIsRefusedUnread) {
  write_file(config, "{}");
  std::filesystem::resize_file(config, 17 * 1024 * 1024);
  expect_every_command_refuses("could not read " + config.string() + ": file is too large");
  EXPECT_EQ(std::filesystem::file_size(config), 17u * 1024 * 1024);
}

TEST_F(BadInput, SettingsPathThatIsAFolder) {
  std::filesystem::create_directories(config);
  expect_every_command_refuses("could not read " + config.string() + ": Is a directory");
  EXPECT_TRUE(std::filesystem::is_empty(config));
}

// A FIFO would make every command wait for a writer (and a status bar start one more waiting
// glimra every interval); a device would be read without end. Neither is read at all.
TEST_F(BadInput, SettingsPathThatIsNoRegularFile) {
  const testing::PulsedFifo fifo{folder / "fifo"};
  std::filesystem::create_symlink(folder / "fifo", folder / "link");
  for (const std::string& path : {(folder / "fifo").string(), (folder / "link").string(),
                                 std::string{"/dev/zero"}}) {
    SCOPED_TRACE(path);
    environment["GLIMRA_CONFIG"] = path;
    expect_every_command_refuses("could not read " + path + ": not a regular file");
  }
  EXPECT_TRUE(std::filesystem::is_fifo(folder / "fifo"));
}

// A regular file where the settings folder should be: the folder cannot be created, for root too.
TEST_F(BadInput, SettingsFolderThatCannotBeCreated) {
  const auto blocker = folder / "blocker";
  write_file(blocker, "mine");
  environment["GLIMRA_CONFIG"] = (blocker / "glimra/config.json").string();
  expect_every_command_refuses("could not create " + (blocker / "glimra").string() +
                               ": Not a directory");
  EXPECT_EQ(read_file(blocker), "mine");
}

TEST_F(BadInput, SettingsFolderThatIsReadOnly) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
  const auto settings_folder = folder / "settings";
  std::filesystem::create_directories(settings_folder);
  environment["GLIMRA_CONFIG"] = (settings_folder / "config.json").string();
  write_file(settings_folder / "config.json", "{\"awareness\": {}}");
  ::chmod(settings_folder.c_str(), 0555);
  expect_run(glimra({"config", "set", "tui.theme", "gruvbox"}), 1, "",
             "Error: could not create temporary settings file: Permission denied\n");
  ::chmod(settings_folder.c_str(), 0755);
  EXPECT_EQ(read_file(settings_folder / "config.json"), "{\"awareness\": {}}");
}

// The status report reads all the calendar tool says up to its 1 MiB limit, and shows what it
// can; past the limit the tool is ended (calendar_tool_test.cpp has one that prints 10 MiB).
TEST_F(BadInput, CalendarToolThatPrintsMegabytes) {
  write_settings(R"("visible": ["day"], "awareness": {})");
  const std::string megabytes(4 * 1024 * 1024, 'x');
  const std::string almost_the_limit(1'000'000, 'x');
  const std::string without_event =
      "{\"class\":\"middle\",\"percentage\":43,\"text\":\"\u231b 43%\","
      "\"tooltip\":\"Day: 43.3%\"}\n";
  struct Case {
    std::string name;
    std::string output;
    std::string expected;
  };
  const Case cases[] = {
      {"one huge event",
       R"({"data": [{"id": 7, "title": "Standup", "description": ")" + almost_the_limit +
           R"(", "starts_at": "2025-01-06T13:00:00Z", "ends_at": "2025-01-06T14:00:00Z"}]})",
       "{\"class\":\"middle\",\"percentage\":43,\"text\":\"\u231b 43%  \U0001F4C5 50%\","
       "\"tooltip\":\"Day: 43.3%\\nStandup: 50.0%\"}\n"},
      {"garbage", megabytes, without_event},
      {"deeply nested", "{\"data\": " + nested_arrays(100'000) + "}", without_event},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    install_calendar_tool(c.output);
    expect_run(glimra_at_fixed_moment({"status", "--waybar"}), 0, c.expected);
  }
}

// A recording that cannot be written stops the view before it checks in or touches the terminal.
TEST_F(BadInput, ScreenRecordingThatCannotBeWritten) {
  const auto recording = folder / "missing" / "screen.txt";
  testing::Environment with_recording = environment;
  with_recording["GLIMRA_SCREEN_RECORDING"] = recording.string();
  expect_run(testing::run_program({GLIMRA_BINARY}, with_recording), 1, "",
             "Error: could not write the screen recording to " + recording.string() +
                 ": No such file or directory\n");
  EXPECT_FALSE(std::filesystem::exists(config));
}

}  // namespace
}  // namespace glimra
