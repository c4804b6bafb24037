// The interactive view's frame: drawing the main view, one idle frame through effects and the
// renderer's diff, and the input decoder.

#include <benchmark/benchmark.h>

#include <string>

#include "bench_inputs.h"
#include "glimra/snapshot.h"
#include "term/input_decoder.h"
#include "term/renderer.h"
#include "tui/effects.h"
#include "tui/main_view.h"
#include "tui/theme.h"

namespace glimra::bench {
namespace {

using term::Buffer;
using term::Rect;

constexpr Rect kScreen{0, 0, 120, 40};

// Everything one main-view frame is drawn from, with an event in progress and today's
// check-ins, so that every block of the view is on screen.
struct MainViewScene {
  Settings settings = settings_with_checks(40);
  ZonedTime now = bench_now();
  ProgressSnapshot snapshot = compute_snapshot(settings, now).value();
  CalendarEvent event{
      .title = "Design review with the whole team",
      .description = "Room 4",
      .editUrl = std::nullopt,
      .start = ZonedMillis{now.get_time_zone(), date::floor<std::chrono::milliseconds>(
                                                    now.get_sys_time() - std::chrono::minutes{20})},
      .end = ZonedMillis{now.get_time_zone(), date::floor<std::chrono::milliseconds>(
                                                  now.get_sys_time() + std::chrono::minutes{40})},
      .id = 7,
  };
  tui::Palette palette = tui::resolve_palette(settings.tui.theme, false);

  tui::MainViewInput input(std::uint64_t frame = 0) const {
    return tui::MainViewInput{snapshot, settings, palette, "week", &event, frame, 0,
                              std::nullopt, now};
  }
};

void BM_DrawMainView(benchmark::State& state) {
  const MainViewScene scene;
  Buffer buffer(kScreen);
  for (auto _ : state) {
    buffer.reset(kScreen);
    benchmark::DoNotOptimize(tui::draw_main_view(buffer, kScreen, scene.input()));
  }
}
BENCHMARK(BM_DrawMainView);

// What the loop does for a frame in which nothing changed: draw, lay the effects over it, diff
// against the previous frame, and write nothing. Range 0: motion off; 1: full motion, with the
// pulses recolouring cells but not moving (no time passes).
void BM_IdleFrame(benchmark::State& state) {
  MainViewScene scene;
  scene.settings.tui.motion = state.range(0) == 0 ? Motion::Off : Motion::Full;
  tui::MotionEffects effects(scene.settings.tui.motion, scene.palette);
  term::Renderer renderer(term::ColorDepth::TrueColor);
  const auto frame = [&] {
    Buffer& buffer = renderer.start_frame(kScreen);
    tui::draw_main_view(buffer, kScreen, scene.input());
    effects.apply(buffer, kScreen, std::chrono::milliseconds{0});
    return renderer.finish_frame();
  };
  // The pulses start at rest; one step puts them where they recolour cells.
  effects.apply(renderer.start_frame(kScreen), kScreen, std::chrono::milliseconds{700});
  (void)renderer.finish_frame();
  (void)frame();
  for (auto _ : state) {
    const std::string_view bytes = frame();
    if (!bytes.empty()) state.SkipWithError("an idle frame wrote bytes");
    benchmark::DoNotOptimize(bytes);
  }
}
BENCHMARK(BM_IdleFrame)->Arg(0)->Arg(1);

// A frame in which every cell changed, written out in full: the first frame, or a resize.
void BM_FullRedraw(benchmark::State& state) {
  const MainViewScene scene;
  term::Renderer renderer(term::ColorDepth::TrueColor);
  std::size_t bytes_written = 0;
  for (auto _ : state) {
    renderer.invalidate();
    tui::draw_main_view(renderer.start_frame(kScreen), kScreen, scene.input());
    bytes_written += renderer.finish_frame().size();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes_written));
}
BENCHMARK(BM_FullRedraw);

// A burst of keys as a terminal sends them: letters, arrows, a UTF-8 character, Home and
// PgDn, and presses and releases of the keyboard protocol.
std::string key_burst() {
  const std::string one_round =
      "jjkk\x1b[A\x1b[B\x1bOH\x1b[6~q\xc3\xa9\x1b[97u\x1b[97;1:3u\x1b[13u\x1b[27u";
  std::string burst;
  for (int i = 0; i < 64; ++i) burst += one_round;
  return burst;
}

void BM_InputDecoder(benchmark::State& state) {
  const std::string burst = key_burst();
  std::int64_t keys = 0;
  for (auto _ : state) {
    term::InputDecoder decoder;
    decoder.feed(burst);
    while (const auto key = decoder.next_event()) {
      benchmark::DoNotOptimize(*key);
      ++keys;
    }
  }
  state.SetItemsProcessed(keys);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * burst.size()));
}
BENCHMARK(BM_InputDecoder);

}  // namespace
}  // namespace glimra::bench
