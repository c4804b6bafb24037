#pragma once

// Key events as the interactive view receives them.

#include <cstdint>
#include <iosfwd>
#include <string>
#include <utility>

namespace glimra::term {

enum class KeyCode : std::uint8_t {
  Char,  // a character; see KeyEvent::character
  Enter,
  Backspace,
  Tab,  // with shift for Shift+Tab
  Esc,
  Up,
  Down,
  Left,
  Right,
  Home,
  End,
  PageUp,
  PageDown,
  Insert,
  Delete,
  Function,  // F1 to F12; see KeyEvent::function
  Paste,     // text the terminal delivered as a bracketed paste; see KeyEvent::text
};

// Terminals that report key releases and auto-repeat say which one an event is; others send
// presses only.
enum class KeyKind : std::uint8_t { Press, Repeat, Release };

struct KeyModifiers {
  bool shift = false;
  bool alt = false;
  bool ctrl = false;
  bool super = false;
  friend bool operator==(const KeyModifiers&, const KeyModifiers&) = default;
};

struct KeyEvent {
  KeyCode code = KeyCode::Char;
  char32_t character = 0;     // for KeyCode::Char: the character typed; Ctrl+C is 'c' with ctrl
  std::uint8_t function = 0;  // for KeyCode::Function: 1 for F1 and so on
  KeyModifiers modifiers;
  KeyKind kind = KeyKind::Press;
  // For KeyCode::Paste: the pasted bytes as the terminal sent them (UTF-8, possibly with line
  // breaks and other control characters). A paste is never a keystroke: whoever accepts text
  // cleans it, everyone else ignores it.
  std::string text;

  friend bool operator==(const KeyEvent&, const KeyEvent&) = default;
};

inline KeyEvent char_key(char32_t character, KeyModifiers modifiers = {}) {
  return KeyEvent{KeyCode::Char, character, 0, modifiers, KeyKind::Press, {}};
}
inline KeyEvent special_key(KeyCode code, KeyModifiers modifiers = {}) {
  return KeyEvent{code, 0, 0, modifiers, KeyKind::Press, {}};
}
inline KeyEvent function_key(std::uint8_t number, KeyModifiers modifiers = {}) {
  return KeyEvent{KeyCode::Function, 0, number, modifiers, KeyKind::Press, {}};
}
inline KeyEvent paste_event(std::string text) {
  return KeyEvent{KeyCode::Paste, 0, 0, {}, KeyKind::Press, std::move(text)};
}

// "Ctrl+Alt+'x'", "Up (release)", "F5": for test output.
std::string describe(const KeyEvent& event);
void PrintTo(const KeyEvent& event, std::ostream* out);

}  // namespace glimra::term
