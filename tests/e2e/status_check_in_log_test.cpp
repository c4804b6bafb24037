// `status` with a full check-in log, which it judges but does not keep: the report is the same,
// byte for byte, as with no log at all, and the file is left as it was.

#include <gtest/gtest.h>

#include "command_line_fixture.h"

namespace glimra {
namespace {

using testing::CommandLine;
using testing::expect_run;
using testing::read_file;

std::string settings_with_checks(int count) {
  std::string checks;
  for (int i = 0; i < count; ++i) {
    if (i > 0) checks += ",\n";
    checks += R"({"timestamp": 1736170000.125, "source": "day", "appName": "WezTerm", )"
              R"("bundleIdentifier": null})";
  }
  return R"("visible": ["day", "week"], "awareness": {"checks": [)" + checks + "]}";
}

TEST_F(CommandLine, StatusWithAFullCheckInLogIsTheSameReport) {
  struct Case {
    std::vector<std::string> arguments;
    std::string out;  // empty: as with no log
  };
  const Case cases[] = {
      {.arguments = {"status"},
       .out = "Glimra \u00b7 Monday, Jan 6 \u00b7 14:30\n"
              "Day                43.3%  8h 30m left\n"
              "Week 2              8.6%  6.4 days left\n"},
      {.arguments = {"status", "--waybar"},
       .out = "{\"class\":\"middle\",\"percentage\":43,\"text\":\"\u231b 43%\","
              "\"tooltip\":\"Day: 43.3%\\nWeek 2: 8.6%\"}\n"},
      {.arguments = {"status", "--json"}, .out = {}},
  };
  for (const Case& c : cases) {
    write_settings(settings_with_checks(0));
    const testing::ProgramRun without_log = glimra_at_fixed_moment(c.arguments);
    ASSERT_EQ(without_log.exit_code, 0) << without_log.err;

    const std::string& expected = c.out.empty() ? without_log.out : c.out;
    EXPECT_EQ(without_log.out, expected);

    write_settings(settings_with_checks(500));
    const std::string file = read_file(config);
    expect_run(glimra_at_fixed_moment(c.arguments), 0, expected);
    EXPECT_EQ(read_file(config), file);
  }
}

}  // namespace
}  // namespace glimra
