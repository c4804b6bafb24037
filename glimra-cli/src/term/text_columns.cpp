#include "text_columns.h"

#include "grapheme.h"

namespace glimra::term {
std::size_t display_width(std::string_view text) {
  std::size_t width = 0;
  GraphemeReader reader(text);
  while (const auto grapheme = reader.next()) width += grapheme->width;
  return width;
}

std::string_view take_columns(std::string_view text, std::size_t columns) {
  std::size_t used = 0;
  std::size_t end = 0;
  GraphemeReader reader(text);
  while (const auto grapheme = reader.next()) {
    if (used + grapheme->width > columns) break;
    used += grapheme->width;
    // The reader's position, not the symbol's size: a cluster too long for one cell keeps
    // fewer bytes than it took in the text.
    end = reader.offset();
  }
  return text.substr(0, end);
}

std::string pad_to_columns(std::string_view text, std::size_t columns) {
  std::string padded(text);
  const std::size_t width = display_width(text);
  if (width < columns) padded.append(columns - width, ' ');
  return padded;
}

}  // namespace glimra::term
