#include <windows.h>

#include <fmt/format.h>

#include "glimra/utf8_path.h"
#include "windows_file.h"
#include "zone_file.h"

namespace glimra::zone_file {
namespace {

std::optional<BY_HANDLE_FILE_INFORMATION> regular_file_information(HANDLE file) {
  BY_HANDLE_FILE_INFORMATION information{};
  if (!::GetFileInformationByHandle(file, &information)) return std::nullopt;
  if ((information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return std::nullopt;
  return information;
}

long long size_of(const BY_HANDLE_FILE_INFORMATION& information) {
  return static_cast<long long>(information.nFileSizeHigh) << 32 | information.nFileSizeLow;
}

}  // namespace

std::optional<std::string> read_small_file(const std::string& path) {
  const windows::UniqueHandle file = windows::open_for_reading(utf8_path(path).c_str());
  if (!file) return std::nullopt;
  const auto information = regular_file_information(file.get());
  if (!information || size_of(*information) > kMaxZoneFileBytes) return std::nullopt;
  std::string bytes(static_cast<std::size_t>(size_of(*information)), '\0');
  std::size_t done = 0;
  while (done < bytes.size()) {
    DWORD count = 0;
    if (!::ReadFile(file.get(), bytes.data() + done, static_cast<DWORD>(bytes.size() - done),
                    &count, nullptr) ||
        count == 0) {
      return std::nullopt;
    }
    done += count;
  }
  return bytes;
}

std::optional<std::string> file_key(const std::string& path) {
  const windows::UniqueHandle file = windows::open_for_reading(utf8_path(path).c_str());
  if (!file) return std::nullopt;
  const auto information = regular_file_information(file.get());
  if (!information) return std::nullopt;
  const long long written = static_cast<long long>(information->ftLastWriteTime.dwHighDateTime)
                                << 32 |
                            information->ftLastWriteTime.dwLowDateTime;
  return fmt::format("{}\n{}:{}:{}:{}:{}", path, information->dwVolumeSerialNumber,
                     information->nFileIndexHigh, information->nFileIndexLow,
                     size_of(*information), written);
}

}  // namespace glimra::zone_file
