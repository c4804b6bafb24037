/*
 * Pins how arguments are quoted so that CommandLineToArgvW splits the line back into the same
 * words. The first test covers single arguments; the second covers whole lines, where the program
 * name follows a simpler rule than the arguments behind it.
 */
#include "system/windows_command_line.h"

#include <gtest/gtest.h>

namespace glimra {
namespace {

struct QuotingCase {
  std::string argument;
  std::string quoted;
};

TEST(WindowsCommandLine, QuotesEachArgumentForCommandLineToArgvW) {
  // Backslashes are special only in front of a double quote. There each is doubled and one more
  // escapes the quote, so one backslash and a quote become three and a quote, and two become five.
  // The closing quote counts too, which is why a folder with spaces gets its last backslash
  // doubled and one without spaces does not. An empty argument needs its quotes, or it would
  // vanish from the line.
  const QuotingCase cases[] = {
      {.argument = "plain", .quoted = "plain"},
      {.argument = "", .quoted = R"("")"},
      {.argument = "two words", .quoted = R"("two words")"},
      {.argument = "tab\there", .quoted = "\"tab\there\""},
      {.argument = R"(C:\Program Files\x)", .quoted = R"("C:\Program Files\x")"},
      {.argument = R"(C:\plain\path\)", .quoted = R"(C:\plain\path\)"},
      {.argument = R"(ends in a folder\)", .quoted = R"("ends in a folder\\")"},
      {.argument = R"(say "hi")", .quoted = R"("say \"hi\"")"},
      {.argument = R"(a\"b)", .quoted = R"("a\\\"b")"},
      {.argument = R"(a\\"b)", .quoted = R"("a\\\\\"b")"},
      {.argument = "\"", .quoted = R"("\"")"},
      {.argument = "url.dll,FileProtocolHandler", .quoted = "url.dll,FileProtocolHandler"},
      {.argument = "https://example.com/?a=1&b=\"x y\"",
       .quoted = R"("https://example.com/?a=1&b=\"x y\"")"},
      {.argument = "Zo\u00eb", .quoted = "Zo\u00eb"},
  };
  for (const QuotingCase& c : cases) {
    EXPECT_EQ(quote_windows_argument(c.argument), c.quoted) << c.argument;
  }
}

TEST(WindowsCommandLine, ProgramNameIsQuotedWithoutEscapes) {
  // Only the argument with a space is quoted; the comma and the slashes need nothing.
  EXPECT_EQ(windows_command_line("rundll32", {"url.dll,FileProtocolHandler", "https://a.b/c d"}),
            R"(rundll32 url.dll,FileProtocolHandler "https://a.b/c d")");
  EXPECT_EQ(windows_command_line(R"(C:\Program Files\yat\yat.exe)", {"--json"}),
            R"("C:\Program Files\yat\yat.exe" --json)");
  // Windows reads no backslash escapes in the program name, so the last backslash stays single.
  // Without arguments no space follows the name.
  EXPECT_EQ(windows_command_line(R"(C:\tools\)", {}), R"(C:\tools\)");
}

}  // namespace
}  // namespace glimra
