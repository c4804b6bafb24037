#include "system/process.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fmt/format.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/timerfd.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace glimra {
namespace {

using std::chrono::milliseconds;

// Without a descriptor that tells of the program's exit (kernels before 5.3), how often the
// program is looked at while its output stays open.
constexpr milliseconds kExitCheckInterval{50};

std::string system_error_text(int error) { return std::string{std::strerror(error)}; }

// A descriptor that becomes readable when the child exits, or -1 where the kernel has none. Made
// by the system call itself: Debian 12's C library declares pidfd_open without C linkage.
int open_exit_notice(pid_t pid) {
#ifdef SYS_pidfd_open
  return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
  (void)pid;
  return -1;
#endif
}

// A descriptor closed on every way out.
class OwnedDescriptor {
 public:
  explicit OwnedDescriptor(int fd = -1) : fd_(fd) {}
  ~OwnedDescriptor() { reset(); }
  OwnedDescriptor(const OwnedDescriptor&) = delete;
  OwnedDescriptor& operator=(const OwnedDescriptor&) = delete;

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  void reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

// posix_spawn's file actions, released on every way out.
class FileActions {
 public:
  FileActions() { posix_spawn_file_actions_init(&actions_); }
  ~FileActions() { posix_spawn_file_actions_destroy(&actions_); }
  FileActions(const FileActions&) = delete;
  FileActions& operator=(const FileActions&) = delete;

  void open_null(int fd, int flags) {
    posix_spawn_file_actions_addopen(&actions_, fd, "/dev/null", flags, 0);
  }
  void duplicate(int from, int to) { posix_spawn_file_actions_adddup2(&actions_, from, to); }
  const posix_spawn_file_actions_t* get() const { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_;
};

// Every child starts with each signal at its default action and none blocked. Ignored signals
// are inherited across exec: a watch ignores SIGPIPE, and a launcher may have left SIGHUP or
// SIGINT ignored, which would keep a pipeline inside the calendar tool (`… | head -1`) from ever
// ending. Signals at their default already stay there, so this resets exactly those glimra
// ignores or handles; the mask may come from a thread that blocks signals.
class SpawnAttributes {
 public:
  explicit SpawnAttributes(bool own_process_group) {
    posix_spawnattr_init(&attributes_);
    // Every bit rather than sigfillset, which leaves out the C library's two internal signals:
    // posix_spawn would hand those to the child ignored.
    sigset_t every_signal;
    std::memset(&every_signal, 0xff, sizeof every_signal);
    posix_spawnattr_setsigdefault(&attributes_, &every_signal);
    sigset_t no_signal;
    sigemptyset(&no_signal);
    posix_spawnattr_setsigmask(&attributes_, &no_signal);
    int flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
    if (own_process_group) {
      posix_spawnattr_setpgroup(&attributes_, 0);  // a group led by the child itself
      flags |= POSIX_SPAWN_SETPGROUP;
    }
    posix_spawnattr_setflags(&attributes_, static_cast<short>(flags));
  }
  ~SpawnAttributes() { posix_spawnattr_destroy(&attributes_); }
  SpawnAttributes(const SpawnAttributes&) = delete;
  SpawnAttributes& operator=(const SpawnAttributes&) = delete;

  const posix_spawnattr_t* get() const { return &attributes_; }

