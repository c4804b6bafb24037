#pragma once

// The one text a Windows program receives as its command line. Programs split it back into
// words the way CommandLineToArgvW and the C runtime do; each word is quoted so that it comes
// back exactly as given. A pure function, so that the rules are checked on every system.

#include <string>
#include <string_view>
#include <vector>

namespace glimra {

// One argument after the program name: as it is when it is not empty and has no space, tab,
// line feed, vertical tab or double quote; else in double quotes, with a backslash before each
// double quote and each run of backslashes that comes before a double quote (or the closing
// one) doubled. Backslashes elsewhere stay single.
std::string quote_windows_argument(std::string_view argument);

// The program name first (read without escapes by the system: in double quotes when it holds a
// space or a tab, and a name with a double quote cannot be given), then each argument quoted.
std::string windows_command_line(std::string_view program,
                                 const std::vector<std::string>& arguments);

}  // namespace glimra
