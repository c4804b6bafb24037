// Starts a program under Wine with an environment of the test's choosing, which Wine does not
// take from the Unix side (it sets HOME, USERPROFILE, APPDATA and PATH itself):
//   launch.exe [NAME=VALUE | -NAME]... -- PROGRAM ARGUMENTS...
// NAME=VALUE sets a variable, -NAME removes it. The program inherits the standard streams and
// its exit code is this program's.
#include <windows.h>

#include <string>
#include <vector>

#include "glimra/wide_text.h"
#include "system/windows_command_line.h"

int wmain(int argc, wchar_t** argv) {
  int at = 1;
  for (; at < argc && std::wstring{argv[at]} != L"--"; ++at) {
    const std::wstring setting = argv[at];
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
