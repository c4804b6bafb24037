/*
 * Pins the exact line that windows_batch_command_line builds to run a batch file through cmd, and
 * the words it refuses to put there. Each result is compared whole, either as the finished line or
 * as an error text that ends in the refused word. Arguments go through a table of both outcomes,
 * and the script path is held to the same refusal in a test of its own.
 */
#include "system/windows_batch_line.h"

#include <gtest/gtest.h>

#include <optional>

namespace glimra {
namespace {

constexpr std::string_view kShell = R"(C:\Windows\System32\cmd.exe)";
constexpr std::string_view kScript = R"(C:\Program Files\Code\bin\code.cmd)";

TEST(WindowsBatchLine, RunsTheScriptThroughCmdWithEveryWordQuoted) {
  // The second quote after /c belongs to the script; the first opens an outer pair round the whole
  // command. cmd strips the first and the last quote of what follows /c, so without that pair the
  // quotes of the script and of the last argument would be lost.
  EXPECT_EQ(windows_batch_command_line(kShell, kScript, {"--wait", R"(C:\Users\a b\config.json)"}),
            R"(C:\Windows\System32\cmd.exe /d /e:ON /v:OFF /c ""C:\Program Files\Code\bin\code.cmd" "--wait" "C:\Users\a b\config.json"")");
  // The shell's path is quoted here because of its space, while the script is quoted even without
  // one. With no arguments the outer pair closes right behind the script's own quote.
  EXPECT_EQ(windows_batch_command_line(R"(C:\Program Files\cmd.exe)", R"(C:\e.bat)", {}),
            R"("C:\Program Files\cmd.exe" /d /e:ON /v:OFF /c ""C:\e.bat"")");
}

struct ArgumentCase {
  std::string argument;
  // How it stands on the line, or nothing when it is refused.
  std::optional<std::string> word;
};

TEST(WindowsBatchLine, QuotesWhatCmdWouldReadAndRefusesWhatItWouldChange) {
  // Backslashes are doubled only where they meet the closing quote: two at the end become four,
  // while the single one inside a\b stays as it is.
  const ArgumentCase cases[] = {
      {.argument = "plain", .word = R"("plain")"},
      {.argument = "", .word = R"("")"},
      {.argument = "two words", .word = R"("two words")"},
      // Live outside double quotes, taken as they are inside them.
      {.argument = "a&b|c<d>e^f(g)h", .word = R"("a&b|c<d>e^f(g)h")"},
      {.argument = R"(D:\tools & co\config.json)", .word = R"("D:\tools & co\config.json")"},
      {.argument = "url.dll,FileProtocolHandler;x=y", .word = R"("url.dll,FileProtocolHandler;x=y")"},
      {.argument = "C:\\Users\\Zo\u00eb\\\u65e5\u672c.json",
       .word = "\"C:\\Users\\Zo\u00eb\\\u65e5\u672c.json\""},
      // A program the batch file hands it on to must not read the closing quote as escaped.
      {.argument = R"(C:\some folder\)", .word = R"("C:\some folder\\")"},
      {.argument = R"(a\\)", .word = R"("a\\\\")"},
      {.argument = R"(a\b)", .word = R"("a\b")"},
      {.argument = "100%", .word = std::nullopt},
      {.argument = "%PATH%", .word = std::nullopt},
      {.argument = "hi!", .word = std::nullopt},
      {.argument = R"(say "hi")", .word = std::nullopt},
      {.argument = "\"", .word = std::nullopt},
      {.argument = "two\nlines", .word = std::nullopt},
      {.argument = "carriage\rreturn", .word = std::nullopt},
  };
  // Ends inside the outer quotes, which the expectation below closes with its last character.
  const std::string start = std::string{kShell} + R"( /d /e:ON /v:OFF /c ""C:\e.cmd" )";
  for (const ArgumentCase& c : cases) {
    // A harmless word goes first, so a refusal of the second word must refuse the whole line, not
    // just drop that word.
    const auto line = windows_batch_command_line(kShell, R"(C:\e.cmd)", {"first", c.argument});
    if (c.word) {
      EXPECT_EQ(line, start + R"("first" )" + *c.word + "\"") << c.argument;
    } else {
      EXPECT_EQ(line, std::unexpected(
                          "a batch file cannot be given %, !, double quotes or line breaks: " +
                          c.argument))
          << c.argument;
    }
  }
}

TEST(WindowsBatchLine, RefusesAScriptPathCmdWouldChange) {
  // Double quotes do not keep cmd from expanding percent signs, so quoting the path would not be
  // enough.
  EXPECT_EQ(windows_batch_command_line(kShell, R"(C:\100%\e.cmd)", {}),
            std::unexpected(std::string{
                R"(a batch file cannot be given %, !, double quotes or line breaks: C:\100%\e.cmd)"}));
}

}  // namespace
}  // namespace glimra
