// Starts a program under Wine with an environment of the test's choosing, which Wine does not
// take from the Unix side (it sets HOME, USERPROFILE, APPDATA and PATH itself):
//   launch.exe [NAME=VALUE | -NAME | --resize-from FILE]... -- PROGRAM ARGUMENTS...
// NAME=VALUE sets a variable, -NAME removes it. The program inherits the standard streams and
// its exit code is this program's.
// With --resize-from, the console the two share takes the size that FILE names ("COLUMNS ROWS")
// whenever the file appears, and the file is removed: Wine's console keeps the size its terminal
// had at the start, so this is how a test resizes the window under a running program.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "glimra/wide_text.h"
#include "system/windows_command_line.h"

namespace {

// A window smaller than its buffer is allowed, a buffer smaller than its window is not: the
// window shrinks first and grows last.
void resize_console(HANDLE console, SHORT columns, SHORT rows) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!::GetConsoleScreenBufferInfo(console, &info)) return;
  const SMALL_RECT common{0, 0, static_cast<SHORT>(std::min<int>(info.dwSize.X, columns) - 1),
                          static_cast<SHORT>(std::min<int>(info.dwSize.Y, rows) - 1)};
  ::SetConsoleWindowInfo(console, TRUE, &common);
  ::SetConsoleScreenBufferSize(console, COORD{columns, rows});
  const SMALL_RECT whole{0, 0, static_cast<SHORT>(columns - 1), static_cast<SHORT>(rows - 1)};
  ::SetConsoleWindowInfo(console, TRUE, &whole);
}

// Looks for the request ten times a second until the process ends.
[[noreturn]] void resize_on_request(std::wstring request) {
  const HANDLE console = ::GetStdHandle(STD_OUTPUT_HANDLE);
  for (;;) {
    ::Sleep(100);
    const HANDLE file = ::CreateFileW(request.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) continue;
    char text[32] = {};
    DWORD length = 0;
    const BOOL read = ::ReadFile(file, text, sizeof text - 1, &length, nullptr);
    ::CloseHandle(file);
    int columns = 0;
    int rows = 0;
    if (!read || std::sscanf(text, "%d %d", &columns, &rows) != 2) continue;
    ::DeleteFileW(request.c_str());
    resize_console(console, static_cast<SHORT>(columns), static_cast<SHORT>(rows));
  }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  int at = 1;
  for (; at < argc && std::wstring{argv[at]} != L"--"; ++at) {
    const std::wstring setting = argv[at];
    if (setting == L"--resize-from" && at + 1 < argc) {
      std::thread(resize_on_request, std::wstring{argv[++at]}).detach();
      continue;
    }
    if (setting.starts_with(L"-")) {
      ::SetEnvironmentVariableW(setting.substr(1).c_str(), nullptr);
      continue;
    }
    const auto equals = setting.find(L'=');
    if (equals == std::wstring::npos) return 125;
    ::SetEnvironmentVariableW(setting.substr(0, equals).c_str(),
                              setting.substr(equals + 1).c_str());
  }
  if (at + 1 >= argc) return 125;
  const std::string program = glimra::narrow(argv[at + 1]);
  std::vector<std::string> arguments;
  for (int i = at + 2; i < argc; ++i) arguments.push_back(glimra::narrow(argv[i]));
  std::wstring line = glimra::widen(glimra::windows_command_line(program, arguments));
  const std::wstring application = argv[at + 1];
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION information{};
  if (!::CreateProcessW(application.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                        nullptr, &startup, &information)) {
    return 126;
  }
  ::WaitForSingleObject(information.hProcess, INFINITE);
  DWORD code = 0;
  ::GetExitCodeProcess(information.hProcess, &code);
  return static_cast<int>(code);
}
