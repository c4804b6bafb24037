#include "tui/settings_ui.h"

#include <algorithm>
#include <array>
#include <vector>

#include <fmt/format.h>

#include "glimra/check_in.h"
#include "glimra/config_store.h"
#include "term/text_columns.h"
#include "term/widgets.h"

namespace glimra::tui {
namespace {

constexpr std::size_t kLastRow = kSettingsRowCount - 1;
constexpr std::size_t kPageRows = 6;
constexpr std::size_t kLabelColumns = 20;

constexpr std::string_view kLocationUnavailable =
    "Current location needs a platform location service; enter coordinates here";
constexpr std::string_view kClearPrompt = "Press Enter again to clear all check history";

SettingsRow selected_row(const SettingsScreen& screen) {
  return static_cast<SettingsRow>(std::min(screen.selected, kLastRow));
}

// Any other message takes the clearing prompt's place, and with it the confirmation: an Enter
// on "Check history" then asks again.
void say(SettingsScreen& screen, std::string text, bool is_error) {
  screen.message = SettingsMessage{std::move(text), is_error};
  screen.clear_armed = false;
}

bool clear_prompt_fits(const SettingsScreen& screen) {
  return display_width(kClearPrompt) <= screen.message_columns;
}

// The check history is saved as it is: the save itself tells whether another writer has
// changed the file since the last reload.
void save_unchanged(SettingsScreen& screen, const Settings& live,
                    const std::filesystem::path& path) {
  if (auto saved = ConfigStore::save_if_unchanged(path, live, live); !saved) {
    say(screen, std::move(saved.error()), true);
    return;
  }
  say(screen, "Saved", false);
}

void step_selected(SettingsScreen& screen, Settings& live, const std::filesystem::path& path,
                   int direction) {
  const SettingsRow row = selected_row(screen);
  switch (row_step_action(row)) {
    case StepAction::PressEnter:
      say(screen, "Press Enter to edit", false);
      return;
    case StepAction::SaveUnchanged:
      save_unchanged(screen, live, path);
      return;
    case StepAction::Change:
      break;
  }
  auto changed = step_setting(row, live, direction);
  if (!changed) {
    say(screen, std::move(changed.error()), true);
    return;
  }
  apply_change(screen, live, path, std::move(*changed));
}

// The first Enter arms, the second clears; a failed clear stays armed so that Enter retries.
// Both need the prompt on the screen: on a frame too small for it, Enter does neither, and a
// prompt the frame has lost is withdrawn rather than left to be answered unseen.
void clear_history(SettingsScreen& screen, Settings& live, const std::filesystem::path& path) {
  if (!clear_prompt_fits(screen)) {
    screen.clear_armed = false;
    if (screen.message && screen.message->text == kClearPrompt) screen.message.reset();
  }
  if (screen.clear_armed) {
    auto cleared = clear_check_history(path, live);
    if (!cleared) {
      say(screen, std::move(cleared.error()), true);
      screen.clear_armed = true;
      return;
    }
    live = std::move(*cleared);
    screen.clear_armed = false;
    say(screen, "Check history cleared", false);
    return;
  }
  if (live.awareness.checks.empty()) {
    say(screen, "Check history is already empty", false);
    return;
  }
  if (!clear_prompt_fits(screen)) return;
  say(screen, std::string(kClearPrompt), true);
  screen.clear_armed = true;
}

void enter_on_selected(SettingsScreen& screen, Settings& live, const std::filesystem::path& path) {
  const SettingsRow row = selected_row(screen);
  switch (row_enter_action(row)) {
    case EnterAction::Step:
      step_selected(screen, live, path, +1);
      return;
    case EnterAction::OpenPicker:
      screen.picker = open_picker(row, live);
      screen.message.reset();
      return;
    case EnterAction::OpenEditor:
      screen.editor = open_editor(row, live);
      screen.message.reset();
      return;
    case EnterAction::ClearHistory:
      clear_history(screen, live, path);
      return;
  }
}

// Moving clears the message, and with the clearing prompt gone the confirmation goes too: an
// Enter answers only a question that is on the screen.
void move_selection(SettingsScreen& screen, std::size_t row) {
  screen.selected = std::min(row, kLastRow);
  screen.message.reset();
  screen.clear_armed = false;
}

// A letter held with Ctrl or Alt is another key: none of them has a meaning here.
bool is_char(const KeyEvent& key, char32_t character) {
  return key.code == KeyCode::Char && key.character == character && !key.modifiers.ctrl &&
         !key.modifiers.alt;
}

SettingsKeyResult handle_row_list_key(SettingsScreen& screen, Settings& live,
                                      const std::filesystem::path& path, const KeyEvent& key) {
  const std::size_t selected = std::min(screen.selected, kLastRow);
  if (key.code == KeyCode::Up || is_char(key, 'k')) {
    move_selection(screen, selected == 0 ? 0 : selected - 1);
  } else if (key.code == KeyCode::Down || is_char(key, 'j')) {
    move_selection(screen, selected + 1);
  } else if (key.code == KeyCode::Home) {
    move_selection(screen, 0);
  } else if (key.code == KeyCode::End) {
    move_selection(screen, kLastRow);
  } else if (key.code == KeyCode::PageUp) {
    move_selection(screen, selected > kPageRows ? selected - kPageRows : 0);
  } else if (key.code == KeyCode::PageDown) {
    move_selection(screen, selected + kPageRows);
  } else if (key.code == KeyCode::Left) {
    step_selected(screen, live, path, -1);
  } else if (key.code == KeyCode::Right || is_char(key, ' ')) {
    step_selected(screen, live, path, +1);
  } else if (key.code == KeyCode::Enter) {
    enter_on_selected(screen, live, path);
  } else if (is_char(key, 'g')) {
    if (selected_row(screen) == SettingsRow::Location) {
      say(screen, std::string(kLocationUnavailable), true);
    }
  } else if (key.code == KeyCode::Esc || is_char(key, 'e')) {
    return SettingsKeyResult::Close;
  } else if (is_char(key, 'q')) {
    return SettingsKeyResult::Quit;
  }
  return SettingsKeyResult::Stay;
}

void choose_option(SettingsScreen& screen, Settings& live, const std::filesystem::path& path) {
  const SettingsPicker& picker = *screen.picker;
  const std::vector<PickerOption> options = filtered_options(picker.row, picker.filter);
  if (picker.highlight >= options.size()) {
    say(screen, "No matching option", true);
    return;
  }
  auto changed = settings_with_option(picker.row, options[picker.highlight], live);
  if (!changed) {
    say(screen, std::move(changed.error()), true);
    return;
  }
  if (apply_change(screen, live, path, std::move(*changed))) screen.picker.reset();
}

void handle_picker_key_press(SettingsScreen& screen, Settings& live,
                             const std::filesystem::path& path, const KeyEvent& key) {
  switch (handle_picker_key(*screen.picker, key)) {
    case PickerKeyResult::Handled:
      return;
    case PickerKeyResult::Choose:
      choose_option(screen, live, path);
      return;
    case PickerKeyResult::Cancel:
      screen.picker.reset();
      say(screen, "Selection cancelled", false);
      return;
  }
}

void handle_editor_key_press(SettingsScreen& screen, Settings& live,
                             const std::filesystem::path& path, const KeyEvent& key) {
  switch (handle_editor_key(*screen.editor, key)) {
    case EditorKeyResult::Handled:
      return;
    case EditorKeyResult::Apply: {
      auto changed = settings_with_text(screen.editor->row, screen.editor->text, live);
      if (!changed) {
        say(screen, std::move(changed.error()), true);
        return;
      }
      if (apply_change(screen, live, path, std::move(*changed))) screen.editor.reset();
      return;
    }
    case EditorKeyResult::Cancel:
      screen.editor.reset();
      say(screen, "Edit cancelled", false);
      return;
  }
}

// Drawing.

// The label padded to 20 columns, and always at least one space before the value.
std::string padded_label(std::string_view label) {
  return pad_to_columns(label, std::max(kLabelColumns, display_width(label) + 1));
}

struct ListLines {
  std::vector<Line> lines;
  std::size_t selected_line = 0;
};

ListLines list_lines(const Settings& live, const SettingsScreen& screen, const Palette& palette,
                     std::size_t width) {
  ListLines list;
  std::string_view section;
  const std::size_t selected = std::min(screen.selected, kLastRow);
  for (const SettingsRow row : all_settings_rows()) {
    if (row_section(row) != section) {
      section = row_section(row);
      list.lines.emplace_back(std::string(section), Style{palette.accent, true});
      list.lines.emplace_back();
    }
    const bool is_selected = row_index(row) == selected;
    if (is_selected) list.selected_line = list.lines.size();
    const Style name_style =
        is_selected ? Style{palette.accent, true} : Style{palette.muted, false};
    std::string name = std::string(is_selected ? "› " : "  ") + padded_label(row_label(row));
    const std::size_t name_width = display_width(name);
    std::string value = is_selected && screen.editor
                            ? text_with_cursor(*screen.editor,
                                               width > name_width ? width - name_width : 0)
                            : row_value_text(row, live);
    list.lines.emplace_back(std::vector<Span>{{std::move(name), name_style},
                                              {std::move(value), Style{palette.text, is_selected}}});
    list.lines.emplace_back();
  }
  return list;
}

// The first line shown, keeping the selected row near the middle of `height` lines.
std::size_t list_offset(std::size_t count, std::size_t height, std::size_t selected_line) {
  const std::size_t last_start = count > height ? count - height : 0;
  const std::size_t half = height == 0 ? 0 : (height - 1) / 2;
  return std::min(last_start, selected_line > half ? selected_line - half : 0);
}

std::string hint_text(const SettingsScreen& screen) {
  if (screen.picker) return "Type to filter · ↑↓ choose · Enter save · Esc cancel";
  if (screen.editor) {
    return "Enter save · Esc cancel · ←→ cursor · " + std::string(editor_hint(screen.editor->row));
  }
  if (selected_row(screen) == SettingsRow::Location) {
    return "g current location · Enter coordinates · ←→ no change · Esc back";
  }
  return "↑↓ navigate · ←→/Space change · Enter edit · Esc back";
}

Line message_line(const SettingsScreen& screen, const Palette& palette) {
  if (!screen.message) {
    return Line(fmt::format("{} / {}", std::min(screen.selected, kLastRow) + 1, kSettingsRowCount),
                Style{palette.muted, false});
  }
  return Line(screen.message->text,
              Style{screen.message->is_error ? kErrorColor : palette.muted, false});
}

// Top to bottom: header, list, hint, message. On a short frame the header's blank line goes
// first, then the header, then the hint; the message line stays as long as anything does, so
// a question asked there is seen wherever the list is.
struct ScreenParts {
  Rect header;
  Rect list;
  Rect hint;
  Rect message;
};

ScreenParts screen_parts(Rect inside) {
  const std::uint16_t lines = inside.height;
  const std::uint16_t message = lines >= 1 ? 1 : 0;
  const std::uint16_t hint = lines >= 3 ? 1 : 0;
  const std::uint16_t header = lines >= 6 ? 3 : lines == 5 ? 2 : 0;
  const auto list = static_cast<std::uint16_t>(lines - message - hint - header);
  ScreenParts parts;
  std::uint16_t y = inside.y;
  for (auto [part, height] : {std::pair{&parts.header, header}, std::pair{&parts.list, list},
                              std::pair{&parts.hint, hint}, std::pair{&parts.message, message}}) {
    *part = Rect{inside.x, y, inside.width, height};
    y = static_cast<std::uint16_t>(y + height);
  }
  return parts;
}

}  // namespace

bool apply_change(SettingsScreen& screen, Settings& live, const std::filesystem::path& path,
                  Settings changed) {
  if (auto valid = validate_settings(changed); !valid) {
    say(screen, std::move(valid.error()), true);
    return false;
  }
  if (auto saved = ConfigStore::save_if_unchanged(path, changed, live); !saved) {
    say(screen, std::move(saved.error()), true);
    return false;
  }
  live = std::move(changed);
  screen.selected = std::min(screen.selected, kLastRow);
  say(screen, "Saved", false);
  return true;
}

SettingsKeyResult handle_settings_key(SettingsScreen& screen, Settings& live,
                                      const std::filesystem::path& path, const KeyEvent& key) {
  if (screen.picker) {
    handle_picker_key_press(screen, live, path, key);
    return SettingsKeyResult::Stay;
  }
  if (screen.editor) {
    handle_editor_key_press(screen, live, path, key);
    return SettingsKeyResult::Stay;
  }
  return handle_row_list_key(screen, live, path, key);
}

void draw_settings_screen(Buffer& buffer, Rect area, const Settings& live, SettingsScreen& screen,
                          const Palette& palette) {
  const Block block{" settings ", 2, {}, {}};
  render_block(block, area, buffer);
  const ScreenParts parts = screen_parts(block_inner(block, area));

  const std::array<Line, 2> header{
      Line("Glimra settings", Style{palette.text, true}),
      Line("Changes validate and save immediately", Style{palette.muted, false})};
  render_paragraph(header, 0, parts.header, buffer);

  const ListLines list = list_lines(live, screen, palette, parts.list.width);
  const std::size_t offset = list_offset(list.lines.size(), parts.list.height, list.selected_line);
  render_paragraph(list.lines, static_cast<std::uint16_t>(offset), parts.list, buffer);

  const std::array hint{Line(hint_text(screen), Style{palette.muted, false})};
  render_paragraph(hint, 0, parts.hint, buffer);
  const std::array message{message_line(screen, palette)};
  render_paragraph(message, 0, parts.message, buffer);
  screen.message_columns = parts.message.empty() ? 0 : parts.message.width;

  if (screen.picker) draw_picker_window(buffer, area, *screen.picker, palette);
}

}  // namespace glimra::tui