 private:
  posix_spawnattr_t attributes_;
};

std::expected<pid_t, std::string> spawn(const ProcessCommand& command, const FileActions* actions,
                                        const SpawnAttributes& attributes) {
  std::vector<char*> argv;
  argv.reserve(command.arguments.size() + 2);
  argv.push_back(const_cast<char*>(command.program.c_str()));
  for (const auto& argument : command.arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  pid_t pid = 0;
  const auto* file_actions = actions ? actions->get() : nullptr;
  const int error = command.search_path ? posix_spawnp(&pid, argv[0], file_actions,
                                                       attributes.get(), argv.data(), environ)
                                        : posix_spawn(&pid, argv[0], file_actions,
                                                      attributes.get(), argv.data(), environ);
  if (error != 0) return std::unexpected(system_error_text(error));
  return pid;
}

ExitStatus wait_for(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return {};
  }
  if (WIFEXITED(status)) return {WEXITSTATUS(status), std::nullopt};
  if (WIFSIGNALED(status)) return {std::nullopt, WTERMSIG(status)};
  return {};
}

// Whether the child has exited, leaving it to be waited for: until then its process id (which is
// also its group's) cannot be reused, so ending the group afterwards reaches no stranger. A child
// that is gone already (SIGCHLD ignored) has exited too.
bool has_exited(pid_t pid) {
  siginfo_t info{};
  if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0) {
    return errno == ECHILD;
  }
  return info.si_pid == pid;
}

// The program and the processes it started: its group, and the program itself should it have
// left the group.
void end_process_group(pid_t pid) {
  ::kill(-pid, SIGKILL);
  ::kill(pid, SIGKILL);
}

itimerspec timer_value(milliseconds duration) {
  itimerspec value{};
  const auto count = std::max<milliseconds::rep>(duration.count(), 1);  // zero would disarm it
  value.it_value.tv_sec = static_cast<time_t>(count / 1000);
  value.it_value.tv_nsec = static_cast<long>(count % 1000) * 1'000'000;
  return value;
}

milliseconds time_left(int timer) {
  itimerspec value{};
  if (::timerfd_gettime(timer, &value) != 0) return milliseconds::zero();
  return std::chrono::duration_cast<milliseconds>(std::chrono::seconds{value.it_value.tv_sec} +
                                                  std::chrono::nanoseconds{value.it_value.tv_nsec});
}

// Reading a program's output until it has ended, a limit passes or too much has come.
class OutputCapture {
 public:
  OutputCapture(pid_t pid, int output, int timer, const CaptureLimits& limits)
      : pid_(pid), output_(output), timer_(timer), limits_(limits),
        exit_notice_(open_exit_notice(pid)) {}

  // Reads into `run` until the program has exited and its output has ended, or a limit passes,
  // which `run.ending` then tells.
  void run(CapturedRun& run) {
    for (;;) {
      pollfd fds[3];
      nfds_t count = 0;
      const auto watch = [&](int fd) {
        fds[count] = {fd, POLLIN, 0};
        return static_cast<int>(count++);
      };
      const int output_slot = output_open_ ? watch(output_) : -1;
      const int timer_slot = watch(timer_);
      if (exit_notice_.valid() && !exited_) watch(exit_notice_.get());
      const int wait_ms = exit_notice_.valid() || exited_
                              ? -1
                              : static_cast<int>(kExitCheckInterval.count());
      if (::poll(fds, count, wait_ms) < 0 && errno != EINTR) {
        run.ending = RunEnding::PastTimeLimit;  // nothing left to wait with: give up on it
        return;
      }

      if (!exited_ && has_exited(pid_)) note_exit();
      if (output_slot >= 0 && fds[output_slot].revents != 0 && !read_available(run)) return;
      if (exited_ && !output_open_) return;
      if (fds[timer_slot].revents != 0) {
        // At the time limit the program is ended; after its exit, a process it left behind that
        // still holds the output is, and the output read so far stands.
        if (!exited_) run.ending = RunEnding::PastTimeLimit;
        return;
      }
    }
  }

  bool exited() const { return exited_; }
  bool output_open() const { return output_open_; }

 private:
  // The program has exited: its output is read as long as it keeps coming, but a process it left
  // holding the pipe is given only a short while.
  void note_exit() {
    exited_ = true;
    if (output_open_ && time_left(timer_) > limits_.linger_after_exit) {
      const itimerspec linger = timer_value(limits_.linger_after_exit);
      ::timerfd_settime(timer_, 0, &linger, nullptr);
    }
  }

