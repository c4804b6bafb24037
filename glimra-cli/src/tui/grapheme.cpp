/*
 * Splits UTF-8 text into grapheme clusters, each with the bytes to draw and the number of cells it
 * takes. GraphemeReader::next takes a short path for plain ASCII and otherwise asks utf8proc where
 * the cluster ends, filling a fixed-size Symbol on the way. The reader's offset moves past the
 * whole cluster even when the Symbol could not hold all of it, so the next call starts on a
 * cluster boundary.
 */
#include "tui/grapheme.h"

#include <algorithm>

#include <utf8proc.h>

#include "glimra/utf8.h"

namespace glimra::tui {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

struct CodePoint {
  char32_t value;
  std::size_t length;
};

CodePoint code_point_at(std::string_view text, std::size_t offset) {
  const auto decoded = decode_utf8_at(text, offset);
  // Length 1 skips just the bad byte, so decoding resumes at the very next one.
  if (!decoded) return {kReplacement, 1};
  return {decoded->value, decoded->length};
}

std::uint8_t columns_of(char32_t code_point) {
  const int width = utf8proc_charwidth(static_cast<utf8proc_int32_t>(code_point));
  // The clamp also keeps the cast to an unsigned byte from wrapping on a negative width.
  return static_cast<std::uint8_t>(std::clamp(width, 0, 2));
}

bool is_printable_ascii(unsigned char byte) { return byte >= 0x20 && byte < 0x7F; }

}  // namespace

Symbol::Symbol(std::string_view text) {
  for (std::size_t offset = 0; offset < text.size();) {
    const CodePoint cp = code_point_at(text, offset);
    // Stops at the first code point that does not fit, so the symbol is always an unbroken start
    // of the text.
    if (!append(cp.value)) break;
    offset += cp.length;
  }
}

bool Symbol::append(char32_t code_point) {
  utf8proc_uint8_t encoded[4];
  const auto length = static_cast<std::size_t>(
      utf8proc_encode_char(static_cast<utf8proc_int32_t>(code_point), encoded));
  // All or nothing: a code point is never stored in part, so the bytes stay valid UTF-8. utf8proc
  // returns length 0 for a value it cannot encode.
  if (length == 0 || size_ + length > kCapacity) return false;
  std::copy_n(encoded, length, bytes_.begin() + size_);
  size_ = static_cast<std::uint8_t>(size_ + length);
  return true;
}

std::optional<Grapheme> GraphemeReader::next() {
  if (offset_ >= text_.size()) return std::nullopt;

  // Plain ASCII followed by ASCII is a cluster of its own; most texts are just that.
  const auto byte = static_cast<unsigned char>(text_[offset_]);
  // A non-ASCII byte next may begin a combining mark, as in "e" followed by U+0301, which belongs
  // to this cluster and needs the full path.
  const bool next_is_ascii =
      offset_ + 1 == text_.size() || static_cast<unsigned char>(text_[offset_ + 1]) < 0x80;
  if (byte < 0x80 && next_is_ascii) {
    ++offset_;
    Grapheme grapheme;
    grapheme.symbol.append(byte);
    grapheme.width = is_printable_ascii(byte) ? 1 : 0;
    return grapheme;
  }

  const CodePoint first = code_point_at(text_, offset_);
  offset_ += first.length;
  Grapheme grapheme;
  grapheme.symbol.append(first.value);
  // The first code point alone sets the width; those joined to it below add no columns.
  grapheme.width = columns_of(first.value);

  // utf8proc needs this state, zeroed for each cluster, for rules that look further back than one
  // pair, such as flags made of two regional indicators.
  utf8proc_int32_t state = 0;
  char32_t previous = first.value;
  bool room = true;  // once a code point is dropped, the rest of the cluster is too
  while (offset_ < text_.size()) {
    const CodePoint following = code_point_at(text_, offset_);
    if (utf8proc_grapheme_break_stateful(static_cast<utf8proc_int32_t>(previous),
                                         static_cast<utf8proc_int32_t>(following.value),
                                         &state)) {
      break;
    }
    room = room && grapheme.symbol.append(following.value);
    previous = following.value;
    // Advances even when the code point was dropped, otherwise the leftovers would come out as a
    // cluster of their own.
    offset_ += following.length;
  }
  return grapheme;
}

}  // namespace glimra::tui
