#pragma once

// Text from outside glimra (an event's title comes from whoever sent the invitation) put into a
// line that a terminal or a bar reads: its control characters become spaces, so that it can
// neither send escape sequences to the terminal nor break one update into several lines.

#include <string>
#include <string_view>

namespace glimra {

// Appends `text` with each control character (C0, DEL, C1, the line and paragraph separators
// U+2028 and U+2029) and each byte that is not UTF-8 replaced by one space; every other byte is
// kept. A character becomes one character, so widths counted in code points stay the same.
void append_on_one_line(std::string& out, std::string_view text);

std::string on_one_line(std::string_view text);

}  // namespace glimra
