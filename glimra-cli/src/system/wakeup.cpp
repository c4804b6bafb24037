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
#include <sys/inotify.h>
#include <sys/timerfd.h>
#endif

namespace glimra {
namespace {

using std::chrono::nanoseconds;

constexpr std::array kCaughtSignals = {SIGTERM, SIGINT, SIGHUP, SIGUSR1};
// Written into the pipe by the notifier; a signal writes its own number, never 0.
constexpr unsigned char kNudge = 0;

// The write end of the pipe, for the signal handler, which may only make async-signal-safe
// calls: it writes the signal's number and nothing else.
std::atomic<int> signal_pipe{-1};

extern "C" void on_signal(int signal) {
  const int saved_errno = errno;
  const auto byte = static_cast<unsigned char>(signal);
  [[maybe_unused]] const auto written = ::write(signal_pipe.load(), &byte, 1);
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
  int timer = -1;    // the realtime timerfd, Linux only
  int inotify = -1;  // Linux only
  std::shared_ptr<SharedPipe> pipe;
  struct Watch {
    int descriptor;
    std::string name;
  };
  std::vector<Watch> watches;
  std::array<struct sigaction, kCaughtSignals.size()> saved_actions{};
  struct sigaction saved_pipe_action{};
  std::optional<nanoseconds> asleep = time_asleep();

  ~Descriptors() {
    for (std::size_t i = 0; i < kCaughtSignals.size(); ++i) {
      ::sigaction(kCaughtSignals[i], &saved_actions[i], nullptr);
    }
    ::sigaction(SIGPIPE, &saved_pipe_action, nullptr);
    signal_pipe.store(-1);
    for (const int fd : {timer, inotify}) {
      if (fd >= 0) ::close(fd);
    }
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
  // Without file watches the caller looks at the files on a timer of its own.
  fds->inotify = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
#endif

  signal_pipe.store(ends[1]);
  struct sigaction action{};
  action.sa_handler = on_signal;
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

bool Wakeup::watch_file(const std::filesystem::path& path) {
#if defined(__linux__)
  if (fds_->inotify < 0) return false;
  // Writers replace the file by renaming another over it, so the folder is what is watched.
  const auto watch = [&](const std::filesystem::path& file) {
    std::filesystem::path folder = file.parent_path();
    if (folder.empty()) folder = ".";
    const int descriptor = ::inotify_add_watch(
        fds_->inotify, folder.c_str(),
        IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_CREATE | IN_DELETE | IN_ATTRIB);
    if (descriptor < 0) return false;
    fds_->watches.push_back({descriptor, file.filename().string()});
    return true;
  };
  if (!watch(path)) return false;
  std::error_code error;
  if (std::filesystem::is_symlink(path, error)) {
    const auto target = std::filesystem::canonical(path, error);
    if (!error && target != path) return watch(target);
  }
  return true;
#else
  (void)path;
  return false;
#endif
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
      {fds_->inotify, POLLIN, 0},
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
  // Descriptors that are -1 are skipped by poll(2).
  if (::poll(polled.data(), polled.size(), wait_ms) < 0) return woken;  // interrupted

  if (polled[0].revents & POLLIN) {
    unsigned char bytes[64];
    ssize_t count = 0;
    while ((count = ::read(fds_->pipe->read, bytes, sizeof bytes)) > 0) {
      for (ssize_t i = 0; i < count; ++i) {
        if (bytes[i] == kNudge) woken.nudged = true;
        if (bytes[i] == SIGUSR1) woken.refresh = true;
        if (bytes[i] == SIGTERM || bytes[i] == SIGINT || bytes[i] == SIGHUP) {
          woken.terminate = true;
        }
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
  if (polled[3].revents & POLLIN) {
    alignas(inotify_event) char buffer[4096];
    ssize_t count = 0;
    while ((count = ::read(fds_->inotify, buffer, sizeof buffer)) > 0) {
      for (ssize_t at = 0; at < count;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        if (event->mask & IN_Q_OVERFLOW) woken.file_changed = true;
        if (event->len == 0) continue;
        const std::string_view name = event->name;
        for (const auto& watch : fds_->watches) {
          if (watch.descriptor == event->wd && watch.name == name) woken.file_changed = true;
        }
      }
    }
  }
#else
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
