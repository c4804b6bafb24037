#pragma once

// A Windows file handle closed on every way out, for the store and the zone files.

#include <windows.h>

#include <utility>

namespace glimra::windows {

class UniqueHandle {
 public:
  UniqueHandle() = default;
  explicit UniqueHandle(HANDLE handle) : handle_(handle) {}
  UniqueHandle(UniqueHandle&& other) noexcept
      : handle_(std::exchange(other.handle_, INVALID_HANDLE_VALUE)) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    if (this != &other) reset(std::exchange(other.handle_, INVALID_HANDLE_VALUE));
    return *this;
  }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  ~UniqueHandle() { reset(); }

  HANDLE get() const { return handle_; }
  explicit operator bool() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
  void reset(HANDLE handle = INVALID_HANDLE_VALUE) {
    if (*this) ::CloseHandle(handle_);
    handle_ = handle;
  }
  HANDLE release() { return std::exchange(handle_, INVALID_HANDLE_VALUE); }

 private:
  HANDLE handle_ = INVALID_HANDLE_VALUE;
};

// Opens an existing file for reading. Others may read, write, rename and delete it meanwhile, so
// that a reader never holds up a writer's replacement. Folders open too (to be told apart).
inline UniqueHandle open_for_reading(const wchar_t* path) {
  return UniqueHandle{::CreateFileW(path, GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr)};
}

// Nanoseconds since 1970 of a FILETIME (100 ns units since 1601).
inline long long unix_nanoseconds(long long filetime) {
  constexpr long long kUnixEpochIn100ns = 116'444'736'000'000'000LL;
  return (filetime - kUnixEpochIn100ns) * 100;
}

}  // namespace glimra::windows
