#include "grapheme.h"

#include <utf8proc.h>

#include <algorithm>

#include "code_point.h"

namespace glimra::term {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

bool is_printable_ascii(unsigned char byte) { return byte >= 0x20 && byte < 0x7F; }

// A shortcut past the full rules for the common case, box drawing and bars included: nothing
// joins a character of class Other to what precedes it, unless that is a Prepend character
// (or a joiner, kept here out of caution).
bool surely_breaks(std::uint8_t previous, std::uint8_t following) {
  return following == UTF8PROC_BOUNDCLASS_OTHER && previous != UTF8PROC_BOUNDCLASS_PREPEND &&
         previous != UTF8PROC_BOUNDCLASS_ZWJ;
}

}  // namespace

Symbol::Symbol(std::string_view text) {
  for (std::size_t offset = 0; offset < text.size();) {
    const auto decoded = code_point_at(text, offset);
    const std::size_t length = decoded ? decoded->length : 1;
    if (!append(decoded ? text.substr(offset, length) : kReplacement)) break;
    offset += length;
  }
}

bool Symbol::append(std::string_view code_point_bytes) {
  if (size_ + code_point_bytes.size() > kCapacity) return false;
  std::copy(code_point_bytes.begin(), code_point_bytes.end(), bytes_.begin() + size_);
  size_ = static_cast<std::uint8_t>(size_ + code_point_bytes.size());
  return true;
}

GraphemeReader::CodePoint GraphemeReader::read_at(std::size_t offset) {
  const auto decoded = code_point_at(text_, offset);
  const char32_t value = decoded ? decoded->value : 0xFFFD;
  const auto length = static_cast<std::uint8_t>(decoded ? decoded->length : 1);
  if (cached_.length != 0 && cached_.value == value) {
    CodePoint same = cached_;
    same.length = length;
    same.valid = decoded.has_value();
    return same;
  }
  const utf8proc_property_t* property = utf8proc_get_property(static_cast<utf8proc_int32_t>(value));
  cached_ = CodePoint{value, length, static_cast<std::uint8_t>(std::min(property->charwidth, 2u)),
                      static_cast<std::uint8_t>(property->boundclass), decoded.has_value()};
  return cached_;
}

std::optional<Grapheme> GraphemeReader::next() {
  if (offset_ >= text_.size()) return std::nullopt;

  // Plain ASCII followed by ASCII is a cluster of its own; most texts are just that.
  const auto byte = static_cast<unsigned char>(text_[offset_]);
  const bool next_is_ascii =
      offset_ + 1 == text_.size() || static_cast<unsigned char>(text_[offset_ + 1]) < 0x80;
  if (byte < 0x80 && next_is_ascii) {
    Grapheme grapheme;
    grapheme.symbol.append(text_.substr(offset_, 1));
    grapheme.width = is_printable_ascii(byte) ? 1 : 0;
    ++offset_;
    return grapheme;
  }

  const auto bytes_of = [&](const CodePoint& cp, std::size_t offset) {
    return cp.valid ? text_.substr(offset, cp.length) : kReplacement;
  };
  CodePoint previous = read_at(offset_);
  Grapheme grapheme;
  grapheme.symbol.append(bytes_of(previous, offset_));
  grapheme.width = previous.width;
  offset_ += previous.length;

  utf8proc_int32_t state = 0;
  bool room = true;  // once a code point is dropped, the rest of the cluster is too
  while (offset_ < text_.size()) {
    const CodePoint following = read_at(offset_);
    if (surely_breaks(previous.boundary_class, following.boundary_class)) break;
    if (utf8proc_grapheme_break_stateful(static_cast<utf8proc_int32_t>(previous.value),
                                         static_cast<utf8proc_int32_t>(following.value), &state)) {
      break;
    }
    room = room && grapheme.symbol.append(bytes_of(following, offset_));
    previous = following;
    offset_ += following.length;
  }
  return grapheme;
}

}  // namespace glimra::term
