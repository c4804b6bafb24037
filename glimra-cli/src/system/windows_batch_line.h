#pragma once

// The command line that runs a batch file (.bat, .cmd) through cmd.exe. CreateProcessW given a
// batch file starts cmd.exe itself with the words as they are, and cmd.exe reads them as a
// command: `&`, `|`, `<`, `>` and `^` outside double quotes and `%VAR%` anywhere would run or
// change something else. Here cmd.exe is started explicitly, without AutoRun commands (/d),
// with delayed expansion off (/v:OFF), and every word is given in double quotes, where cmd.exe
// takes those characters as they are. Words it would change whatever the quoting are refused.
// A pure function, so that the rules are checked on every system.

#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace glimra {

// `"SHELL" /d /e:ON /v:OFF /c ""SCRIPT" "ARGUMENT"…"`: each word in double quotes, a run of
// backslashes at its end doubled so that a program the batch file hands it on to reads the
// closing quote as one. Fails, naming the word, when the script or an argument holds
// - `%`, which cmd.exe expands even in double quotes and which a /c line cannot escape;
// - `!`, which a batch file that turns delayed expansion on would expand in its arguments;
// - a double quote, which would end the quoting early in cmd.exe or in the batch file;
// - a line break, which ends the command.
std::expected<std::string, std::string> windows_batch_command_line(
    std::string_view shell, std::string_view script, const std::vector<std::string>& arguments);

}  // namespace glimra
