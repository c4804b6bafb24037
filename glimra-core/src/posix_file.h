#pragma once

// Thin wrappers over the POSIX calls the settings store needs. The store wants the exact
// operating-system error texts and control over create-new, fsync and rename, which
// std::fstream does not give.

#include <string>
#include <string_view>
#include <utility>

namespace glimra::posix {

// The description of an errno value, as the messages show it.
std::string error_text(int error_number);

class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) reset(std::exchange(other.fd_, -1));
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd() { reset(); }

  int get() const { return fd_; }
  // Hands the descriptor over to the caller, who closes it.
  int release() { return std::exchange(fd_, -1); }
  explicit operator bool() const { return fd_ >= 0; }
  void reset(int fd = -1);
  // Closes now and reports the result, for writers that must know the data is out.
  int close();

 private:
  int fd_ = -1;
};

// Writes every byte, retrying after interruptions. Returns 0 or an errno value.
int write_all(int fd, std::string_view bytes);

}  // namespace glimra::posix
