#include "system/wakeup.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>

#if defined(__linux__)
#include <sys/timerfd.h>
#endif

#include "system/watched_files.h"

namespace glimra {
namespace {

using std::chrono::nanoseconds;

constexpr std::array kCaughtSignals = {SIGTERM, SIGINT, SIGHUP, SIGUSR1};
// Written into the pipe by the notifier; a signal writes its own number, never 0.
constexpr unsigned char kNudge = 0;

// The write end of the pipe, for the signal handler, which may only make async-signal-safe
// calls: it writes the signal's number and nothing else.
std::atomic<int> signal_pipe{-1};
// While a line is being written, an ending signal ends the process from the handler itself: a
// reader that stopped reading (a frozen bar) would otherwise hold the write, and with it the
// watch, for ever. The handler may run on any thread, so interrupting the write is no way. Half
// a line left behind does not matter: the stream ends there.
std::atomic<bool> writing{false};
std::atomic<bool> ending{false};
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free);

bool is_ending_signal(int signal) {
  return signal == SIGTERM || signal == SIGINT || signal == SIGHUP;
}

extern "C" void on_signal(int signal) {
  const int saved_errno = errno;
  const auto byte = static_cast<unsigned char>(signal);
  [[maybe_unused]] const auto written = ::write(signal_pipe.load(), &byte, 1);
  if (is_ending_signal(signal)) {
    ending.store(true);
    if (writing.load()) ::_exit(0);
  }
  errno = saved_errno;
}

std::string system_error(std::string_view what) {
  return std::string{what} + ": " + std::strerror(errno);
}

// The pipe that signals and nudges are written into, closed when the last owner lets go: a
// calendar worker that nudges after the watch has ended must neither write into a descriptor
// number reused meanwhile nor into a pipe without a reader, which would raise SIGPIPE.
struct SharedPipe {
  int read = -1;
  int write = -1;
  SharedPipe(int read_end, int write_end) : read(read_end), write(write_end) {}
  ~SharedPipe() {
    ::close(read);
    ::close(write);
  }
  SharedPipe(const SharedPipe&) = delete;
  SharedPipe& operator=(const SharedPipe&) = delete;
};

// How long the machine has slept since it started: a clock that counts suspend minus one that
// does not. A wall-clock timer that was due during a suspend fires at the resume, but only this
// tells a resume apart from an ordinary wake-up.
std::optional<nanoseconds> time_asleep() {
#if defined(__linux__)
  timespec boot{};
  timespec awake{};
  if (::clock_gettime(CLOCK_BOOTTIME, &boot) != 0 || ::clock_gettime(CLOCK_MONOTONIC, &awake) != 0) {
    return std::nullopt;
  }
  const auto of = [](const timespec& t) {
    return nanoseconds{static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec};
  };
  return of(boot) - of(awake);
#else
  return std::nullopt;
#endif
}

}  // namespace

struct Wakeup::Descriptors {
  int output = -1;
  int timer = -1;  // the realtime timerfd, Linux only
  WatchedFiles files;
  std::shared_ptr<SharedPipe> pipe;
  std::array<struct sigaction, kCaughtSignals.size()> saved_actions{};
  struct sigaction saved_pipe_action{};
  std::optional<nanoseconds> asleep = time_asleep();

  ~Descriptors() {
    for (std::size_t i = 0; i < kCaughtSignals.size(); ++i) {
      ::sigaction(kCaughtSignals[i], &saved_actions[i], nullptr);
    }
    ::sigaction(SIGPIPE, &saved_pipe_action, nullptr);
    signal_pipe.store(-1);
    if (timer >= 0) ::close(timer);
  }
};

Wakeup::Wakeup(std::unique_ptr<Descriptors> descriptors) : fds_(std::move(descriptors)) {}
Wakeup::~Wakeup() = default;

std::expected<std::unique_ptr<Wakeup>, std::string> Wakeup::open(int output) {
  auto fds = std::make_unique<Descriptors>();
  fds->output = output;
  int ends[2];
  if (::pipe(ends) != 0) return std::unexpected(system_error("could not create a pipe"));
  fds->pipe = std::make_shared<SharedPipe>(ends[0], ends[1]);
  for (const int fd : ends) {
    // Non-blocking: a full pipe already wakes the reader, so a lost byte loses nothing.
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  }
#if defined(__linux__)
  fds->timer = ::timerfd_create(CLOCK_REALTIME, TFD_CLOEXEC | TFD_NONBLOCK);
  if (fds->timer < 0) return std::unexpected(system_error("could not create a timer"));
#endif

  signal_pipe.store(ends[1]);
  writing.store(false);
  ending.store(false);
  struct sigaction action{};
  action.sa_handler = on_signal;
  // Restarted calls: a SIGUSR1 must not fail the calendar tool's reads and waits with EINTR on
  // whichever thread it lands. Ending signals need no interrupted call (see `writing`).
  action.sa_flags = SA_RESTART;
  ::sigemptyset(&action.sa_mask);
  for (std::size_t i = 0; i < kCaughtSignals.size(); ++i) {
    ::sigaction(kCaughtSignals[i], &action, &fds->saved_actions[i]);
  }
  // A reader that has gone shows as EPIPE from write(2) instead of ending the process.
  struct sigaction ignore{};
  ignore.sa_handler = SIG_IGN;
  ::sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGPIPE, &ignore, &fds->saved_pipe_action);
  return std::unique_ptr<Wakeup>(new Wakeup(std::move(fds)));
}

