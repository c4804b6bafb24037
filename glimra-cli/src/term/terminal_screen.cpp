#include "terminal_screen.h"

#include <cstdio>
#include <ostream>

namespace glimra::term {
namespace {

using Clock = std::chrono::steady_clock;

// Before leaving the alternate screen: plain attributes, then the keyboard protocol popped on
// the screen it was pushed on, and bracketed paste off, or the shell would get the brackets.
constexpr std::string_view kLeaveAlternateScreen = "\x1b[0m\x1b[<u\x1b[?2004l\x1b[?1049l";
constexpr std::string_view kShowCursor = "\x1b[?25h";

}  // namespace

TerminalScreen::TerminalScreen(SystemPart system, ColorDepth depth, std::ostream* recording)
    : system_(std::move(system)), renderer_(depth), recording_(recording) {}

std::expected<void, std::string> TerminalScreen::write_and_record(std::string_view bytes) {
  auto written = write_bytes(bytes);
  // A recording is a copy for looking at: the view goes on when it cannot be written. Each write
  // is flushed, so that a frame can be looked at while the view still runs.
  if (written && recording_ != nullptr) {
    recording_->write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    recording_->flush();
  }
  return written;
}

std::expected<std::unique_ptr<TerminalScreen>, std::string> TerminalScreen::enter_alternate_screen(
    std::unique_ptr<TerminalScreen> screen) {
  // From here on a failure is undone by the destructor, which restores what was set up.
  if (const auto written = screen->write_and_record(kSetUpBytes); !written) {
    screen->cursor_hidden_ = false;  // the write failed: nothing more reaches the terminal
    return std::unexpected("could not enter the alternate screen: " + written.error());
  }
  if (const auto area = screen->size(); !area) return std::unexpected(area.error());
  return screen;
}

TerminalScreen::~TerminalScreen() {
  (void)restore();
  if (cursor_hidden_) {
    if (const auto shown = write_and_record(kShowCursor); !shown) {
      std::fprintf(stderr, "Failed to show the cursor: %s\n", shown.error().c_str());
    }
  }
}

std::expected<void, std::string> TerminalScreen::flush() {
  const auto written = write_and_record(output_);
  output_.clear();
  if (!written) return std::unexpected("could not write to the terminal: " + written.error());
  return {};
}

std::expected<void, std::string> TerminalScreen::finish_frame() {
  output_.append(renderer_.finish_frame());
  if (output_.empty()) return {};
  const auto flushed = flush();
  if (!flushed) renderer_.invalidate();  // the screen shows an unknown part of the frame
  return flushed;
}

std::expected<std::optional<KeyEvent>, std::string> TerminalScreen::read_key(
    std::chrono::milliseconds timeout) {
  const Clock::time_point deadline = Clock::now() + timeout;
  while (true) {
    if (const auto event = next_decoded()) return event;
    const Clock::time_point now = Clock::now();
    const Clock::time_point settle_at =
        incomplete_since_ + (input_in_paste() ? kPasteWait : kEscapeWait);
    if (input_incomplete() && now >= settle_at) {
      settle_input();
      continue;
    }
    if (now >= deadline) return std::nullopt;

    const Clock::time_point wake = input_incomplete() ? std::min(deadline, settle_at) : deadline;
    const auto waited = wait_for_input(std::chrono::ceil<std::chrono::milliseconds>(wake - now));
    if (!waited) return std::unexpected(waited.error());
    if (*waited == Wake::Resized) return std::nullopt;  // the next frame is drawn at the new size
    if (*waited == Wake::Input) incomplete_since_ = Clock::now();
  }
}

std::expected<void, std::string> TerminalScreen::restore() {
  if (restored_) return {};
  restored_ = true;
  // Whatever happens below, nothing else needs to give the terminal back.
  struct Disarm {
    TerminalScreen& screen;
    ~Disarm() { screen.disarm(); }
  } disarm{*this};

  if (auto left = leave_raw_mode(); !left) return left;
  output_.append(kLeaveAlternateScreen);
  if (const auto flushed = flush(); !flushed) return flushed;
  output_.append(kShowCursor);
  if (const auto flushed = flush(); !flushed) return flushed;
  cursor_hidden_ = false;
  return {};
}

}  // namespace glimra::term
