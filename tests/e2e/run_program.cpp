/*
 * Starts a child process with posix_spawnp and, in the blocking variant, drains both of its pipes
 * to their end before collecting its exit status. spawn_program hands back the process id and the
 * two read ends, so a direct caller must close and reap. run_program builds on it and does both
 * itself.
 */
#include "run_program.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

namespace glimra::testing {

SpawnedProgram spawn_program(const std::vector<std::string>& argv,
                             const std::map<std::string, std::string>& environment) {
  int out_pipe[2];
  int err_pipe[2];
  // O_CLOEXEC keeps the original descriptors out of the started program; the copies that dup2
  // makes on 1 and 2 do not carry the flag.
  if (::pipe2(out_pipe, O_CLOEXEC) != 0 || ::pipe2(err_pipe, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe");
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err_pipe[1], 2);

  std::vector<char*> args;
  for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  std::vector<std::string> env_texts;
  for (const auto& [name, value] : environment) env_texts.push_back(name + "=" + value);
  std::vector<char*> env;
  // These pointers refer into env_texts, so it is filled completely first: a later push_back could
  // move the strings.
  for (auto& text : env_texts) env.push_back(text.data());
  env.push_back(nullptr);

  SpawnedProgram spawned;
  const int error =
      posix_spawnp(&spawned.pid, args[0], &actions, nullptr, args.data(), env.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(out_pipe[1]);
  ::close(err_pipe[1]);
  if (error != 0) {
    ::close(out_pipe[0]);
    ::close(err_pipe[0]);
    throw std::runtime_error("could not start " + argv[0]);
  }
  spawned.out = out_pipe[0];
  spawned.err = err_pipe[0];
  return spawned;
}

ProgramRun run_program(const std::vector<std::string>& argv,
                       const std::map<std::string, std::string>& environment) {
  const SpawnedProgram spawned = spawn_program(argv, environment);
  ProgramRun run;
  pollfd fds[2] = {{spawned.out, POLLIN, 0}, {spawned.err, POLLIN, 0}};
  std::string* sinks[2] = {&run.out, &run.err};
  int open_count = 2;
  // Both pipes are read as they fill. Draining one to its end first could hang once the child
  // blocks on the other, full one.
  while (open_count > 0) {
    ::poll(fds, 2, -1);
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[4096];
      const ssize_t count = ::read(fds[i].fd, buffer, sizeof buffer);
      if (count > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(count));
      } else {
        ::close(fds[i].fd);
        // poll skips negative descriptors, so a finished pipe drops out while the other goes on.
        fds[i].fd = -1;
        --open_count;
      }
    }
  }
  int status = 0;
  ::waitpid(spawned.pid, &status, 0);
  if (WIFEXITED(status)) run.exit_code = WEXITSTATUS(status);
  return run;
}

}  // namespace glimra::testing
