/*
 * Encodes single characters as UTF-8 and turns character positions into byte offsets by decoding
 * from the start of the text, so a lookup takes longer the further in it lies.
 */
#include "tui/char_text.h"

#include "glimra/utf8.h"

namespace glimra::tui {
namespace {

constexpr char32_t kReplacementCharacter = 0xFFFD;

std::size_t char_length_at(std::string_view text, std::size_t offset) {
  // A byte that does not decode still has length 1, so the walk in char_offset keeps moving
  // forward.
  const auto decoded = decode_utf8_at(text, offset);
  return decoded ? decoded->length : 1;
}

}  // namespace

std::string utf8_of(char32_t character) {
  // Replaced before encoding, because the three-byte branch would otherwise encode a surrogate
  // like any other value.
  if ((character >= 0xD800 && character <= 0xDFFF) || character > 0x10FFFF) {
    character = kReplacementCharacter;
  }
  std::string bytes;
  if (character < 0x80) {
    bytes += static_cast<char>(character);
  } else if (character < 0x800) {
    bytes += static_cast<char>(0xC0 | (character >> 6));
    bytes += static_cast<char>(0x80 | (character & 0x3F));
  } else if (character < 0x10000) {
    // For example U+20AC gives E2 82 AC: the top 4 bits, then two groups of 6.
    bytes += static_cast<char>(0xE0 | (character >> 12));
    bytes += static_cast<char>(0x80 | ((character >> 6) & 0x3F));
    bytes += static_cast<char>(0x80 | (character & 0x3F));
  } else {
    bytes += static_cast<char>(0xF0 | (character >> 18));
    bytes += static_cast<char>(0x80 | ((character >> 12) & 0x3F));
    bytes += static_cast<char>(0x80 | ((character >> 6) & 0x3F));
    bytes += static_cast<char>(0x80 | (character & 0x3F));
  }
  return bytes;
}

std::size_t char_count(std::string_view text) { return count_code_points(text); }

std::size_t char_offset(std::string_view text, std::size_t index) {
  std::size_t offset = 0;
  // For the bytes 61 C3 A9, index 1 gives offset 1, and index 2 or more gives 3.
  for (std::size_t i = 0; i < index && offset < text.size(); ++i) {
    offset += char_length_at(text, offset);
  }
  return offset;
}

}  // namespace glimra::tui
