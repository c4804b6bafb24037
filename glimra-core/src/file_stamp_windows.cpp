/*
 * Builds the stamp from one open handle, so both queries describe the same file even if the path
 * is replaced between them; failure of the open or of either query gives nullopt.
 */
#include <windows.h>

#include "glimra/settings_reload.h"
#include "windows_file.h"

namespace glimra {

std::optional<FileStamp> file_stamp(const std::filesystem::path& path) {
  const windows::UniqueHandle file = windows::open_for_reading(path.c_str());
  if (!file) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION information{};
  FILE_BASIC_INFO times{};
  if (!::GetFileInformationByHandle(file.get(), &information) ||
      !::GetFileInformationByHandleEx(file.get(), FileBasicInfo, &times, sizeof times)) {
    return std::nullopt;
  }
  // Index and size arrive as 32-bit halves: high 1 and low 0 give 4294967296.
  return FileStamp{
      .device = information.dwVolumeSerialNumber,
      .inode = static_cast<std::uint64_t>(information.nFileIndexHigh) << 32 |
               information.nFileIndexLow,
      .size = static_cast<std::int64_t>(information.nFileSizeHigh) << 32 |
              information.nFileSizeLow,
      .modified_ns = windows::unix_nanoseconds(times.LastWriteTime.QuadPart),
      .changed_ns = windows::unix_nanoseconds(times.ChangeTime.QuadPart),
  };
}

}  // namespace glimra
