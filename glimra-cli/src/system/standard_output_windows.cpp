#include <windows.h>

#include <io.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "glimra/wide_text.h"
#include "system/standard_output.h"

namespace glimra {
namespace {

// The console behind `stream`, if it is one: a pipe, a file or NUL has no console mode.
HANDLE console_of(std::FILE* stream) {
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
  DWORD mode = 0;
  if (handle == INVALID_HANDLE_VALUE || !::GetConsoleMode(handle, &mode)) return nullptr;
  return handle;
}

// A console shows the bytes it is given in its own code page (437 or 850 on most machines), so
// UTF-8 would come out as "┬╖" where "·" was meant; WriteConsoleW takes the text itself, whatever
// the code page, and leaves the user's code page alone. Each call writes whole texts, so no UTF-8
// sequence is ever split between two calls.
std::expected<void, std::string> write_to_console(HANDLE console, std::string_view text) {
  const std::wstring wide = widen(text);
  std::size_t done = 0;
  while (done < wide.size()) {
    // Older consoles refuse long writes; 8,192 characters at a time is well within every limit.
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(wide.size() - done, 8192));
    DWORD written = 0;
    if (!::WriteConsoleW(console, wide.data() + done, chunk, &written, nullptr) || written == 0) {
      return std::unexpected(windows_error_text(::GetLastError()));
    }
    done += written;
  }
  return {};
}

}  // namespace

std::expected<void, std::string> write_standard_stream(std::FILE* stream, std::string_view text) {
  if (HANDLE console = console_of(stream)) {
    // What the C stream still holds goes first, so that the order of the output stays.
    std::fflush(stream);
    return write_to_console(console, text);
  }
  const std::size_t written = std::fwrite(text.data(), 1, text.size(), stream);
  if (std::fflush(stream) != 0 || written != text.size()) {
    return std::unexpected(std::string(std::strerror(errno)));
  }
  return {};
}

}  // namespace glimra
