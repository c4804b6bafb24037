/*
 * Tests the decoding of terminal input bytes into key events at two levels. decode_key() looks at
 * the front of a buffer and answers with a status, an event and the number of bytes used, keeping
 * no state. InputDecoder buffers what feed() gives it, hands out events through next_event(),
 * skips invalid bytes and gathers bracketed pastes into single events. Input that may still grow
 * is held back until more bytes come or settle() ends the wait. The same key table serves both
 * levels.
 */
#include "term/input_decoder.h"

#include <gtest/gtest.h>

namespace glimra::term {

// GoogleTest finds this through argument-dependent lookup, so it has to stand in the namespace of
// DecodeResult and not in the unnamed one below.
void PrintTo(const DecodeResult& result, std::ostream* out) {
  // Indexed by the value of the status, so the order here must follow the enumerators of
  // DecodeStatus, and a new status needs a new entry.
  constexpr std::string_view kStatus[] = {"complete", "need more", "invalid"};
  *out << kStatus[static_cast<int>(result.status)] << " " << describe(result.event) << " "
       << result.length;
}

namespace {

constexpr KeyModifiers kCtrl{.ctrl = true};
constexpr KeyModifiers kAlt{.alt = true};
constexpr KeyModifiers kShift{.shift = true};

KeyEvent with_kind(KeyEvent event, KeyKind kind) {
  event.kind = kind;
  return event;
}

// The length of bytes is also the expected number of bytes used. A zero byte in a literal would
// cut the view short, as it is built from a C string.
struct CompleteCase {
  std::string_view bytes;
  KeyEvent event;
};

// Each sequence is complete and used whole.
const CompleteCase kKeys[] = {
    {"q", char_key('q')},
    {"Q", char_key('Q')},
    {" ", char_key(' ')},
    {"\r", special_key(KeyCode::Enter)},
    {"\n", char_key('j', kCtrl)},  // LF is Ctrl+J; the Enter key sends CR
    {"\x7f", special_key(KeyCode::Backspace)},
    {"\x08", special_key(KeyCode::Backspace)},
    {"\t", special_key(KeyCode::Tab)},
    {"\x03", char_key('c', kCtrl)},
    {"\x13", char_key('s', kCtrl)},
    {"\x05", char_key('e', kCtrl)},
    {"\x01", char_key('a', kCtrl)},
    {"\u00e9", char_key(U'\u00e9')},
    {"\u231b", char_key(U'\u231b')},
    {"\U0001F4C5", char_key(U'\U0001F4C5')},
    // xterm CSI and SS3 keys, with and without modifiers.
    {"\x1b[A", special_key(KeyCode::Up)},
    {"\x1b[B", special_key(KeyCode::Down)},
    {"\x1b[C", special_key(KeyCode::Right)},
    {"\x1b[D", special_key(KeyCode::Left)},
    {"\x1bOA", special_key(KeyCode::Up)},
    {"\x1bOD", special_key(KeyCode::Left)},
    {"\x1b[1;5A", special_key(KeyCode::Up, kCtrl)},
    {"\x1b[1;2B", special_key(KeyCode::Down, kShift)},
    {"\x1bO5C", special_key(KeyCode::Right, kCtrl)},
    {"\x1b[H", special_key(KeyCode::Home)},
    {"\x1b[F", special_key(KeyCode::End)},
    {"\x1bOH", special_key(KeyCode::Home)},
    {"\x1bOF", special_key(KeyCode::End)},
    {"\x1b[1~", special_key(KeyCode::Home)},
    {"\x1b[7~", special_key(KeyCode::Home)},
    {"\x1b[4~", special_key(KeyCode::End)},
    {"\x1b[8~", special_key(KeyCode::End)},
    {"\x1b[2~", special_key(KeyCode::Insert)},
    {"\x1b[3~", special_key(KeyCode::Delete)},
    {"\x1b[3;5~", special_key(KeyCode::Delete, kCtrl)},
    {"\x1b[5~", special_key(KeyCode::PageUp)},
    {"\x1b[6~", special_key(KeyCode::PageDown)},
    {"\x1b[6;3~", special_key(KeyCode::PageDown, kAlt)},
    {"\x1bOP", function_key(1)},
    {"\x1bOS", function_key(4)},
    {"\x1b[1;2P", function_key(1, kShift)},
    {"\x1b[11~", function_key(1)},
    {"\x1b[13~", function_key(3)},
    {"\x1b[15~", function_key(5)},
    {"\x1b[24~", function_key(12)},
    {"\x1b[[A", function_key(1)},
    {"\x1b[Z", special_key(KeyCode::Tab, kShift)},
    {"\x1bOM", special_key(KeyCode::Enter)},
    // Alt sends ESC first.
    {"\x1bq", char_key('q', kAlt)},
    {"\x1bQ", char_key('Q', kAlt)},
    {"\x1b\x03", char_key('c', {.alt = true, .ctrl = true})},
    {"\x1b\x7f", special_key(KeyCode::Backspace, kAlt)},
    {"\x1b\u00e9", char_key(U'\u00e9', kAlt)},
    // The progressive keyboard protocol.
    {"\x1b[27u", special_key(KeyCode::Esc)},
    {"\x1b[13u", special_key(KeyCode::Enter)},
    {"\x1b[9;2u", special_key(KeyCode::Tab, kShift)},
    {"\x1b[127;3u", special_key(KeyCode::Backspace, kAlt)},
    {"\x1b[99;5u", char_key('c', kCtrl)},
    {"\x1b[97;6u", char_key('a', {.shift = true, .ctrl = true})},
    {"\x1b[97:65;2u", char_key('A', kShift)},
    {"\x1b[106;129u", char_key('j')},  // Num Lock is not a modifier of the key
    {"\x1b[106;1:1u", char_key('j')},
    {"\x1b[106;1:2u", with_kind(char_key('j'), KeyKind::Repeat)},
    {"\x1b[106;1:3u", with_kind(char_key('j'), KeyKind::Release)},
    {"\x1b[1;1:3A", with_kind(special_key(KeyCode::Up), KeyKind::Release)},
    {"\x1b[5;1:2~", with_kind(special_key(KeyCode::PageUp), KeyKind::Repeat)},
    {"\x1b[27;1:3u", with_kind(special_key(KeyCode::Esc), KeyKind::Release)},
    {"\x1b[13;1:3u", with_kind(special_key(KeyCode::Enter), KeyKind::Release)},
    {"\x1b[57414u", special_key(KeyCode::Enter)},
    {"\x1b[57419;5u", special_key(KeyCode::Up, kCtrl)},
    {"\x1b[57400u", char_key('1')},
    {"\x1b[8364u", char_key(U'\u20ac')},
};

// The modifier parameter is 1 plus a sum of bits: 1 for Shift, 2 for Alt, 4 for Ctrl. So 5 is
// Ctrl, 6 is Shift with Ctrl, and 129 is only the Num Lock bit, which is ignored. After a colon
// comes the kind of event: 1 a press, 2 a repeat, 3 a release. Comparing the whole result also
// checks that no byte of a sequence is left over to be read as a key.
TEST(DecodeKey, CompleteSequences) {
  for (const CompleteCase& c : kKeys) {
    EXPECT_EQ(decode_key(c.bytes), (DecodeResult{DecodeStatus::Complete, c.event, c.bytes.size()}))
        << testing::PrintToString(c.bytes);
  }
}

// The length tells the caller where the next key begins: Up uses 3 of the 4 bytes here, and the q
// is left for the next call.
TEST(DecodeKey, UsesOnlyTheFirstKey) {
  EXPECT_EQ(decode_key("ab"), (DecodeResult{DecodeStatus::Complete, char_key('a'), 1}));
  EXPECT_EQ(decode_key("\x1b[Aq"),
            (DecodeResult{DecodeStatus::Complete, special_key(KeyCode::Up), 3}));
  // Two ESC: the first is the Esc key, the second starts anew.
  EXPECT_EQ(decode_key("\x1b\x1b[A"),
            (DecodeResult{DecodeStatus::Complete, special_key(KeyCode::Esc), 1}));
}

// Each of these could still become a valid key, so the decoder may neither report a key nor skip
// bytes yet. The last one is Alt with a three-byte character that lacks its final byte.
TEST(DecodeKey, PrefixesNeedMore) {
  for (const std::string_view bytes :
       {"\x1b", "\x1b[", "\x1b[1", "\x1b[1;5", "\x1bO", "\x1b[97;1:", "\x1b[[", "\xC3", "\xE2\x8C",
        "\xF0\x9F\x93", "\x1b\xE2\x8C"}) {
    EXPECT_EQ(decode_key(bytes).status, DecodeStatus::NeedMore) << testing::PrintToString(bytes);
  }
}

// The length of an invalid result is the number of bytes to skip. Broken UTF-8 loses one byte at a
// time, so that a good byte after it survives: E2 41 skips 1 and then reads A. An unknown but
// well-formed escape sequence is skipped whole, or its tail, such as "?1u", would come out as
// typed keys.
TEST(DecodeKey, InvalidBytesAreSkipped) {
  const std::pair<std::string_view, std::size_t> cases[] = {
      {"\x80", 1},              // a continuation byte first
      {"\xC0\xAF", 1},          // overlong
      {"\xE0\x80\x80", 1},      // overlong
      {"\xED\xA0\x80", 1},      // a surrogate
      {"\xF4\x90\x80\x80", 1},  // above U+10FFFF
      {"\xF5", 1},
      {"\xE2\x41", 1},      // the A after it still counts
      {"\x1b[?1u", 5},      // a reply about the keyboard protocol, not a key
      {"\x1b[<0;3;4M", 9},  // a mouse report
      {"\x1b[200~", 6},     // paste brackets are the InputDecoder's, never keys
      {"\x1b[201~", 6},
      {"\x1b[99~", 5},
      {"\x1b[57358u", 8},  // Caps Lock itself
      {"\x1b[1$A", 5},
      {"\x1b[1\x01", 3},  // the control byte after it is a key of its own
      {"\x1bOx", 3},
  };
  for (const auto& [bytes, skip] : cases) {
    EXPECT_EQ(decode_key(bytes), (DecodeResult{DecodeStatus::Invalid, {}, skip}))
        << testing::PrintToString(bytes);
  }
  // A sequence without a final byte must not ask for more for ever. By these 72 bytes the decoder
  // has given up, and it discards them all, since leftover digits would read as keys.
  const std::string endless = "\x1b[" + std::string(70, '1');
  EXPECT_EQ(decode_key(endless), (DecodeResult{DecodeStatus::Invalid, {}, endless.size()}));
}

// Once the wait is over, the bytes are read as what a person could have typed: ESC and '[' become
// Alt+[. A sequence already inside its parameters, or a part of a character, has no such reading
// and gives nothing.
TEST(SettleIncomplete, ALoneEscIsTheEscKey) {
  EXPECT_EQ(settle_incomplete("\x1b"), special_key(KeyCode::Esc));
  EXPECT_EQ(settle_incomplete("\x1b["), char_key('[', kAlt));
  EXPECT_EQ(settle_incomplete("\x1bO"), char_key('O', kAlt));
  EXPECT_EQ(settle_incomplete("\x1b[1;"), std::nullopt);
  EXPECT_EQ(settle_incomplete("\xE2\x8C"), std::nullopt);
}

// Stops at the first nullopt, which means that no event is ready, not that the buffer is empty.
std::vector<KeyEvent> drain(InputDecoder& decoder) {
  std::vector<KeyEvent> events;
  while (const auto event = decoder.next_event()) events.push_back(*event);
  return events;
}

TEST(InputDecoder, SequencesSplitAcrossReads) {
  std::string all;
  std::vector<KeyEvent> expected;
  // The rows are joined without separators, so each must be complete in itself. A row of a lone
  // ESC would merge with the row after it.
  for (const CompleteCase& c : kKeys) {
    all += c.bytes;
    expected.push_back(c.event);
  }
  // Alt+q and the like only mean that when the bytes come together; the rest of the table
  // means the same however it is split.
  InputDecoder whole;
  whole.feed(all);
  EXPECT_EQ(drain(whole), expected);
  EXPECT_FALSE(whole.has_incomplete());

  // With pieces of one byte every sequence is cut at every place. No settle() runs between the
  // pieces, so an ESC at the end of one waits for the next and still joins it.
  for (const std::size_t piece : {1u, 2u, 3u, 5u, 7u}) {
    InputDecoder split;
    std::vector<KeyEvent> events;
    for (std::size_t offset = 0; offset < all.size(); offset += piece) {
      split.feed(std::string_view(all).substr(offset, piece));
      for (const KeyEvent& event : drain(split)) events.push_back(event);
    }
    EXPECT_EQ(events, expected) << "pieces of " << piece;
  }
}

TEST(InputDecoder, InvalidBytesAmongKeys) {
  InputDecoder decoder;
  // FF can never begin a character and is skipped, q is a key, and E2 waits for its two
  // continuation bytes.
  decoder.feed("\xFFq\xE2");
  EXPECT_EQ(drain(decoder), (std::vector<KeyEvent>{char_key('q')}));
  EXPECT_TRUE(decoder.has_incomplete());
  // The first two bytes complete E2 8C 9B, which is U+231B. C3 then expects a continuation byte,
  // so it is dropped alone and the '(' is kept.
  decoder.feed("\x8C\x9B\xC3(");
  EXPECT_EQ(drain(decoder), (std::vector<KeyEvent>{char_key(U'\u231b'), char_key('(')}));
  EXPECT_FALSE(decoder.has_incomplete());
}

TEST(InputDecoder, SettleAfterTheWait) {
  InputDecoder decoder;
  decoder.feed("a\x1b");
  EXPECT_EQ(drain(decoder), (std::vector<KeyEvent>{char_key('a')}));
  EXPECT_TRUE(decoder.has_incomplete());
  decoder.settle();
  // settle() ends the waiting at once, but the Esc it makes is queued and still has to be fetched.
  EXPECT_FALSE(decoder.has_incomplete());
  EXPECT_EQ(drain(decoder), (std::vector<KeyEvent>{special_key(KeyCode::Esc)}));
  decoder.feed("\x1b[1;");
  decoder.settle();
  EXPECT_EQ(drain(decoder), (std::vector<KeyEvent>{}));
  // The settled sequence must be gone from the buffer: if it were still there, k would be taken as
  // its next byte instead of a key.
  decoder.feed("k");
  EXPECT_EQ(drain(decoder), (std::vector<KeyEvent>{char_key('k')}));
}

}  // namespace
}  // namespace glimra::term

