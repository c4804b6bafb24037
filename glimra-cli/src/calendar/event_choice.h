#pragma once

// The rules that pick the event in progress and the next event, over any list whose elements
// tell their start, end and whether they are free: the calendar events themselves, or the bare
// times of the kept lines a one-shot status chooses from before it reads any line whole.

#include <chrono>
#include <ranges>

#include "glimra/local_time.h"

namespace glimra {

// What the choice looks at.
struct EventTiming {
  MillisInstant start;
  MillisInstant end;
  bool free = false;
};

// How far ahead the next event is looked for.
inline constexpr std::chrono::hours kNextEventHorizon{24};

// The event in progress at `at`: started at or before it and ending after it; busy events before
// free ones, then of several the one that ends first, and of equal ends the first in the list.
template <std::ranges::forward_range Events, typename TimingOf>
const std::ranges::range_value_t<Events>* choose_current_event(const Events& events,
                                                               MillisInstant at,
                                                               TimingOf timing_of) {
  using Event = std::ranges::range_value_t<Events>;
  // A free event (a reminder, a focus block) must not hide the meeting it overlaps.
  for (const bool free : {false, true}) {
    const Event* current = nullptr;
    MillisInstant current_end;
    for (const Event& event : events) {
      const EventTiming timing = timing_of(event);
      const bool in_progress = timing.start <= at && timing.end > at;
      if (in_progress && timing.free == free && (!current || timing.end < current_end)) {
        current = &event;
        current_end = timing.end;
      }
    }
    if (current) return current;
  }
  return nullptr;
}

// The event that comes next: the first to start after `at` and at most kNextEventHorizon later;
// of several starting together, busy before free, then the one that ends first, then the first
// in the list.
template <std::ranges::forward_range Events, typename TimingOf>
const std::ranges::range_value_t<Events>* choose_next_event(const Events& events, MillisInstant at,
                                                            TimingOf timing_of) {
  using Event = std::ranges::range_value_t<Events>;
  const MillisInstant horizon = at + kNextEventHorizon;
  const auto comes_before = [](const EventTiming& a, const EventTiming& b) {
    if (a.start != b.start) return a.start < b.start;
    if (a.free != b.free) return !a.free;
    return a.end < b.end;
  };
  const Event* next = nullptr;
  EventTiming next_timing;
  for (const Event& event : events) {
    const EventTiming timing = timing_of(event);
    if (timing.start > at && timing.start <= horizon &&
        (!next || comes_before(timing, next_timing))) {
      next = &event;
      next_timing = timing;
    }
  }
  return next;
}

}  // namespace glimra
