// The command line driven from outside: exact outputs, exit statuses and files.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "command_line_fixture.h"

namespace glimra {
namespace {

using testing::CommandLine;
using testing::expect_run;
using testing::ProgramRun;
using testing::read_file;
using testing::run_program;
using testing::write_file;
using testing::write_script;

constexpr const char* kUsage =
    "Glimra \u2014 see your time at a glance\n"
    "\n"
    "Usage:\n"
    "  glimra [--config PATH]\n"
    "  glimra status [--json|--waybar]\n"
    "  glimra status --waybar --watch\n"
    "  glimra status --format TEMPLATE [--watch]\n"
    "  glimra status --i3bar\n"
    "  glimra status [--json|--waybar|--format TEMPLATE] --at TIME\n"
    "  glimra config <path|show|edit>\n"
    "  glimra config set <KEY> <VALUE>\n"
    "  glimra calendars [--json] [--at TIME]\n"
    "  glimra calendars add <PATH|URL> [--name NAME]\n"
    "  glimra calendars remove <PATH|URL|NAME>\n"
    "  glimra join\n"
    "  glimra doctor\n"
    "\n"
    "The interactive view updates automatically. Use \u2191/\u2193 to select, Page Up/Page Down to "
    "scroll, Enter to fold, s to select the status source, h for history, o to open a YAT event, "
    "and e for settings.\n";

// Both spellings of each flag must give the same bytes. The version text is repeated in the tests
// for a home-less start and for legacy settings, so a version change has to reach those places
// too.
TEST_F(CommandLine, VersionAndHelp) {
  for (const char* flag : {"--version", "-V"}) expect_run(glimra({flag}), 0, "glimra 0.4.0\n");
  for (const char* flag : {"--help", "-h"}) expect_run(glimra({flag}), 0, kUsage);
}

// The other tests run the program with the C library shared, so that faketime can stop its
// clock; this one runs it as it is shipped, on the real clock, with the calendar tool.
TEST_F(CommandLine, TheShippedProgramRunsItsCommands) {
  install_calendar_tool(R"({"data": []})");
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"status"}, {"status", "--json"}, {"status", "--waybar"},
        {"status", "--format", "{day} {week.left}"}, {"doctor"}, {"config", "show"}}) {
    // The command is put together by hand because glimra() would put GLIMRA_BINARY in front, which
    // is the other build.
    std::vector<std::string> command{GLIMRA_SHIPPED_BINARY};
    command.insert(command.end(), arguments.begin(), arguments.end());
    const ProgramRun run = run_program(command, environment);
    // This runs on the real clock, so the text differs from run to run; only success and the
    // presence of some output can be checked.
    EXPECT_EQ(run.exit_code, 0) << arguments.back() << ": " << run.err;
    EXPECT_FALSE(run.out.empty()) << arguments.back();
  }
  // The calendar tool was run, by a program that has no dynamic loader to find it with.
  EXPECT_TRUE(std::filesystem::exists(folder / "arguments"));
}

TEST_F(CommandLine, UnknownArgumentsAreRefusedWithAHint) {
  // The hint follows on a second line of standard error, and standard output stays empty, so a
  // script that captures the output gets nothing.
  expect_run(glimra({"foo"}), 1, "",
             "Error: unknown arguments: foo\nRun `glimra --help` for usage.\n");
  // Each word is valid by itself and only the combination is refused, so the message repeats the
  // whole command line and singles out no word.
  expect_run(glimra({"status", "--waybar", "--json"}), 1, "",
             "Error: unknown arguments: status --waybar --json\nRun `glimra --help` for usage.\n");
  // An option without its value has a message of its own, with no usage hint, and is reported
  // ahead of any complaint about the remaining words.
  expect_run(glimra({"status", "--config"}), 1, "", "Error: --config requires a path\n");
  // A stream of JSON documents may come one day; until then --watch is for Waybar alone.
  for (const auto& words : {std::vector<std::string>{"status", "--watch"},
                            std::vector<std::string>{"status", "--json", "--watch"}}) {
    // Rebuilds the word list as the message prints it, each word led by a space: {"status",
    // "--watch"} becomes " status --watch", which is why the expected text has no space after the
    // colon.
    std::string listed;
    for (const auto& word : words) listed += " " + word;
    expect_run(glimra(words), 1, "",
               "Error: unknown arguments:" + listed + "\nRun `glimra --help` for usage.\n");
  }
}