namespace glimra::term {
namespace {

// Drains after each piece, as a reading loop would, and does not settle, so anything still
// unfinished at the end is missing from the result. A piece of 0 would loop for ever.
std::vector<KeyEvent> fed_in_pieces(std::string_view bytes, std::size_t piece) {
  InputDecoder decoder;
  std::vector<KeyEvent> events;
  for (std::size_t offset = 0; offset < bytes.size(); offset += piece) {
    decoder.feed(bytes.substr(offset, piece));
    for (const KeyEvent& event : drain(decoder)) events.push_back(event);
  }
  return events;
}

TEST(InputDecoder, APasteIsOneEventHoweverItIsSplit) {
  struct PasteCase {
    std::string_view bytes;
    std::vector<KeyEvent> events;
  };
  // An empty paste is still an event. In the third row the text holds an end bracket without its
  // '~', and the ESC after it must start the match anew: the five bytes are text, and the six that
  // follow end the paste.
  const PasteCase cases[] = {
      {.bytes = "\x1b[200~see notes: jjq\x1b[201~",
       .events = {paste_event("see notes: jjq")}},
      {.bytes = "a\x1b[200~\x1b[201~b", .events = {char_key('a'), paste_event(""), char_key('b')}},
      // Whatever is inside is text, escapes and line breaks too; only the end bracket ends it.
      {.bytes = "\x1b[200~x\x1b[Ay\r\nz\x1b[201\x1b[201~q",
       .events = {paste_event("x\x1b[Ay\r\nz\x1b[201"), char_key('q')}},
      {.bytes = "\x1b[200~\xe4\xbc\x9a\xe8\xad\xb0\x1b[201~", .events = {paste_event("会議")}},
      {.bytes = "\x1b[200~a\x1b[201~\x1b[200~b\x1b[201~",
       .events = {paste_event("a"), paste_event("b")}},
  };
  for (const PasteCase& c : cases) {
    // Small pieces cut the brackets themselves; 100 is longer than every case and gives it in one
    // feed.
    for (const std::size_t piece : {1u, 2u, 3u, 5u, 7u, 100u}) {
      EXPECT_EQ(fed_in_pieces(c.bytes, piece), c.events)
          << testing::PrintToString(c.bytes) << " in pieces of " << piece;
    }
  }
}

TEST(InputDecoder, AnUnendedPasteWaitsThenSettlesAsAPaste) {
  InputDecoder decoder;
  // The last four bytes may be the start of the end bracket, so they cannot be counted as text
  // yet. settle() gives them back as part of the paste.
  decoder.feed("\x1b[200~some text\x1b[20");
  EXPECT_EQ(drain(decoder), (std::vector<KeyEvent>{}));
  EXPECT_TRUE(decoder.in_paste());
  EXPECT_TRUE(decoder.has_incomplete());
  decoder.settle();
  EXPECT_EQ(drain(decoder), (std::vector<KeyEvent>{paste_event("some text\x1b[20")}));
  EXPECT_FALSE(decoder.in_paste());
  // Settling must also leave the paste state, or this q would be added to text and never come out
  // as a key.
  decoder.feed("q");
  EXPECT_EQ(drain(decoder), (std::vector<KeyEvent>{char_key('q')}));
}

TEST(InputDecoder, AHugePasteKeepsItsStartUpToTheLimitAtACharacter) {
  InputDecoder decoder;
  decoder.feed(kPasteStart);
  // One byte of room is left, and the next character needs two. The later text is dropped although
  // its first letter would fit, so what is kept is an unbroken start of the paste. The end bracket
  // is still recognised past the limit, which lets q be a key again.
  decoder.feed(std::string(kMaxPasteBytes - 1, 'a'));
  decoder.feed("\xc3\xa9");  // é would cross the limit: it is left out whole
  decoder.feed("more text that is dropped");
  decoder.feed(kPasteEnd);
  decoder.feed("q");
  const std::vector<KeyEvent> events = drain(decoder);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].code, KeyCode::Paste);
  EXPECT_EQ(events[0].text, std::string(kMaxPasteBytes - 1, 'a'));
  EXPECT_EQ(events[1], char_key('q'));
}

}  // namespace
}  // namespace glimra::term
