#include "tui/settings_editor.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "config_values.h"
#include "glimra/utf8.h"
#include "tui/char_text.h"

namespace glimra::tui {
namespace {

constexpr std::string_view kCursorMark = "▏";
constexpr std::string_view kYearsSuffix = " years";

// The shortest decimal text that reads back as the same number, without an exponent and
// without decimals for a whole number (84.5, 35, 0.0001).
std::string shortest_text(double value) {
  std::array<char, 512> digits{};
  const auto [end, error] =
      std::to_chars(digits.data(), digits.data() + digits.size(), value, std::chars_format::fixed);
  if (error != std::errc{}) return {};
  return std::string(digits.data(), end);
}

std::string initial_text(SettingsRow row, const Settings& settings) {
  switch (row) {
    case SettingsRow::DayStart:
      return settings.day.start;
    case SettingsRow::DayEnd:
      return settings.day.end;
    case SettingsRow::Location:
      if (!settings.solar.latitude || !settings.solar.longitude) return {};
      return shortest_text(*settings.solar.latitude) + ", " +
             shortest_text(*settings.solar.longitude);
    case SettingsRow::BirthDate:
      return settings.life.birthDate.value_or("");
    case SettingsRow::LifeExpectancy:
      return shortest_text(settings.life.expectancyYears);
    default:
      return {};
  }
}

bool is_off(std::string_view text) {
  constexpr std::string_view kOff = "off";
  return std::ranges::equal(text, kOff, [](char a, char b) {
    return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
  });
}

std::expected<Settings, std::string> with_location(std::string_view text, Settings settings) {
  const std::string_view trimmed = trim_unicode_white_space(text);
  if (trimmed.empty() || is_off(trimmed)) {
    settings.solar.latitude.reset();
    settings.solar.longitude.reset();
    return settings;
  }
  const std::size_t comma = trimmed.find(',');
  if (comma == std::string_view::npos) return std::unexpected("Use latitude, longitude");
  const auto latitude = parse_float(trim_unicode_white_space(trimmed.substr(0, comma)));
  if (!latitude) return std::unexpected("Invalid latitude");
  const auto longitude = parse_float(trim_unicode_white_space(trimmed.substr(comma + 1)));
  if (!longitude) return std::unexpected("Invalid longitude");
  settings.solar.latitude = *latitude;
  settings.solar.longitude = *longitude;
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

}  // namespace

SettingsEditor open_editor(SettingsRow row, const Settings& settings) {
  std::string text = initial_text(row, settings);
  const std::size_t cursor = char_count(text);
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
  const std::size_t length = char_count(editor.text);
  editor.cursor = std::min(editor.cursor, length);
  switch (key.code) {
    case KeyCode::Char:
      editor.text.insert(char_offset(editor.text, editor.cursor), utf8_of(key.character));
      ++editor.cursor;
      break;
    case KeyCode::Backspace:
      // The character before the cursor is the one at the cursor once it has moved back.
      if (editor.cursor == 0) break;
      --editor.cursor;
      [[fallthrough]];
    case KeyCode::Delete: {
      if (editor.cursor == length) break;
      const std::size_t start = char_offset(editor.text, editor.cursor);
      editor.text.erase(start, char_offset(editor.text, editor.cursor + 1) - start);
      break;
    }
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

}  // namespace glimra::tui
