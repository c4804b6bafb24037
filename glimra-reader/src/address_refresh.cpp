/*
 * Starts the fetcher as a child process, collects its standard output through a pipe and turns it
 * into a map of failures. refresh_failures_text and read_refresh_failures are the two ends of that
 * line format and must change together.
 */
#include "address_refresh.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

extern char** environ;

namespace glimra {

std::string refresh_failures_text(const RefreshFailures& failures) {
  std::string text;
  for (const auto& [copy, message] : failures) {
    text += copy + '\t';
    // A line break inside a message would start a false entry, so it becomes a space.
    for (const char c : message) text += (c == '\n' || c == '\r' || c == '\t') ? ' ' : c;
    text += '\n';
  }
  return text;
}

RefreshFailures read_refresh_failures(std::string_view text) {
  RefreshFailures failures;
  while (!text.empty()) {
    // A last line without a line break still counts: find then gives npos, and min cuts it to the
    // text's length.
    const std::size_t end = std::min(text.find('\n'), text.size());
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(std::min(end + 1, text.size()));
    const std::size_t tab = line.find('\t');
    if (tab == std::string_view::npos) continue;
    failures.emplace(std::string{line.substr(0, tab)}, std::string{line.substr(tab + 1)});
  }
  return failures;
}

RefreshFailures run_fetcher(const std::filesystem::path& calendars_file) {
  const auto failed = [](std::string message) {
    return RefreshFailures{{std::string{}, std::move(message)}};
  };
  std::error_code error;
  const std::filesystem::path fetcher =
      std::filesystem::read_symlink("/proc/self/exe", error).parent_path() / kFetcherName;
  int ends[2];
  // Close-on-exec keeps both pipe ends out of the fetcher; the duplicate made on its standard
  // output does not inherit the flag.
  if (::pipe2(ends, O_CLOEXEC) != 0) return failed(std::string{"no pipe: "} + std::strerror(errno));
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
  const std::string program = fetcher.string();
  const std::string calendars = calendars_file.string();
  char* const arguments[] = {const_cast<char*>(program.c_str()), const_cast<char*>("--calendars"),
                             const_cast<char*>(calendars.c_str()), nullptr};
  pid_t child = 0;
  const int spawned = ::posix_spawn(&child, program.c_str(), &actions, nullptr, arguments, environ);
  // The parent's write end has to be closed too, or the read loop would never see the end of the
  // output.
  posix_spawn_file_actions_destroy(&actions);
  ::close(ends[1]);
  if (spawned != 0) {
    ::close(ends[0]);
    return failed(std::string{kFetcherName} + " did not start: " + std::strerror(spawned));
  }
  std::string output;
  char block[4096];
  // Read to the end before waiting: a fetcher blocked on a full pipe would never exit.
  for (;;) {
    const ssize_t count = ::read(ends[0], block, sizeof block);
    if (count > 0) {
      output.append(block, static_cast<std::size_t>(count));
    } else if (count == 0 || errno != EINTR) {
      break;
    }
  }
  ::close(ends[0]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // After a bad exit the output is dropped, and the single failure stands for every address.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return failed(std::string{kFetcherName} + " failed");
  }
  return read_refresh_failures(output);
}

}  // namespace glimra
