#include "refresh_lock.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace glimra {

std::expected<std::optional<RefreshLock>, std::string> RefreshLock::try_lock(
    const std::filesystem::path& file) {
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    return std::unexpected(fmt::format("cannot open {}: {}", file.string(), std::strerror(errno)));
  }
  RefreshLock lock(fd);
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno == EWOULDBLOCK) return std::optional<RefreshLock>();
    return std::unexpected(fmt::format("cannot lock {}: {}", file.string(), std::strerror(errno)));
  }
  return std::optional<RefreshLock>(std::move(lock));
}

RefreshLock::RefreshLock(RefreshLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

RefreshLock::~RefreshLock() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace glimra
