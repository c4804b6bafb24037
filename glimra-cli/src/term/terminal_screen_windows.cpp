#include <windows.h>

#include <io.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <span>
#include <vector>

#include "console_input.h"
#include "contract_failure.h"
#include "terminal_screen.h"

namespace glimra::term {
namespace {

// Raw input: no line editing, no echo, and no Ctrl+C handled by the console (it arrives as a
// key); no mouse, so that the console still selects text with it. Key records carry virtual-key
// codes, the way every console and Wine give them, so virtual-terminal input is off; resizes come
// as records of their own.
constexpr DWORD kCookedInput = ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_PROCESSED_INPUT |
                               ENABLE_MOUSE_INPUT | ENABLE_VIRTUAL_TERMINAL_INPUT;

// The console interprets the terminal sequences the renderer writes, and a line feed only moves
// down, as on a terminal.
constexpr DWORD kTerminalOutput =
    ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING | DISABLE_NEWLINE_AUTO_RETURN;

// What the control handler and the emergency path need to give the console back: its modes and
// code page belong to the console, not to glimra, and outlive the process. Written before
// `active` is set and only read after it is cleared, so the handler sees complete values.
struct EmergencyRestore {
  std::atomic<bool> active{false};
  HANDLE input = nullptr;
  HANDLE output = nullptr;
  DWORD input_mode = 0;
  DWORD output_mode = 0;
  UINT output_code_page = 0;
};
EmergencyRestore emergency;
// Held by the control handler once it has given the console back, and never released: the loop's
// next write waits on it until the process ends, so no frame lands on the shell's screen.
SRWLOCK output_lock = SRWLOCK_INIT;
bool screen_open = false;  // one screen at a time; the main thread only

std::string system_error(DWORD code) {
  wchar_t* buffer = nullptr;
  const DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::string text;
  if (length > 0 && buffer != nullptr) {
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, buffer, static_cast<int>(length), nullptr, 0,
                                           nullptr, nullptr);
    text.resize(static_cast<std::size_t>(std::max(size, 0)));
    ::WideCharToMultiByte(CP_UTF8, 0, buffer, static_cast<int>(length), text.data(), size, nullptr,
                          nullptr);
  }
  if (buffer != nullptr) ::LocalFree(buffer);
  while (!text.empty() &&
         (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '.')) {
    text.pop_back();
  }
  return text.empty() ? "system error " + std::to_string(code) : text;
}

std::string last_error() { return system_error(::GetLastError()); }

// The text itself, whatever the code page: the frames are whole characters, so a frame's bytes
// never end inside one.
std::expected<void, std::string> write_all(HANDLE output, std::string_view bytes) {
  const int length = static_cast<int>(bytes.size());
  std::wstring text(
      static_cast<std::size_t>(::MultiByteToWideChar(CP_UTF8, 0, bytes.data(), length, nullptr, 0)),
      L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, bytes.data(), length, text.data(),
                        static_cast<int>(text.size()));
  std::size_t done = 0;
  while (done < text.size()) {
    // Older consoles refuse long writes; 8,192 characters at a time is within every limit.
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(text.size() - done, 8192));
    DWORD written = 0;
    if (!::WriteConsoleW(output, text.data() + done, chunk, &written, nullptr)) {
      return std::unexpected(last_error());
    }
    if (written == 0) return std::unexpected(std::string{"the console took nothing"});
    done += written;
  }
  return {};
}

void give_back_output(HANDLE output, DWORD mode, UINT code_page) {
  ::SetConsoleMode(output, mode);
  ::SetConsoleOutputCP(code_page);
}

// Ctrl+Break, the console window closed, the user logging off: give the console back, then let
// the system's own handler end the process. Runs on a thread of its own.
BOOL WINAPI on_console_control(DWORD) {
  ::AcquireSRWLockExclusive(&output_lock);
  restore_terminal_in_emergency();
  return FALSE;
}

void arm_emergency_restore(HANDLE input, HANDLE output, DWORD input_mode, DWORD output_mode,
                           UINT output_code_page) {
  emergency.input = input;
  emergency.output = output;
  emergency.input_mode = input_mode;
  emergency.output_mode = output_mode;
  emergency.output_code_page = output_code_page;
  emergency.active.store(true);
  set_contract_failure_hook(&restore_terminal_in_emergency);
  ::SetConsoleCtrlHandler(&on_console_control, TRUE);
}

void disarm_emergency_restore() {
  ::SetConsoleCtrlHandler(&on_console_control, FALSE);
  set_contract_failure_hook(nullptr);
  emergency.active.store(false);
}

}  // namespace

void restore_terminal_in_emergency() {
  if (!emergency.active.exchange(false)) return;
  ::SetConsoleMode(emergency.input, emergency.input_mode);
  DWORD written = 0;
  ::WriteConsoleA(emergency.output, kEmergencyRestoreBytes.data(),
                  static_cast<DWORD>(kEmergencyRestoreBytes.size()), &written, nullptr);
  give_back_output(emergency.output, emergency.output_mode, emergency.output_code_page);
}

// The console's handles, the modes and code page it had, and the key records read from it.
struct TerminalScreen::System {
  HANDLE input;
  HANDLE output;
  DWORD input_mode;
  DWORD output_mode;
  UINT output_code_page;
  ConsoleInput keys{};
};

// The output's mode and code page are given back last, after the cursor has been shown with
// the terminal sequences they make work.
void TerminalScreen::SystemDeleter::operator()(System* system) const {
  give_back_output(system->output, system->output_mode, system->output_code_page);
  delete system;
  screen_open = false;
}

ColorDepth TerminalScreen::least_color_depth() { return ColorDepth::TrueColor; }

