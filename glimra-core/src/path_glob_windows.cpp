#include "path_glob.h"

namespace glimra {

// The Windows program reads no calendars itself (it shows the calendar tool's events), so a
// pattern in calendars.json matches nothing there.
std::vector<std::filesystem::path> expand_path_glob(const std::filesystem::path&) { return {}; }

}  // namespace glimra
