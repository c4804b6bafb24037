#pragma once

// The inputs every benchmark shares: a fixed moment in an explicit zone, and settings that turn
// every row and the sun on, so that each figure is for the most work a frame or a report does.

#include <string>

#include "glimra/local_time.h"
#include "glimra/settings.h"

namespace glimra::bench {

// A Monday afternoon in Berlin.
ZonedTime bench_now();

// Every row visible, a birth date, the sun over Berlin, full motion.
Settings full_settings();

// full_settings with `count` check-ins, one every five minutes up to bench_now.
Settings settings_with_checks(int count);

}  // namespace glimra::bench
