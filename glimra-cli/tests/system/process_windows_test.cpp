/*
 * Checks that arguments survive Windows quoting and that runs report the right ending, output and
 * exit code. One test lets the system's own parser split a built command line; the others start
 * GLIMRA_TEST_CHILD, whose first argument selects its behaviour, directly or through a batch file
 * on PATH. A program that cannot start gives an error, while a non-zero exit code is an ordinary
 * value. windows.h comes before shellapi.h because the latter needs its types.
 */
#include <windows.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "glimra/wide_text.h"
#include "temp_folder.h"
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
  // The words and the array pointing to them share one block that LocalFree releases, so they are
  // copied into strings before it goes.
  wchar_t** words = ::CommandLineToArgvW(line.c_str(), &count);
  ASSERT_NE(words, nullptr);
  std::vector<std::string> read;
  for (int i = 0; i < count; ++i) read.push_back(narrow(words[i]));
  ::LocalFree(words);
  // The program's path comes first, so ten arguments give eleven words. A wrong count stops the
  // test before read is indexed.
  ASSERT_EQ(read.size(), kAwkwardArguments.size() + 1);
  EXPECT_EQ(read[0], R"(C:\some where\tool.exe)");
  EXPECT_EQ(std::vector(read.begin() + 1, read.end()), kAwkwardArguments);
}

// For runs meant to finish by themselves: 60 seconds and 1,048,576 bytes, far more than they need.
const CaptureLimits kGenerous{.time_limit = seconds{60}, .output_limit = 1 << 20};

ProcessCommand child(std::vector<std::string> arguments) {
  return {GLIMRA_TEST_CHILD, std::move(arguments), false};
}

TEST(WindowsProcess, ChildReceivesEveryArgumentAndItsOutputIsCaptured) {
  std::vector<std::string> arguments{"arguments"};
  std::string expected;
  for (const std::string& argument : kAwkwardArguments) {
    // An argument holding a line break would look like two in the output. The empty argument stays
    // in and shows as an empty line.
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
  // The value does not fit a positive int, so the cast makes it -1073741819. It is described in
  // hexadecimal, whereas the small code 3 above stays decimal.
  EXPECT_EQ(describe_exit_status({.code = static_cast<int>(0xC0000005U), .signal = {}}),
            "exit code: 0xc0000005");

  const auto slow = run_capturing_output(
      child({"sleep"}), {.time_limit = milliseconds{300}, .output_limit = 1 << 20});
  ASSERT_TRUE(slow.has_value());
  EXPECT_EQ(slow->ending, RunEnding::PastTimeLimit);

  // The time limit is long, so that the 4096-byte output limit is the one reached first.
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
  // Windows ends its system error texts with a line break, which must not be left on the message.
  EXPECT_NE(missing.error().back(), '\n');
}

// A variable of this process set for one test and put back afterwards.
class ScopedVariable {
 public:
  ScopedVariable(const wchar_t* name, const std::wstring& value) : name_(name) {
    // With no buffer the call returns the size including the closing null, or 0 when the variable
    // is unset. A value of 5 characters gives 6; the second call then returns 5, and the resize
    // drops the null.
    const DWORD size = ::GetEnvironmentVariableW(name, nullptr, 0);
    if (size > 0) {
      old_.emplace(size, L'\0');
      old_->resize(::GetEnvironmentVariableW(name, old_->data(), size));
    }
    ::SetEnvironmentVariableW(name, value.c_str());
  }
  // A null value deletes the variable, so one that was unset before is unset again rather than
  // left empty.
  ~ScopedVariable() { ::SetEnvironmentVariableW(name_, old_ ? old_->c_str() : nullptr); }
  // A copy would put the old value back a second time, perhaps after a later change.
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  // Only the pointer is kept, so the name must outlive this object, as a string literal does.
  const wchar_t* name_;
  std::optional<std::wstring> old_;
};

// A batch file found on PATH by its bare name, the way an EDITOR of `code` finds code.cmd, in a
// folder whose name cmd.exe would misread unquoted. It hands its arguments on to the stand-in
// program, as such a file hands them to the editor itself, and ends with exit code 4.
TEST(WindowsProcess, BatchFileOnPathGetsEveryArgumentThroughCmd) {
  testing::TempFolder temp;
  const std::filesystem::path tools = temp / "tools & (co)";
  std::filesystem::create_directory(tools);
  std::filesystem::copy_file(GLIMRA_TEST_CHILD, tools / "glimra-test-child.exe");
  // %~dp0 expands to the batch file's own folder with a trailing backslash, so the program copied
  // beside it is found from any current folder. The final exit /b sets code 4 whatever the program
  // returned.
  testing::write_file(tools / "stand-in.cmd",
                      "@\"%~dp0glimra-test-child.exe\" arguments %*\r\n@exit /b 4\r\n");
  // The tools folder goes in front of the old PATH, and PATHEXT is fixed so that a bare name can
  // match a .CMD file whatever this machine's setting is.
  const ScopedVariable path(L"PATH", tools.wstring() + L";" + _wgetenv(L"PATH"));
  const ScopedVariable pathext(L"PATHEXT", L".COM;.EXE;.BAT;.CMD");

  // Besides the operators of cmd.exe, this covers the comma, semicolon and equals sign, at which a
  // batch file splits unquoted parameters.
  const std::vector<std::string> arguments{
      "two words", "", "a&b|c<d>e^f(g)h", R"(C:\some folder\)", "url.dll,x;y=z",
      "C:\\Users\\Zo\u00eb\\\u65e5\u672c.json"};
  std::string expected;
  for (const std::string& argument : arguments) expected += argument + "\n";
  const auto run = run_capturing_output({"stand-in", arguments, true}, kGenerous);
  ASSERT_TRUE(run.has_value()) << run.error();
  EXPECT_EQ(run->ending, RunEnding::Exited);
  EXPECT_EQ(run->status.code, 4);
  EXPECT_EQ(run->output, expected);

  // cmd.exe expands percent signs even inside quotes, so such an argument is refused with a
  // message naming it instead of being passed on altered.
  EXPECT_EQ(run_in_foreground({"stand-in", {"100%"}, true}),
            std::unexpected(std::string{
                "a batch file cannot be given %, !, double quotes or line breaks: 100%"}));
}

}  // namespace
}  // namespace glimra