// The settings location is worked out before the command is looked at, so even --version fails
// without one. Both variables have to go: GLIMRA_CONFIG alone would still name a file. Giving
// --config removes the need for a home folder.
TEST_F(CommandLine, NoHomeMeansNoSettingsLocation) {
  environment.erase("HOME");
  environment.erase("GLIMRA_CONFIG");
  expect_run(glimra({"--version"}), 1, "", "Error: could not determine the home directory\n");
  expect_run(glimra({"--config", "x.json", "--version"}), 0, "glimra 0.4.0\n");
}

// An empty or relative HOME is no home folder: neither the settings nor the calendar tool are
// looked for under the folder glimra happens to be started in.
TEST_F(CommandLine, EmptyOrRelativeHomeIsNoHome) {
  environment.erase("GLIMRA_CONFIG");
  for (const char* no_home : {"", "home"}) {
    // The last value, "home", stays in the environment after the loop, and the rest of the test
    // relies on it.
    environment["HOME"] = no_home;
    expect_run(glimra({"config", "path"}), 1, "",
               "Error: could not determine the home directory\n");
  }
  // HOME is still the relative "home" here, so this shows that USERPROFILE is consulted when HOME
  // is set but unusable, not just when it is absent.
  environment["USERPROFILE"] = home.string();
  expect_run(glimra({"config", "path"}), 0, (home / ".config/glimra/config.json").string() + "\n");

  // Names the settings file outright again, so that the status run below depends on HOME for
  // nothing but the calendar tool.
  environment["GLIMRA_CONFIG"] = config.string();
  const auto stranger = folder / "stranger";
  std::filesystem::create_directories(stranger / "home/.local/bin");
  // The trap: started in the stranger folder, a lookup that took HOME="home" as it stands would
  // find home/.local/bin/yat and run it. The script prints no events and only leaves a marker file
  // behind.
  write_script(stranger / "home/.local/bin/yat",
               "#!/bin/sh\ntouch '" + (folder / "ran").string() + "'\n");
  // With sh -c, the first word after the script becomes $0 and the others "$@". So the shell
  // changes to the stranger folder and then replaces itself with the program, whose exit status is
  // the one seen here.
  const ProgramRun run = run_program(
      {"sh", "-c", "cd \"$0\" && exec \"$@\"", stranger.string(), GLIMRA_BINARY, "status"},
      environment);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_FALSE(std::filesystem::exists(folder / "ran"));
}

// Builds up the order of precedence from the weakest source to the strongest: the home folder,
// XDG_CONFIG_HOME, GLIMRA_CONFIG, then --config. Each step leaves the earlier variables set, so
// each answer shows one source winning over those below it.
TEST_F(CommandLine, ConfigPathFollowsOverrides) {
  environment.erase("GLIMRA_CONFIG");
  expect_run(glimra({"config", "path"}), 0, (home / ".config/glimra/config.json").string() + "\n");
  environment["XDG_CONFIG_HOME"] = (folder / "xdg").string();
  expect_run(glimra({"config", "path"}), 0, (folder / "xdg/glimra/config.json").string() + "\n");
  // An empty GLIMRA_CONFIG names no file, as an empty XDG_CONFIG_HOME names no folder.
  environment["GLIMRA_CONFIG"] = "";
  expect_run(glimra({"config", "path"}), 0, (folder / "xdg/glimra/config.json").string() + "\n");
  // Backslashes and a drive letter come back untouched: the path is printed as given, neither
  // normalised nor made absolute.
  environment["GLIMRA_CONFIG"] = "E:\\x\\settings.json";
  expect_run(glimra({"config", "path"}), 0, "E:\\x\\settings.json\n");
  expect_run(glimra({"config", "path", "--config", "x.json"}), 0, "x.json\n");
  // Asking for the path must not create anything, not even the parent folder.
  EXPECT_FALSE(std::filesystem::exists(folder / "xdg"));
}

