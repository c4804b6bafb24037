#include "system/windows_batch_line.h"

#include <fmt/format.h>

#include "system/windows_command_line.h"

namespace glimra {
namespace {

bool append_quoted(std::string& line, std::string_view word) {
  if (word.find_first_of("%!\"\r\n") != std::string_view::npos) return false;
  const auto last_kept = word.find_last_not_of('\\');
  const std::size_t trailing_backslashes =
      last_kept == std::string_view::npos ? word.size() : word.size() - last_kept - 1;
  line += '"';
  line += word;
  line.append(trailing_backslashes, '\\');
  line += '"';
  return true;
}

}  // namespace

std::expected<std::string, std::string> windows_batch_command_line(
    std::string_view shell, std::string_view script, const std::vector<std::string>& arguments) {
  // cmd.exe reads the text after /c as it is, not by the C runtime's rules: without /s and with
  // more than two double quotes on it, it drops the first and the last quote and runs the rest.
  std::string line = windows_command_line(shell, {"/d", "/e:ON", "/v:OFF", "/c"}) + " \"";
  const auto refuse = [](std::string_view word) {
    return std::unexpected(fmt::format(
        "a batch file cannot be given %, !, double quotes or line breaks: {}", word));
  };
  if (!append_quoted(line, script)) return refuse(script);
  for (const std::string& argument : arguments) {
    line += ' ';
    if (!append_quoted(line, argument)) return refuse(argument);
  }
  line += '"';
  return line;
}

}  // namespace glimra
