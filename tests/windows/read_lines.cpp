// Reads a program's output as a Windows status bar does, through an anonymous pipe, and then
// goes away as a bar that quits does:
//   read_lines.exe COUNT PROGRAM ARGUMENTS...
// Each line the program writes is copied to standard output at once; after COUNT lines the
// pipe's reading end is closed, and the last line written says how the program ended: "ended
// with exit code N" once it has, or "still running" (then it is ended here, so that no test
// leaves it behind) when it has not within 30 seconds. Exit code 0 when it ended by itself.
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <string>
#include <vector>

#include "glimra/wide_text.h"
#include "system/windows_command_line.h"

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) return 125;
  _setmode(_fileno(stdout), _O_BINARY);  // the lines as they came, with no "\r" added
  const int count = std::stoi(argv[1]);
  std::vector<std::string> arguments;
  for (int i = 3; i < argc; ++i) arguments.push_back(glimra::narrow(argv[i]));
  std::wstring line =
      glimra::widen(glimra::windows_command_line(glimra::narrow(argv[2]), arguments));

  // Only the writing end is handed down: a reading end left open in the child would keep the
  // pipe alive after this program closes its own.
  SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
  HANDLE read_end = nullptr;
  HANDLE write_end = nullptr;
  if (!::CreatePipe(&read_end, &write_end, &inheritable, 0)) return 126;
  ::SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = write_end;
  startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION child{};
  if (!::CreateProcessW(argv[2], line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                        &child)) {
    return 126;
  }
  ::CloseHandle(write_end);

  int lines = 0;
  char byte = 0;
  DWORD read = 0;
  while (lines < count && ::ReadFile(read_end, &byte, 1, &read, nullptr) && read == 1) {
    std::fputc(byte, stdout);
    if (byte == '\n') {
      ++lines;
      std::fflush(stdout);
    }
  }
  ::CloseHandle(read_end);

  if (::WaitForSingleObject(child.hProcess, 30'000) != WAIT_OBJECT_0) {
    std::printf("still running\n");
    ::TerminateProcess(child.hProcess, 1);
    return 1;
  }
  DWORD code = 0;
  ::GetExitCodeProcess(child.hProcess, &code);
  std::printf("ended with exit code %lu\n", code);
  return 0;
}
