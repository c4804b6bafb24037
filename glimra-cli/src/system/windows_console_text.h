#pragma once

// UTF-8 text written to a Windows console, for the files that write to one (the Windows builds'
// only). A console shows the bytes it is given in its own code page (437 or 850 on most
// machines), so UTF-8 would come out as "┬╖" where "·" was meant; WriteConsoleW takes the text
// itself, whatever the code page, and leaves the user's code page alone.

#include <windows.h>

#include <algorithm>
#include <expected>
#include <string>
#include <string_view>

#include "glimra/wide_text.h"

namespace glimra {

// The console behind `handle`, if it is one: a pipe, a file or NUL has no console mode.
inline bool is_console(HANDLE handle) {
  DWORD mode = 0;
  return handle != INVALID_HANDLE_VALUE && handle != nullptr && ::GetConsoleMode(handle, &mode);
}

// Writes whole texts, so that no UTF-8 sequence is ever split between two calls.
inline std::expected<void, std::string> write_console_text(HANDLE console, std::string_view text) {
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

}  // namespace glimra
