#pragma once

// Motion: the colour pulses laid over the main view, the animation frame number and how long
// the loop waits for a key, all set by `tui.motion`.

#include <chrono>
#include <cstdint>

#include "glimra/settings.h"
#include "tui/buffer.h"
#include "tui/theme.h"

namespace glimra::tui {

// Milliseconds since the loop started / 140 (full), / 650 (reduced), always 0 (off).
std::uint64_t animation_frame(Motion level, std::chrono::milliseconds since_start);

// 50 ms (full), 250 ms (reduced), 1 s (off).
std::chrono::milliseconds input_wait(Motion level);

class MotionEffects {
 public:
  MotionEffects(Motion level, const Palette& palette);

  // Keeps the running effects when the level, the accent and the highlight are what they were
  // built for; otherwise starts new ones from the beginning.
  void refresh(Motion level, const Palette& palette);

  // Advances the effects by `elapsed` and recolours the matching cells of `area`.
  void apply(Buffer& buffer, Rect area, std::chrono::milliseconds elapsed);

 private:
  // Filled in by the implementation.
};

}  // namespace glimra::tui
