#pragma once

// Turning the bytes a terminal sends into key events: UTF-8 characters, control keys, the xterm
// CSI and SS3 sequences of the special keys, and the progressive keyboard protocol
// (CSI … u, which also tells presses, repeats and releases apart).

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "tui/key_event.h"

namespace glimra::tui {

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

// Decodes the key at the start of `bytes` (not empty).
DecodeResult decode_key(std::string_view bytes);

// What the start of a sequence means once a short wait brought no more bytes: a lone ESC is the
// Esc key, and ESC [ or ESC O is Alt with that character; other fragments mean nothing.
std::optional<KeyEvent> settle_incomplete(std::string_view bytes);

// Collects bytes across reads and hands out the keys they make.
class InputDecoder {
 public:
  void feed(std::string_view bytes);
  // Bytes are waiting for the rest of a sequence.
  bool has_incomplete() const { return !pending_.empty(); }
  // No more bytes came: settle what is waiting (see settle_incomplete).
  void settle();
  std::optional<KeyEvent> next_event();

 private:
  std::string pending_;
  std::deque<KeyEvent> events_;
};

}  // namespace glimra::tui
