#pragma once

// The text editor of the settings screen: a value typed into the row itself, for the settings
// that are times, coordinates, dates or free numbers.

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

#include "glimra/settings.h"
#include "term/key_event.h"
#include "tui/settings_rows.h"
#include "tui/toolkit.h"

namespace glimra::tui {

struct SettingsEditor {
  SettingsRow row = SettingsRow::DayStart;
  std::string text;
  std::size_t cursor = 0;  // in characters; 0 is before the first
};

// The row's current value as editable text, with the cursor after its last character.
SettingsEditor open_editor(SettingsRow row, const Settings& settings);

// "HH:MM", "latitude, longitude · blank clears", ...; "type a value" for other rows.
std::string_view editor_hint(SettingsRow row);

enum class EditorKeyResult : std::uint8_t {
  Handled,  // the text or the cursor changed, or the key is ignored
  Apply,    // Enter
  Cancel,   // Esc
};
EditorKeyResult handle_editor_key(SettingsEditor& editor, const KeyEvent& key);

// A copy of `settings` with the typed text in the row's setting, or the message when the text
// does not read ("Use latitude, longitude", "Invalid life expectancy", ...). Ranges and forms
// are left to validation.
std::expected<Settings, std::string> settings_with_text(SettingsRow row, std::string_view text,
                                                        const Settings& settings);

// The text with the cursor mark "▏" at the cursor.
std::string text_with_cursor(const SettingsEditor& editor);

// The same within `columns` terminal columns: the whole text when it fits, otherwise the text
// slides sideways so that the mark stays in view (at the right edge when the cursor is past
// it, which shows the end of what is being typed).
std::string text_with_cursor(const SettingsEditor& editor, std::size_t columns);

}  // namespace glimra::tui
