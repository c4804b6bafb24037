/*
 * Sends the bytes unchanged through stdio and turns a short write or failed flush into errno's
 * text.
 */
#include <cerrno>
#include <cstring>

#include "system/standard_output.h"

namespace glimra {

std::expected<void, std::string> write_standard_stream(std::FILE* stream, std::string_view text) {
  const std::size_t written = std::fwrite(text.data(), 1, text.size(), stream);
  // The flush stands first because || would otherwise skip it after a short write.
  if (std::fflush(stream) != 0 || written != text.size()) {
    return std::unexpected(std::string(std::strerror(errno)));
  }
  return {};
}

}  // namespace glimra
