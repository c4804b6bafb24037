#include "term/terminal_screen.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <csignal>
#include <sstream>
#if __has_include(<pty.h>)
#include <pty.h>
#else
#include <util.h>  // openpty on macOS and the BSDs
#endif

#include <gtest/gtest.h>

#include "glimra/internal_failure.h"

namespace glimra::term {
namespace {

// A pseudo-terminal 20 columns by 5 rows: the screen runs on its terminal side, the test reads
// what it writes and types keys on the other.
class PseudoTerminal : public testing::Test {
 protected:
  void SetUp() override {
    winsize size{};
    size.ws_row = 5;
    size.ws_col = 20;
    ASSERT_EQ(::openpty(&controller_, &terminal_, nullptr, nullptr, &size), 0);
    ASSERT_EQ(::tcgetattr(terminal_, &original_), 0);
  }
  void TearDown() override {
    ::close(controller_);
    ::close(terminal_);
  }

  // Everything written to the terminal so far.
  std::string written() const {
    std::string bytes;
    pollfd ready{controller_, POLLIN, 0};
    while (::poll(&ready, 1, 100) > 0) {
      char chunk[512];
      const ssize_t count = ::read(controller_, chunk, sizeof chunk);
      if (count <= 0) break;
      bytes.append(chunk, static_cast<std::size_t>(count));
    }
    return bytes;
  }

