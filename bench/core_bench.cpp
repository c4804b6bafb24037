// The time engine and the settings file: what every frame and every status report pays for.

#include <benchmark/benchmark.h>

#include <string>

#include "bench_inputs.h"
#include "glimra/settings_file.h"
#include "glimra/snapshot.h"

namespace glimra::bench {
namespace {

void BM_ComputeSnapshot(benchmark::State& state) {
  const Settings settings = full_settings();
  const ZonedTime now = bench_now();
  for (auto _ : state) {
    auto snapshot = compute_snapshot(settings, now);
    benchmark::DoNotOptimize(snapshot);
  }
}
BENCHMARK(BM_ComputeSnapshot);

// The file as glimra writes it: defaults (range 0) or 500 check-ins.
void BM_DecodeSettings(benchmark::State& state) {
  const std::string text = encode_settings(
      state.range(0) == 0 ? Settings{} : settings_with_checks(static_cast<int>(state.range(0))));
  for (auto _ : state) {
    auto settings = decode_settings(text, "config.json");
    if (!settings) state.SkipWithError(settings.error().c_str());
    benchmark::DoNotOptimize(settings);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_DecodeSettings)->Arg(0)->Arg(500);

void BM_EncodeSettings(benchmark::State& state) {
  const Settings settings =
      state.range(0) == 0 ? Settings{} : settings_with_checks(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    std::string text = encode_settings(settings);
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(BM_EncodeSettings)->Arg(0)->Arg(500);

}  // namespace
}  // namespace glimra::bench
