#pragma once

// The four colours every screen is drawn with, chosen by the `tui.theme` setting.

#include "glimra/settings.h"
#include "term/color.h"
#include "tui/toolkit.h"

namespace glimra::tui {

struct Palette {
  Color accent;     // bars, histogram, section titles, the selected settings row
  Color highlight;  // the daylight stretch of the sun line
  Color text;       // normal text
  Color muted;      // hints, secondary details, empty bar cells
  friend bool operator==(const Palette&, const Palette&) = default;
};

// `auto` is monochrome when NO_COLOR is present (whatever its value) and color otherwise. The
// caller reads NO_COLOR once: a running program's environment does not change under it.
Palette resolve_palette(Theme theme, bool no_color_present);

// The fixed colours that do not come from the palette.
inline constexpr Color kErrorColor{NamedColor::Red};
inline constexpr Color kBarMarkerColor{NamedColor::BrightWhite};
inline constexpr Color kWarningColor{NamedColor::Yellow};

}  // namespace glimra::tui
