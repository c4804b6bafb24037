/*
 * Joins a program name and its arguments into one text, where the name gets plain quotes at most
 * and each argument is escaped in a single pass that holds backslashes back until the character
 * after them is known.
 */
#include "system/windows_command_line.h"

namespace glimra {

std::string quote_windows_argument(std::string_view argument) {
  if (!argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string_view::npos) {
    return std::string{argument};
  }
  std::string quoted = "\"";
  std::size_t backslashes = 0;
  for (const char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    // Backslashes count as escapes only before a double quote.
    quoted.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
    backslashes = 0;
    quoted += c;
  }
  // Here the closing quote follows: `a b\` becomes `"a b\\"`, as a single backslash would escape
  // that quote.
  quoted.append(backslashes * 2, '\\');
  quoted += '"';
  return quoted;
}

std::string windows_command_line(std::string_view program,
                                 const std::vector<std::string>& arguments) {
  std::string line;
  if (program.empty() || program.find_first_of(" \t") != std::string_view::npos) {
    line = "\"" + std::string{program} + "\"";
  } else {
    line = program;
  }
  for (const std::string& argument : arguments) {
    line += ' ';
    line += quote_windows_argument(argument);
  }
  return line;
}

}  // namespace glimra
