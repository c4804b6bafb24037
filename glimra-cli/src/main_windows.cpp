#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app.h"
#include "glimra/wide_text.h"
#include "system/standard_output.h"

// The wide entry point: the arguments as the user typed them, whatever the console's code page,
// turned into UTF-8 like every other text inside glimra.
int wmain(int argc, wchar_t** argv) {
  // Reports and messages are UTF-8 bytes with "\n" line ends, so that a report piped from
  // Windows equals the one from Linux byte for byte: no "\r" added on the way out.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.push_back(glimra::narrow(argv[i]));
  const auto result = glimra::run_glimra(arguments, glimra::process_environment());
  if (!result) {
    const std::string report = "Error: " + result.error() + "\n";
    (void)glimra::write_standard_stream(stderr, report);
  }
  std::fflush(nullptr);
  std::_Exit(result ? 0 : 1);
}
