/*
 * Builds a readable text for a key event from the held modifiers, then the key itself, then a
 * suffix for repeats and releases; stream output reuses that text.
 */
#include "key_event.h"

#include <fmt/format.h>

#include <array>
#include <ostream>
#include <string_view>

namespace glimra::term {
namespace {

// Indexed by the numeric value of KeyCode, so the order here must follow the enum. Char, F and
// Paste only hold their places, since describe handles those codes before its lookup.
constexpr std::array<std::string_view, 17> kCodeNames{
    "Char",  "Enter", "Backspace", "Tab",    "Esc",      "Up",     "Down",   "Left",   "Right",
    "Home",  "End",   "PageUp",    "PageDown", "Insert", "Delete", "F",      "Paste"};

}  // namespace

std::string describe(const KeyEvent& event) {
  std::string text;
  if (event.modifiers.ctrl) text += "Ctrl+";
  if (event.modifiers.alt) text += "Alt+";
  if (event.modifiers.shift) text += "Shift+";
  if (event.modifiers.super) text += "Super+";
  if (event.code == KeyCode::Char) {
    const auto character = static_cast<std::uint32_t>(event.character);
    // Space and DEL fall outside the range, so Ctrl+Space reads Ctrl+U+0020.
    if (character > 0x20 && character < 0x7F) {
      text += fmt::format("'{}'", static_cast<char>(character));
    } else {
      text += fmt::format("U+{:04X}", character);
    }
  } else if (event.code == KeyCode::Function) {
    text += fmt::format("F{}", event.function);
  } else if (event.code == KeyCode::Paste) {
    text += fmt::format("Paste \"{}\"", event.text);
  } else {
    text += kCodeNames[static_cast<std::size_t>(event.code)];
  }
  if (event.kind == KeyKind::Repeat) text += " (repeat)";
  if (event.kind == KeyKind::Release) text += " (release)";
  return text;
}

void PrintTo(const KeyEvent& event, std::ostream* out) { *out << describe(event); }

}  // namespace glimra::term
