// Reading the calendar tool's output: a busy shared calendar, or a tool asked for "--all", can
// answer with a very long list, and every event must cost the same however many came before it.

#include <benchmark/benchmark.h>

#include <fmt/format.h>
#include <string>

#include "bench_inputs.h"
#include "calendar/calendar_events.h"

namespace glimra::bench {
namespace {

// `count` events of an hour each, one every two hours, with every member the tool writes.
std::string calendar_output(std::int64_t count) {
  std::string text = R"({"meta": {"count": )" + std::to_string(count) + R"(}, "data": [)";
  for (std::int64_t i = 0; i < count; ++i) {
    const std::int64_t hour = i * 2;
    fmt::format_to(std::back_inserter(text),
                   R"({}{{"id": {}, "title": "Event {}", "summary": null, "description": "notes",)"
                   R"( "edit_url": "https://calendar.example/e/{}", "all_day": false,)"
                   R"( "starts_at": "{}", "ends_at": "{}"}})",
                   i == 0 ? "" : ",", i, i, i,
                   fmt::format("2025-{:02}-{:02}T{:02}:00:00Z", 1 + hour / 24 / 28 % 12,
                               1 + hour / 24 % 28, hour % 24),
                   fmt::format("2025-{:02}-{:02}T{:02}:00:00Z", 1 + hour / 24 / 28 % 12,
                               1 + hour / 24 % 28, hour % 24 + 1));
  }
  text += "]}";
  return text;
}

void BM_ParseCalendarOutput(benchmark::State& state) {
  const std::string output = calendar_output(state.range(0));
  const TimeZone* zone = bench_now().get_time_zone();
  for (auto _ : state) {
    auto events = parse_calendar_output(output, zone);
    if (!events || events->size() != static_cast<std::size_t>(state.range(0))) {
      state.SkipWithError("the events did not read");
    }
    benchmark::DoNotOptimize(events);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ParseCalendarOutput)
    ->Arg(1'000)
    ->Arg(100'000)
    ->Arg(300'000)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace glimra::bench
