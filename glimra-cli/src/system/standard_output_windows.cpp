#include <windows.h>

#include <io.h>

#include <cerrno>
#include <cstring>

#include "system/standard_output.h"
#include "system/windows_console_text.h"

namespace glimra {

std::expected<void, std::string> write_standard_stream(std::FILE* stream, std::string_view text) {
  if (const auto console = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
      is_console(console)) {
    // What the C stream still holds goes first, so that the order of the output stays.
    std::fflush(stream);
    return write_console_text(console, text);
  }
  const std::size_t written = std::fwrite(text.data(), 1, text.size(), stream);
  if (std::fflush(stream) != 0 || written != text.size()) {
    return std::unexpected(std::string(std::strerror(errno)));
  }
  return {};
}

}  // namespace glimra
