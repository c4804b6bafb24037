#pragma once

// Reading one character of UTF-8 text. The toolkit stands on utf8proc alone, so it decodes with
// utf8proc's validating reader rather than the program's own.

#include <cstddef>
#include <optional>
#include <string_view>

namespace glimra::term {

struct CodePoint {
  char32_t value;
  std::size_t length;  // bytes taken, 1 to 4
};

// The code point that starts at `offset`, or nothing when the bytes there are not well-formed
// UTF-8 (cut short, overlong forms, surrogates and values above U+10FFFF included).
std::optional<CodePoint> code_point_at(std::string_view text, std::size_t offset);

}  // namespace glimra::term
