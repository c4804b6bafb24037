#include "app.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace glimra {
namespace {

// Whatever throws inside a command reaches the user as one "Error:" line, never as an abort.
TEST(RunGlimra, AnExceptionBecomesAFailureMessage) {
  const std::string arguments[] = {"--version"};
  const Environment throwing_std = [](std::string_view) -> std::optional<std::string> {
    throw std::runtime_error("no environment");
  };
  EXPECT_EQ(run_glimra(arguments, throwing_std),
            std::unexpected(std::string{"unexpected failure: no environment"}));
  const Environment throwing_other = [](std::string_view) -> std::optional<std::string> {
    throw 7;
  };
  EXPECT_EQ(run_glimra(arguments, throwing_other),
            std::unexpected(std::string{"unexpected failure"}));
}

}  // namespace
}  // namespace glimra
