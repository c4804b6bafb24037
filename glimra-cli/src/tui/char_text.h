#pragma once

// Texts typed one character at a time: the picker's filter and the settings editor. Positions
// count code points, so a multi-byte character is inserted, passed and removed whole.

#include <cstddef>
#include <string>
#include <string_view>

namespace glimra::tui {

// The UTF-8 bytes of `character`; a value that is no Unicode scalar (a surrogate, or above
// U+10FFFF) becomes U+FFFD, so the text always stays valid UTF-8.
std::string utf8_of(char32_t character);

// Characters in the text; a byte that does not decode counts as one character.
std::size_t char_count(std::string_view text);

// The byte offset at which character number `index` starts; the text's size past the end.
std::size_t char_offset(std::string_view text, std::size_t index);

}  // namespace glimra::tui
