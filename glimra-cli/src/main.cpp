#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app.h"
#include "system/standard_descriptors.h"
#include "system/standard_output.h"

int main(int argc, char** argv) {
  glimra::open_missing_standard_descriptors();
  // An ignored SIGCHLD is inherited from whoever started us (some launchers and daemons ignore
  // it). Children are then reaped by the kernel, waitpid() fails with ECHILD, and every calendar
  // tool run and every editor looks as if it had failed.
  std::signal(SIGCHLD, SIG_DFL);
  // The Waybar recipe refreshes a watch with `pkill -USR1 -x glimra`, which reaches every glimra
  // of the user: an interactive view or a one-shot status must live through it. A handler that
  // does nothing, unlike an ignored signal, is not handed down to the calendar tool or the
  // editor; the watch puts its own in place while it runs.
  struct sigaction keep_going{};
  keep_going.sa_handler = [](int) {};
  keep_going.sa_flags = SA_RESTART;
  sigemptyset(&keep_going.sa_mask);
  sigaction(SIGUSR1, &keep_going, nullptr);
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  const auto result = glimra::run_glimra(arguments, glimra::process_environment());
  if (!result) {
    const std::string report = "Error: " + result.error() + "\n";
    (void)glimra::write_standard_stream(stderr, report);
  }
  // Ends without running static destructors: a calendar worker of the interactive view may
  // still be waiting for a slow tool, and quitting must neither wait for it nor pull the time
  // zone data out from under it.
  std::fflush(nullptr);
  std::_Exit(result ? 0 : 1);
}
