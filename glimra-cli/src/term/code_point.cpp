/*
 * Wraps utf8proc_iterate, which reports malformed bytes as a negative length, and turns that, like
 * an offset at or past the end, into an empty optional.
 */
#include "code_point.h"

#include <utf8proc.h>

namespace glimra::term {

std::optional<CodePoint> code_point_at(std::string_view text, std::size_t offset) {
  if (offset >= text.size()) return std::nullopt;
  utf8proc_int32_t value = 0;
  const utf8proc_ssize_t length =
      utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(text.data() + offset),
                       static_cast<utf8proc_ssize_t>(text.size() - offset), &value);
  if (length <= 0) return std::nullopt;
  return CodePoint{static_cast<char32_t>(value), static_cast<std::size_t>(length)};
}

}  // namespace glimra::term
