/*
 * Starts programs with posix_spawn and turns the way they ended into an ExitStatus. Captured,
 * foreground and detached runs share spawn, which builds the argument vector, and wait_for, which
 * reaps the child; they differ in which standard streams are redirected and in who waits. A
 * captured run drains the pipe before it waits, a foreground run waits at once, and a detached run
 * hands the waiting to a thread.
 */
#include "system/process.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fmt/format.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace glimra {
namespace {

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

std::expected<pid_t, std::string> spawn(const ProcessCommand& command, const FileActions* actions) {
  // The pointers borrow the strings of `command`, which must stay unchanged until the spawn call
  // returns. Two extra slots hold the program name and the closing null: two arguments make four
  // entries.
  std::vector<char*> argv;
  argv.reserve(command.arguments.size() + 2);
  argv.push_back(const_cast<char*>(command.program.c_str()));
  for (const auto& argument : command.arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  pid_t pid = 0;
  const auto* file_actions = actions ? actions->get() : nullptr;
  const int error = command.search_path
                        ? posix_spawnp(&pid, argv[0], file_actions, nullptr, argv.data(), environ)
                        : posix_spawn(&pid, argv[0], file_actions, nullptr, argv.data(), environ);
  // posix_spawn returns its error number instead of setting errno.
  if (error != 0) return std::unexpected(std::string{std::strerror(error)});
  return pid;
}

ExitStatus wait_for(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    // A wait interrupted by a signal handler is repeated. Any other failure yields neither code
    // nor signal, which success() counts as a failure.
    if (errno != EINTR) return {};
  }
  if (WIFEXITED(status)) return {WEXITSTATUS(status), std::nullopt};
  if (WIFSIGNALED(status)) return {std::nullopt, WTERMSIG(status)};
  return {};
}

}  // namespace

std::string describe_exit_status(const ExitStatus& status) {
  if (status.code) return fmt::format("exit status: {}", *status.code);
  if (status.signal) return fmt::format("signal: {}", *status.signal);
  return "unknown exit status";
}

std::expected<CapturedRun, std::string> run_capturing_output(const ProcessCommand& command) {
  int pipe_ends[2];
  if (::pipe2(pipe_ends, O_CLOEXEC) != 0) return std::unexpected(std::string{std::strerror(errno)});
  const int read_end = pipe_ends[0];
  const int write_end = pipe_ends[1];

  FileActions actions;
  actions.open_null(STDIN_FILENO, O_RDONLY);
  actions.duplicate(write_end, STDOUT_FILENO);  // dup2 clears close-on-exec on the copy
  actions.open_null(STDERR_FILENO, O_WRONLY);
  auto pid = spawn(command, &actions);
  ::close(write_end);
  if (!pid) {
    ::close(read_end);
    return std::unexpected(std::move(pid.error()));
  }

  CapturedRun run;
  char buffer[65536];
  for (;;) {
    const ssize_t count = ::read(read_end, buffer, sizeof buffer);
    // Zero comes only once every copy of the write end is closed, which is why ours is closed
    // right after the spawn.
    if (count == 0) break;
    if (count < 0) {
      if (errno == EINTR) continue;
      break;
    }
    run.output.append(buffer, static_cast<std::size_t>(count));
  }
  ::close(read_end);
  // Waiting before the pipe is drained could hang: a program that fills the pipe blocks until
  // someone reads, and so never exits.
  run.status = wait_for(*pid);
  return run;
}

std::expected<ExitStatus, std::string> run_in_foreground(const ProcessCommand& command) {
  auto pid = spawn(command, nullptr);
  if (!pid) return std::unexpected(std::move(pid.error()));
  return wait_for(*pid);
}

std::expected<void, std::string> start_detached(const ProcessCommand& command) {
  FileActions actions;
  actions.open_null(STDOUT_FILENO, O_WRONLY);
  actions.open_null(STDERR_FILENO, O_WRONLY);
  auto pid = spawn(command, &actions);
  if (!pid) return std::unexpected(std::move(pid.error()));
  try {
    // The process id is captured by value because the thread can outlive this call and its `pid`.
    std::thread([child = *pid] { wait_for(child); }).detach();
  } catch (const std::system_error&) {
    // No thread to wait with: the child is reaped when glimra exits. Never block the caller.
  }
  return {};
}

}  // namespace glimra
