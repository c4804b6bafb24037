#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "contract_failure.h"
#include "input_decoder.h"
#include "terminal_screen.h"

namespace glimra::term {
namespace {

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

// The terminal's descriptors, the modes it had before raw mode, and the bytes read from it.
struct TerminalScreen::System {
  int input_fd;
  int output_fd;
  termios saved;
  InputDecoder decoder{};
};

void TerminalScreen::SystemDeleter::operator()(System* system) const {
  delete system;
  screen_open = false;
}

ColorDepth TerminalScreen::least_color_depth() { return ColorDepth::Ansi16; }

std::expected<std::unique_ptr<TerminalScreen>, std::string> TerminalScreen::open(
    ColorDepth depth, std::ostream* recording) {
  return open(STDIN_FILENO, STDOUT_FILENO, depth, recording);
}

std::expected<std::unique_ptr<TerminalScreen>, std::string> TerminalScreen::open(
    int input_fd, int output_fd, ColorDepth depth, std::ostream* recording) {
  if (screen_open) return std::unexpected("the terminal is already in use");
  termios saved{};
  if (::tcgetattr(input_fd, &saved) != 0) {
    return std::unexpected("could not switch the terminal to raw mode: " + system_error(errno));
  }
  const termios raw = raw_mode(saved);
  if (::tcsetattr(input_fd, TCSANOW, &raw) != 0) {
    return std::unexpected("could not switch the terminal to raw mode: " + system_error(errno));
  }
  SystemPart system(new System{input_fd, output_fd, saved});
  screen_open = true;
  std::unique_ptr<TerminalScreen> screen(new TerminalScreen(std::move(system), depth, recording));
  arm_emergency_restore(input_fd, output_fd, saved);
  arm_resize_wake_up();
  return enter_alternate_screen(std::move(screen));
}

std::expected<Rect, std::string> TerminalScreen::size() const {
  winsize window{};
  if (::ioctl(system_->output_fd, TIOCGWINSZ, &window) != 0) {
    return std::unexpected("could not read the terminal size: " + system_error(errno));
  }
  return Rect{0, 0, window.ws_col, window.ws_row};
}

std::expected<void, std::string> TerminalScreen::write_bytes(std::string_view bytes) {
  return write_all(system_->output_fd, bytes);
}

std::expected<TerminalScreen::Wake, std::string> TerminalScreen::wait_for_input(
    std::chrono::milliseconds wait) {
  std::array<pollfd, 2> watched{pollfd{system_->input_fd, POLLIN, 0},
                                pollfd{resize_wake_up.read_fd, POLLIN, 0}};
  const nfds_t count_watched = resize_wake_up.read_fd >= 0 ? 2 : 1;
  const int ready = ::poll(watched.data(), count_watched, static_cast<int>(wait.count()));
  if (ready < 0 && errno == EINTR) return Wake::Nothing;
  if (ready < 0) return std::unexpected("could not read from the terminal: " + system_error(errno));
  if (take_resize()) return Wake::Resized;
  if (watched[0].revents == 0) return Wake::Nothing;

  std::array<char, 1024> bytes;
  const ssize_t count = ::read(system_->input_fd, bytes.data(), bytes.size());
  if (count < 0 && (errno == EINTR || errno == EAGAIN)) return Wake::Nothing;
  if (count < 0) return std::unexpected("could not read from the terminal: " + system_error(errno));
  if (count == 0) return std::unexpected("could not read from the terminal: end of input");
  system_->decoder.feed(std::string_view(bytes.data(), static_cast<std::size_t>(count)));
  return Wake::Input;
}

std::optional<KeyEvent> TerminalScreen::next_decoded() { return system_->decoder.next_event(); }
bool TerminalScreen::input_incomplete() const { return system_->decoder.has_incomplete(); }
bool TerminalScreen::input_in_paste() const { return system_->decoder.in_paste(); }
void TerminalScreen::settle_input() { system_->decoder.settle(); }

std::expected<void, std::string> TerminalScreen::leave_raw_mode() {
  if (::tcsetattr(system_->input_fd, TCSANOW, &system_->saved) != 0) {
    return std::unexpected("could not leave raw mode: " + system_error(errno));
  }
  return {};
}

void TerminalScreen::disarm() {
  disarm_resize_wake_up();
  disarm_emergency_restore();
}

}  // namespace glimra::term
