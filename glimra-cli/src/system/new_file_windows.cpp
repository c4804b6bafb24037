/*
 * Creates the file, writes the text in as many rounds as WriteFile needs, and deletes the file
 * again when a write or the close fails.
 */
#include <windows.h>

#include "glimra/utf8_path.h"
#include "system/new_file.h"

namespace glimra {

void write_new_file(const std::string& path, std::string_view text) {
  const std::filesystem::path file_path = utf8_path(path);
  const HANDLE file = ::CreateFileW(file_path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  bool written = true;
  while (written && !text.empty()) {
    DWORD count = 0;
    written = ::WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &count, nullptr) &&
              count > 0;
    text.remove_prefix(written ? count : 0);
  }
  // The handle was opened with share mode 0, so it has to be closed before DeleteFileW can remove
  // the file.
  if (!::CloseHandle(file)) written = false;
  // A half-written file would make every later load fail.
  if (!written) ::DeleteFileW(file_path.c_str());
}

}  // namespace glimra
