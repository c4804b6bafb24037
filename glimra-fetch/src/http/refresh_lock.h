#pragma once

// One refresh at a time per address, across processes: an flock on a lock file beside the copy.
// The lock file stays; removing it would let two processes lock two different files.

#include <expected>
#include <filesystem>
#include <optional>
#include <string>

namespace glimra {

class RefreshLock {
 public:
  // Takes the lock without waiting; nothing when another open of the file holds it. The lock
  // goes with the object, or with the process however it ends.
  static std::expected<std::optional<RefreshLock>, std::string> try_lock(
      const std::filesystem::path& file);
  RefreshLock(RefreshLock&& other) noexcept;
  RefreshLock& operator=(RefreshLock&&) = delete;
  RefreshLock(const RefreshLock&) = delete;
  RefreshLock& operator=(const RefreshLock&) = delete;
  ~RefreshLock();

 private:
  explicit RefreshLock(int fd) : fd_(fd) {}
  int fd_ = -1;
};

}  // namespace glimra
