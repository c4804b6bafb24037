#pragma once

// A watching status command run from outside under a faked clock, and the one-shot command to
// hold its lines to.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "command_line_fixture.h"
#include "running_program.h"

namespace glimra::testing {

class StatusWatchFixture : public CommandLine {
 protected:
  // The library of faketime(1) preloaded as the wrapper does, but without the wrapper: signals
  // then reach glimra itself, and no semaphore of the wrapper's is left behind to collide with a
  // later one's. `moment` stops the clock there, or with "@" starts it there; `format` is
  // faketime's for reading it (FAKETIME_FMT; "%s" reads seconds since the epoch, which do not
  // depend on the zone TZ names).
  Environment at(const std::string& moment, const std::string& format = {}) const {
    Environment faked = environment;
    faked["ASAN_OPTIONS"] = "verify_asan_link_order=0";
    faked["LD_PRELOAD"] = "/usr/$LIB/faketime/libfaketimeMT.so.1";
    faked["FAKETIME"] = moment;
    if (!format.empty()) faked["FAKETIME_FMT"] = format;
    return faked;
  }

  std::unique_ptr<RunningProgram> watch(const std::string& moment,
                                        std::vector<std::string> flags = {"--waybar",
                                                                          "--watch"}) const {
    flags.insert(flags.begin(), {GLIMRA_BINARY, "status"});
    return std::make_unique<RunningProgram>(flags, at(moment));
  }

  // What `status` with `flags` prints in `faked` (from `at`), without its line feed.
  std::string one_shot_in(const Environment& faked,
                          std::vector<std::string> flags = {"--waybar"}) const {
    flags.insert(flags.begin(), {GLIMRA_BINARY, "status"});
    auto run = run_program(flags, faked);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    if (!run.out.empty()) run.out.pop_back();
    return run.out;
  }

  // The same at the stopped `moment`.
  std::string one_shot_at(const std::string& moment,
                          std::vector<std::string> flags = {"--waybar"}) const {
    return one_shot_in(at(moment), std::move(flags));
  }
};

}  // namespace glimra::testing
