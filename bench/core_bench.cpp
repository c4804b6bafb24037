// The time engine and the settings file: what every frame and every status report pays for.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench_inputs.h"
#include "glimra/config_store.h"
#include "glimra/settings_file.h"
#include "glimra/settings_reload.h"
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

// A settings file with 500 check-ins in the temporary folder, removed afterwards.
class SettingsFile {
 public:
  SettingsFile() : path_(std::filesystem::temp_directory_path() / "glimra-bench-config.json") {
    std::ofstream(path_, std::ios::binary) << encode_settings(settings_with_checks(500));
  }
  ~SettingsFile() { std::filesystem::remove(path_); }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// What the interactive view paid every half second before it learnt to skip an unchanged file.
void BM_LoadSettingsFile(benchmark::State& state) {
  const SettingsFile file;
  for (auto _ : state) {
    auto settings = ConfigStore::load(file.path());
    if (!settings) state.SkipWithError(settings.error().c_str());
    benchmark::DoNotOptimize(settings);
  }
}
BENCHMARK(BM_LoadSettingsFile);

// What it pays now while nobody touches the file.
void BM_ReloadUnchangedSettingsFile(benchmark::State& state) {
  const SettingsFile file;
  SettingsReloader reloader(file.path());
  // As if the file had been left alone for a while, so that its stamp is trusted.
  const auto later = std::chrono::system_clock::now() + std::chrono::hours{1};
  (void)reloader.reload(later);
  for (auto _ : state) {
    auto reloaded = reloader.reload(later);
    if (!reloaded || *reloaded) state.SkipWithError("the unchanged file was read again");
    benchmark::DoNotOptimize(reloaded);
  }
}
BENCHMARK(BM_ReloadUnchangedSettingsFile);

}  // namespace
}  // namespace glimra::bench