  // Reads what the pipe holds; false when the output limit is passed.
  bool read_available(CapturedRun& run) {
    char buffer[65536];
    for (;;) {
      const ssize_t count = ::read(output_, buffer, sizeof buffer);
      if (count > 0) {
        run.output.append(buffer, static_cast<std::size_t>(count));
        if (run.output.size() > limits_.output_limit) {
          run.ending = RunEnding::PastOutputLimit;
          return false;
        }
        continue;
      }
      if (count < 0 && errno == EINTR) continue;
      if (count < 0 && errno == EAGAIN) return true;
      output_open_ = false;  // the end of the output, or an error that ends it all the same
      return true;
    }
  }

  pid_t pid_;
  int output_;
  int timer_;
  const CaptureLimits& limits_;
  OwnedDescriptor exit_notice_;  // readable once the program has exited, where the kernel offers it
  bool exited_ = false;
  bool output_open_ = true;
};

}  // namespace

std::string describe_exit_status(const ExitStatus& status) {
  if (status.code) return fmt::format("exit status: {}", *status.code);
  if (status.signal) return fmt::format("signal: {}", *status.signal);
  return "unknown exit status";
}

std::expected<CapturedRun, std::string> run_capturing_output(const ProcessCommand& command,
                                                             const CaptureLimits& limits) {
  // The time limit is a kernel timer rather than a deadline on a clock read here: a clock faked
  // for the whole process (faketime in the tests) stands still, and its deadline never comes.
  OwnedDescriptor timer{::timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC)};
  if (!timer.valid()) return std::unexpected(system_error_text(errno));
  int pipe_ends[2];
  if (::pipe2(pipe_ends, O_CLOEXEC) != 0) return std::unexpected(system_error_text(errno));
  OwnedDescriptor read_end{pipe_ends[0]};
  OwnedDescriptor write_end{pipe_ends[1]};
  // Only our end: the program's must block as it would anywhere else.
  ::fcntl(read_end.get(), F_SETFL, ::fcntl(read_end.get(), F_GETFL) | O_NONBLOCK);

  FileActions actions;
  actions.open_null(STDIN_FILENO, O_RDONLY);
  actions.duplicate(write_end.get(), STDOUT_FILENO);  // dup2 clears close-on-exec on the copy
  actions.open_null(STDERR_FILENO, O_WRONLY);
  const SpawnAttributes attributes(/*own_process_group=*/true);
  auto pid = spawn(command, &actions, attributes);
  write_end.reset();
  if (!pid) return std::unexpected(std::move(pid.error()));

  const itimerspec limit = timer_value(limits.time_limit);
  ::timerfd_settime(timer.get(), 0, &limit, nullptr);
  CapturedRun run;
  OutputCapture capture(*pid, read_end.get(), timer.get(), limits);
  capture.run(run);
  // What is left of the program, or of what it started and left holding the output, ends here;
  // processes it started that let go of the output are its own business.
  if (!capture.exited() || capture.output_open()) end_process_group(*pid);
  run.status = wait_for(*pid);
  return run;
}

std::expected<ExitStatus, std::string> run_in_foreground(const ProcessCommand& command) {
  // The editor stays in glimra's process group, the terminal's foreground one, to read keys.
  auto pid = spawn(command, nullptr, SpawnAttributes(/*own_process_group=*/false));
  if (!pid) return std::unexpected(std::move(pid.error()));
  return wait_for(*pid);
}

std::expected<void, std::string> start_detached(const ProcessCommand& command) {
  FileActions actions;
  actions.open_null(STDOUT_FILENO, O_WRONLY);
  actions.open_null(STDERR_FILENO, O_WRONLY);
  auto pid = spawn(command, &actions, SpawnAttributes(/*own_process_group=*/false));
  if (!pid) return std::unexpected(std::move(pid.error()));
  try {
    std::thread([child = *pid] { wait_for(child); }).detach();
  } catch (const std::system_error&) {
    // No thread to wait with: the child is reaped when glimra exits. Never block the caller.
  }
  return {};
}

}  // namespace glimra
