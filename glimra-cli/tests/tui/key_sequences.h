#pragma once

// Key sequences for the settings screen tests, written as special keys and typed text.

#include <initializer_list>
#include <string_view>
#include <vector>

#include "glimra/utf8.h"
#include "term/key_event.h"

namespace glimra::tui::testing {

inline const KeyEvent kUp = special_key(KeyCode::Up);
inline const KeyEvent kDown = special_key(KeyCode::Down);
inline const KeyEvent kLeft = special_key(KeyCode::Left);
inline const KeyEvent kRight = special_key(KeyCode::Right);
inline const KeyEvent kHome = special_key(KeyCode::Home);
inline const KeyEvent kEnd = special_key(KeyCode::End);
inline const KeyEvent kPageUp = special_key(KeyCode::PageUp);
inline const KeyEvent kPageDown = special_key(KeyCode::PageDown);
inline const KeyEvent kEnter = special_key(KeyCode::Enter);
inline const KeyEvent kEsc = special_key(KeyCode::Esc);
inline const KeyEvent kBackspace = special_key(KeyCode::Backspace);
inline const KeyEvent kDelete = special_key(KeyCode::Delete);
inline const KeyEvent kTab = special_key(KeyCode::Tab);

// One part of a sequence: a key, or text typed one character at a time.
struct Keys {
  std::vector<KeyEvent> events;

  Keys(KeyEvent key) : events{key} {}
  Keys(const char* typed) : Keys(std::string_view(typed)) {}
  Keys(std::string_view typed) {
    for (std::size_t offset = 0; offset < typed.size();) {
      const auto decoded = decode_utf8_at(typed, offset);
      events.push_back(char_key(decoded->value));
      offset += decoded->length;
    }
  }
};

inline std::vector<KeyEvent> keys(std::initializer_list<Keys> parts) {
  std::vector<KeyEvent> all;
  for (const Keys& part : parts) all.insert(all.end(), part.events.begin(), part.events.end());
  return all;
}

// In an editor: removes the whole text (End, then more Backspaces than any value has).
inline Keys erase_all() {
  Keys erase(kEnd);
  erase.events.insert(erase.events.end(), 40, kBackspace);
  return erase;
}

}  // namespace glimra::tui::testing
