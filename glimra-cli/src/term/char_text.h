#pragma once

// Texts typed one character at a time: the picker's filter and the settings editor. Positions
// count code points, so a multi-byte character is inserted, passed and removed whole.

#include <cstddef>
#include <string>
#include <string_view>

#include "key_event.h"

namespace glimra::term {

// The UTF-8 bytes of `character`; a value that is no Unicode scalar (a surrogate, or above
// U+10FFFF) becomes U+FFFD, so the text always stays valid UTF-8.
std::string utf8_of(char32_t character);

// The byte offset at which character number `index` starts; the text's size past the end.
std::size_t char_offset(std::string_view text, std::size_t index);

// The text without its first `columns` terminal columns; a wide character across that edge goes
// whole. Shows the end of a typed text that has grown past its field.
std::string_view drop_columns(std::string_view text, std::size_t columns);

// C0, DEL and C1: typed or pasted, these are never part of a value.
bool is_control_character(char32_t character);

// What a key puts into a filter or an editor: the character of a plain key press, or a pasted
// text as one line (line breaks and other control characters dropped, each byte that is not
// UTF-8 as U+FFFD). Nothing for every other key, letters held with Ctrl or Alt included: those
// are commands, and a command the text does not know must not type its letter.
std::string typed_text(const KeyEvent& key);

}  // namespace glimra::term
