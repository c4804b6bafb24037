#include "calendar_paths.h"

#include <fcntl.h>
#include <glob.h>
#include <unistd.h>

#include <algorithm>

#include "posix_file.h"

namespace glimra {

std::vector<std::filesystem::path> expand_path_glob(const std::filesystem::path& pattern) {
  std::vector<std::string> names;
  glob_t matches{};
  if (::glob(pattern.c_str(), GLOB_NOSORT, nullptr, &matches) == 0) {
    names.assign(matches.gl_pathv, matches.gl_pathv + matches.gl_pathc);
  }
  ::globfree(&matches);
  std::sort(names.begin(), names.end());
  return {names.begin(), names.end()};
}

// One read with the system's calls: a file stream would set up the C++ locales first, which
// costs a status run with calendars a twentieth of its time.
std::string read_display_name_file(const std::filesystem::path& folder) {
  const posix::UniqueFd descriptor(
      ::open((folder / "displayname").c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!descriptor) return {};
  std::string text(4096, '\0');
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t count = ::read(descriptor.get(), text.data() + done, text.size() - done);
    if (count <= 0) break;
    done += static_cast<std::size_t>(count);
  }
  text.resize(done);
  return text;
}

}  // namespace glimra
