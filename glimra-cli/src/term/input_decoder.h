#pragma once

// Turning the bytes a terminal sends into key events: UTF-8 characters, control keys, the xterm
// CSI and SS3 sequences of the special keys, the progressive keyboard protocol (CSI … u, which
// also tells presses, repeats and releases apart), and bracketed pastes.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "key_event.h"

namespace glimra::term {

enum class DecodeStatus : std::uint8_t {
  Complete,  // `event` is a key; `length` bytes were used
  NeedMore,  // the bytes are the start of a sequence; wait for the rest
  Invalid,   // the first `length` bytes mean nothing usable; skip them
};

struct DecodeResult {
  DecodeStatus status = DecodeStatus::NeedMore;
  KeyEvent event;
  std::size_t length = 0;
  friend bool operator==(const DecodeResult&, const DecodeResult&) = default;
};

// Decodes the key at the start of `bytes` (not empty). The paste brackets are no keys; the
// InputDecoder takes them before they get here.
DecodeResult decode_key(std::string_view bytes);

// What the start of a sequence means once a short wait brought no more bytes: a lone ESC is the
// Esc key, and ESC [ or ESC O is Alt with that character; other fragments mean nothing.
std::optional<KeyEvent> settle_incomplete(std::string_view bytes);

// Bracketed paste: the terminal wraps pasted text in these, so that it never reads as keys.
inline constexpr std::string_view kPasteStart = "\x1b[200~";
inline constexpr std::string_view kPasteEnd = "\x1b[201~";
// A paste keeps at most this many bytes of its text (cut at a character); the rest is dropped
// up to the end bracket. Only one-line fields take pastes, so nothing of use is lost.
inline constexpr std::size_t kMaxPasteBytes = 64 * 1024;

// Collects bytes across reads and hands out the keys they make. Everything between the paste
// brackets is one Paste event, however many reads it takes.
class InputDecoder {
 public:
  void feed(std::string_view bytes);
  // Bytes are waiting for the rest of a sequence, or a paste for its end bracket.
  bool has_incomplete() const { return !pending_.empty() || paste_.has_value(); }
  // A paste has begun and not ended: the wait before settling is a longer one.
  bool in_paste() const { return paste_.has_value(); }
  // No more bytes came: settle what is waiting (see settle_incomplete). A paste whose end
  // bracket never came ends here with what it has, so that a lost bracket cannot take the
  // keys typed after it.
  void settle();
  std::optional<KeyEvent> next_event();

 private:
  // Takes paste text from the start of `bytes`; returns the bytes used.
  std::size_t take_paste(std::string_view bytes);
  void append_paste(std::string_view bytes);
  void finish_paste();

  std::string pending_;
  std::optional<std::string> paste_;  // the text of a paste under way
  bool paste_full_ = false;           // it reached kMaxPasteBytes
  std::deque<KeyEvent> events_;
};

}  // namespace glimra::term
