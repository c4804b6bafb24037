/*
 * Feeds synthetic Windows console key records to a ConsoleInput and compares the key events that
 * come out. Each feed() stands for one read, and that grouping matters: several typed characters
 * in one read can become a paste, while the same keys in reads of their own stay keys. Events
 * queue up until next_event() has handed them all out. State kept between reads covers held keys,
 * halves of characters and unfinished escape sequences, which settle() or forget_held_keys()
 * resolve.
 */
#include "term/console_input.h"

#include <gtest/gtest.h>

#include <vector>

namespace glimra::term {
namespace {

using namespace console_keys;

constexpr KeyModifiers kCtrl{.ctrl = true};
constexpr KeyModifiers kAlt{.alt = true};
constexpr KeyModifiers kShiftHeld{.shift = true};
// Windows reports AltGr as left Ctrl with right Alt. The pair must not count as a Ctrl+Alt
// shortcut when it types a character, so Q with this state and '@' gives a plain '@'.
constexpr std::uint32_t kAltGr = kLeftCtrl | kRightAlt;

// A character of 0 means that the key types nothing, as with arrows and modifier keys. A count
// above 1 folds several repeats into one record.
ConsoleKeyRecord down(std::uint16_t key, char16_t character = 0, std::uint32_t control = 0,
                      std::uint16_t count = 1) {
  return {.key_down = true,
          .repeat_count = count,
          .virtual_key = key,
          .character = character,
          .control_keys = control};
}
ConsoleKeyRecord up(std::uint16_t key, char16_t character = 0, std::uint32_t control = 0) {
  return {.key_down = false,
          .repeat_count = 1,
          .virtual_key = key,
          .character = character,
          .control_keys = control};
}

// What a console sends for a key typed on its own: the key-down and the key-up.
std::vector<ConsoleKeyRecord> typed(std::uint16_t key, char16_t character = 0,
                                    std::uint32_t control = 0) {
  return {down(key, character, control), up(key, character, control)};
}

// Virtual-terminal input: each byte of a sequence as a key-down and a key-up with virtual-key 0.
std::vector<ConsoleKeyRecord> terminal_bytes(std::u16string_view text) {
  // Virtual-key 0 tells these records from real keys: an ESC here may begin a sequence and has to
  // wait, while kEscape gives Esc at once. The text is UTF-16, so one record carries one code
  // unit.
  std::vector<ConsoleKeyRecord> records;
  for (const char16_t unit : text) {
    records.push_back(down(0, unit));
    records.push_back(up(0, unit));
  }
  return records;
}

// Works on its own copy, so an expected event can be built from a press without changing it.
KeyEvent kind(KeyEvent event, KeyKind kind) {
  event.kind = kind;
  return event;
}
KeyEvent released(KeyEvent event) { return kind(std::move(event), KeyKind::Release); }
KeyEvent repeated(KeyEvent event) { return kind(std::move(event), KeyKind::Repeat); }

// Empties the queue. What is still incomplete stays inside the input and does not show up here,
// which is why tests ask has_incomplete() separately.
std::vector<KeyEvent> events_of(ConsoleInput& input) {
  std::vector<KeyEvent> events;
  while (auto event = input.next_event()) events.push_back(*event);
  return events;
}

// One read and the exact list of events it must give, in order.
struct Case {
  std::string_view what;
  std::vector<ConsoleKeyRecord> records;  // one read
  std::vector<KeyEvent> events;
};

// The rows fix where typing ends and pasting begins. Down and up of one letter are a press and a
// release, and three downs of J without an up between are a press and two repeats, not a paste.
// Two different letters in one read are a paste, which has no releases. A key that does not type,
// such as Up, ends the paste, so a, b, Up, c gives paste "ab", then Up, then c. A control shortcut
// between two letters keeps both as keys. Modifier records give no event of their own and do not
// break up a paste.
const Case kCases[] = {
    {"a letter", typed('J', u'j'), {char_key('j'), released(char_key('j'))}},
    {"a capital carries no shift, as on a terminal",
     typed('J', u'J', kShift),
     {char_key('J'), released(char_key('J'))}},
    {"Up", typed(kUp), {special_key(KeyCode::Up), released(special_key(KeyCode::Up))}},
    {"Down", {down(kDown)}, {special_key(KeyCode::Down)}},
    {"Left", {down(kLeft)}, {special_key(KeyCode::Left)}},
    {"Right", {down(kRight)}, {special_key(KeyCode::Right)}},
    {"Home", {down(kHome)}, {special_key(KeyCode::Home)}},
    {"End", {down(kEnd)}, {special_key(KeyCode::End)}},
    {"Page Up", {down(kPrior)}, {special_key(KeyCode::PageUp)}},
    {"Page Down", {down(kNext)}, {special_key(KeyCode::PageDown)}},
    {"Insert", {down(kInsert)}, {special_key(KeyCode::Insert)}},
    {"Delete", {down(kDelete)}, {special_key(KeyCode::Delete)}},
    {"Enter", {down(kReturn, u'\r')}, {special_key(KeyCode::Enter)}},
    {"Esc at once, with no wait for a sequence",
     {down(kEscape, 0x1B)},
     {special_key(KeyCode::Esc)}},
    {"Tab", {down(kTab, u'\t')}, {special_key(KeyCode::Tab)}},
    {"Shift+Tab", {down(kTab, u'\t', kShift)}, {special_key(KeyCode::Tab, kShiftHeld)}},
    {"Backspace", {down(kBack, 0x08)}, {special_key(KeyCode::Backspace)}},
    {"F5", {down(kF1 + 4)}, {function_key(5)}},
    {"Ctrl+Up", {down(kUp, 0, kRightCtrl)}, {special_key(KeyCode::Up, kCtrl)}},
    {"Ctrl+C is a key", {down('C', 0x03, kLeftCtrl)}, {char_key('c', kCtrl)}},
    {"Ctrl+Shift+C as on a terminal",
     {down('C', 0x03, kRightCtrl | kShift)},
     {char_key('c', kCtrl)}},
    {"Ctrl+Space", {down(kSpace, u' ', kLeftCtrl)}, {char_key(' ', kCtrl)}},
    {"Ctrl+Alt+C is a shortcut",
     {down('C', 0, kLeftCtrl | kLeftAlt)},
     {char_key('c', {.alt = true, .ctrl = true})}},
    {"Alt+x", {down('X', u'x', kLeftAlt)}, {char_key('x', kAlt)}},
    {"AltGr types its character",
     typed('Q', u'@', kAltGr),
     {char_key('@'), released(char_key('@'))}},
    {"the modifier keys alone are no keys",
     {down(kShiftKey, 0, kShift), up(kShiftKey), down(kControlKey, 0, kLeftCtrl), up(kControlKey),
      down(kMenu, 0, kLeftAlt), up(kMenu)},
     {}},
    {"a key-up whose key-down came before the program, such as the Enter that started it",
     {up(kReturn, u'\r')},
     {released(special_key(KeyCode::Enter))}},
    {"a key held down repeats until its release",
     {down('J', u'j'), down('J', u'j'), down('J', u'j'), up('J', u'j')},
     {char_key('j'), repeated(char_key('j')), repeated(char_key('j')), released(char_key('j'))}},
    {"repeats folded into one record's count",
     {down(kDown, 0, 0, 3)},
     {special_key(KeyCode::Down), repeated(special_key(KeyCode::Down)),
      repeated(special_key(KeyCode::Down))}},
    {"a character in two halves",
     {down(0, u'\xD83D'), down(0, u'\xDCC5'), up(0, u'\xDCC5')},
     {char_key(U'\U0001F4C5')}},
    {"two halves with their key-ups between, and a key code",
     {down(0xE7, u'\xD83D'), up(0xE7, u'\xD83D'), down(0xE7, u'\xDCC5'), up(0xE7, u'\xDCC5')},
     {char_key(U'\U0001F4C5')}},
    {"half a character is none", {down('A', u'\xDCC5'), down(kUp)}, {special_key(KeyCode::Up)}},
    {"a first half without its second is dropped",
     {down('A', u'\xD83D'), down('Q', u'q')},
     {char_key('q')}},
    {"Alt and the keypad's digits type on Alt's release",
     {down(kMenu, 0, kLeftAlt), down(0x62, 0, kLeftAlt), up(0x62, 0, kLeftAlt),
      down(0x63, 0, kLeftAlt), up(0x63, 0, kLeftAlt), up(kMenu, u'\u00e9')},
     {char_key(U'\u00e9')}},
    {"terminal input: a letter", terminal_bytes(u"q"), {char_key('q')}},
    {"terminal input: an arrow's sequence", terminal_bytes(u"\x1b[A"), {special_key(KeyCode::Up)}},
    {"terminal input: the keyboard protocol's release",
     terminal_bytes(u"\x1b[106;1:3u"),
     {released(char_key('j'))}},
    {"terminal input: a bracketed paste",
     terminal_bytes(u"\x1b[200~q\rj\x1b[201~"),
     {paste_event("q\rj")}},
    {"terminal input: a paste without brackets is still a paste",
     terminal_bytes(u"qj"),
     {paste_event("qj")}},
    {"a burst of typed keys is a paste, not commands",
     {down('Q', u'q'), up('Q', u'q'), down('J', u'j'), up('J', u'j'), down(kReturn, u'\r'),
      up(kReturn, u'\r'), down(kTab, u'\t'), up(kTab, u'\t'), down(0xE7, u'\u00e9')},
     {paste_event("qj\r\t\u00e9")}},
    {"a bracketed paste as Wine gives it: the brackets as empty records, the text as keys",
     {down(0), up(0), down('H', u'h'), up('H', u'h'), down(0, u'\u00e9'), up(0, u'\u00e9'),
      down(kSpace, u' '), up(kSpace, u' '), down(0), up(0)},
     {paste_event("h\u00e9 ")}},
    {"Alt+x with Alt's own records around it",
     {down(kMenu, 0, kLeftAlt), down('X', u'x', kLeftAlt), up('X', u'x', kLeftAlt), up(kMenu)},
     {char_key('x', kAlt), released(char_key('x', kAlt))}},
    {"a pasted capital comes with Shift's own records",
     {down(kShiftKey, 0, kShift), down('H', u'H', kShift), up('H', u'H', kShift), up(kShiftKey),
      down('I', u'i'), up('I', u'i')},
     {paste_event("Hi")}},
    {"a paste ends at a key that does not type",
     {down('A', u'a'), up('A', u'a'), down('B', u'b'), up('B', u'b'), down(kUp), up(kUp),
      down('C', u'c')},
     {paste_event("ab"), special_key(KeyCode::Up), released(special_key(KeyCode::Up)),
      char_key('c')}},
    {"one typed key with other keys in the same read is no paste",
     {down('Q', u'q'), up('Q', u'q'), down(kEscape, 0x1B)},
     {char_key('q'), released(char_key('q')), special_key(KeyCode::Esc)}},
    {"a shortcut is no typing",
     {down('A', u'a'), down('C', 0x03, kLeftCtrl), down('B', u'b')},
     {char_key('a'), char_key('c', kCtrl), char_key('b')}},
};

TEST(ConsoleInput, TranslatesTheRecordsOfOneRead) {
  for (const Case& test : kCases) {
    // A new input for each row, so that a key held at the end of one row cannot turn the next
    // row's press into a repeat.
    ConsoleInput input;
    input.feed(test.records);
    EXPECT_EQ(events_of(input), test.events) << test.what;
    // Even rows with half a character must leave nothing waiting: the half is dropped as soon as a
    // record that cannot complete it arrives.
    EXPECT_FALSE(input.has_incomplete()) << test.what;
  }
}

TEST(ConsoleInput, KeysTypedInReadsOfTheirOwnStayKeys) {
  ConsoleInput input;
  for (const char16_t letter : {u'j', u'j', u'k'}) {
    // Letter keys have the capital's code as their virtual key: u'j' - u'a' + 'A' is 'J'. All
    // three reads are fed before any event is taken, so it is the feed() call that separates
    // typing from a paste, not the draining. The second j is a press, because a key-up came before
    // it.
    input.feed(typed(static_cast<std::uint16_t>(letter - u'a' + 'A'), letter));
  }
  EXPECT_EQ(events_of(input),
            (std::vector{char_key('j'), released(char_key('j')), char_key('j'),
                         released(char_key('j')), char_key('k'), released(char_key('k'))}));
}

TEST(ConsoleInput, HalvesOfACharacterAndSequencesJoinAcrossReads) {
  ConsoleInput input;
  input.feed(std::vector{down(0, u'\xD83D')});
  // ESC cannot complete the first half fed above, so that half is dropped, and the unfinished
  // sequence is what waits now. The B of the next read then makes it Down.
  input.feed(terminal_bytes(u"\x1b["));
  EXPECT_EQ(input.next_event(), std::nullopt);
  EXPECT_TRUE(input.has_incomplete());
  input.feed(std::vector{down(0, u'B')});
  EXPECT_EQ(events_of(input), std::vector{special_key(KeyCode::Down)});

  input.feed(std::vector{down(0, u'\xD83D')});
  // The two halves combine as 0x10000 + 0x3D * 0x400 + 0xC5 = 0x1F4C5, although each came in a
  // read of its own.
  input.feed(std::vector{down(0, u'\xDCC5')});
  EXPECT_EQ(events_of(input), std::vector{char_key(U'\U0001F4C5')});
}

TEST(ConsoleInput, ALoneEscapeByteIsEscOnceSettled) {
  ConsoleInput input;
  input.feed(terminal_bytes(u"\x1b"));
  EXPECT_EQ(input.next_event(), std::nullopt);
  // A lone ESC byte is ambiguous until the caller stops waiting. Without settle() it would stay
  // held and no event would come.
  ASSERT_TRUE(input.has_incomplete());
  input.settle();
  EXPECT_EQ(events_of(input), std::vector{special_key(KeyCode::Esc)});
  EXPECT_FALSE(input.has_incomplete());
}

// Without forget_held_keys() the second key-down would be a repeat, since no key-up was seen
// between the two.
TEST(ConsoleInput, AKeyHeldWhenTheFocusWentPressesAnew) {
  ConsoleInput input;
  input.feed(std::vector{down('J', u'j')});
  input.forget_held_keys();  // its key-up went to another window
  input.feed(std::vector{down('J', u'j')});
  EXPECT_EQ(events_of(input), (std::vector{char_key('j'), char_key('j')}));
}

TEST(ConsoleInput, ALongPasteKeepsItsFirstBytesWhole) {
  std::vector<ConsoleKeyRecord> records;
  // The letter takes two bytes in UTF-8, so this many letters go just past the limit. The exact
  // size expected below holds because the limit is even: cutting at a whole character then fills
  // it completely.
  for (std::size_t i = 0; i < kMaxPasteBytes / 2 + 1; ++i) {
    records.push_back(down(0xE7, u'\u00e9'));
    records.push_back(up(0xE7, u'\u00e9'));
  }
  ConsoleInput input;
  input.feed(records);
  const auto events = events_of(input);
  // Stops here on a wrong count, as the lines below index the first event.
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].code, KeyCode::Paste);
  EXPECT_EQ(events[0].text.size(), kMaxPasteBytes);
}

}  // namespace
}  // namespace glimra::term
