#pragma once

// Laying text out by the columns a terminal gives it: a wide character (CJK, most emoji) takes
// two cells, a combining mark none. Counting code points instead pushes whatever follows a wide
// title off the screen.

#include <cstddef>
#include <string>
#include <string_view>

namespace glimra::term {

// The columns `text` takes when drawn, cluster by cluster as the buffer draws it.
std::size_t display_width(std::string_view text);

// The longest start of `text` that takes at most `columns` columns; never cuts a cluster, so a
// wide character that would straddle the limit is left out whole.
std::string_view take_columns(std::string_view text, std::size_t columns);

// `text` followed by spaces up to `columns` columns; unchanged when it is already that wide.
std::string pad_to_columns(std::string_view text, std::size_t columns);

}  // namespace glimra::term
