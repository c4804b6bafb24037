/*
 * Holds a spawned child and its pipe ends for the life of one object, with waits bounded by a
 * steady-clock deadline. Output passes through pending_, so bytes read beyond one line feed serve
 * the next read_line. wait notes in reaped_ that the child was collected, which tells the
 * destructor whether it still has to kill and reap.
 */
#include "running_program.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

#include "run_program.h"

namespace glimra::testing {

using Clock = std::chrono::steady_clock;

RunningProgram::RunningProgram(const std::vector<std::string>& argv,
                               const std::map<std::string, std::string>& environment) {
  const SpawnedProgram spawned = spawn_program(argv, environment);
  pid_ = spawned.pid;
  out_ = spawned.out;
  err_ = spawned.err;
}

RunningProgram::~RunningProgram() {
  // Once reaped, the process id may belong to another process, so it must not be signalled.
  if (!reaped_) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  if (out_ >= 0) ::close(out_);
  if (err_ >= 0) ::close(err_);
}

std::optional<std::string> RunningProgram::read_line(std::chrono::milliseconds patience) {
  const auto until = Clock::now() + patience;
  for (;;) {
    // Buffered text comes before the deadline check: with "ab\ncd" pending, "ab" is returned even
    // with no patience left, and "cd" stays.
    if (const auto end = pending_.find('\n'); end != std::string::npos) {
      std::string line = pending_.substr(0, end);
      pending_.erase(0, end + 1);
      return line;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
    if (out_ < 0 || left.count() <= 0) return std::nullopt;
    pollfd ready{out_, POLLIN, 0};
    if (::poll(&ready, 1, static_cast<int>(left.count())) <= 0) continue;
    char buffer[4096];
    const ssize_t count = ::read(out_, buffer, sizeof buffer);
    if (count <= 0) return std::nullopt;
    pending_.append(buffer, static_cast<std::size_t>(count));
  }
}

bool RunningProgram::wait_for_output(std::chrono::milliseconds patience) const {
  pollfd ready{out_, POLLIN, 0};
  // A hangup alone also wakes poll, hence the test for POLLIN.
  return ::poll(&ready, 1, static_cast<int>(patience.count())) > 0 && (ready.revents & POLLIN);
}

void RunningProgram::send(int signal) const { ::kill(pid_, signal); }

void RunningProgram::close_output() {
  ::close(out_);
  // The -1 makes read_line return nothing and keeps the destructor from closing the descriptor
  // again.
  out_ = -1;
}

std::optional<int> RunningProgram::wait(std::chrono::milliseconds patience) {
  const auto until = Clock::now() + patience;
  int status = 0;
  while (!reaped_) {
    const pid_t done = ::waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      reaped_ = true;
      break;
    }
    // Checked after waitpid, so even zero patience notices a child that has already ended.
    if (Clock::now() >= until) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds{10});
  }
  if (!WIFEXITED(status)) return std::nullopt;
  return WEXITSTATUS(status);
}

std::string RunningProgram::errors() {
  std::string text;
  pollfd ready{err_, POLLIN, 0};
  char buffer[4096];
  // The zero timeout takes what is there now and does not wait for more.
  while (::poll(&ready, 1, 0) > 0) {
    const ssize_t count = ::read(err_, buffer, sizeof buffer);
    if (count <= 0) break;
    text.append(buffer, static_cast<std::size_t>(count));
  }
  return text;
}

}  // namespace glimra::testing
