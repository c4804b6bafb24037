#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <system_error>
#include <unistd.h>

#include "system/new_file.h"

namespace glimra {

void write_new_file(const std::string& path, std::string_view text) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return;
  bool written = true;
  while (written && !text.empty()) {
    const ssize_t count = ::write(fd, text.data(), text.size());
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) {
      written = false;
    } else {
      text.remove_prefix(static_cast<std::size_t>(count));
    }
  }
  if (::close(fd) != 0) written = false;
  if (written) return;
  // A half-written file would make every later load fail; without it the first load creates
  // the default file, as after any other failed copy.
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
}

}  // namespace glimra
