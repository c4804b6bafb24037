/*
 * Writes text so that it fits into one field of a tab-separated line, and reads it back.
 * append_field_text turns backslash, tab, newline and carriage return into two-character escapes;
 * read_field_text undoes those four and refuses a field with another escape, so the two lists must
 * change together.
 */
#include "glimra/tab_fields.h"

#include <algorithm>

namespace glimra {

void append_field_text(std::string& out, std::string_view text) {
  for (const char c : text) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default: out += c;
    }
  }
}

std::optional<std::string> read_field_text(std::string_view field) {
  std::string text;
  text.reserve(field.size());
  for (std::size_t i = 0; i < field.size(); ++i) {
    // Most texts hold no escape at all: copied a run at a time.
    const std::size_t escape = std::min(field.find('\\', i), field.size());
    text.append(field.substr(i, escape - i));
    i = escape;
    if (i == field.size()) break;
    // A backslash at the very end escapes nothing, so the field is refused.
    if (++i == field.size()) return std::nullopt;
    switch (field[i]) {
      case '\\': text += '\\'; break;
      case 't': text += '\t'; break;
      case 'n': text += '\n'; break;
      case 'r': text += '\r'; break;
      default: return std::nullopt;
    }
  }
  return text;
}

}  // namespace glimra