  void type(std::string_view keys) const {
    ASSERT_EQ(::write(controller_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  }

  void expect_modes_as_before() const {
    termios now{};
    ASSERT_EQ(::tcgetattr(terminal_, &now), 0);
    EXPECT_EQ(now.c_iflag, original_.c_iflag);
    EXPECT_EQ(now.c_oflag, original_.c_oflag);
    EXPECT_EQ(now.c_cflag, original_.c_cflag);
    EXPECT_EQ(now.c_lflag, original_.c_lflag);
    for (std::size_t i = 0; i < NCCS; ++i) EXPECT_EQ(now.c_cc[i], original_.c_cc[i]) << i;
  }

  int controller_ = -1;
  int terminal_ = -1;
  termios original_{};
};

// Bracketed paste is on while the view runs and off again on every way out, signals included.
TEST(TerminalBytes, BracketedPasteOnAtSetUpAndOffInTheEmergency) {
  EXPECT_EQ(kSetUpBytes, "\x1b[?1049h\x1b[?25l\x1b[>1u\x1b[?2004h");
  EXPECT_EQ(kEmergencyRestoreBytes, "\x1b[0m\x1b[<u\x1b[?2004l\x1b[?1049l\x1b[?25h");
}

TEST_F(PseudoTerminal, SetUpThenRestoreLeavesTheTerminalAsItWas) {
  auto screen = TerminalScreen::open(terminal_, terminal_, ColorDepth::Ansi16);
  ASSERT_TRUE(screen) << screen.error();
  EXPECT_EQ(written(), kSetUpBytes);

  termios raw{};
  ASSERT_EQ(::tcgetattr(terminal_, &raw), 0);
  EXPECT_EQ(raw.c_lflag & (ECHO | ICANON | ISIG), 0u);
  EXPECT_EQ(raw.c_iflag & (ICRNL | IXON), 0u);
  EXPECT_EQ(TerminalScreen::open(terminal_, terminal_, ColorDepth::Ansi16).error(),
            "the terminal is already in use");

  const auto area = (*screen)->size();
  ASSERT_TRUE(area) << area.error();
  EXPECT_EQ(*area, (Rect{0, 0, 20, 5}));
  for (int frame = 0; frame < 2; ++frame) {
    (*screen)->start_frame(Rect{0, 0, 3, 1}).set_string(0, 0, "hi", Style{NamedColor::Red});
    ASSERT_TRUE((*screen)->finish_frame());
  }
  // The second frame was the same: nothing more was written.
  EXPECT_EQ(written(), "\x1b[2J\x1b[1;1H\x1b[22;31mhi\x1b[39m ");

  ASSERT_TRUE((*screen)->restore());
  expect_modes_as_before();
  EXPECT_EQ(written(), "\x1b[0m\x1b[<u\x1b[?2004l\x1b[?1049l\x1b[?25h");
  EXPECT_TRUE((*screen)->restore());  // once is enough
  screen->reset();
  EXPECT_EQ(written(), "");
}

// The recording holds every byte the terminal got, in order, from the set-up to the cursor shown
// again, and nothing the terminal did not get.
TEST_F(PseudoTerminal, ARecordingHoldsWhatTheTerminalWasSent) {
  std::ostringstream recording;
  std::string sent;
  {
    auto screen = TerminalScreen::open(terminal_, terminal_, ColorDepth::Ansi16, &recording);
    ASSERT_TRUE(screen) << screen.error();
    for (const std::string_view text : {"hi", "hi", "ho"}) {
      (*screen)->start_frame(Rect{0, 0, 3, 1}).set_string(0, 0, text, Style{NamedColor::Red});
      ASSERT_TRUE((*screen)->finish_frame());
    }
    sent = written();
    ASSERT_TRUE((*screen)->restore());
  }
  sent += written();
  EXPECT_EQ(recording.str(), sent);
  EXPECT_EQ(sent, std::string(kSetUpBytes) + "\x1b[2J\x1b[1;1H\x1b[22;31mhi\x1b[39m \x1b[1;2H\x1b[31mo" +
                      "\x1b[0m\x1b[<u\x1b[?2004l\x1b[?1049l\x1b[?25h");
}

TEST_F(PseudoTerminal, ClosingWithoutRestoreStillRestores) {
  {
    auto screen = TerminalScreen::open(terminal_, terminal_, ColorDepth::None);
    ASSERT_TRUE(screen) << screen.error();
  }
  expect_modes_as_before();
  EXPECT_EQ(written(), std::string(kSetUpBytes) + "\x1b[0m\x1b[<u\x1b[?2004l\x1b[?1049l\x1b[?25h");
  // A new screen may open once the old one is gone.
  EXPECT_TRUE(TerminalScreen::open(terminal_, terminal_, ColorDepth::None));
}

TEST_F(PseudoTerminal, ReadsKeys) {
  auto screen = TerminalScreen::open(terminal_, terminal_, ColorDepth::None);
  ASSERT_TRUE(screen) << screen.error();
  type("q\x1b[B\x1b[106;1:3u");
  const std::chrono::seconds wait{5};
  EXPECT_EQ((*screen)->read_key(wait), char_key('q'));
  EXPECT_EQ((*screen)->read_key(wait), special_key(KeyCode::Down));
  KeyEvent release = char_key('j');
  release.kind = KeyKind::Release;
  EXPECT_EQ((*screen)->read_key(wait), release);
  // Nothing follows a lone ESC: after the short wait it is the Esc key.
  type("\x1b");
  EXPECT_EQ((*screen)->read_key(wait), special_key(KeyCode::Esc));
  EXPECT_EQ((*screen)->read_key(std::chrono::milliseconds(1)), std::nullopt);
}

TEST_F(PseudoTerminal, APasteIsOneEventAndALostEndBracketDoesNotTakeTheKeysAfterIt) {
  auto screen = TerminalScreen::open(terminal_, terminal_, ColorDepth::None);
  ASSERT_TRUE(screen) << screen.error();
  const std::chrono::seconds wait{5};
  type("\x1b[200~see notes: jjq\x1b[201~x");
  EXPECT_EQ((*screen)->read_key(wait), paste_event("see notes: jjq"));
  EXPECT_EQ((*screen)->read_key(wait), char_key('x'));
  // Past the pause a paste may take, the bracket counts as lost and keys are keys again.
  type("\x1b[200~half");
  EXPECT_EQ((*screen)->read_key(wait), paste_event("half"));
  type("q");
  EXPECT_EQ((*screen)->read_key(wait), char_key('q'));
}

TEST_F(PseudoTerminal, AResizeEndsTheWaitForAKey) {
  auto screen = TerminalScreen::open(terminal_, terminal_, ColorDepth::None);
  ASSERT_TRUE(screen) << screen.error();
  winsize size{};
  size.ws_row = 7;
  size.ws_col = 30;
  ASSERT_EQ(::ioctl(controller_, TIOCSWINSZ, &size), 0);
  std::raise(SIGWINCH);  // as the terminal would, in case this process is not its foreground
  type("x");
  // The resize comes first, so the caller draws at the new size before handling the key.
  EXPECT_EQ((*screen)->read_key(std::chrono::seconds(5)), std::nullopt);
  EXPECT_EQ((*screen)->size(), (Rect{0, 0, 30, 7}));
  EXPECT_EQ((*screen)->read_key(std::chrono::seconds(5)), char_key('x'));
}

TEST_F(PseudoTerminal, NotATerminal) {
  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  const auto screen = TerminalScreen::open(pipe_fds[0], pipe_fds[1], ColorDepth::None);
  ::close(pipe_fds[0]);
  ::close(pipe_fds[1]);
  ASSERT_FALSE(screen);
  EXPECT_TRUE(screen.error().starts_with("could not switch the terminal to raw mode: "))
      << screen.error();
}

using PseudoTerminalDeathTest = PseudoTerminal;

TEST_F(PseudoTerminalDeathTest, SignalsGiveTheTerminalBack) {
  for (const int signal_number : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) {
    EXPECT_EXIT(
        {
          auto screen = TerminalScreen::open(terminal_, terminal_, ColorDepth::None);
          if (screen) std::raise(signal_number);
        },
        testing::KilledBySignal(signal_number), "");
    expect_modes_as_before();
    EXPECT_EQ(written(), std::string(kSetUpBytes) + std::string(kEmergencyRestoreBytes))
        << "signal " << signal_number;
  }
}

TEST_F(PseudoTerminalDeathTest, InternalFailureGivesTheTerminalBack) {
  EXPECT_DEATH(
      {
        set_internal_failure_hook(&restore_terminal_in_emergency);
        auto screen = TerminalScreen::open(terminal_, terminal_, ColorDepth::None);
        if (screen) internal_failure("no such day");
      },
      "internal error: no such day");
  expect_modes_as_before();
  EXPECT_EQ(written(), std::string(kSetUpBytes) + std::string(kEmergencyRestoreBytes));
}

TEST_F(PseudoTerminalDeathTest, ABrokenBufferContractGivesTheTerminalBack) {
  EXPECT_DEATH(
      {
        auto screen = TerminalScreen::open(terminal_, terminal_, ColorDepth::None);
        if (screen) (void)(*screen)->start_frame(Rect{0, 0, 2, 2}).cell(5, 5);
      },
      "internal error: cell \\(5, 5\\) read outside the buffer");
  expect_modes_as_before();
  EXPECT_EQ(written(), std::string(kSetUpBytes) + std::string(kEmergencyRestoreBytes));
}

}  // namespace
}  // namespace glimra::term
