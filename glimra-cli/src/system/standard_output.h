#pragma once

// Every report and message leaves glimra through here. The bytes are UTF-8 with "\n" line ends
// on every system, so that a report piped or redirected from Windows equals the Linux one; only a
// Windows console is written differently (see the Windows file).

#include <cstdio>
#include <expected>
#include <string>
#include <string_view>

namespace glimra {

// Writes `text` whole to `stream` (stdout or stderr) and flushes it; the error is the system's
// description of why it could not.
std::expected<void, std::string> write_standard_stream(std::FILE* stream, std::string_view text);

}  // namespace glimra
