#include "tui/settings_editor.h"

#include <algorithm>

#include "glimra/config_values.h"
#include "glimra/json_text.h"
#include "glimra/utf8.h"
#include "term/char_text.h"
#include "term/text_columns.h"
#include "tui/toolkit.h"

namespace glimra::tui {
namespace {

constexpr std::string_view kCursorMark = "▏";
constexpr std::string_view kYearsSuffix = " years";

// The number as the settings file writes it (shortest digits, an exponent for very large and
// very small values: 5e-324 rather than hundreds of zeros), without the ".0" of a whole number,
// which reads as noise in a field the user is about to type over (84, 84.5, 1e-7).
std::string number_text(double value) {
  std::string text = format_json_number(value);
  if (text.ends_with(".0")) text.resize(text.size() - 2);
  return text;
}

std::string initial_text(SettingsRow row, const Settings& settings) {
  switch (row) {
    case SettingsRow::DayStart:
      return settings.day.start;
    case SettingsRow::DayEnd:
      return settings.day.end;
    case SettingsRow::Location:
      if (!settings.solar.latitude || !settings.solar.longitude) return {};
      return number_text(*settings.solar.latitude) + ", " +
             number_text(*settings.solar.longitude);
    case SettingsRow::BirthDate:
      return settings.life.birthDate.value_or("");
    case SettingsRow::LifeExpectancy:
      return number_text(settings.life.expectancyYears);
    default:
      return {};
  }
}

// The same reading as `config set solar.location`.
std::expected<Settings, std::string> with_location(std::string_view text, Settings settings) {
  if (auto read = set_location(settings.solar, text); !read) return std::unexpected(read.error());
  return settings;
}

std::expected<Settings, std::string> with_expectancy(std::string_view text, Settings settings) {
  std::string_view number = trim_unicode_white_space(text);
  while (number.ends_with(kYearsSuffix)) number.remove_suffix(kYearsSuffix.size());
  const auto years = parse_float(number);
  if (!years) return std::unexpected("Invalid life expectancy");
  settings.life.expectancyYears = *years;
  return settings;
}

// Removes the characters from `first` up to `last` and leaves the cursor at `first`.
void erase_chars(SettingsEditor& editor, std::size_t first, std::size_t last) {
  const std::size_t start = char_offset(editor.text, first);
  editor.text.erase(start, char_offset(editor.text, last) - start);
  editor.cursor = first;
}

bool is_space_at(std::string_view text, std::size_t index) {
  const auto decoded = decode_utf8_at(text, char_offset(text, index));
  return decoded && is_unicode_white_space(decoded->value);
}

// The shell's line-editing keys, which hands type without thinking; any other letter held with
// Ctrl is a command the editor does not know, and it types nothing.
void edit_with_ctrl(SettingsEditor& editor, char32_t letter) {
  switch (letter) {
    case 'a':
    case 'A':
      editor.cursor = 0;
      return;
    case 'e':
    case 'E':
      editor.cursor = count_code_points(editor.text);
      return;
    case 'u':
    case 'U':
      erase_chars(editor, 0, editor.cursor);
      return;
    case 'w':
    case 'W': {
      // Back over the spaces before the cursor, then over the word before them.
      std::size_t start = editor.cursor;
      while (start > 0 && is_space_at(editor.text, start - 1)) --start;
      while (start > 0 && !is_space_at(editor.text, start - 1)) --start;
      erase_chars(editor, start, editor.cursor);
      return;
    }
    default:
      return;
  }
}

}  // namespace

SettingsEditor open_editor(SettingsRow row, const Settings& settings) {
  std::string text = initial_text(row, settings);
  const std::size_t cursor = count_code_points(text);
  return SettingsEditor{row, std::move(text), cursor};
}

std::string_view editor_hint(SettingsRow row) {
  switch (row) {
    case SettingsRow::DayStart:
    case SettingsRow::DayEnd:
      return "HH:MM";
    case SettingsRow::Location:
      return "latitude, longitude · blank clears";
    case SettingsRow::BirthDate:
      return "YYYY-MM-DD · blank clears";
    case SettingsRow::LifeExpectancy:
      return "years from 1 to 150";
    default:
      return "type a value";
  }
}

EditorKeyResult handle_editor_key(SettingsEditor& editor, const KeyEvent& key) {
  const std::size_t length = count_code_points(editor.text);
  editor.cursor = std::min(editor.cursor, length);
  if (const std::string typed = typed_text(key); !typed.empty()) {
    editor.text.insert(char_offset(editor.text, editor.cursor), typed);
    editor.cursor += count_code_points(typed);
    return EditorKeyResult::Handled;
  }
  switch (key.code) {
    case KeyCode::Char:
      if (key.modifiers.ctrl && !key.modifiers.alt) edit_with_ctrl(editor, key.character);
      break;
    case KeyCode::Backspace:
      // The character before the cursor is the one at the cursor once it has moved back.
      if (editor.cursor == 0) break;
      --editor.cursor;
      [[fallthrough]];
    case KeyCode::Delete:
      if (editor.cursor < length) erase_chars(editor, editor.cursor, editor.cursor + 1);
      break;
    case KeyCode::Left:
      if (editor.cursor > 0) --editor.cursor;
      break;
    case KeyCode::Right:
      editor.cursor = std::min(editor.cursor + 1, length);
      break;
    case KeyCode::Home:
      editor.cursor = 0;
      break;
    case KeyCode::End:
      editor.cursor = length;
      break;
    case KeyCode::Enter:
      return EditorKeyResult::Apply;
    case KeyCode::Esc:
      return EditorKeyResult::Cancel;
    default:
      break;
  }
  return EditorKeyResult::Handled;
}

std::expected<Settings, std::string> settings_with_text(SettingsRow row, std::string_view text,
                                                        const Settings& settings) {
  Settings changed = settings;
  switch (row) {
    case SettingsRow::DayStart:
      changed.day.start = std::string(trim_unicode_white_space(text));
      return changed;
    case SettingsRow::DayEnd:
      changed.day.end = std::string(trim_unicode_white_space(text));
      return changed;
    case SettingsRow::Location:
      return with_location(text, std::move(changed));
    case SettingsRow::BirthDate: {
      const std::string_view date = trim_unicode_white_space(text);
      changed.life.birthDate =
          date.empty() ? std::nullopt : std::optional<std::string>(std::string(date));
      return changed;
    }
    case SettingsRow::LifeExpectancy:
      return with_expectancy(text, std::move(changed));
    default:
      return std::unexpected("This setting is changed with arrows or Space");
  }
}

std::string text_with_cursor(const SettingsEditor& editor) {
  std::string shown = editor.text;
  shown.insert(char_offset(shown, editor.cursor), kCursorMark);
  return shown;
}

std::string text_with_cursor(const SettingsEditor& editor, std::size_t columns) {
  const std::string shown = text_with_cursor(editor);
  if (display_width(shown) <= columns) return shown;
  // Columns up to and including the mark; what lies beyond `columns` slides out at the left.
  const std::string_view before(shown.data(), char_offset(shown, editor.cursor));
  const std::size_t through_mark = display_width(before) + display_width(kCursorMark);
  const std::string_view rest =
      through_mark > columns ? drop_columns(shown, through_mark - columns) : shown;
  return std::string(take_columns(rest, columns));
}

}  // namespace glimra::tui