// Any command sets off the copy, here --version. The copy is not byte for byte: the accent
// "system" turns into "glimra", the text is indented anew and macOS now comes before tui. Settings
// absent from the old file are not filled in with defaults.
TEST_F(CommandLine, LegacySettingsAreCopiedOnce) {
  environment.erase("GLIMRA_CONFIG");
  const auto legacy = home / ".config/vorlandix/config.json";
  std::filesystem::create_directories(legacy.parent_path());
  write_file(legacy, R"({"tui": {"theme": "gruvbox"}, "macOS": {"accent": "system"}})");
  expect_run(glimra({"--version"}), 0, "glimra 0.4.0\n");
  EXPECT_EQ(read_file(home / ".config/glimra/config.json"),
            "{\n  \"macOS\": {\n    \"accent\": \"glimra\"\n  },\n  \"tui\": {\n    \"theme\": "
            "\"gruvbox\"\n  }\n}");
}

// An earlier edition's file that cannot be copied is passed over in silence, by every command.
TEST_F(CommandLine, LegacySettingsThatCannotBeCopiedAreSkipped) {
  environment.erase("GLIMRA_CONFIG");
  const auto legacy = home / ".config/vorlandix/config.json";
  struct Case {
    std::string name;
    // Kept as a function so that the obstacle is made inside the loop, after the clean-up; made
    // while the table is built, it would be wiped before the program ran.
    std::function<void()> make_legacy;
  };
  const Case cases[] = {
      {"a folder", [&] { std::filesystem::create_directories(legacy); }},
      {"nested 100,000 levels deep",
       [&] {
         std::filesystem::create_directories(legacy.parent_path());
         // The brackets balance, 100,000 opening and as many closing, so depth is the only thing
         // wrong with this file. A parser that recurses once per level could run out of stack on
         // it.
         write_file(legacy, std::string(100'000, '[') + std::string(100'000, ']'));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears what the previous case left: the folder standing where the next case writes a file,
    // and the settings that `config show` created, which would break the check that none exist
    // yet.
    std::filesystem::remove_all(home / ".config");
    c.make_legacy();
    expect_run(glimra({"--help"}), 0, kUsage);
    // A failed copy must not leave an empty or half-made settings folder. --help creates none
    // itself, so this has to be checked before `config show`, which writes the defaults.
    EXPECT_FALSE(std::filesystem::exists(home / ".config/glimra"));
    const ProgramRun show = glimra({"config", "show"});
    EXPECT_EQ(show.exit_code, 0) << show.err;
    EXPECT_EQ(show.out, read_file(home / ".config/glimra/config.json"));
  }
}

// The fixture only names the settings file and does not write it, so reading it back here proves
// that the command created it. The prefix also pins the order of the first keys, version before
// timeZone, unlike the sorted keys of a copied legacy file.
TEST_F(CommandLine, ConfigShowCreatesAndPrintsTheFile) {
  const ProgramRun run = glimra({"config", "show"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, read_file(config));
  EXPECT_TRUE(run.out.starts_with("{\n  \"version\": 1,\n  \"timeZone\": \"local\",\n"));
}

TEST_F(CommandLine, ConfigSetSavesOrExplains) {
  expect_run(glimra({"config", "set", "tui.theme", "glimra"}), 0,
             "Updated tui.theme in " + config.string() + "\n");
  EXPECT_NE(read_file(config).find("\"theme\": \"glimra\""), std::string::npos);

  // Taken after the successful change, so that the comparison after the loop shows that no refused
  // value altered even one byte.
  const std::string saved = read_file(config);
  struct Refusal {
    std::vector<std::string> arguments;
    std::string message;
  };
  // Each entry fails for a different reason: names are case-sensitive, some keys cannot be set at
  // all, a latitude without a longitude breaks a rule between two settings, and a negative
  // precision does not parse as a number. In "day,,week" the middle name is empty, so that message
  // ends in a space.
  const Refusal refusals[] = {
      {{"tui.theme", "Glimra"},
       "tui.theme must be auto, glimra, color, catppuccin, tokyoNight, gruvbox, or monochrome"},
      {{"timeZone", "local"}, "unsupported setting timeZone"},
      {{"solar.latitude", "52.5"},
       "solar.latitude and solar.longitude must both be set or both be null"},
      {{"macOS.precision", "-1"}, "invalid digit found in string"},
      {{"visible", "day,,week"}, "unknown period "},
  };
  for (const auto& refusal : refusals) {
    std::vector<std::string> arguments{"config", "set"};
    arguments.insert(arguments.end(), refusal.arguments.begin(), refusal.arguments.end());
    expect_run(glimra(arguments), 1, "", "Error: " + refusal.message + "\n");
  }
  EXPECT_EQ(read_file(config), saved);

  const auto other = folder / "other.json";
  // The option stands between the key and its value on purpose: it is taken out wherever it
  // appears, and "07:30" is still read as the value. The file does not exist beforehand, so the
  // command also has to create it.
  expect_run(glimra({"config", "set", "day.start", "--config", other.string(), "07:30"}), 0,
             "Updated day.start in " + other.string() + "\n");
  EXPECT_NE(read_file(other).find("\"start\": \"07:30\""), std::string::npos);
}

// The cases share one settings file and build on each other, so their order matters: birthDate is
// set before null clears it, and the coordinates are filled in before OFF empties both.
TEST_F(CommandLine, ConfigSetWritesEachKeyIntoTheFile) {
  struct Case {
    std::string key;
    std::string value;
    std::string in_file;
  };
  // The third column is the text as saved, which often differs from the value typed: off becomes
  // false, 79 becomes 79.0, +2 becomes 2, and the blank in "year, day" is dropped while the order
  // stays. An empty value for visible means an empty list, though an empty name between commas is
  // refused. One solar.location value writes both coordinates, which solar.latitude cannot do
  // alone.
  const Case cases[] = {
      {"day.end", "01:00", "\"end\": \"01:00\""},
      {"week.startsOn", "sunday", "\"startsOn\": \"sunday\""},
      {"quarter.cycle", "japanFiscal", "\"cycle\": \"japanFiscal\""},
      {"solar.enabled", "off", "\"enabled\": false"},
      {"life.birthDate", "1990-02-28", "\"birthDate\": \"1990-02-28\""},
      {"life.birthDate", "null", "\"birthDate\": null"},
      {"life.country", "United States", "\"country\": \"United States\""},
      {"life.expectancyYears", "79", "\"expectancyYears\": 79.0"},
      {"visible", "year, day", "\"visible\": [\n    \"year\",\n    \"day\"\n  ]"},
      {"visible", "", "\"visible\": []"},
      {"macOS.accent", "purple", "\"accent\": \"purple\""},
      {"macOS.precision", "+2", "\"precision\": 2"},
      {"macOS.showRemaining", "true", "\"showRemaining\": true"},
      {"macOS.statusItemSource", "week", "\"statusItemSource\": \"week\""},
      {"tui.motion", "reduced", "\"motion\": \"reduced\""},
      {"awareness.thresholdMinutes", "120", "\"thresholdMinutes\": 120"},
      {"solar.location", "52.52, 13.405", "\"latitude\": 52.52,\n    \"longitude\": 13.405"},
      {"solar.location", "OFF", "\"latitude\": null,\n    \"longitude\": null"},
  };
  for (const auto& c : cases) {
    expect_run(glimra({"config", "set", c.key, c.value}), 0,
               "Updated " + c.key + " in " + config.string() + "\n");
    EXPECT_NE(read_file(config).find(c.in_file), std::string::npos) << c.key << " " << c.value;
  }
}

TEST_F(CommandLine, ConfigEditRunsTheEditorAndChecksTheResult) {
  const auto breaker = folder / "break.sh";
  // Writes to its second argument, so it spoils the settings only if the flag arrives as the first
  // argument and the file path as the second.
  write_script(breaker, "#!/bin/sh\necho '{' > \"$2\"\n");

  environment["VISUAL"] = "true";
  expect_run(glimra({"config", "edit"}), 0, "");
  // VISUAL wins as soon as it is set, even when empty: the working EDITOR is not used as a
  // fallback, and the command fails.
  environment["VISUAL"] = "";
  environment["EDITOR"] = "true";
  expect_run(glimra({"config", "edit"}), 1, "", "Error: editor command is empty\n");
  environment["VISUAL"] = "false";
  expect_run(glimra({"config", "edit"}), 1, "", "Error: editor exited with exit status: 1\n");
  // Blank and tab together count as one separator. If they produced an empty word between them,
  // the flag would become $2 and the settings file would stay intact.
  environment["VISUAL"] = breaker.string() + " \t --flag";
  const ProgramRun broken = glimra({"config", "edit"});
  EXPECT_EQ(broken.exit_code, 1);
  EXPECT_TRUE(broken.err.starts_with("Error: invalid configuration in " + config.string()))
      << broken.err;
}

// The one command meant for repairing the file opens it even when it does not load, and says
// afterwards whether the repair worked.
TEST_F(CommandLine, ConfigEditOpensAFileThatDoesNotLoad) {
  const auto fixer = folder / "fix.sh";
  write_script(fixer, "#!/bin/sh\nprintf '{\"awareness\": {}}' > \"$1\"\n");
  // A JSON text cut off in the middle, which no load can accept.
  write_file(config, "{\"tui\": ");

  environment["VISUAL"] = "true";
  const ProgramRun unrepaired = glimra({"config", "edit"});
  EXPECT_EQ(unrepaired.exit_code, 1);
  EXPECT_TRUE(unrepaired.err.starts_with("Error: invalid configuration in " + config.string()))
      << unrepaired.err;
  // An editor that changes nothing leaves the broken text exactly as it was; the command must not
  // replace it with defaults, or the user would lose what they came to repair.
  EXPECT_EQ(read_file(config), "{\"tui\": ");

  environment["VISUAL"] = fixer.string();
  expect_run(glimra({"config", "edit"}), 0, "");
  // The repaired file is checked but not rewritten: it keeps the editor's compact form and gains
  // no default settings.
  EXPECT_EQ(read_file(config), "{\"awareness\": {}}");
}

// Some launchers and daemons ignore SIGCHLD, and their children inherit that. The editor's and
// the calendar tool's endings must still be seen.
TEST_F(CommandLine, ChildrenAreWaitedForUnderAParentThatIgnoresSigchld) {
  write_settings(R"("visible": ["day"], "awareness": {})");
  install_calendar_tool(R"({"data": [{"id": 7, "title": "Standup",
      "starts_at": "2025-01-06T13:00:00Z", "ends_at": "2025-01-06T14:00:00Z"}]})");
  environment["VISUAL"] = "true";
  // Needed here because this test calls faketime directly; glimra_under_stopped_clock() would
  // otherwise add it.
  environment["ASAN_OPTIONS"] = "verify_asan_link_order=0";
  const auto ignoring_sigchld = [&](std::vector<std::string> command) {
    // An ignored signal stays ignored across exec, so the program starts with SIGCHLD ignored. In
    // that state the system discards the exit status of finished children, and waiting for them
    // fails. The second "bash" only fills $0; without it the first word of the command would be
    // swallowed.
    command.insert(command.begin(), {"bash", "-c", "trap '' CHLD && exec \"$@\"", "bash"});
    return run_program(command, environment);
  };
  expect_run(ignoring_sigchld({GLIMRA_BINARY, "config", "edit"}), 0, "");
  expect_run(ignoring_sigchld({"faketime", "-f", testing::kFixedMoment, GLIMRA_BINARY, "status",
                               "--waybar"}),
             0,
             "{\"class\":\"middle\",\"percentage\":43,\"text\":\"\u231b 43%  \U0001F4C5 50%\","
             "\"tooltip\":\"Day: 43.3%\\nStandup: 50.0%\"}\n");
}

TEST_F(CommandLine, DoctorDescribesTheSetUp) {
  // The fixture's environment has no TERM, hence "unknown".
  expect_run(glimra({"doctor"}), 0,
             "Settings: " + config.string() +
                 "\nSchema:   version 1\nTerminal: unknown\nStatus:   OK\n");
  environment["TERM"] = "xterm-256color";
  expect_run(glimra({"doctor"}), 0,
             "Settings: " + config.string() +
                 "\nSchema:   version 1\nTerminal: xterm-256color\nStatus:   OK\n");
  // With settings that do not validate, the report is withheld altogether: standard output stays
  // empty and only the error appears.
  write_settings(R"("macOS": {"accent": "red"}, "awareness": {})");
  expect_run(glimra({"doctor"}), 1, "", "Error: macOS.accent is not supported\n");
}

// Without a terminal the view cannot start; the check-in was recorded before that.
TEST_F(CommandLine, InteractiveViewNeedsATerminal) {
  const ProgramRun run = glimra({});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_TRUE(run.err.starts_with("Error: ")) << run.err;
  // No settings file existed before this run, so finding the entry shows that it was saved
  // although the view failed to start.
  EXPECT_NE(read_file(config).find("\"source\": \"day\""), std::string::npos);
}

// The members of a JSON object without its braces, which write_settings() adds.
constexpr const char* kTwoRows = R"("visible": ["day", "week"], "awareness": {})";

TEST_F(CommandLine, StatusTextAtAFixedMoment) {
  write_settings(kTwoRows);
  const ProgramRun run = glimra_at_fixed_moment({"status"});
  expect_run(run, 0,
             "Glimra \u00b7 Monday, Jan 6 \u00b7 14:30\n"
             "Day                43.3%  8h 30m left\n"
             "Week 2              8.6%  6.4 days left\n");
}

TEST_F(CommandLine, StatusShowsTheEventInProgress) {
  write_settings(kTwoRows);
  // The times are in UTC and Berlin is one hour ahead, so the first event runs from 14:00 to 15:00
  // local time and is half over at 14:30. The second starts at 16:00 and must not appear.
  install_calendar_tool(R"({"data": [
      {"id": 7, "title": "Standup with the whole team", "starts_at": "2025-01-06T13:00:00Z",
       "ends_at": "2025-01-06T14:00:00Z"},
      {"id": 8, "title": "Later", "starts_at": "2025-01-06T15:00:00Z",
       "ends_at": "2025-01-06T16:00:00Z"}]})");

  // A long title is not cut: its 27 characters overrun the label column and push the percentage to
  // the right.
  expect_run(glimra_at_fixed_moment({"status"}), 0,
             "Glimra \u00b7 Monday, Jan 6 \u00b7 14:30\n"
             "Day                43.3%  8h 30m left\n"
             "Week 2              8.6%  6.4 days left\n"
             "Standup with the whole team   50.0%  14:00 \u2013 15:00\n");
  EXPECT_EQ(read_file(folder / "arguments"),
            "event list --starts-on 2025-01-05 --ends-on 2025-01-07 --all --json\n");

  // The text carries just the day and the event, while the tooltip lists all the visible rows.
  expect_run(glimra_at_fixed_moment({"status", "--waybar"}), 0,
             "{\"class\":\"middle\",\"percentage\":43,\"text\":\"\u231b 43%  \U0001F4C5 50%\","
             "\"tooltip\":\"Day: 43.3%\\nWeek 2: 8.6%\\nStandup with the whole team: 50.0%\"}\n");
}

