#pragma once

// Motion: the colour pulses laid over the main view, the animation frame number and how long
// the loop waits for a key, all set by `tui.motion`.

#include <chrono>
#include <cstdint>
#include <optional>

#include "glimra/settings.h"
#include "term/buffer.h"
#include "tui/theme.h"
#include "tui/toolkit.h"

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
  // One endless pulse: lightens cells of exactly `target` by up to `amount`, easing in and out
  // over `duration_ms`, then back again.
  struct Pulse {
    Color target;
    double amount = 0.0;
    std::uint32_t duration_ms = 1;
    std::uint64_t position_ms = 0;  // within the swing of 2 × duration_ms

    void advance(std::uint32_t elapsed_ms);
    // The colour matching cells take now; absent while the pulse is at rest, so that an idle
    // screen is left exactly as drawn.
    std::optional<Color> current() const;
  };

  Motion level_;
  Color accent_;
  Color highlight_;
  std::optional<Pulse> first_;   // on accent cells
  std::optional<Pulse> second_;  // on highlight cells
};

}  // namespace glimra::tui
