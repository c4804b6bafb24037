#pragma once

// What a long-running glimra sleeps on: one poll over a wall-clock timer, the signals that end or
// refresh it, changes to a few files (watched_files.h), its standard output going away and a
// nudge from another thread; and the writes to that output, which an ending signal must be able
// to cut short. Linux only in part: elsewhere the timer is the poll timeout and files are not
// watched, so the caller checks them on a timer of its own.
//
// The timer is set on the realtime clock with TFD_TIMER_CANCEL_ON_SET: a deadline such as "the
// next minute" is a wall-clock moment, and a clock step (NTP, `date -s`) or a resume from
// suspend must wake the sleeper at once rather than after the time it meant to sleep.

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
  bool terminate = false;      // SIGTERM, SIGINT or SIGHUP
  bool refresh = false;        // SIGUSR1
  bool output_gone = false;    // the reader of the output went away (error or hang-up)
  bool file_changed = false;   // a watched file was written, replaced, created or removed
  bool nudged = false;         // another thread called the notifier
};

// How a write to the output went.
enum class Delivery {
  Written,  // all of it
  Ended,    // the reader went away (EPIPE), or SIGTERM, SIGINT or SIGHUP came first
};

class Wakeup {
 public:
  using Clock = std::chrono::system_clock;
  using Timeout = std::chrono::steady_clock::time_point;

  // Catches SIGTERM, SIGINT, SIGHUP and SIGUSR1 and ignores SIGPIPE until it is destroyed (one
  // at a time per process), and watches `output` for an error or hang-up.
  static std::expected<std::unique_ptr<Wakeup>, std::string> open(int output);
  ~Wakeup();
  Wakeup(const Wakeup&) = delete;
  Wakeup& operator=(const Wakeup&) = delete;

  // Watches the file at `path`, through the links that lead to it and whatever folder is there
  // later. False when the system cannot: the caller then looks itself.
  bool watch_file(const std::filesystem::path& path);
  // Watches the folder at `path` as watch_file does, and every entry that comes, changes or goes
  // in it.
  bool watch_folder_contents(const std::filesystem::path& path);

  // Writes all of `text` to the output, waiting while the reader is slow or a non-blocking
  // output is full. An ending signal during the write ends the process at once (exit status 0),
  // whatever the reader does. Any error but a reader gone is the system's message for it.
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
