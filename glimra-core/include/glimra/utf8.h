#pragma once

// Small UTF-8 helpers. Texts in glimra are UTF-8; alignment counts code points, and the few
// places that look at single characters (white space, cursor movement) decode them here.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace glimra {

struct DecodedCodePoint {
  char32_t value;
  std::size_t length;  // bytes taken, 1 to 4
};

// The code point that starts at `offset`, or nothing when the bytes there are not well-formed
// UTF-8 (overlong forms, surrogates and values above U+10FFFF included).
std::optional<DecodedCodePoint> decode_utf8_at(std::string_view text, std::size_t offset);

bool is_valid_utf8(std::string_view text);

// How many bytes at `offset` one U+FFFD stands for where the bytes there are not well-formed:
// the longest start of a sequence that could still have become a character, else the one byte
// (the Unicode standard's "maximal subpart", which browsers and Python's decoder replace too).
std::size_t ill_formed_utf8_length(std::string_view text, std::size_t offset);

// The UTF-8 replacement character, U+FFFD.
inline constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

// Appends `text` with every ill-formed sequence replaced by U+FFFD, so that a stray byte from a
// file name or another program costs one character instead of the whole text.
void append_valid_utf8(std::string& out, std::string_view text);
std::string to_valid_utf8(std::string_view text);

// Code points in a valid UTF-8 text; each invalid byte counts as one.
std::size_t count_code_points(std::string_view text);

// The characters of the Unicode White_Space property.
bool is_unicode_white_space(char32_t c);

// The text without leading and trailing Unicode white space. Bytes that do not decode are
// never white space.
std::string_view trim_unicode_white_space(std::string_view text);

// `text` equals `lower` (lower-case ASCII) when its ASCII capitals are read as small letters:
// "OFF" and "Inf" as "off" and "inf". Other characters must match exactly.
bool equals_ignoring_ascii_case(std::string_view text, std::string_view lower);

}  // namespace glimra
