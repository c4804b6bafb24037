#include "tui/effects.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <limits>
#include <vector>

namespace glimra::tui {
namespace {

using std::chrono::milliseconds;

const Palette kGruvbox = resolve_palette(Theme::Gruvbox, false);
const Palette kColor = resolve_palette(Theme::Color, false);

// Columns: accent, highlight, text, muted, default; two rows.
Buffer scene(const Palette& palette) {
  Buffer buffer(Rect{0, 0, 5, 2});
  const std::vector<Color> colours{palette.accent, palette.highlight, palette.text, palette.muted,
                                   Color{}};
  for (std::uint16_t y = 0; y < 2; ++y) {
    for (std::uint16_t x = 0; x < 5; ++x) buffer.set_string(x, y, "x", Style{colours[x], y == 1});
  }
  return buffer;
}

// The scene after the effects have advanced by `step`.
Buffer frame(MotionEffects& effects, const Palette& palette, milliseconds step) {
  Buffer buffer = scene(palette);
  effects.apply(buffer, buffer.area(), step);
  return buffer;
}

Color fg(const Buffer& buffer, std::uint16_t x, std::uint16_t y = 0) {
  return buffer.cell(x, y).style.fg;
}

TEST(Motion, FrameNumbersAndWaitsFollowTheLevel) {
  struct Case {
    Motion level;
    milliseconds since_start;
    std::uint64_t frame;
  };
  const std::vector<Case> cases{
      {Motion::Full, milliseconds{0}, 0},         {Motion::Full, milliseconds{139}, 0},
      {Motion::Full, milliseconds{140}, 1},       {Motion::Full, milliseconds{1000}, 7},
      {Motion::Reduced, milliseconds{649}, 0},    {Motion::Reduced, milliseconds{650}, 1},
      {Motion::Reduced, milliseconds{13000}, 20}, {Motion::Off, milliseconds{123456}, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(animation_frame(c.level, c.since_start), c.frame) << c.since_start.count();
  }
  EXPECT_EQ(input_wait(Motion::Full), milliseconds{50});
  EXPECT_EQ(input_wait(Motion::Reduced), milliseconds{250});
  EXPECT_EQ(input_wait(Motion::Off), milliseconds{1000});
}

TEST(MotionEffects, OffNeverRecolours) {
  MotionEffects effects(Motion::Off, kGruvbox);
  for (const auto step : {0, 1000, 2100, 4200, 5200, 100000}) {
    EXPECT_EQ(frame(effects, kGruvbox, milliseconds{step}), scene(kGruvbox)) << step;
  }
}

TEST(MotionEffects, ReducedPulsesOnlyAccentCellsOnceEveryTwelveSeconds) {
  MotionEffects effects(Motion::Reduced, kGruvbox);
  const Buffer untouched = scene(kGruvbox);
  const Color peak = Color::rgb(153, 198, 137, NamedColor::Green);  // #8EC07C lightened by 0.10
  std::vector<Color> accents;
  for (int second = 1; second <= 18; ++second) {
    const Buffer buffer = frame(effects, kGruvbox, milliseconds{1000});
    accents.push_back(fg(buffer, 0));
    EXPECT_EQ(fg(buffer, 0, 1), fg(buffer, 0)) << "bold accent cells pulse too";
    for (std::uint16_t x = 1; x < 5; ++x) {
      EXPECT_EQ(buffer.cell(x, 0), untouched.cell(x, 0)) << second << " s, column " << x;
    }
    // At rest the frame is left exactly as drawn.
    if (second % 12 == 0) {
      EXPECT_EQ(buffer, untouched) << second << " s";
    }
  }
  EXPECT_EQ(accents[5], peak);        // 6 s: the top of the swing
  EXPECT_EQ(accents[17], peak);       // 18 s: the next swing, endlessly
  EXPECT_EQ(accents[2], accents[8]);  // on the way up as on the way down
  EXPECT_NE(accents[2], peak);
  EXPECT_NE(accents[2], kGruvbox.accent);
}

TEST(MotionEffects, FullPulsesAccentAndHighlightEachAtItsOwnPace) {
  MotionEffects effects(Motion::Full, kGruvbox);
  EXPECT_EQ(frame(effects, kGruvbox, milliseconds{0}), scene(kGruvbox));

  Buffer buffer = frame(effects, kGruvbox, milliseconds{4200});
  EXPECT_EQ(fg(buffer, 0), Color::rgb(162, 203, 148, NamedColor::Green));  // accent at its top: 0.18
  EXPECT_NE(fg(buffer, 1), kGruvbox.highlight);
  EXPECT_EQ(fg(buffer, 2), kGruvbox.text);
  EXPECT_EQ(fg(buffer, 3), kGruvbox.muted);
  EXPECT_EQ(fg(buffer, 4), Color{});

  buffer = frame(effects, kGruvbox, milliseconds{1000});
  EXPECT_EQ(fg(buffer, 1), Color::rgb(250, 194, 64, NamedColor::BrightYellow));  // highlight at its top: 0.08

  buffer = frame(effects, kGruvbox, milliseconds{3200});
  EXPECT_EQ(fg(buffer, 0), kGruvbox.accent);  // 8.4 s: the accent is back at rest
  EXPECT_NE(fg(buffer, 1), kGruvbox.highlight);
}

TEST(MotionEffects, TheSecondEffectIgnoresCellsTheFirstRecoloured) {
  // Black lightened by 0.18 is exactly this highlight.
  const Palette palette{Color::rgb(0, 0, 0), Color::rgb(46, 46, 46), NamedColor::White,
                        NamedColor::BrightBlack};
  MotionEffects effects(Motion::Full, palette);
  const Buffer buffer = frame(effects, palette, milliseconds{4200});
  EXPECT_EQ(fg(buffer, 0), Color::rgb(46, 46, 46));
  EXPECT_NE(fg(buffer, 1), Color::rgb(46, 46, 46));
}

// The terminal's own colours are only known by name: the default colour is never touched, and
// a named colour stays named, at most turning bright for the upper half of the swing.
TEST(MotionEffects, TerminalColoursStayTheTerminals) {
  struct Case {
    milliseconds at;
    Color accent;
  };
  const Palette mono = resolve_palette(Theme::Monochrome, false);
  const Case cases[] = {
      {.at = milliseconds{1000}, .accent = NamedColor::Yellow},
      {.at = milliseconds{2100}, .accent = NamedColor::BrightYellow},
      {.at = milliseconds{4200}, .accent = NamedColor::BrightYellow},
      {.at = milliseconds{7400}, .accent = NamedColor::Yellow},
  };
  MotionEffects colour(Motion::Full, kColor);
  MotionEffects monochrome(Motion::Full, mono);
  milliseconds now{0};
  for (const Case& c : cases) {
    const Buffer buffer = frame(colour, kColor, c.at - now);
    EXPECT_EQ(fg(buffer, 0), c.accent) << c.at.count() << " ms";
    EXPECT_EQ(fg(buffer, 1), kColor.highlight) << "already bright";
    EXPECT_EQ(fg(buffer, 4), Color{});
    // Monochrome's accent is the default colour: nothing of it moves.
    EXPECT_EQ(frame(monochrome, mono, c.at - now), scene(mono)) << c.at.count() << " ms";
    now = c.at;
  }
}

TEST(MotionEffects, OnlyCellsInsideTheAreaChange) {
  MotionEffects effects(Motion::Full, kGruvbox);
  Buffer buffer = scene(kGruvbox);
  effects.apply(buffer, Rect{0, 1, 9, 9}, milliseconds{4200});
  EXPECT_EQ(fg(buffer, 0, 0), kGruvbox.accent);
  EXPECT_EQ(fg(buffer, 0, 1), Color::rgb(162, 203, 148, NamedColor::Green));
}

TEST(MotionEffects, RefreshKeepsRunningEffectsForTheSameColours) {
  MotionEffects effects(Motion::Full, kColor);
  const Buffer halfway = frame(effects, kColor, milliseconds{2100});
  ASSERT_NE(fg(halfway, 0), kColor.accent);

  // Auto without NO_COLOR is the same palette; other text colours do not matter.
  effects.refresh(Motion::Full, resolve_palette(Theme::Auto, false));
  Palette other_text = kColor;
  other_text.text = NamedColor::Red;
  effects.refresh(Motion::Full, other_text);
  EXPECT_EQ(frame(effects, kColor, milliseconds{0}), halfway);

  // Another highlight, or another level, starts again from rest: the accent cells, drawn in
  // the same named yellow, are left exactly as drawn.
  Palette other_highlight = kColor;
  other_highlight.highlight = NamedColor::BrightWhite;
  effects.refresh(Motion::Full, other_highlight);
  EXPECT_EQ(frame(effects, other_highlight, milliseconds{0}), scene(other_highlight));
  frame(effects, other_highlight, milliseconds{2100});
  effects.refresh(Motion::Reduced, other_highlight);
  EXPECT_EQ(frame(effects, other_highlight, milliseconds{0}), scene(other_highlight));

  // The new effects follow the new colours.
  effects.refresh(Motion::Full, kGruvbox);
  EXPECT_EQ(fg(frame(effects, kGruvbox, milliseconds{4200}), 0), Color::rgb(162, 203, 148, NamedColor::Green));
}

TEST(MotionEffects, LongAndNegativeStepsAreCapped) {
  MotionEffects capped(Motion::Full, kGruvbox);
  MotionEffects expected(Motion::Full, kGruvbox);
  // 2^32 - 1 ms is 5295 ms past a whole number of accent swings and 6495 of highlight swings.
  frame(expected, kGruvbox, milliseconds{4294967295});
  EXPECT_EQ(frame(capped, kGruvbox, milliseconds::max()),
            frame(expected, kGruvbox, milliseconds{0}));
  EXPECT_EQ(frame(capped, kGruvbox, milliseconds{-5000}),
            frame(expected, kGruvbox, milliseconds{0}));
}

}  // namespace
}  // namespace glimra::tui
