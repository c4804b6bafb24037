#include "terminal_screen.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "contract_failure.h"

namespace glimra::term {
namespace {

using Clock = std::chrono::steady_clock;

// Before leaving the alternate screen: plain attributes, then the keyboard protocol popped on
// the screen it was pushed on, and bracketed paste off, or the shell would get the brackets.
constexpr std::string_view kLeaveAlternateScreen = "\x1b[0m\x1b[<u\x1b[?2004l\x1b[?1049l";
constexpr std::string_view kShowCursor = "\x1b[?25h";

constexpr std::array<int, 4> kTerminatingSignals{SIGTERM, SIGHUP, SIGINT, SIGQUIT};

// What a signal handler needs to give the terminal back. Written before `active` is set and
// only read after it is cleared, so the handler sees complete values.
struct EmergencyRestore {
  std::atomic<bool> active{false};
  int input_fd = -1;
  int output_fd = -1;
  termios saved{};
  std::array<struct sigaction, kTerminatingSignals.size()> previous{};
};
EmergencyRestore emergency;

// A resize wakes a waiting read_key through a pipe the SIGWINCH handler writes to, so the next
// frame is drawn at the new size at once rather than after the input wait.
struct ResizeWakeUp {
  int read_fd = -1;
  int write_fd = -1;
  struct sigaction previous {};
};
ResizeWakeUp resize_wake_up;
bool screen_open = false;  // one screen at a time; the main thread only

std::string system_error(int error_number) { return std::strerror(error_number); }

// Only async-signal-safe calls: it runs inside signal handlers.

extern "C" void on_terminating_signal(int signal_number) {
  const int saved_errno = errno;
  restore_terminal_in_emergency();
  // End the process the way the signal meant to: with its default action. The signal is
  // blocked while its handler runs, so it arrives as soon as the handler returns.
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  ::sigaction(signal_number, &default_action, nullptr);
  ::raise(signal_number);
  errno = saved_errno;
}

extern "C" void on_resize_signal(int) {
  const int saved_errno = errno;
  const char byte = 0;
  (void)::write(resize_wake_up.write_fd, &byte, 1);  // a full pipe already says it all
  errno = saved_errno;
}

bool make_nonblocking(int fd) {
  const int flags = ::fcntl(fd, F_GETFL);
  return flags >= 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0 &&
         ::fcntl(fd, F_SETFD, FD_CLOEXEC) == 0;
}

// Without the pipe the view still follows a resize, at the next frame.
void arm_resize_wake_up() {
  int fds[2];
  if (::pipe(fds) != 0) return;
  if (!make_nonblocking(fds[0]) || !make_nonblocking(fds[1])) {
    ::close(fds[0]);
    ::close(fds[1]);
    return;
  }
  resize_wake_up.read_fd = fds[0];
  resize_wake_up.write_fd = fds[1];
  struct sigaction action {};
  action.sa_handler = &on_resize_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGWINCH, &action, &resize_wake_up.previous);
}

void disarm_resize_wake_up() {
  if (resize_wake_up.read_fd < 0) return;
  ::sigaction(SIGWINCH, &resize_wake_up.previous, nullptr);
  ::close(resize_wake_up.read_fd);
  ::close(resize_wake_up.write_fd);
  resize_wake_up = ResizeWakeUp{};
}

// True when the terminal was resized since the last call.
bool take_resize() {
  if (resize_wake_up.read_fd < 0) return false;
  bool resized = false;
  std::array<char, 64> bytes;
  while (::read(resize_wake_up.read_fd, bytes.data(), bytes.size()) > 0) resized = true;
  return resized;
}

void arm_emergency_restore(int input_fd, int output_fd, const termios& saved) {
  emergency.input_fd = input_fd;
  emergency.output_fd = output_fd;
  emergency.saved = saved;
  emergency.active.store(true);
  set_contract_failure_hook(&restore_terminal_in_emergency);
  struct sigaction action {};
  action.sa_handler = &on_terminating_signal;
  sigemptyset(&action.sa_mask);
  for (const int signal_number : kTerminatingSignals) sigaddset(&action.sa_mask, signal_number);
  for (std::size_t i = 0; i < kTerminatingSignals.size(); ++i) {
    ::sigaction(kTerminatingSignals[i], &action, &emergency.previous[i]);
  }
}

void disarm_emergency_restore() {
  for (std::size_t i = 0; i < kTerminatingSignals.size(); ++i) {
    ::sigaction(kTerminatingSignals[i], &emergency.previous[i], nullptr);
  }
  set_contract_failure_hook(nullptr);
  emergency.active.store(false);
}

// No line editing, no echo, no signals or flow control from keys (Ctrl+C arrives as a key),
// eight-bit input and output written as it is.
termios raw_mode(termios mode) {
  mode.c_iflag &=
      ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  mode.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  mode.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  mode.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  mode.c_cflag |= CS8;
  mode.c_cc[VMIN] = 1;
  mode.c_cc[VTIME] = 0;
  return mode;
}

std::expected<void, std::string> write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return std::unexpected(system_error(errno));
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return {};
}

}  // namespace