bool Wakeup::watch_file(const std::filesystem::path& path) { return fds_->files.add(path); }

bool Wakeup::watch_folder_contents(const std::filesystem::path& path) {
  return fds_->files.add_contents(path);
}

std::expected<Delivery, std::string> Wakeup::write_output(std::string_view text) {
  // Set before `ending` is looked at, as the handler sets `ending` before it looks at this: one
  // of the two sees the other.
  writing.store(true);
  struct Done {
    ~Done() { writing.store(false); }
  } done;
  if (ending.load()) return Delivery::Ended;
  while (!text.empty()) {
    const ssize_t written = ::write(fds_->output, text.data(), text.size());
    if (written > 0) {
      text.remove_prefix(static_cast<std::size_t>(written));
      continue;
    }
    if (written < 0 && errno == EINTR) continue;
    if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // An output left non-blocking by whoever opened it: wait until the reader takes more.
      pollfd ready{fds_->output, POLLOUT, 0};
      ::poll(&ready, 1, -1);
      continue;
    }
    if (written < 0 && errno == EPIPE) return Delivery::Ended;
    return std::unexpected(std::strerror(written < 0 ? errno : EIO));
  }
  return Delivery::Written;
}

Wakening Wakeup::wait(Clock::time_point deadline, std::optional<Timeout> timeout,
                      Clock::time_point now) {
  Wakening woken;
#if defined(__linux__)
  // Always armed, even with nothing due, so that a clock step still cancels it.
  deadline = std::min(deadline, now + std::chrono::hours{24});
  const auto since_epoch = std::chrono::duration_cast<nanoseconds>(deadline.time_since_epoch());
  itimerspec when{};
  when.it_value.tv_sec = static_cast<time_t>(since_epoch.count() / 1'000'000'000);
  when.it_value.tv_nsec = static_cast<long>(since_epoch.count() % 1'000'000'000);
  if (when.it_value.tv_sec <= 0 && when.it_value.tv_nsec <= 0) when.it_value.tv_nsec = 1;
  if (::timerfd_settime(fds_->timer, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &when,
                        nullptr) != 0 &&
      errno == ECANCELED) {
    woken.clock_changed = true;
  }
#endif
  // A step back between the caller's reading and the arming went unseen by the timer.
  if (Clock::now() < now) woken.clock_changed = true;
  if (woken.clock_changed) return woken;

  std::array<pollfd, 4> polled{{
      {fds_->pipe->read, POLLIN, 0},
      {fds_->output, 0, 0},  // errors and hang-ups are always reported
      {fds_->timer, POLLIN, 0},
      {fds_->files.descriptor(), POLLIN, 0},
  }};
  int wait_ms = -1;
  if (!timeout) {
#if !defined(__linux__)
    wait_ms = static_cast<int>(std::clamp<std::int64_t>(
        std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count(), 0,
        86'400'000));
#endif
  } else {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(
        *timeout - std::chrono::steady_clock::now());
    wait_ms = static_cast<int>(std::clamp<std::int64_t>(left.count(), 0, 86'400'000));
  }
  // A file that settles, or a folder looked at on a timer, may need an earlier look.
  bool files_bound = false;
  if (const auto patience = fds_->files.patience()) {
    const auto files_ms = static_cast<int>(std::min<std::int64_t>(patience->count(), 86'400'000));
    if (wait_ms < 0 || files_ms <= wait_ms) {
      wait_ms = files_ms;
      files_bound = true;
    }
  }
  // Descriptors that are -1 are skipped by poll(2).
  const int ready = ::poll(polled.data(), polled.size(), wait_ms);
  if (ready < 0) return woken;  // interrupted

  if (polled[0].revents & POLLIN) {
    unsigned char bytes[64];
    ssize_t count = 0;
    while ((count = ::read(fds_->pipe->read, bytes, sizeof bytes)) > 0) {
      for (ssize_t i = 0; i < count; ++i) {
        if (bytes[i] == kNudge) woken.nudged = true;
        if (bytes[i] == SIGUSR1) woken.refresh = true;
        if (is_ending_signal(bytes[i])) woken.terminate = true;
      }
    }
  }
  if (polled[1].revents & (POLLERR | POLLHUP | POLLNVAL)) woken.output_gone = true;
#if defined(__linux__)
  if (polled[2].revents & POLLIN) {
    std::uint64_t expirations = 0;
    if (::read(fds_->timer, &expirations, sizeof expirations) > 0) {
      woken.deadline = true;
    } else if (errno == ECANCELED) {
      woken.clock_changed = true;
    }
  }
#endif
  if (fds_->files.update((polled[3].revents & POLLIN) != 0, ready == 0 && files_bound)) {
    woken.file_changed = true;
  }
#if !defined(__linux__)
  if (Clock::now() >= deadline) woken.deadline = true;
#endif
  if (const auto asleep = time_asleep()) {
    if (fds_->asleep && *asleep - *fds_->asleep > std::chrono::milliseconds{100}) {
      woken.clock_changed = true;
    }
    fds_->asleep = asleep;
  }
  return woken;
}

std::function<void()> Wakeup::notifier() const {
  return [pipe = fds_->pipe] {
    [[maybe_unused]] const auto written = ::write(pipe->write, &kNudge, 1);
  };
}

}  // namespace glimra
