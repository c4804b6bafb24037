#include "commands/one_line_text.h"

#include "glimra/utf8.h"

namespace glimra {
namespace {

bool breaks_the_line(char32_t c) {
  return c < 0x20 || (c >= 0x7f && c <= 0x9f) || c == 0x2028 || c == 0x2029;
}

}  // namespace

void append_on_one_line(std::string& out, std::string_view text) {
  out.reserve(out.size() + text.size());
  for (std::size_t offset = 0; offset < text.size();) {
    const auto byte = static_cast<unsigned char>(text[offset]);
    if (byte < 0x80) {
      out += breaks_the_line(byte) ? ' ' : text[offset];
      ++offset;
      continue;
    }
    // A stray byte such as 0x9b alone is a control sequence to a terminal set to 8 bits.
    const auto decoded = decode_utf8_at(text, offset);
    if (!decoded || breaks_the_line(decoded->value)) {
      out += ' ';
      offset += decoded ? decoded->length : 1;
      continue;
    }
    out.append(text, offset, decoded->length);
    offset += decoded->length;
  }
}

std::string on_one_line(std::string_view text) {
  std::string out;
  append_on_one_line(out, text);
  return out;
}

}  // namespace glimra
