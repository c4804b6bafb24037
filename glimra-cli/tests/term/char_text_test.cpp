/*
 * Checks two helpers for a one-line text field: turning a key or paste event into the text to
 * insert, and cutting columns off the front of a text. Both work on code points and display
 * columns, not on bytes.
 */
#include "term/char_text.h"

#include <gtest/gtest.h>

#include <vector>

namespace glimra::term {
namespace {

TEST(TypedText, PlainKeysTypeTheirCharacterAndPastesOneLine) {
  struct Case {
    std::string_view name;
    KeyEvent key;
    std::string_view typed;
  };
  // Shift is already part of the character, so it does not block typing, while Ctrl and Alt do.
  // Pastes lose line breaks and other controls, including U+0085, U+009B and the separators U+2028
  // and U+2029, because the result must stay on one line. Only the control itself goes: of an
  // escape sequence, the printable [1m remains.
  const std::vector<Case> cases{
      {.name = "a letter", .key = char_key('a'), .typed = "a"},
      {.name = "with shift", .key = char_key('A', {.shift = true}), .typed = "A"},
      {.name = "a wide character", .key = char_key(U'東'), .typed = "東"},
      {.name = "Ctrl+A", .key = char_key('a', {.ctrl = true}), .typed = ""},
      {.name = "Alt+a", .key = char_key('a', {.alt = true}), .typed = ""},
      {.name = "Ctrl+Space", .key = char_key(' ', {.ctrl = true}), .typed = ""},
      {.name = "ESC as a character", .key = char_key(0x1B), .typed = ""},
      {.name = "DEL as a character", .key = char_key(0x7F), .typed = ""},
      {.name = "CSI as a character", .key = char_key(0x9B), .typed = ""},
      {.name = "Enter", .key = special_key(KeyCode::Enter), .typed = ""},
      {.name = "line breaks", .key = paste_event("35.68,\r\n139.76\n"), .typed = "35.68,139.76"},
      {.name = "other controls",
       .key = paste_event("a\tb\x1b[1mc\x7f\u0085d\u2028e\u2029\xc2\x9b"),
       .typed = "ab[1mcde"},
      {.name = "everything else", .key = paste_event("é 東京 😀 ·"), .typed = "é 東京 😀 ·"},
      {.name = "bytes that are not UTF-8", .key = paste_event("a\xff\xc3"),
       .typed = "a\uFFFD\uFFFD"},
      {.name = "an empty paste", .key = paste_event(""), .typed = ""},
  };
  for (const Case& c : cases) EXPECT_EQ(typed_text(c.key), c.typed) << c.name;
}

TEST(TypedText, DropColumnsKeepsWideCharactersWhole) {
  struct Case {
    std::string_view text;
    std::size_t columns;
    std::string_view rest;
  };
  // Each of these characters takes two columns. Dropping three cuts through the second one, which
  // then goes whole, so four columns are gone and one character is left. Asking for more columns
  // than there are gives an empty text.
  const std::vector<Case> cases{
      {.text = "abcdef", .columns = 2, .rest = "cdef"},
      {.text = "東京都", .columns = 2, .rest = "京都"},
      {.text = "東京都", .columns = 3, .rest = "都"},
      {.text = "東京都", .columns = 9, .rest = ""},
      {.text = "ab", .columns = 0, .rest = "ab"},
  };
  for (const Case& c : cases) EXPECT_EQ(drop_columns(c.text, c.columns), c.rest) << c.text;
}

}  // namespace
}  // namespace glimra::term
