#include <windows.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include "glimra/wide_text.h"
#include "system/process.h"
#include "system/windows_command_line.h"

namespace glimra {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// Arguments that the C runtime and CommandLineToArgvW read in surprising ways.
const std::vector<std::string> kAwkwardArguments = {
    "",
    "two words",
    R"(C:\Program Files\)",
    R"(say "hi")",
    R"(a\\"b\)",
    "\"",
    "url.dll,FileProtocolHandler",
    "https://example.com/?q=a b&c=\"d\"",
    "C:\\Users\\Zo\u00eb\\AppData/Roaming\\Glimra\\config.json",
    "tab\tand\nline",
};

TEST(WindowsProcess, CommandLineToArgvWReadsBackEveryArgument) {
  const std::wstring line =
      widen(windows_command_line(R"(C:\some where\tool.exe)", kAwkwardArguments));
  int count = 0;
  wchar_t** words = ::CommandLineToArgvW(line.c_str(), &count);
  ASSERT_NE(words, nullptr);
  std::vector<std::string> read;
  for (int i = 0; i < count; ++i) read.push_back(narrow(words[i]));
  ::LocalFree(words);
  ASSERT_EQ(read.size(), kAwkwardArguments.size() + 1);
  EXPECT_EQ(read[0], R"(C:\some where\tool.exe)");
  EXPECT_EQ(std::vector(read.begin() + 1, read.end()), kAwkwardArguments);
}

const CaptureLimits kGenerous{.time_limit = seconds{60}, .output_limit = 1 << 20};

ProcessCommand child(std::vector<std::string> arguments) {
  return {GLIMRA_TEST_CHILD, std::move(arguments), false};
}

TEST(WindowsProcess, ChildReceivesEveryArgumentAndItsOutputIsCaptured) {
  std::vector<std::string> arguments{"arguments"};
  std::string expected;
  for (const std::string& argument : kAwkwardArguments) {
    if (argument.find('\n') != std::string::npos) continue;  // one per line in the output
    arguments.push_back(argument);
    expected += argument + "\n";
  }
  const auto run = run_capturing_output(child(arguments), kGenerous);
  ASSERT_TRUE(run.has_value()) << run.error();
  EXPECT_TRUE(run->succeeded());
  EXPECT_EQ(run->output, expected);
}

TEST(WindowsProcess, ExitCodesAndLimits) {
  const auto failed = run_capturing_output(child({"exit", "3"}), kGenerous);
  ASSERT_TRUE(failed.has_value());
  EXPECT_EQ(failed->ending, RunEnding::Exited);
  EXPECT_EQ(failed->status.code, 3);
  EXPECT_EQ(describe_exit_status(failed->status), "exit code: 3");
  EXPECT_EQ(describe_exit_status({.code = static_cast<int>(0xC0000005U), .signal = {}}),
            "exit code: 0xc0000005");

  const auto slow = run_capturing_output(
      child({"sleep"}), {.time_limit = milliseconds{300}, .output_limit = 1 << 20});
  ASSERT_TRUE(slow.has_value());
  EXPECT_EQ(slow->ending, RunEnding::PastTimeLimit);

  const auto flood =
      run_capturing_output(child({"flood"}), {.time_limit = seconds{60}, .output_limit = 4096});
  ASSERT_TRUE(flood.has_value());
  EXPECT_EQ(flood->ending, RunEnding::PastOutputLimit);
  EXPECT_FALSE(flood->succeeded());

  // The child it leaves holding the output is ended shortly after; what was written counts.
  const auto left = run_capturing_output(child({"leave-child"}), kGenerous);
  ASSERT_TRUE(left.has_value());
  EXPECT_TRUE(left->succeeded());
  EXPECT_EQ(left->output, "parent done\n");
}

TEST(WindowsProcess, ForegroundRunReportsTheExitCodeAndAMissingProgram) {
  const auto status = run_in_foreground(child({"exit", "7"}));
  ASSERT_TRUE(status.has_value()) << status.error();
  EXPECT_EQ(status->code, 7);
  const auto missing = run_in_foreground({"C:\\no\\such\\program.exe", {}, false});
  ASSERT_FALSE(missing.has_value());
  EXPECT_FALSE(missing.error().empty());
  EXPECT_NE(missing.error().back(), '\n');
}

}  // namespace
}  // namespace glimra
