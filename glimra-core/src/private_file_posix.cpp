/*
 * Reads a file in one piece, and replaces one by writing a temporary file beside it and renaming
 * that over it, so that a reader finds the old text or the new, not half of one.
 */
#include "glimra/private_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <system_error>

#include "posix_file.h"

namespace glimra {

std::optional<std::string> read_whole_file(const std::filesystem::path& file) {
  const posix::UniqueFd descriptor(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
  if (!descriptor) return std::nullopt;
  struct stat status{};
  std::string text;
  // A file that opens but is empty, or whose size cannot be had, gives an empty string rather than
  // nothing.
  if (::fstat(descriptor.get(), &status) == 0 && status.st_size > 0) {
    const auto read_whole = [&](char* data, std::size_t size) {
      std::size_t done = 0;
      while (done < size) {
        const ssize_t count = ::read(descriptor.get(), data + done, size - done);
        if (count <= 0) break;
        done += static_cast<std::size_t>(count);
      }
      return done;
    };
    // The returned count becomes the string's length, so a file that shrank meanwhile leaves no
    // unread tail.
    text.resize_and_overwrite(static_cast<std::size_t>(status.st_size), read_whole);
  }
  return text;
}

void replace_private_file(const std::filesystem::path& file, std::string_view text) {
  std::error_code error;
  std::filesystem::create_directories(file.parent_path(), error);
  ::chmod(file.parent_path().c_str(), 0700);
  // In the same directory, because rename cannot cross file systems; mkstemp fills in the X's in
  // place.
  std::string temporary = file.string() + ".XXXXXX";
  posix::UniqueFd descriptor(::mkstemp(temporary.data()));  // mode 0600
  if (!descriptor) return;
  const bool written = posix::write_all(descriptor.get(), text) == 0;
  const bool closed = descriptor.close() == 0;
  if (!written || !closed || ::rename(temporary.c_str(), file.c_str()) != 0) {
    ::unlink(temporary.c_str());
  }
}

}  // namespace glimra