TEST_F(CommandLine, FailingCalendarToolMeansNoEvent) {
  write_settings(kTwoRows);
  // The output is well-formed and holds an event in progress, so the exit status alone must be
  // what discards it.
  install_calendar_tool(R"({"data": [{"id": 7, "title": "Standup",
      "starts_at": "2025-01-06T13:00:00Z", "ends_at": "2025-01-06T14:00:00Z"}]})",
                        /*exit_code=*/1);
  const ProgramRun run = glimra_at_fixed_moment({"status", "--waybar"});
  expect_run(run, 0,
             "{\"class\":\"middle\",\"percentage\":43,\"text\":\"\u231b 43%\","
             "\"tooltip\":\"Day: 43.3%\\nWeek 2: 8.6%\"}\n");
}

// The Waybar line names the event in progress, or none, for each output of the tool.
TEST_F(CommandLine, StatusPicksTheEventInProgress) {
  write_settings(R"("visible": ["day"], "awareness": {})");
  // `extra` goes in just before the closing brace, so a case can add a field or repeat one already
  // written.
  const auto event = [](int id, const char* start, const char* end, const char* extra = "") {
    return "{\"id\": " + std::to_string(id) + ", \"title\": \"E" + std::to_string(id) +
           "\", \"starts_at\": \"" + start + "\", \"ends_at\": \"" + end + "\"" + extra + "}";
  };
  const auto data = [](const std::vector<std::string>& events) {
    std::string joined;
    for (const auto& e : events) joined += (joined.empty() ? "" : ", ") + e;
    return "{\"data\": [" + joined + "]}";
  };
  struct Case {
    std::string output;
    // Starts inside the text string and runs on into the tooltip, because an event adds to both;
    // the case without an event therefore still has to close the one and open the other.
    std::string event_text;  // what follows the day in the Waybar text
  };
  // Event 2 spans 14:15 to 14:45, so it stands at 50.0%; event 3 ends at the same time but would
  // show 66.7%. The start belongs to an event and the end does not: event 4, starting at 14:30,
  // shows 0%, and event 5, ending at 14:30, is gone. An all-day event does not count, and neither
  // does one whose title appears twice.
  const Case cases[] = {
      // Of two in progress, the one that ends first; of equal ends, the first listed.
      {data({event(1, "2025-01-06T14:00:00+01:00", "2025-01-06T15:00:00+01:00"),
             event(2, "2025-01-06T14:15:00+01:00", "2025-01-06T14:45:00+01:00"),
             event(3, "2025-01-06T14:00:00+01:00", "2025-01-06T14:45:00+01:00")}),
       "  \U0001F4C5 50%\",\"tooltip\":\"Day: 43.3%\\nE2: 50.0%"},
      {data({event(4, "2025-01-06T14:30:00+01:00", "2025-01-06T15:30:00+01:00")}),
       "  \U0001F4C5 0%\",\"tooltip\":\"Day: 43.3%\\nE4: 0.0%"},
      {data({event(5, "2025-01-06T13:30:00+01:00", "2025-01-06T14:30:00+01:00")}),
       "\",\"tooltip\":\"Day: 43.3%"},
      {data({event(6, "2025-01-06T00:00:00+01:00", "2025-01-07T00:00:00+01:00",
                   ", \"all_day\": true")}),
       "\",\"tooltip\":\"Day: 43.3%"},
      {data({event(7, "2025-01-06T14:00:00+01:00", "2025-01-06T15:00:00+01:00",
                   ", \"title\": \"again\"")}),
       "\",\"tooltip\":\"Day: 43.3%"},
  };
  for (const auto& c : cases) {
    install_calendar_tool(c.output);
    expect_run(glimra_at_fixed_moment({"status", "--waybar"}), 0,
               "{\"class\":\"middle\",\"percentage\":43,\"text\":\"\u231b 43%" + c.event_text +
                   "\"}\n");
  }
}

