#include "console_input.h"

#include <algorithm>
#include <string>

#include "char_text.h"

namespace glimra::term {
namespace {

using namespace console_keys;

std::optional<KeyCode> special_code(std::uint16_t virtual_key) {
  switch (virtual_key) {
    case kReturn: return KeyCode::Enter;
    case kEscape: return KeyCode::Esc;
    case kTab: return KeyCode::Tab;
    case kBack: return KeyCode::Backspace;
    case kUp: return KeyCode::Up;
    case kDown: return KeyCode::Down;
    case kLeft: return KeyCode::Left;
    case kRight: return KeyCode::Right;
    case kHome: return KeyCode::Home;
    case kEnd: return KeyCode::End;
    case kPrior: return KeyCode::PageUp;
    case kNext: return KeyCode::PageDown;
    case kInsert: return KeyCode::Insert;
    case kDelete: return KeyCode::Delete;
    default: return std::nullopt;
  }
}

bool is_printable(char32_t character) {
  return character != 0 && !is_control_character(character);
}

bool is_high_surrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool is_low_surrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// The key a record names, as a press; nothing for the modifier keys themselves and the keys
// glimra has no use for.
std::optional<KeyEvent> key_for(std::uint16_t virtual_key, char32_t character,
                                std::uint32_t control_keys) {
  const bool ctrl = (control_keys & (kLeftCtrl | kRightCtrl)) != 0;
  const bool alt = (control_keys & (kLeftAlt | kRightAlt)) != 0;
  const bool shift = (control_keys & kShift) != 0;
  // Windows types the third level of a layout (AltGr, or Ctrl+Alt) as Ctrl and Alt together:
  // "@" on a German keyboard is text like any other.
  if (ctrl && alt && is_printable(character)) return char_key(character);
  const KeyModifiers modifiers{.shift = shift, .alt = alt, .ctrl = ctrl};
  if (const auto code = special_code(virtual_key)) return special_key(*code, modifiers);
  if (virtual_key >= kF1 && virtual_key <= kF12) {
    return function_key(static_cast<std::uint8_t>(virtual_key - kF1 + 1), modifiers);
  }
  if (ctrl && !is_printable(character)) {
    // Ctrl turns a letter into a control character or none at all: the key itself says which.
    const KeyModifiers held{.alt = alt, .ctrl = true};
    if (virtual_key >= 'A' && virtual_key <= 'Z') {
      return char_key(U'a' + (virtual_key - 'A'), held);
    }
    if ((virtual_key >= '0' && virtual_key <= '9') || virtual_key == kSpace) {
      return char_key(virtual_key, held);
    }
    return std::nullopt;
  }
  if (is_printable(character)) return char_key(character, {.alt = alt, .ctrl = ctrl});
  return std::nullopt;
}

// A key press that types: a character with no command modifier, Enter or Tab.
bool is_typing(const KeyEvent& event) {
  if (event.kind != KeyKind::Press || event.modifiers.ctrl || event.modifiers.alt ||
      event.modifiers.super) {
    return false;
  }
  if (event.code == KeyCode::Char) return true;
  return (event.code == KeyCode::Enter || event.code == KeyCode::Tab) && !event.modifiers.shift;
}

std::string typed_bytes(const KeyEvent& event) {
  if (event.code == KeyCode::Enter) return "\r";
  if (event.code == KeyCode::Tab) return "\t";
  return utf8_of(event.character);
}

// Two or more typing presses in one read, with only releases between and after them, are a
// paste: the text as one Paste event, the releases of its keys gone with it.
void append_grouping_pastes(const std::vector<KeyEvent>& batch, std::deque<KeyEvent>& out) {
  std::size_t i = 0;
  while (i < batch.size()) {
    std::size_t typed = 0;
    std::size_t end = i;
    for (; end < batch.size(); ++end) {
      if (is_typing(batch[end])) {
        ++typed;
      } else if (batch[end].kind != KeyKind::Release || typed == 0) {
        break;
      }
    }
    if (typed < 2) {
      out.push_back(batch[i++]);
      continue;
    }
    std::string text;
    for (std::size_t j = i; j < end; ++j) {
      if (!is_typing(batch[j])) continue;
      const std::string bytes = typed_bytes(batch[j]);
      if (text.size() + bytes.size() > kMaxPasteBytes) break;
      text += bytes;
    }
    out.push_back(paste_event(std::move(text)));
    i = end;
  }
}

}  // namespace

void ConsoleInput::feed(std::span<const ConsoleKeyRecord> records) {
  std::vector<KeyEvent> batch;
  for (const ConsoleKeyRecord& record : records) translate(record, batch);
  append_grouping_pastes(batch, events_);
}

bool ConsoleInput::take_held(std::uint16_t virtual_key) {
  const auto found = std::ranges::find(held_, virtual_key);
  if (found == held_.end()) return false;
  held_.erase(found);
  return true;
}

void ConsoleInput::translate(const ConsoleKeyRecord& record, std::vector<KeyEvent>& out) {
  // Text typed as Alt and digits on the keypad comes with the release of Alt.
  const bool alt_code = !record.key_down && record.virtual_key == kMenu && record.character != 0;
  if (!record.key_down && !alt_code) {
    take_held(record.virtual_key);
    // Only key-downs type: the character of a release is the one its press already gave.
    if (record.virtual_key == 0 || is_high_surrogate(record.character) ||
        is_low_surrogate(record.character)) {
      return;
    }
    if (auto key = key_for(record.virtual_key, record.character, record.control_keys)) {
      key->kind = KeyKind::Release;
      out.push_back(*std::move(key));
    }
    return;
  }

  char32_t character = record.character;
  if (is_high_surrogate(character)) {
    high_surrogate_ = record.character;
    return;
  }
  if (is_low_surrogate(character)) {
    if (high_surrogate_ == 0) return;  // half a character is none
    character = 0x10000 + ((char32_t{high_surrogate_} - 0xD800) << 10) + (character - 0xDC00);
  }
  high_surrogate_ = 0;

  const std::uint16_t count = std::max<std::uint16_t>(record.repeat_count, 1);
  if (alt_code) {
    out.push_back(char_key(character));
    return;
  }
  if (record.virtual_key == 0) {
    if (character == 0) return;
    std::string bytes;
    for (std::uint16_t i = 0; i < count; ++i) bytes += utf8_of(character);
    decoder_.feed(bytes);
    take_decoded(out);
    return;
  }

  const bool already_down = take_held(record.virtual_key);
  held_.push_back(record.virtual_key);
  auto key = key_for(record.virtual_key, character, record.control_keys);
  if (!key) return;
  // The console folds the auto-repeats that piled up into one record's count.
  for (std::uint16_t i = 0; i < count; ++i) {
    key->kind = i == 0 && !already_down ? KeyKind::Press : KeyKind::Repeat;
    out.push_back(*key);
  }
}

void ConsoleInput::take_decoded(std::vector<KeyEvent>& out) {
  while (auto event = decoder_.next_event()) out.push_back(*std::move(event));
}

void ConsoleInput::settle() {
  decoder_.settle();
  std::vector<KeyEvent> settled;
  take_decoded(settled);
  events_.insert(events_.end(), settled.begin(), settled.end());
}

std::optional<KeyEvent> ConsoleInput::next_event() {
  if (events_.empty()) return std::nullopt;
  KeyEvent event = std::move(events_.front());
  events_.pop_front();
  return event;
}

}  // namespace glimra::term
