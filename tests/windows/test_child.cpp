// A stand-in program for the Windows tests of glimra: what a calendar tool, an editor or a
// page handler might do, chosen by the first argument.
//   arguments            writes every further argument, one per line, as UTF-8
//   exit N               ends with exit code N
//   write TEXT           writes TEXT and ends
//   sleep                never ends by itself
//   flood                writes without end
//   leave-child          starts itself with "sleep", holding the output, and ends
// Copied as yat.exe it is a calendar tool: it writes GLIMRA_TEST_EVENTS and ends. Copied as
// rundll32.exe it is a page handler, whose output nobody reads: it writes its arguments, one per
// line, into the file GLIMRA_TEST_RECORD names, which appears whole (written beside, then moved).
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

std::string utf8(const wchar_t* text) {
  const int length = ::WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  std::string result(static_cast<std::size_t>(length > 0 ? length - 1 : 0), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text, -1, result.data(), length, nullptr, nullptr);
  return result;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  _setmode(_fileno(stdout), _O_BINARY);
  wchar_t self[MAX_PATH];
  ::GetModuleFileNameW(nullptr, self, MAX_PATH);
  if (std::wstring_view{self}.ends_with(L"\\yat.exe")) {
    const wchar_t* events = _wgetenv(L"GLIMRA_TEST_EVENTS");
    if (events != nullptr) std::fputs(utf8(events).c_str(), stdout);
    return 0;
  }
  if (std::wstring_view{self}.ends_with(L"\\rundll32.exe")) {
    const wchar_t* record = _wgetenv(L"GLIMRA_TEST_RECORD");
    if (record == nullptr) return 2;
    const std::wstring partial = std::wstring{record} + L".partial";
    std::FILE* file = _wfopen(partial.c_str(), L"wb");
    if (file == nullptr) return 2;
    for (int i = 1; i < argc; ++i) std::fprintf(file, "%s\n", utf8(argv[i]).c_str());
    std::fclose(file);
    return ::MoveFileExW(partial.c_str(), record, MOVEFILE_REPLACE_EXISTING) ? 0 : 2;
  }
  if (argc < 2) return 2;
  const std::wstring mode = argv[1];
  if (mode == L"arguments") {
    for (int i = 2; i < argc; ++i) std::printf("%s\n", utf8(argv[i]).c_str());
    return 0;
  }
  if (mode == L"exit" && argc > 2) return _wtoi(argv[2]);
  if (mode == L"write" && argc > 2) {
    std::fputs(utf8(argv[2]).c_str(), stdout);
    return 0;
  }
  if (mode == L"sleep") {
    ::Sleep(INFINITE);
    return 0;
  }
  if (mode == L"flood") {
    const std::string line(1024, 'x');
    for (;;) std::fwrite(line.data(), 1, line.size(), stdout);
  }
  if (mode == L"leave-child") {
    std::wstring line = L"\"" + std::wstring{self} + L"\" sleep";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION information{};
    if (!::CreateProcessW(self, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                          &startup, &information)) {
      return 3;
    }
    std::fputs("parent done\n", stdout);
    return 0;
  }
  return 2;
}
