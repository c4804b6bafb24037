/*
 * Answers where an address's copy lives and what is known about it, by joining the hashed file
 * names with the stored info record. It only reads the disk and never creates a folder or file.
 */
#include "cache_files.h"
#include "copy_info.h"
#include "glimra/address_fetch.h"

namespace glimra {

std::filesystem::path address_cache_folder(const std::filesystem::path& xdg_cache_home,
                                           const std::filesystem::path& home) {
  const auto base = xdg_cache_home.is_absolute() ? xdg_cache_home : home / ".cache";
  return base / "glimra" / "addresses";
}

std::filesystem::path address_copy_path(const std::filesystem::path& cache_folder,
                                        std::string_view address) {
  return cache_files::address_files(cache_folder, address).copy;
}

std::optional<AddressCopyInfo> read_address_copy_info(const std::filesystem::path& cache_folder,
                                                      std::string_view address) {
  const auto files = cache_files::address_files(cache_folder, address);
  // The copy decides: an info file without a copy beside it counts as nothing.
  if (!cache_files::is_regular_file(files.copy)) return std::nullopt;
  AddressCopyInfo info{.file = files.copy};
  // When no info can be read, the copy is still reported, without validators and with checked_at
  // at the epoch, so it looks long unchecked.
  if (auto stored = copy_info::read_info(files.info)) {
    info.etag = std::move(stored->etag);
    info.last_modified = std::move(stored->last_modified);
    info.checked_at = stored->checked_at;
    info.error = std::move(stored->error);
  }
  return info;
}

}  // namespace glimra
