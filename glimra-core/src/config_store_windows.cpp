/*
 * Reads and replaces a settings file on Windows and provides a lock for savers. A replacement does
 * not edit the target in place: the text goes to a temporary file, which is flushed, closed and
 * then moved over the target, so a failure before the move leaves the old file as it was. The
 * replacement does not take the lock itself, so a caller that needs savers kept apart must hold a
 * SaveLock around it.
 */
#include <windows.h>

#include <atomic>
#include <fmt/format.h>
#include <optional>
#include <string>
#include <thread>

#include "glimra/utf8.h"
#include "glimra/wide_text.h"
#include "store_file.h"
#include "windows_file.h"

namespace glimra::store_file {
namespace {

namespace fs = std::filesystem;
using windows::UniqueHandle;

// Bytes of a settings file we are willing to read; see the POSIX twin.
constexpr long long kMaxSettingsFileBytes = 16 * 1024 * 1024;

// An indexer, an antivirus or a reader without delete sharing may hold the file for a moment,
// and the replacement is then refused; it is tried again for about a second.
constexpr int kReplaceAttempts = 20;
constexpr std::chrono::milliseconds kReplaceRetryWait{50};

std::atomic<std::uint64_t> temporary_name_counter{0};

std::string display(const fs::path& path) { return path.string(); }

std::string last_error_text() { return windows_error_text(::GetLastError()); }

// WriteFile may take fewer bytes than offered, so only the count it reports is dropped from the
// front. Chunks stop at 1 MiB, which keeps the length inside a DWORD: 2.5 MiB takes three writes
// if each is taken whole.
bool write_all(HANDLE file, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD written = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1 << 20));
    if (!::WriteFile(file, bytes.data(), chunk, &written, nullptr)) return false;
    bytes.remove_prefix(written);
  }
  return true;
}

bool is_transient_refusal(DWORD error) {
  return error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION ||
         error == ERROR_LOCK_VIOLATION;
}

}  // namespace

