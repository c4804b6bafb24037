/*
 * Takes a snapshot of a file's identity, size and times through stat, which follows symbolic
 * links, so the stamp is that of the target; any failure of the call gives nullopt, not just a
 * missing file.
 */
#include <sys/stat.h>

#include "glimra/settings_reload.h"

namespace glimra {
namespace {

// 2 s and 5 ns become 2000000005.
std::int64_t nanoseconds_of(const timespec& time) {
  return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

}  // namespace

std::optional<FileStamp> file_stamp(const std::filesystem::path& path) {
  struct stat status{};
  if (::stat(path.c_str(), &status) != 0) return std::nullopt;
#if defined(__APPLE__)
  const timespec& modified = status.st_mtimespec;
  const timespec& changed = status.st_ctimespec;
#else
  const timespec& modified = status.st_mtim;
  const timespec& changed = status.st_ctim;
#endif
  return FileStamp{
      .device = static_cast<std::uint64_t>(status.st_dev),
      .inode = static_cast<std::uint64_t>(status.st_ino),
      .size = static_cast<std::int64_t>(status.st_size),
      .modified_ns = nanoseconds_of(modified),
      .changed_ns = nanoseconds_of(changed),
  };
}

}  // namespace glimra
