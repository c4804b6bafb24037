/*
 * Names the cache files of an address, prepares their private folder and replaces files so that a
 * reader sees either the old content or the new. A PendingFile is created beside its target,
 * written through its stream and then committed; dropped before that, it deletes its temporary
 * file.
 */
#include "cache_files.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <nettle/sha2.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <utility>

#include "address_text.h"

namespace glimra::cache_files {
namespace {

// The error number is passed in because cleanup calls made before the message is built may change
// errno.
std::string failure(std::string_view what, const std::filesystem::path& path, int error) {
  return fmt::format("cannot {} {}: {}", what, path.string(), std::strerror(error));
}

std::string sha256_hex(std::string_view bytes) {
  sha256_ctx context{};
  sha256_init(&context);
  sha256_update(&context, bytes.size(), reinterpret_cast<const std::uint8_t*>(bytes.data()));
  std::array<std::uint8_t, SHA256_DIGEST_SIZE> digest{};
  sha256_digest(&context, digest.size(), digest.data());
  std::string hex;
  for (auto byte : digest) hex += fmt::format("{:02x}", byte);
  return hex;
}

}  // namespace

// The status is that of the path itself, so a symbolic link does not count, and neither does a
// path that cannot be examined.
bool is_regular_file(const std::filesystem::path& file) {
  std::error_code ignored;
  return std::filesystem::is_regular_file(std::filesystem::symlink_status(file, ignored));
}

AddressFiles address_files(const std::filesystem::path& cache_folder, std::string_view address) {
  // Hashing the fetched form gives webcal and https one name. Other differences in spelling, even
  // HTTPS for https, give another.
  const auto name = sha256_hex(address_text::fetched_address(address));
  return {.copy = cache_folder / (name + ".ics"),
          .info = cache_folder / (name + ".json"),
          .lock = cache_folder / (name + ".lock")};
}

std::expected<void, std::string> make_private_folder(const std::filesystem::path& folder) {
  // Parents first, each created private; existing parents are left as they are.
  std::filesystem::path partial;
  for (const auto& part : folder) {
    partial /= part;
    if (::mkdir(partial.c_str(), 0700) == 0 || errno == EEXIST) continue;
    const int error = errno;
    // Some file systems answer an existing folder with EACCES or EROFS instead.
    std::error_code ignored;
    if (!std::filesystem::is_directory(partial, ignored)) {
      return std::unexpected(failure("create the folder", partial, error));
    }
  }
  // mkdir also reports EEXIST for a plain file, so the type is checked here. stat follows links,
  // which lets the folder be a link to a directory.
  struct stat status {};
  if (::stat(folder.c_str(), &status) != 0) {
    return std::unexpected(failure("read the folder", folder, errno));
  }
  if (!S_ISDIR(status.st_mode)) {
    return std::unexpected(failure("use the folder", folder, ENOTDIR));
  }
  if ((status.st_mode & 07777) != 0700 && ::chmod(folder.c_str(), 0700) != 0) {
    return std::unexpected(failure("restrict the folder", folder, errno));
  }
  return {};
}

std::expected<PendingFile, std::string> PendingFile::create(const std::filesystem::path& target) {
  // The temporary file shares the target's folder because rename cannot cross file systems.
  // mkostemp writes the chosen name over the X characters in the string.
  std::string pattern = (target.parent_path() / ("." + target.filename().string() + ".XXXXXX"));
  // mkostemp makes the file 0600 whatever the umask.
  const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) return std::unexpected(failure("create a file in", target.parent_path(), errno));
  std::FILE* stream = ::fdopen(fd, "wb");
  if (stream == nullptr) {
    const int error = errno;
    ::close(fd);
    ::unlink(pattern.c_str());
    return std::unexpected(failure("write", pattern, error));
  }
  return PendingFile(target, pattern, stream);
}

// The moved-from object is left without a stream, so its destructor does not delete the file that
// now belongs to the new one.
PendingFile::PendingFile(PendingFile&& other) noexcept
    : target_(std::move(other.target_)),
      temporary_(std::move(other.temporary_)),
      stream_(std::exchange(other.stream_, nullptr)) {}

PendingFile::~PendingFile() {
  if (stream_ == nullptr) return;
  std::fclose(stream_);
  ::unlink(temporary_.c_str());
}

std::expected<void, std::string> PendingFile::commit() {
  // Taking the stream first leaves the destructor nothing to do, which also means commit may be
  // called only once.
  std::FILE* stream = std::exchange(stream_, nullptr);
  int error = 0;
  // The data is forced to disk before the rename, so that a crash cannot leave the target's name
  // on an incomplete file.
  if (std::fflush(stream) != 0 || ::fsync(::fileno(stream)) != 0) error = errno;
  if (std::fclose(stream) != 0 && error == 0) error = errno;
  // The rename runs only if everything before it succeeded; on a failure the old target stays.
  if (error == 0 && ::rename(temporary_.c_str(), target_.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlink(temporary_.c_str());
    return std::unexpected(failure("write", target_, error));
  }
  return {};
}

std::expected<void, std::string> replace_file(const std::filesystem::path& target,
                                              std::string_view bytes) {
  auto file = PendingFile::create(target);
  if (!file) return std::unexpected(file.error());
  // On a short write, returning destroys the pending file and so removes the temporary one.
  if (std::fwrite(bytes.data(), 1, bytes.size(), file->stream()) != bytes.size()) {
    return std::unexpected(failure("write", target, errno));
  }
  return file->commit();
}

}  // namespace glimra::cache_files
