#pragma once

// Turning a Windows console's key records into key events. The console backend copies the
// fields of each KEY_EVENT_RECORD it reads into a ConsoleKeyRecord, so the translation itself is
// plain data in, events out, and is tested on every system.
//
// What the console sends, and what comes out of it:
// - A record with a virtual-key code: the special keys by their code, text by its character
//   (never the code, which depends on the keyboard layout), letters held with Ctrl by their
//   code, as the terminal decoder reads them: Ctrl+C is 'c' with ctrl, Alt+x is 'x' with alt.
//   AltGr is Ctrl and Alt together with a printable character: that is text, not a shortcut.
// - Key-up records are releases, and a key-down for a key that is still down is a repeat; both
//   reach the loop with their kind, and only a press acts.
// - A record with virtual-key 0 carries a character the console typed for a terminal sequence
//   (virtual-terminal input) or for a key it has no code for: its UTF-8 bytes go through the
//   terminal decoder, so escape sequences and bracketed pastes read as they do on a terminal.
// - Characters beyond the Basic Multilingual Plane come as two records, one per surrogate.
// - A paste comes as a burst of key records, one or two per character, all waiting in one read:
//   two or more characters typed in one read are taken as a paste, so that pasted text never
//   acts as commands. A person types one key per read.

#include <cstdint>
#include <deque>
#include <span>
#include <vector>

#include "input_decoder.h"
#include "key_event.h"

namespace glimra::term {

// The bits of a record's control-key state that the translation reads, with the console's own
// values.
namespace console_keys {
inline constexpr std::uint32_t kRightAlt = 0x0001;
inline constexpr std::uint32_t kLeftAlt = 0x0002;
inline constexpr std::uint32_t kRightCtrl = 0x0004;
inline constexpr std::uint32_t kLeftCtrl = 0x0008;
inline constexpr std::uint32_t kShift = 0x0010;

// The virtual-key codes that have a key of their own.
inline constexpr std::uint16_t kBack = 0x08;
inline constexpr std::uint16_t kTab = 0x09;
inline constexpr std::uint16_t kReturn = 0x0D;
inline constexpr std::uint16_t kShiftKey = 0x10;
inline constexpr std::uint16_t kControlKey = 0x11;
inline constexpr std::uint16_t kMenu = 0x12;  // Alt
inline constexpr std::uint16_t kEscape = 0x1B;
inline constexpr std::uint16_t kSpace = 0x20;
inline constexpr std::uint16_t kPrior = 0x21;  // Page Up
inline constexpr std::uint16_t kNext = 0x22;   // Page Down
inline constexpr std::uint16_t kEnd = 0x23;
inline constexpr std::uint16_t kHome = 0x24;
inline constexpr std::uint16_t kLeft = 0x25;
inline constexpr std::uint16_t kUp = 0x26;
inline constexpr std::uint16_t kRight = 0x27;
inline constexpr std::uint16_t kDown = 0x28;
inline constexpr std::uint16_t kInsert = 0x2D;
inline constexpr std::uint16_t kDelete = 0x2E;
inline constexpr std::uint16_t kF1 = 0x70;
inline constexpr std::uint16_t kF12 = 0x7B;
}  // namespace console_keys

// The fields of a KEY_EVENT_RECORD that glimra reads.
struct ConsoleKeyRecord {
  bool key_down = true;
  std::uint16_t repeat_count = 1;
  std::uint16_t virtual_key = 0;
  char16_t character = 0;  // UnicodeChar: one UTF-16 code unit, 0 for none
  std::uint32_t control_keys = 0;
};

class ConsoleInput {
 public:
  // The key records of one read, in order.
  void feed(std::span<const ConsoleKeyRecord> records);
  // The console lost the focus: the keys held now will not report their release there.
  void forget_held_keys() { held_.clear(); }

  // As InputDecoder's: escape sequences typed through virtual-key 0 records may wait for their
  // rest, and a bracketed paste for its end.
  bool has_incomplete() const { return decoder_.has_incomplete(); }
  bool in_paste() const { return decoder_.in_paste(); }
  void settle();
  std::optional<KeyEvent> next_event();

 private:
  void translate(const ConsoleKeyRecord& record, std::vector<KeyEvent>& out);
  void take_decoded(std::vector<KeyEvent>& out);
  bool take_held(std::uint16_t virtual_key);

  InputDecoder decoder_;
  std::deque<KeyEvent> events_;
  std::vector<std::uint16_t> held_;  // keys whose key-down came and whose key-up has not
  char16_t high_surrogate_ = 0;      // the first half of a character, waiting for its second
};

}  // namespace glimra::term