bool metadata_readable(const fs::path& path) {
  return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::expected<std::string, std::string> read_settings_text(const fs::path& path) {
  const auto fail = [&](std::string_view error) {
    return std::unexpected(fmt::format("could not read {}: {}", display(path), error));
  };
  const UniqueHandle file = windows::open_for_reading(path.c_str());
  if (!file) return fail(last_error_text());
  // Only a file on disk: a pipe, a console or a device is refused before the first read.
  BY_HANDLE_FILE_INFORMATION information{};
  if (::GetFileType(file.get()) != FILE_TYPE_DISK ||
      !::GetFileInformationByHandle(file.get(), &information) ||
      (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return fail("not a regular file");
  }
  const long long size =
      static_cast<long long>(information.nFileSizeHigh) << 32 | information.nFileSizeLow;
  if (size > kMaxSettingsFileBytes) return fail("file is too large");

  // The spare byte lets an unchanged file end without growing the buffer: 100 bytes go into 101,
  // and the next read returns 0. It also keeps the size above zero for an empty file, so doubling
  // works if the file grows meanwhile.
  std::string text(static_cast<std::size_t>(size) + 1, '\0');
  std::size_t length = 0;
  for (;;) {
    if (length == text.size()) {
      if (length > static_cast<std::size_t>(kMaxSettingsFileBytes)) {
        return fail("file is too large");
      }
      text.resize(length * 2);
    }
    DWORD count = 0;
    if (!::ReadFile(file.get(), text.data() + length, static_cast<DWORD>(text.size() - length),
                    &count, nullptr)) {
      return fail(last_error_text());
    }
    if (count == 0) break;
    length += count;
  }
  text.resize(length);
  if (length > static_cast<std::size_t>(kMaxSettingsFileBytes)) return fail("file is too large");
  if (!is_valid_utf8(text)) return fail("stream did not contain valid UTF-8");
  return text;
}

std::expected<void, std::string> replace_settings_file(const fs::path& path,
                                                       std::string_view text) {
  if (path.empty() || !path.has_filename()) {
    return std::unexpected(std::string{"configuration path has no parent directory"});
  }
  const fs::path folder = path.parent_path();
  if (!folder.empty()) {
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) {
      return std::unexpected(
          fmt::format("could not create {}: {}", display(folder), error.message()));
    }
  }

  fs::path temporary;
  UniqueHandle file;
  // CREATE_NEW does not open an existing file, so a leftover with the same name only moves the
  // loop on to the next counter value. Any other error ends it.
  while (!file) {
    const std::wstring name = L"." + path.filename().wstring() + L"." +
                              std::to_wstring(::GetCurrentProcessId()) + L"." +
                              std::to_wstring(temporary_name_counter++) + L".tmp";
    // Staying in the target's folder keeps the later move on one volume; MoveFileExW is not given
    // MOVEFILE_COPY_ALLOWED and would fail across volumes.
    temporary = folder / name;
    file.reset(::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                             FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file && ::GetLastError() != ERROR_FILE_EXISTS) {
      return std::unexpected(
          fmt::format("could not create temporary settings file: {}", last_error_text()));
    }
  }
  const auto abandon = [&](std::string message) {
    // Opened with no sharing, the file cannot be deleted until this handle is closed. Callers
    // build the message first, so these calls cannot overwrite the error it reports.
    file.reset();
    ::DeleteFileW(temporary.c_str());
    return std::unexpected(std::move(message));
  };

  std::string_view body = text;
  // At most one newline is taken off and one is written back: "a" and "a\n" both store "a\n", and
  // empty text stores a lone newline.
  if (body.ends_with('\n')) body.remove_suffix(1);
  if (!write_all(file.get(), body)) {
    return abandon(fmt::format("could not encode settings: {}", last_error_text()));
  }
  if (!write_all(file.get(), "\n")) {
    return abandon(fmt::format("could not finish settings file: {}", last_error_text()));
  }
  if (!::FlushFileBuffers(file.get())) {
    return abandon(fmt::format("could not sync settings file: {}", last_error_text()));
  }
  // The move would be refused with a sharing violation while this unshared handle is open.
  file.reset();

  for (int attempt = 1;; ++attempt) {
    if (::MoveFileExW(temporary.c_str(), path.c_str(),
                      MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      return {};
    }
    const DWORD error = ::GetLastError();
    // Twenty attempts have 19 waits of 50 ms between them, about 950 ms besides the calls
    // themselves.
    if (!is_transient_refusal(error) || attempt == kReplaceAttempts) {
      return abandon(
          fmt::format("could not replace {}: {}", display(path), windows_error_text(error)));
    }
    std::this_thread::sleep_for(kReplaceRetryWait);
  }
}

// A byte-range lock (LockFileEx), which Windows enforces; it is given back explicitly before
// the handle is closed.
SaveLock::SaveLock(const fs::path& settings_path) {
  if (settings_path.empty() || !settings_path.has_filename()) return;
  const fs::path folder = settings_path.parent_path();
  if (!folder.empty()) {
    std::error_code ignored;  // the save reports a folder it cannot make
    fs::create_directories(folder, ignored);
  }
  const fs::path lock_path = folder / (L"." + settings_path.filename().wstring() + L".lock");
  // Full sharing lets a second saver open the same file and wait at the lock instead of failing
  // here.
  UniqueHandle file{::CreateFileW(lock_path.c_str(), GENERIC_READ | GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr)};
  if (!file) return;
  OVERLAPPED from_start{};
  // Without LOCKFILE_FAIL_IMMEDIATELY this waits until the holder lets go. One byte at offset 0 is
  // enough, and it may lie past the end of an empty file.
  if (!::LockFileEx(file.get(), LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &from_start)) return;
  handle_ = reinterpret_cast<std::intptr_t>(file.release());
}

SaveLock::~SaveLock() {
  if (handle_ == -1) return;
  const auto file = reinterpret_cast<HANDLE>(handle_);
  OVERLAPPED from_start{};
  ::UnlockFileEx(file, 0, 1, 0, &from_start);
  ::CloseHandle(file);
}

}  // namespace glimra::store_file
