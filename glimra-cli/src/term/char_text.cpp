/*
 * Converts between code points and UTF-8 and walks edited text by character or by terminal column.
 * Decoding goes through code_point_at, and a byte it rejects counts as one character, so the loops
 * still move forward on malformed input. typed_text builds on utf8_of to turn a key event into
 * text.
 */
#include "char_text.h"

#include "code_point.h"
#include "text_columns.h"

namespace glimra::term {
namespace {

constexpr char32_t kReplacementCharacter = 0xFFFD;
constexpr char32_t kLineSeparator = 0x2028;
constexpr char32_t kParagraphSeparator = 0x2029;

// Also gives 1 at or past the end of the text, so callers check the offset first.
std::size_t char_length_at(std::string_view text, std::size_t offset) {
  const auto decoded = code_point_at(text, offset);
  return decoded ? decoded->length : 1;
}

}  // namespace

std::string utf8_of(char32_t character) {
  if ((character >= 0xD800 && character <= 0xDFFF) || character > 0x10FFFF) {
    character = kReplacementCharacter;
  }
  std::string bytes;
  if (character < 0x80) {
    bytes += static_cast<char>(character);
  } else if (character < 0x800) {
    // U+00E9 takes this branch: 0xE9 >> 6 is 3, giving 0xC3, and the low six bits 0x29 give 0xA9.
    bytes += static_cast<char>(0xC0 | (character >> 6));
    bytes += static_cast<char>(0x80 | (character & 0x3F));
  } else if (character < 0x10000) {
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

std::size_t char_offset(std::string_view text, std::size_t index) {
  std::size_t offset = 0;
  for (std::size_t i = 0; i < index && offset < text.size(); ++i) {
    offset += char_length_at(text, offset);
  }
  return offset;
}

// With columns 2 and "a" before a wide character, the first cut removes only "a", one column, and
// the second removes the wide character. A text narrower than the edge is already empty by then,
// so the second cut finds nothing.
std::string_view drop_columns(std::string_view text, std::size_t columns) {
  const std::string_view dropped = take_columns(text, columns);
  text.remove_prefix(dropped.size());
  // Short of the edge only when the next character is wide: it cannot be cut in half.
  if (display_width(dropped) < columns) text.remove_prefix(take_columns(text, 2).size());
  return text;
}

bool is_control_character(char32_t character) {
  return character < 0x20 || (character >= 0x7F && character <= 0x9F);
}

std::string typed_text(const KeyEvent& key) {
  if (key.code == KeyCode::Char) {
    if (key.modifiers.ctrl || key.modifiers.alt || is_control_character(key.character)) return {};
    return utf8_of(key.character);
  }
  if (key.code != KeyCode::Paste) return {};
  std::string line;
  for (std::size_t offset = 0; offset < key.text.size();) {
    const auto decoded = code_point_at(key.text, offset);
    if (!decoded) {
      line += utf8_of(kReplacementCharacter);
      ++offset;
      continue;
    }
    const char32_t character = decoded->value;
    // The two Unicode separators break lines but lie outside the control ranges, so they are
    // tested by value.
    if (!is_control_character(character) && character != kLineSeparator &&
        character != kParagraphSeparator) {
      line.append(key.text, offset, decoded->length);
    }
    offset += decoded->length;
  }
  return line;
}

}  // namespace glimra::term