void restore_terminal_in_emergency() {
  if (!emergency.active.exchange(false)) return;
  ::tcsetattr(emergency.input_fd, TCSANOW, &emergency.saved);
  const char* data = kEmergencyRestoreBytes.data();
  std::size_t left = kEmergencyRestoreBytes.size();
  while (left > 0) {
    const ssize_t written = ::write(emergency.output_fd, data, left);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) break;
    data += written;
    left -= static_cast<std::size_t>(written);
  }
}

TerminalScreen::TerminalScreen(int input_fd, int output_fd, ColorDepth depth, const termios& saved)
    : input_fd_(input_fd), output_fd_(output_fd), saved_(saved), renderer_(depth) {}

std::expected<std::unique_ptr<TerminalScreen>, std::string> TerminalScreen::open(ColorDepth depth) {
  return open(STDIN_FILENO, STDOUT_FILENO, depth);
}

std::expected<std::unique_ptr<TerminalScreen>, std::string> TerminalScreen::open(int input_fd,
                                                                                 int output_fd,
                                                                                 ColorDepth depth) {
  if (screen_open) return std::unexpected("the terminal is already in use");
  termios saved{};
  if (::tcgetattr(input_fd, &saved) != 0) {
    return std::unexpected("could not switch the terminal to raw mode: " + system_error(errno));
  }
  const termios raw = raw_mode(saved);
  if (::tcsetattr(input_fd, TCSANOW, &raw) != 0) {
    return std::unexpected("could not switch the terminal to raw mode: " + system_error(errno));
  }
  std::unique_ptr<TerminalScreen> screen(new TerminalScreen(input_fd, output_fd, depth, saved));
  screen_open = true;
  arm_emergency_restore(input_fd, output_fd, saved);
  arm_resize_wake_up();

  // From here on a failure is undone by the destructor, which restores what was set up.
  if (const auto written = write_all(output_fd, kSetUpBytes); !written) {
    screen->cursor_hidden_ = false;  // the write failed: nothing more reaches the terminal
    return std::unexpected("could not enter the alternate screen: " + written.error());
  }
  if (const auto area = screen->size(); !area) return std::unexpected(area.error());
  return screen;
}

TerminalScreen::~TerminalScreen() {
  (void)restore();
  if (cursor_hidden_) {
    if (const auto shown = write_all(output_fd_, kShowCursor); !shown) {
      std::fprintf(stderr, "Failed to show the cursor: %s\n", shown.error().c_str());
    }
  }
  screen_open = false;
}

std::expected<Rect, std::string> TerminalScreen::size() const {
  winsize window{};
  if (::ioctl(output_fd_, TIOCGWINSZ, &window) != 0) {
    return std::unexpected("could not read the terminal size: " + system_error(errno));
  }
  return Rect{0, 0, window.ws_col, window.ws_row};
}

std::expected<void, std::string> TerminalScreen::flush() {
  const auto written = write_all(output_fd_, output_);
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
    if (const auto event = decoder_.next_event()) return event;
    const Clock::time_point now = Clock::now();
    const Clock::time_point settle_at =
        incomplete_since_ + (decoder_.in_paste() ? kPasteWait : kEscapeWait);
    if (decoder_.has_incomplete() && now >= settle_at) {
      decoder_.settle();
      continue;
    }
    if (now >= deadline) return std::nullopt;

    const Clock::time_point wake =
        decoder_.has_incomplete() ? std::min(deadline, settle_at) : deadline;
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(wake - now);
    std::array<pollfd, 2> watched{pollfd{input_fd_, POLLIN, 0},
                                  pollfd{resize_wake_up.read_fd, POLLIN, 0}};
    const nfds_t count_watched = resize_wake_up.read_fd >= 0 ? 2 : 1;
    const int ready = ::poll(watched.data(), count_watched, static_cast<int>(wait.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0)
      return std::unexpected("could not read from the terminal: " + system_error(errno));
    if (take_resize()) return std::nullopt;  // the caller draws the next frame at the new size
    if (watched[0].revents == 0) continue;

    std::array<char, 1024> bytes;
    const ssize_t count = ::read(input_fd_, bytes.data(), bytes.size());
    if (count < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (count < 0)
      return std::unexpected("could not read from the terminal: " + system_error(errno));
    if (count == 0) return std::unexpected("could not read from the terminal: end of input");
    decoder_.feed(std::string_view(bytes.data(), static_cast<std::size_t>(count)));
    incomplete_since_ = Clock::now();
  }
}

std::expected<void, std::string> TerminalScreen::restore() {
  if (restored_) return {};
  restored_ = true;
  // Whatever happens below, signals no longer need to give the terminal back.
  struct Disarm {
    ~Disarm() {
      disarm_resize_wake_up();
      disarm_emergency_restore();
    }
  } disarm;

  if (::tcsetattr(input_fd_, TCSANOW, &saved_) != 0) {
    return std::unexpected("could not leave raw mode: " + system_error(errno));
  }
  output_.append(kLeaveAlternateScreen);
  if (const auto flushed = flush(); !flushed) return flushed;
  output_.append(kShowCursor);
  if (const auto flushed = flush(); !flushed) return flushed;
  cursor_hidden_ = false;
  return {};
}

}  // namespace glimra::term
