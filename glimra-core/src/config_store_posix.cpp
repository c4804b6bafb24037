#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <fmt/format.h>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "glimra/utf8.h"
#include "posix_file.h"
#include "store_file.h"

namespace glimra::store_file {
namespace {

namespace fs = std::filesystem;
using posix::error_text;
using posix::UniqueFd;

// Bytes of a settings file we are willing to read. Real files are a few hundred kilobytes at
// most (500 check-ins); anything far larger is not a settings file.
constexpr off_t kMaxSettingsFileBytes = 16 * 1024 * 1024;

// Shared by every save of the process, so that two saves never pick the same temporary name.
std::atomic<std::uint64_t> temporary_name_counter{0};

std::string display(const fs::path& path) { return path.string(); }

std::expected<std::string, std::string> read_text(const fs::path& path) {
  const auto fail = [&](std::string_view error) {
    return std::unexpected(fmt::format("could not read {}: {}", display(path), error));
  };
  // Without O_NONBLOCK, opening a FIFO waits for a writer that may never come, and a status bar
  // would then pile up one blocked glimra per interval. Whatever is not a regular file (a FIFO,
  // a device such as /dev/zero) is refused before the first read.
  UniqueFd fd{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
  if (!fd) return fail(error_text(errno));
  struct stat status{};
  if (::fstat(fd.get(), &status) != 0) return fail(error_text(errno));
  if (S_ISDIR(status.st_mode)) return fail(error_text(EISDIR));
  if (!S_ISREG(status.st_mode)) return fail("not a regular file");
  if (status.st_size > kMaxSettingsFileBytes) return fail("file is too large");

  // Straight into the text, one byte more than the size: a file read whole in one call shows
  // its end in the next, and one that grew meanwhile still fits or makes room.
  std::string text(static_cast<std::size_t>(status.st_size) + 1, '\0');
  std::size_t length = 0;
  for (;;) {
    if (length == text.size()) {
      if (length > static_cast<std::size_t>(kMaxSettingsFileBytes)) {
        return fail("file is too large");
      }
      text.resize(length * 2);
    }
    const ssize_t count = ::read(fd.get(), text.data() + length, text.size() - length);
    if (count == 0) break;
    if (count < 0) {
      if (errno == EINTR) continue;
      return fail(error_text(errno));
    }
    length += static_cast<std::size_t>(count);
  }
  text.resize(length);
  if (length > static_cast<std::size_t>(kMaxSettingsFileBytes)) return fail("file is too large");
  if (!is_valid_utf8(text)) return fail("stream did not contain valid UTF-8");
  return text;
}

// A settings file that is a symbolic link (a dotfiles repository linked into place) is replaced
// where the link points: renaming over the link itself would turn it into a plain file, and the
// two copies would drift apart from then on. A link to a file that does not exist yet leads to
// where that file will be created. Chains are followed up to the system's own limit.
constexpr int kMaxLinkHops = 40;

std::expected<fs::path, std::string> link_target(const fs::path& path) {
  fs::path current = path;
  for (int hop = 0; hop < kMaxLinkHops; ++hop) {
    struct stat status{};
    // Nothing there, or nothing we may look at: the save itself reports what goes wrong.
    if (::lstat(current.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return current;
    std::error_code error;
    fs::path target = fs::read_symlink(current, error);
    if (error) {
      return std::unexpected(
          fmt::format("could not replace {}: {}", display(path), error.message()));
    }
    current = target.is_absolute() ? std::move(target) : current.parent_path() / target;
  }
  return std::unexpected(fmt::format("could not replace {}: {}", display(path), error_text(ELOOP)));
}

// The final component as the temporary and lock names use it.
std::string settings_file_name(const fs::path& path) {
  std::string name = path.filename().string();
  if (name.empty() || !is_valid_utf8(name)) return "config.json";
  return name;
}

// The folder that holds the file. A bare file name lives in the current folder; an empty path
// or a root has no parent.
std::optional<fs::path> parent_directory(const fs::path& path) {
  if (path.empty() || path == path.root_path()) return std::nullopt;
  return path.parent_path();
}

fs::path in_folder(const fs::path& folder, const std::string& name) {
  return folder.empty() ? fs::path{name} : folder / name;
}

struct TemporaryFile {
  fs::path path;
  UniqueFd fd;
};

std::expected<TemporaryFile, std::string> create_temporary_file(const fs::path& folder,
                                                                const std::string& name,
                                                                mode_t mode) {
  for (;;) {
    const std::uint64_t counter = temporary_name_counter.fetch_add(1);
    fs::path candidate = in_folder(folder, fmt::format(".{}.{}.{}.tmp", name, ::getpid(), counter));
    UniqueFd fd{::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode)};
    if (fd) return TemporaryFile{std::move(candidate), std::move(fd)};
    if (errno != EEXIST) {
      return std::unexpected(
          fmt::format("could not create temporary settings file: {}", error_text(errno)));
    }
  }
}

// The rename must survive a power cut too, which takes a flush of the folder's entry list.
// File systems that cannot flush a folder report an error we can do nothing about; the file
// itself is already replaced, so that is not a failure of the save.
void flush_folder(const fs::path& folder) {
  UniqueFd fd{::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  if (fd) ::fsync(fd.get());
}

// The replaced file keeps the permissions the user gave it; a new one gets the usual 0666
// less the umask.
mode_t mode_for_new_file(const fs::path& path) {
  struct stat status{};
  if (::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode)) {
    return status.st_mode & 07777;
  }
  return 0666;
}

}  // namespace

bool metadata_readable(const fs::path& path) {
  struct stat status{};
  return ::stat(path.c_str(), &status) == 0;
}

std::expected<std::string, std::string> read_settings_text(const fs::path& path) {
  return read_text(path);
}

std::expected<void, std::string> replace_settings_file(const fs::path& settings_path,
                                                       std::string_view text) {
  const auto target = link_target(settings_path);
  if (!target) return std::unexpected(target.error());
  const fs::path& path = *target;
  const auto folder = parent_directory(path);
  if (!folder) return std::unexpected(std::string{"configuration path has no parent directory"});
  if (!folder->empty()) {
    std::error_code error;
    fs::create_directories(*folder, error);
    if (error) {
      return std::unexpected(
          fmt::format("could not create {}: {}", display(*folder), error.message()));
    }
  }

  const mode_t mode = mode_for_new_file(path);
  auto temporary = create_temporary_file(*folder, settings_file_name(path), mode);
  if (!temporary) return std::unexpected(std::move(temporary.error()));
  const int fd = temporary->fd.get();
  // open() cuts the mode by the umask; a replaced file keeps its own mode exactly.
  if (mode != 0666) ::fchmod(fd, mode);

  // The text and its final line feed go out in two writes so that each failure has its message.
  std::string_view body = text;
  if (body.ends_with('\n')) body.remove_suffix(1);
  if (const int error = posix::write_all(fd, body)) {
    return std::unexpected(fmt::format("could not encode settings: {}", error_text(error)));
  }
  if (const int error = posix::write_all(fd, "\n")) {
    return std::unexpected(fmt::format("could not finish settings file: {}", error_text(error)));
  }
  if (::fsync(fd) != 0) {
    return std::unexpected(fmt::format("could not sync settings file: {}", error_text(errno)));
  }
  if (const int error = temporary->fd.close()) {
    return std::unexpected(fmt::format("could not sync settings file: {}", error_text(error)));
  }
  if (::rename(temporary->path.c_str(), path.c_str()) != 0) {
    return std::unexpected(
        fmt::format("could not replace {}: {}", display(settings_path), error_text(errno)));
  }
  flush_folder(*folder);
  return {};
}

// An advisory lock (flock). The folder is made first because on a first run several processes
// may all find no file, and without the lock each would write its defaults over the first save
// of another.
SaveLock::SaveLock(const fs::path& settings_path) {
  // Beside the file that is replaced, so that writers naming it through a link and writers
  // naming it directly take the same lock.
  const auto target = link_target(settings_path);
  if (!target) return;
  const fs::path& path = *target;
  const auto folder = parent_directory(path);
  if (!folder) return;
  if (!folder->empty()) {
    std::error_code ignored;  // the save reports a folder it cannot make
    fs::create_directories(*folder, ignored);
  }
  // Formatted rather than concatenated: GCC 12 at -O3 warns falsely about "." + text.
  const fs::path lock_path = in_folder(*folder, fmt::format(".{}.lock", settings_file_name(path)));
  UniqueFd fd{::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666)};
  if (!fd) return;
  while (::flock(fd.get(), LOCK_EX) != 0) {
    if (errno != EINTR) return;
  }
  handle_ = fd.release();
}

SaveLock::~SaveLock() {
  if (handle_ >= 0) ::close(static_cast<int>(handle_));
}

}  // namespace glimra::store_file