TEST_F(CommandLine, StatusJsonCarriesTheEvent) {
  // With no rows visible, JSON output still succeeds and gives an empty list, whereas the same
  // settings make --waybar fail.
  write_settings(R"("visible": [], "awareness": {})");
  // Covers the less usual values: a negative id and a null description pass through unchanged, and
  // the UTC times come out in local time with their offset.
  install_calendar_tool(R"({"data": [{"id": -2, "title": "Review", "description": null,
      "edit_url": "https://cal.example/e/2", "starts_at": "2025-01-06T13:00:00Z",
      "ends_at": "2025-01-06T14:00:00Z"}]})");
  expect_run(glimra_at_fixed_moment({"status", "--json"}), 0, R"({
  "currentEvent": {
    "description": null,
    "editUrl": "https://cal.example/e/2",
    "elapsed": 0.5,
    "end": "2025-01-06T15:00:00+01:00",
    "id": -2,
    "start": "2025-01-06T14:00:00+01:00",
    "title": "Review"
  },
  "generatedAt": "2025-01-06T14:30:00+01:00",
  "rows": [],
  "solar": null
}
)");
}

TEST_F(CommandLine, StatusJsonAtAFixedMoment) {
  // Elapsed is a fraction here, not a percentage: 23,400 of 54,000 seconds is 0.4333, one percent
  // is 540 seconds and 30,600 remain. Life has no birth date, yet it keeps its row, with zeros,
  // empty times and "Not configured" as the detail.
  write_settings(R"("visible": ["day", "life"], "solar": {"enabled": false}, "awareness": {})");
  expect_run(glimra_at_fixed_moment({"status", "--json"}), 0, R"({
  "currentEvent": null,
  "generatedAt": "2025-01-06T14:30:00+01:00",
  "rows": [
    {
      "detail": null,
      "elapsed": 0.43333333333333335,
      "end": "2025-01-06T23:00:00+01:00",
      "marker": null,
      "onePercentSeconds": 540.0,
      "period": "day",
      "remainingSeconds": 30600.0,
      "start": "2025-01-06T08:00:00+01:00",
      "title": "Day"
    },
    {
      "detail": "Not configured",
      "elapsed": 0.0,
      "end": "",
      "marker": null,
      "onePercentSeconds": 0.0,
      "period": "life",
      "remainingSeconds": 0.0,
      "start": "",
      "title": "Life"
    }
  ],
  "solar": null
}
)");
}

// A Waybar line is built around one row, so with none visible there is nothing to print and the
// command fails instead of writing an empty object.
TEST_F(CommandLine, WaybarNeedsARow) {
  write_settings(R"("visible": [], "awareness": {})");
  expect_run(glimra_at_fixed_moment({"status", "--waybar"}), 1, "",
             "Error: the selected Waybar source is not visible\n");
}

}  // namespace
}  // namespace glimra
