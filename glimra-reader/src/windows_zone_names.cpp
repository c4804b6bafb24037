/*
 * Looks a Windows zone name up in a table compiled in from an include, row by row and by exact
 * comparison, case and spaces included.
 */
#include "windows_zone_names.h"

#include <algorithm>
#include <iterator>

namespace glimra {
namespace {

struct WindowsZoneName {
  std::string_view windows;
  std::string_view iana;
};

constexpr WindowsZoneName kWindowsZoneNames[] = {
#include "windows_zone_table.inc"
};

}  // namespace

std::optional<std::string_view> iana_zone_of_windows_name(std::string_view windows_name) {
  const auto* found =
      std::find_if(std::begin(kWindowsZoneNames), std::end(kWindowsZoneNames),
                   [&](const WindowsZoneName& row) { return row.windows == windows_name; });
  if (found == std::end(kWindowsZoneNames)) return std::nullopt;
  // The view points into the static table, so it does not depend on the argument's lifetime.
  return found->iana;
}

}  // namespace glimra
