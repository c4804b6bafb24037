#pragma once

// Which file a bare program name stands for on Windows, found the way the console finds it:
// in each folder in turn, a name without an extension with each of PATHEXT's extensions, so
// that an EDITOR of `code` finds `code.cmd`, which CreateProcessW alone (it adds only ".exe")
// does not. Pure functions, so that the rules are checked on every system; the folders and the
// test for a file come from the caller.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace glimra {

// PATH's folders: split at semicolons outside double quotes, the quotes dropped, empty entries
// left out.
std::vector<std::string> windows_path_entries(std::string_view path);

// PATHEXT's extensions in order (each with its dot); when it names none, the console's own
// ".COM;.EXE;.BAT;.CMD".
std::vector<std::string> windows_program_extensions(std::optional<std::string_view> pathext);

// A name with a folder in it (a backslash, a slash or a drive's colon) is a path, taken as
// written and never looked up.
bool is_windows_path(std::string_view name);

// Whether the name's last part has an extension ("code.cmd", not "code" nor "C:\my.tools\ed").
bool has_windows_extension(std::string_view name);

// .bat and .cmd files, whatever their case: cmd.exe runs them.
bool is_windows_batch_file(std::string_view name);

// The first file in `folders` that `name` stands for: a name with an extension as written, else
// the name with each of `extensions` in turn, each folder before the next. Nothing for a path or
// when no folder holds one.
std::optional<std::string> find_windows_program(
    std::string_view name, const std::vector<std::string>& folders,
    const std::vector<std::string>& extensions,
    const std::function<bool(const std::string&)>& is_file);

}  // namespace glimra
