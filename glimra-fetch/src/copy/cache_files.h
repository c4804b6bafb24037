#pragma once

// The files of one address in the cache folder, and the safe ways to write them: a private
// folder, and files that appear whole (a temporary file beside the target, then a rename).

#include <cstdio>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace glimra::cache_files {

struct AddressFiles {
  std::filesystem::path copy;  // NAME.ics, the calendar's text
  std::filesystem::path info;  // NAME.json, validators and the last check
  std::filesystem::path lock;  // NAME.lock, held while one process refreshes
};

// NAME is the SHA-256 of the fetched form of the address, in lower-case hex: the same address
// always finds its files, and no file name tells what the address is.
AddressFiles address_files(const std::filesystem::path& cache_folder, std::string_view address);

// A regular file itself, not a link to one.
bool is_regular_file(const std::filesystem::path& file);

// Creates the folder and any missing parent with mode 0700, and makes the folder itself 0700
// whatever the umask. Errors name the folder.
std::expected<void, std::string> make_private_folder(const std::filesystem::path& folder);

// A file in the target's folder, mode 0600, that becomes the target only when committed; it is
// removed otherwise.
class PendingFile {
 public:
  static std::expected<PendingFile, std::string> create(const std::filesystem::path& target);
  PendingFile(PendingFile&& other) noexcept;
  PendingFile& operator=(PendingFile&&) = delete;
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;
  ~PendingFile();

  std::FILE* stream() const { return stream_; }
  // Flushes, syncs and renames over the target: a crash leaves the old file or the new one,
  // never a short one that validators would then call current.
  std::expected<void, std::string> commit();

 private:
  PendingFile(std::filesystem::path target, std::filesystem::path temporary, std::FILE* stream)
      : target_(std::move(target)), temporary_(std::move(temporary)), stream_(stream) {}

  std::filesystem::path target_;
  std::filesystem::path temporary_;
  std::FILE* stream_ = nullptr;
};

// The whole of `bytes` as the target, through a PendingFile.
std::expected<void, std::string> replace_file(const std::filesystem::path& target,
                                              std::string_view bytes);

}  // namespace glimra::cache_files
