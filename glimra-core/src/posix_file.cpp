/*
 * Closes descriptors and writes to them, handing failures back as errno values.
 */
#include "posix_file.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace glimra::posix {

std::string error_text(int error_number) { return std::strerror(error_number); }

void UniqueFd::reset(int fd) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
}

int UniqueFd::close() {
  // Forgotten before closing, so the destructor cannot close the same number again.
  const int result = ::close(std::exchange(fd_, -1));
  return result == 0 ? 0 : errno;
}

int write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    // write may take only part of the bytes; the loop goes on with the rest.
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return 0;
}

}  // namespace glimra::posix
