#pragma once

// The terminal while the interactive view runs: raw input, the alternate screen, a hidden
// cursor and the progressive keyboard protocol, all given back on every way out — a normal
// return, an error, an internal consistency failure, and the signals that end a program (on
// Windows: Ctrl+Break and the console window closed). One implementation per operating system
// (terminal_screen_posix.cpp, terminal_screen_windows.cpp) beside the shared part.

#include <chrono>
#include <cstdint>
#include <expected>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "buffer.h"
#include "color_depth.h"
#include "key_event.h"
#include "rect.h"
#include "renderer.h"

namespace glimra::term {

// Enter the alternate screen, hide the cursor, ask for the keyboard protocol (disambiguated
// keys, which makes Esc arrive at once where the terminal supports it) and for bracketed paste
// (pasted text arrives marked, so that it never acts as keys).
inline constexpr std::string_view kSetUpBytes = "\x1b[?1049h\x1b[?25l\x1b[>1u\x1b[?2004h";

// Given back in one write when a signal or an internal failure ends the program: plain
// attributes, the keyboard protocol popped while still on the alternate screen (each screen
// keeps its own stack), bracketed paste off, the alternate screen left, the cursor shown.
inline constexpr std::string_view kEmergencyRestoreBytes =
    "\x1b[0m\x1b[<u\x1b[?2004l\x1b[?1049l\x1b[?25h";

// How long the rest of an escape sequence may take before a lone ESC counts as the Esc key.
inline constexpr std::chrono::milliseconds kEscapeWait{25};
// How long a paste may pause before it counts as ended without its end bracket. Terminals send
// a paste in one go; a pause this long means the bracket was lost.
inline constexpr std::chrono::milliseconds kPasteWait{1000};

// Gives a set-up screen back (saved modes, then kEmergencyRestoreBytes) from a path that ends the
// program; async-signal-safe, and does nothing when no screen is set up or it was given back
// already. The toolkit's own failures and the terminating signals (the console's control
// handler on Windows) call it; a program points its own failure hook here.
void restore_terminal_in_emergency();

class TerminalScreen {
 public:
  // Sets the terminal on standard input and output up, with the colour depth the caller read
  // from the environment. Steps in order: raw mode, the alternate screen with the cursor hidden
  // and the keyboard protocol pushed, the drawing surface at the current size. A failing step
  // returns its error at once, after undoing the steps before it.
  // With a `recording`, every byte written to the terminal is copied there too, each write as it
  // is made: played back in a terminal of the same size, it shows what the screen showed. That
  // is how a Windows console's frames are looked at where the console cannot show them itself.
  static std::expected<std::unique_ptr<TerminalScreen>, std::string> open(
      ColorDepth depth, std::ostream* recording = nullptr);
  // The same on the terminal behind two file descriptors (on Windows: the C runtime's, each
  // naming a console handle).
  static std::expected<std::unique_ptr<TerminalScreen>, std::string> open(
      int input_fd, int output_fd, ColorDepth depth, std::ostream* recording = nullptr);

  // The colours the terminal takes whatever the environment says: the sixteen on a terminal
  // (more only when COLORTERM or TERM tells); 24-bit in a Windows console, as every console that
  // interprets terminal sequences draws them, and none of them sets a variable to say so.
  static ColorDepth least_color_depth();

  TerminalScreen(const TerminalScreen&) = delete;
  TerminalScreen& operator=(const TerminalScreen&) = delete;
  // Restores what restore() has not, then shows the cursor once more if it is still hidden.
  ~TerminalScreen();

  // The current terminal size, asked anew on every call (one system call).
  std::expected<Rect, std::string> size() const;

  // A blank buffer for the next frame at `area` (normally size()); a new size redraws all.
  Buffer& start_frame(Rect area) { return renderer_.start_frame(area); }
  // Writes the cells that changed since the previous frame; nothing when none did.
  std::expected<void, std::string> finish_frame();

  // Waits at most `timeout` for a key event. Absent when none came in time, or when the
  // terminal was resized (the caller draws the next frame at the new size).
  std::expected<std::optional<KeyEvent>, std::string> read_key(std::chrono::milliseconds timeout);

  // In order, each step only after the one before succeeded: leave raw mode; pop the keyboard
  // protocol and leave the alternate screen; flush the output; show the cursor. The first
  // failure is returned. Calling it again does nothing.
  std::expected<void, std::string> restore();

 private:
  // The operating system's side: the terminal's handles, its saved modes and the key reader.
  struct System;
  struct SystemDeleter {
    void operator()(System* system) const;
  };
  using SystemPart = std::unique_ptr<System, SystemDeleter>;

  enum class Wake : std::uint8_t { Input, Resized, Nothing };

  TerminalScreen(SystemPart system, ColorDepth depth, std::ostream* recording);
  // Writes the set-up bytes and reads the size: the steps after raw mode, which both systems
  // share.
  static std::expected<std::unique_ptr<TerminalScreen>, std::string> enter_alternate_screen(
      std::unique_ptr<TerminalScreen> screen);
  std::expected<void, std::string> flush();
  // write_bytes, and the bytes written copied to the recording.
  std::expected<void, std::string> write_and_record(std::string_view bytes);

  // Each system's own (the platform files):
  std::expected<void, std::string> write_bytes(std::string_view bytes);
  // Waits at most `wait` for input and hands what came to the key reader.
  std::expected<Wake, std::string> wait_for_input(std::chrono::milliseconds wait);
  std::optional<KeyEvent> next_decoded();
  bool input_incomplete() const;
  bool input_in_paste() const;
  void settle_input();
  std::expected<void, std::string> leave_raw_mode();
  // Signals, handlers and hooks no longer need to give the terminal back.
  void disarm();

  SystemPart system_;
  Renderer renderer_;
  std::ostream* recording_;
  std::chrono::steady_clock::time_point incomplete_since_;
  std::string output_;  // queued bytes not yet written
  bool restored_ = false;
  bool cursor_hidden_ = true;
};

}  // namespace glimra::term