std::expected<std::unique_ptr<TerminalScreen>, std::string> TerminalScreen::open(
    ColorDepth depth, std::ostream* recording) {
  return open(_fileno(stdin), _fileno(stdout), depth, recording);
}

std::expected<std::unique_ptr<TerminalScreen>, std::string> TerminalScreen::open(
    int input_fd, int output_fd, ColorDepth depth, std::ostream* recording) {
  if (screen_open) return std::unexpected("the terminal is already in use");
  const auto input = reinterpret_cast<HANDLE>(_get_osfhandle(input_fd));
  const auto output = reinterpret_cast<HANDLE>(_get_osfhandle(output_fd));
  DWORD input_mode = 0;
  DWORD output_mode = 0;
  if (!::GetConsoleMode(input, &input_mode) ||
      !::SetConsoleMode(input, (input_mode & ~kCookedInput) | ENABLE_WINDOW_INPUT)) {
    return std::unexpected("could not switch the terminal to raw mode: " + last_error());
  }
  const UINT output_code_page = ::GetConsoleOutputCP();
  if (!::GetConsoleMode(output, &output_mode) ||
      !::SetConsoleMode(output, output_mode | kTerminalOutput)) {
    const std::string error = last_error();
    ::SetConsoleMode(input, input_mode);
    return std::unexpected(
        "could not enter the alternate screen: the console does not take terminal sequences "
        "(Windows 10 1809 or later is needed): " +
        error);
  }
  ::SetConsoleOutputCP(CP_UTF8);

  SystemPart system(new System{input, output, input_mode, output_mode, output_code_page});
  screen_open = true;
  std::unique_ptr<TerminalScreen> screen(new TerminalScreen(std::move(system), depth, recording));
  arm_emergency_restore(input, output, input_mode, output_mode, output_code_page);
  return enter_alternate_screen(std::move(screen));
}

std::expected<Rect, std::string> TerminalScreen::size() const {
  // The window, not the buffer behind it, which may be thousands of rows tall.
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!::GetConsoleScreenBufferInfo(system_->output, &info)) {
    return std::unexpected("could not read the terminal size: " + last_error());
  }
  const auto extent = [](SHORT low, SHORT high) {
    return static_cast<std::uint16_t>(std::max(high - low + 1, 0));
  };
  return Rect{0, 0, extent(info.srWindow.Left, info.srWindow.Right),
              extent(info.srWindow.Top, info.srWindow.Bottom)};
}

std::expected<void, std::string> TerminalScreen::write_bytes(std::string_view bytes) {
  ::AcquireSRWLockExclusive(&output_lock);
  auto written = write_all(system_->output, bytes);
  ::ReleaseSRWLockExclusive(&output_lock);
  return written;
}

std::expected<TerminalScreen::Wake, std::string> TerminalScreen::wait_for_input(
    std::chrono::milliseconds wait) {
  const DWORD waited = ::WaitForSingleObject(system_->input, static_cast<DWORD>(wait.count()));
  if (waited == WAIT_TIMEOUT) return Wake::Nothing;
  if (waited != WAIT_OBJECT_0) {
    return std::unexpected("could not read from the terminal: " + last_error());
  }
  // Every record that is waiting: the console signals the handle for any of them (a key-up, a
  // change of focus), and a paste is a burst that belongs together.
  bool resized = false;
  bool typed = false;
  std::vector<ConsoleKeyRecord> keys;
  std::array<INPUT_RECORD, 256> records;
  for (;;) {
    DWORD waiting = 0;
    if (!::GetNumberOfConsoleInputEvents(system_->input, &waiting)) {
      return std::unexpected("could not read from the terminal: " + last_error());
    }
    if (waiting == 0) break;
    DWORD count = 0;
    if (!::ReadConsoleInputW(system_->input, records.data(),
                             std::min<DWORD>(waiting, records.size()), &count)) {
      return std::unexpected("could not read from the terminal: " + last_error());
    }
    for (const INPUT_RECORD& record : std::span(records.data(), count)) {
      if (record.EventType == KEY_EVENT) {
        const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
        keys.push_back({.key_down = key.bKeyDown != FALSE,
                        .repeat_count = key.wRepeatCount,
                        .virtual_key = key.wVirtualKeyCode,
                        .character = static_cast<char16_t>(key.uChar.UnicodeChar),
                        .control_keys = key.dwControlKeyState});
      } else if (record.EventType == WINDOW_BUFFER_SIZE_EVENT) {
        // Only a hint (it reports the buffer, not the window): the frame reads the window anew.
        resized = true;
      } else if (record.EventType == FOCUS_EVENT && !record.Event.FocusEvent.bSetFocus) {
        typed = typed || !keys.empty();
        system_->keys.feed(keys);
        keys.clear();
        system_->keys.forget_held_keys();
      }
    }
  }
  system_->keys.feed(keys);
  // Keys first: the frame after them is drawn at the new size all the same.
  if (typed || !keys.empty()) return Wake::Input;
  return resized ? Wake::Resized : Wake::Nothing;
}

std::optional<KeyEvent> TerminalScreen::next_decoded() { return system_->keys.next_event(); }
bool TerminalScreen::input_incomplete() const { return system_->keys.has_incomplete(); }
bool TerminalScreen::input_in_paste() const { return system_->keys.in_paste(); }
void TerminalScreen::settle_input() { system_->keys.settle(); }

std::expected<void, std::string> TerminalScreen::leave_raw_mode() {
  if (!::SetConsoleMode(system_->input, system_->input_mode)) {
    return std::unexpected("could not leave raw mode: " + last_error());
  }
  return {};
}

void TerminalScreen::disarm() { disarm_emergency_restore(); }

}  // namespace glimra::term
