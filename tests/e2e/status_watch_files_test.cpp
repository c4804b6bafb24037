// The watch and the files it reads, changed from outside the way editors, dotfile managers,
// shells and package upgrades change them: after each change the watch's line must come to
// read as the one-shot line does, with no error line on the way.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "running_program.h"
#include "status_watch_fixture.h"

namespace glimra {
namespace {

using std::chrono::milliseconds;

// kFixedMoment in seconds since the epoch, which the zone does not change.
constexpr const char* kFixedSecond = "1736170200";

struct Change {
  const char* name;
  const char* set_up;              // shell commands in the test's folder
  std::vector<const char*> steps;  // each a shell command that changes the line
  bool zone_file = false;          // TZ names zone/localtime
};

// The settings file is glimra/config.json, starting from a.json; b.json and c.json read
// differently. Zone files are copied from the system's.
const Change kChanges[] = {
    {.name = "the settings folder removed and created again",
     .set_up = "mkdir glimra && cp a.json glimra/config.json",
     .steps = {"rm -r glimra && mkdir glimra && cp b.json glimra/config.json",
               "cp c.json glimra/config.json"}},
    {.name = "the settings folder moved away and replaced",
     .set_up = "mkdir glimra && cp a.json glimra/config.json",
     .steps = {"mv glimra glimra.bak && mkdir glimra && cp b.json glimra/config.json",
               "cp c.json glimra/config.json"}},
    {.name = "a link retargeted, then its new target edited",
     .set_up = "mkdir -p glimra/dots1 glimra/dots2 && cp a.json glimra/dots1/config.json && "
               "cp b.json glimra/dots2/config.json && ln -s dots1/config.json glimra/config.json",
     .steps = {"cd glimra && ln -sfn dots2/config.json config.json",
               "cp c.json glimra/dots2/config.json"}},
    {.name = "the file created again with >, written a moment later",
     .set_up = "mkdir glimra && cp a.json glimra/config.json",
     .steps = {"rm glimra/config.json; { sleep 0.1; cat b.json; } > glimra/config.json",
               "{ sleep 0.1; cat c.json; } > glimra/config.json"}},
    {.name = "a zone link retargeted, then its target replaced",
     .set_up = "mkdir glimra zone && cp a.json glimra/config.json && "
               "cp /usr/share/zoneinfo/Europe/Berlin zone/berlin && "
               "cp /usr/share/zoneinfo/Asia/Tokyo zone/other && ln -s berlin zone/localtime",
     .steps = {"ln -sfn other zone/localtime",
               "cp /usr/share/zoneinfo/America/New_York zone/.other.new && "
               "mv zone/.other.new zone/other"},
     .zone_file = true},
};

bool is_error_line(const std::string& line) {
  return line.find(R"("class":"error")") != std::string::npos;
}

class StatusWatchFiles : public testing::StatusWatchFixture {
 protected:
  void shell(const std::string& commands) const {
    const auto run = testing::run_program(
        {"/bin/sh", "-c", "cd '" + folder.path().string() + "' && " + commands}, environment);
    ASSERT_EQ(run.exit_code, 0) << commands << "\n" << run.err;
  }

  // Sets the change up afresh, starts a watch and makes each step of the change in turn.
  void follow(const Change& change) {
    for (const char* left_over : {"glimra", "glimra.bak", "zone"}) {
      std::filesystem::remove_all(folder / left_over);
    }
    shell(change.set_up);
    environment["GLIMRA_CONFIG"] = (folder / "glimra/config.json").string();
    environment["TZ"] = change.zone_file ? ":" + (folder / "zone/localtime").string()
                                         : std::string{"Europe/Berlin"};
    const testing::Environment faked = at(kFixedSecond, "%s");

    testing::RunningProgram program({GLIMRA_BINARY, "status", "--waybar", "--watch"}, faked);
    std::string expected = one_shot_in(faked);
    ASSERT_EQ(program.read_line(), expected);
    for (const char* step : change.steps) {
      SCOPED_TRACE(step);
      shell(step);
      const std::string before = expected;
      expected = one_shot_in(faked);
      ASSERT_NE(expected, before) << "the step changes nothing the line shows";
      ASSERT_FALSE(is_error_line(expected)) << expected;
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds{2};
      std::optional<std::string> line;
      while (line != expected) {
        const auto left = std::chrono::duration_cast<milliseconds>(
            until - std::chrono::steady_clock::now());
        line = program.read_line(std::max(left, milliseconds{1}));
        ASSERT_TRUE(line) << "the watch still shows an older line; expected " << expected;
        EXPECT_FALSE(is_error_line(*line)) << *line;
      }
    }
  }
};

TEST_F(StatusWatchFiles, TheLineFollowsEveryChange) {
  testing::write_file(folder / "a.json", R"({"day": {"start": "08:00", "end": "20:00"},
      "visible": ["day"], "awareness": {}})");
  testing::write_file(folder / "b.json", R"({"day": {"start": "06:00", "end": "22:00"},
      "visible": ["day"], "awareness": {}})");
  testing::write_file(folder / "c.json", R"({"day": {"start": "03:00", "end": "23:30"},
      "visible": ["day"], "awareness": {}})");
  for (const Change& change : kChanges) {
    SCOPED_TRACE(change.name);
    follow(change);
  }
}

}  // namespace
}  // namespace glimra
