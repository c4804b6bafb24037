#pragma once

#include <optional>
#include <string_view>

namespace glimra {

// The IANA zone that Outlook's Windows zone name stands for ("W. Europe Standard Time" is
// "Europe/Berlin"), from CLDR's table of the build machine; nothing for another name.
std::optional<std::string_view> iana_zone_of_windows_name(std::string_view windows_name);

}  // namespace glimra
