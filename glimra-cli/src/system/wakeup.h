#pragma once

// What a long-running glimra sleeps on: one wait over a wall-clock timer, the signals (console
// control events on Windows) that end or refresh it, changes to a few files, its standard output
// going away and a nudge from another thread; and the writes to that output, which an ending
// signal must be able to cut short. One file per system: wakeup_posix.cpp, wakeup_windows.cpp.
//
// On Linux the timer is set on the realtime clock with TFD_TIMER_CANCEL_ON_SET, and files are
// watched with inotify (watched_files.h); on other Unix systems the timer is the poll timeout and
// files are not watched, so the caller checks them on a timer of its own. On Windows it is a
// waitable timer with an absolute due time and a change notification on each watched file's
// folder, and each wait lasts at most a second, after which the pipe's reader and the wall clock
// (against the time awake) are looked at. Either way a deadline such as "the next minute" is a
// wall-clock moment, and a clock step (NTP, `date -s`) or a resume from suspend wakes the sleeper
// rather than leaving it asleep for the time it meant to sleep.

#include <chrono>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace glimra {

// Why a wait ended; several at once are possible, and none when it was interrupted.
struct Wakening {
  bool deadline = false;       // the wall-clock deadline has passed
  bool clock_changed = false;  // the wall clock was set, or the machine slept, since the last wait
  bool terminate = false;      // SIGTERM, SIGINT or SIGHUP; Ctrl+C, Ctrl+Break or closing
  bool refresh = false;        // SIGUSR1 (not on Windows)
  bool output_gone = false;    // the reader of the output went away (error or hang-up)
  bool file_changed = false;   // a watched file was written, replaced, created or removed
  bool nudged = false;         // another thread called the notifier
};

// How a write to the output went.
enum class Delivery {
  Written,  // all of it
  Ended,    // the reader went away (a broken pipe), or an ending signal came first
};

class Wakeup {
 public:
  using Clock = std::chrono::system_clock;
  using Timeout = std::chrono::steady_clock::time_point;

  // Catches SIGTERM, SIGINT, SIGHUP and SIGUSR1 and ignores SIGPIPE (on Windows: handles the
  // console's Ctrl+C, Ctrl+Break and close) until it is destroyed (one at a time per process),
  // and watches the descriptor `output` for an error or hang-up.
  static std::expected<std::unique_ptr<Wakeup>, std::string> open(int output);
  ~Wakeup();
  Wakeup(const Wakeup&) = delete;
  Wakeup& operator=(const Wakeup&) = delete;

  // Watches the file at `path`, through the links that lead to it (Linux) and whatever folder is
  // there later. False when the system cannot (or on Windows, for a path without a drive): the
  // caller then looks itself.
  bool watch_file(const std::filesystem::path& path);
  // Watches the folder at `path` as watch_file does, and every entry that comes, changes or goes
  // in it.
  bool watch_folder_contents(const std::filesystem::path& path);

  // Writes all of `text` to the output, waiting while the reader is slow or a non-blocking
  // output is full. An ending signal during the write ends the process at once (exit status 0),
  // whatever the reader does. Any error but a reader gone is the system's message for it. A
  // Windows console is given the text itself, whatever its code page.
  std::expected<Delivery, std::string> write_output(std::string_view text);

  // Sleeps until the wall clock reaches `deadline`, the steady clock reaches `timeout`, or one of
  // the things above happens. `now` is the wall-clock moment the deadline was worked out from: a
  // clock set back before the timer was armed shows as clock_changed.
  Wakening wait(Clock::time_point deadline, std::optional<Timeout> timeout, Clock::time_point now);

  // Wakes a wait from any thread, even after this Wakeup is gone (then it does nothing).
  std::function<void()> notifier() const;

 private:
  struct Descriptors;
  explicit Wakeup(std::unique_ptr<Descriptors> descriptors);
  std::unique_ptr<Descriptors> fds_;
};

}  // namespace glimra
