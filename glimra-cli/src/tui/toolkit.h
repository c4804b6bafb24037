#pragma once

// glimra's screens are written in the terminal toolkit's words (Buffer, Rect, Line, Style,
// KeyEvent, ...) on nearly every line, so the screens' namespace sees the toolkit's names
// unqualified. The toolkit sees nothing of the screens.

namespace glimra::term {}

namespace glimra::tui {
using namespace glimra::term;
}  // namespace glimra::tui
