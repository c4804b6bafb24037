// `status --at TIME`: the report of a moment given on the command line is the report the clock
// would have given then.

#include <gtest/gtest.h>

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

constexpr const char* kRowsWithSun =
    R"("visible": ["day", "week", "month", "year"], "awareness": {},
       "solar": {"enabled": true, "latitude": 52.52, "longitude": 13.405})";

// Two meetings on the evening of 2026-03-28 and one that runs over the night the clocks change
// in Europe (their times are UTC, so they stand at the same instants in every zone).
constexpr const char* kEvents = R"({"data": [
    {"id": 1, "title": "Late call", "starts_at": "2026-03-28T22:00:00Z",
     "ends_at": "2026-03-29T00:30:00Z", "edit_url": "https://example.com/1"},
    {"id": 2, "title": "Night shift", "starts_at": "2026-03-28T23:00:00Z",
     "ends_at": "2026-03-29T06:00:00Z"},
    {"id": 3, "title": "Stand-up", "starts_at": "2026-03-30T07:05:00Z",
     "ends_at": "2026-03-30T07:20:00Z"}]})";

using StatusAt = CommandLine;

TEST_F(StatusAt, EachFormatIsTheReportOfTheClockAtThatMoment) {
  write_settings(kRowsWithSun);
  install_calendar_tool(kEvents);
  const std::vector<std::vector<std::string>> forms = {
      {"status"},
      {"status", "--json"},
      {"status", "--waybar"},
      {"status", "--format", "{date} {time} {day} {week.left} {event} {event.left} {sunset}"},
  };
  // Local times: the evening before Europe's clocks go forward, just after they did, a
  // midnight and the last second of a day.
  const std::vector<std::string> moments = {"2026-03-28 23:30:00", "2026-03-29 03:10:00",
                                            "2026-03-30 00:00:00", "2026-03-30 23:59:59"};
  for (const char* zone : {"Europe/Berlin", "America/New_York", "Asia/Kathmandu"}) {
    environment["TZ"] = zone;
    for (const std::string& moment : moments) {
      for (const auto& form : forms) {
        std::vector<std::string> with_at = form;
        with_at.insert(with_at.end(), {"--at", moment});
        const ProgramRun given = glimra(with_at);
        const std::string tool_arguments = read_file(folder / "arguments");
        const ProgramRun faked = glimra_under_stopped_clock(form, moment);
        const std::string context = std::string(zone) + " " + moment + " " + form.back();
        expect_run(given, faked.exit_code, faked.out, faked.err);
        EXPECT_EQ(faked.exit_code, 0) << context;
        // The calendar tool was asked for the same days.
        EXPECT_EQ(tool_arguments, read_file(folder / "arguments")) << context;
        if (::testing::Test::HasFailure()) FAIL() << context;
      }
    }
  }
}

TEST_F(StatusAt, TheShippedProgramReportsTheMomentGiven) {
  write_settings(R"("visible": ["day", "week"], "awareness": {})");
  install_calendar_tool(R"({"data": [{"id": 7, "title": "Standup",
      "starts_at": "2025-01-06T13:00:00Z", "ends_at": "2025-01-06T14:00:00Z"}]})");
  const ProgramRun run = run_program(
      {GLIMRA_SHIPPED_BINARY, "status", "--at", "2025-01-06T13:30:00Z"}, environment);
  expect_run(run, 0,
             "Glimra \u00b7 Monday, Jan 6 \u00b7 14:30\n"
             "Day                43.3%  8h 30m left\n"
             "Week 2              8.6%  6.4 days left\n"
             "Standup            50.0%  14:00 \u2013 15:00\n");
  EXPECT_EQ(read_file(folder / "arguments"),
            "event list --starts-on 2025-01-05 --ends-on 2025-01-07 --all --json\n");
}

TEST_F(StatusAt, WritesNoMoreThanStatusDoes) {
  const ProgramRun run = glimra({"status", "--json", "--at", "2026-03-29"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  // The missing settings file is created with defaults, and no check-in is recorded.
  const std::string created = read_file(config);
  EXPECT_NE(created.find("\"checks\": []"), std::string::npos) << created;
  expect_run(glimra({"config", "show"}), 0, created);
}

TEST_F(StatusAt, RefusalsComeBeforeAnythingIsReadOrRun) {
  install_calendar_tool(R"({"data": []})");
  const struct {
    std::vector<std::string> arguments;
    std::string error;
  } cases[] = {
      {{"status", "--at", "25:00"},
       "Error: invalid time for --at: 25:00 (use 2026-03-29T14:30, 14:30 or an RFC 3339 time)\n"},
      {{"status", "--json", "--at"}, "Error: --at requires a time\n"},
      {{"status", "--waybar", "--watch", "--at", "14:30"},
       "Error: --at cannot be used with --watch\n"},
      {{"status", "--i3bar", "--at", "14:30"}, "Error: --at cannot be used with --i3bar\n"},
      {{"doctor", "--at", "14:30"},
       "Error: unknown arguments: doctor --at 14:30\nRun `glimra --help` for usage.\n"},
  };
  for (const auto& c : cases) {
    expect_run(glimra(c.arguments), 1, "", c.error);
  }
  EXPECT_FALSE(std::filesystem::exists(config));
  EXPECT_FALSE(std::filesystem::exists(folder / "arguments"));
}

}  // namespace
}  // namespace glimra
