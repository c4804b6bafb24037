#include "tui/settings_ui.h"

#include <algorithm>
#include <array>
#include <vector>

#include <fmt/format.h>

#include "term/text_columns.h"
#include "term/widgets.h"
#include "tui/key_bindings.h"
#include "tui/toolkit.h"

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
ScreenRequest save_unchanged(const Settings& live) { return request::SaveSettings{live}; }

// A changed copy is checked here, where the answer needs no store; only a valid copy goes to
// the loop to be saved.
ScreenRequest ask_to_save(SettingsScreen& screen, Settings changed) {
  if (auto valid = validate_settings(changed); !valid) {
    say(screen, std::move(valid.error()), true);
    return request::Stay{};
  }
  return request::SaveSettings{std::move(changed)};
}

ScreenRequest step_selected(SettingsScreen& screen, const Settings& live, int direction) {
  const SettingsRow row = selected_row(screen);
  switch (row_step_action(row)) {
    case StepAction::PressEnter:
      say(screen, "Press Enter to edit", false);
      return request::Stay{};
    case StepAction::SaveUnchanged:
      return save_unchanged(live);
    case StepAction::Change:
      break;
  }
  auto changed = step_setting(row, live, direction);
  if (!changed) {
    say(screen, std::move(changed.error()), true);
    return request::Stay{};
  }
  return ask_to_save(screen, std::move(*changed));
}

// The first Enter arms, the second asks for the clearing; a failed clear stays armed so that
// Enter retries. Both need the prompt on the screen: on a frame too small for it, Enter does
// neither, and a prompt the frame has lost is withdrawn rather than left to be answered unseen.
ScreenRequest clear_history(SettingsScreen& screen, const Settings& live) {
  if (!clear_prompt_fits(screen)) {
    screen.clear_armed = false;
    if (screen.message && screen.message->text == kClearPrompt) screen.message.reset();
  }
  if (screen.clear_armed) return request::ClearCheckHistory{};
  if (live.awareness.checks.empty()) {
    say(screen, "Check history is already empty", false);
    return request::Stay{};
  }
  if (!clear_prompt_fits(screen)) return request::Stay{};
  say(screen, std::string(kClearPrompt), true);
  screen.clear_armed = true;
  return request::Stay{};
}

ScreenRequest enter_on_selected(SettingsScreen& screen, const Settings& live) {
  const SettingsRow row = selected_row(screen);
  switch (row_enter_action(row)) {
    case EnterAction::Step:
      return step_selected(screen, live, +1);
    case EnterAction::OpenPicker:
      screen.picker = open_picker(row, live);
      screen.message.reset();
      return request::Stay{};
    case EnterAction::OpenEditor:
      screen.editor = open_editor(row, live);
      screen.message.reset();
      return request::Stay{};
    case EnterAction::ClearHistory:
      return clear_history(screen, live);
  }
  return request::Stay{};
}

// Moving clears the message, and with the clearing prompt gone the confirmation goes too: an
// Enter answers only a question that is on the screen.
void move_selection(SettingsScreen& screen, std::size_t row) {
  screen.selected = std::min(row, kLastRow);
  screen.message.reset();
  screen.clear_armed = false;
}

ScreenRequest handle_row_list_key(SettingsScreen& screen, const Settings& live,
                                  const KeyEvent& key) {
  const auto action = settings_action(key);
  if (!action) return request::Stay{};
  const std::size_t selected = std::min(screen.selected, kLastRow);
  switch (*action) {
    case SettingsAction::SelectPrevious:
      move_selection(screen, selected == 0 ? 0 : selected - 1);
      break;
    case SettingsAction::SelectNext:
      move_selection(screen, selected + 1);
      break;
    case SettingsAction::SelectFirst:
      move_selection(screen, 0);
      break;
    case SettingsAction::SelectLast:
      move_selection(screen, kLastRow);
      break;
    case SettingsAction::PageUp:
      move_selection(screen, selected > kPageRows ? selected - kPageRows : 0);
      break;
    case SettingsAction::PageDown:
      move_selection(screen, selected + kPageRows);
      break;
    case SettingsAction::StepBack:
      return step_selected(screen, live, -1);
    case SettingsAction::StepForward:
      return step_selected(screen, live, +1);
    case SettingsAction::Enter:
      return enter_on_selected(screen, live);
    case SettingsAction::CurrentLocation:
      if (selected_row(screen) == SettingsRow::Location) {
        say(screen, std::string(kLocationUnavailable), true);
      }
      break;
    case SettingsAction::Close:
      return request::Close{};
    case SettingsAction::Quit:
      return request::Quit{};
  }
  return request::Stay{};
}

ScreenRequest choose_option(SettingsScreen& screen, const Settings& live) {
  const SettingsPicker& picker = *screen.picker;
  const std::vector<PickerOption> options = filtered_options(picker.row, picker.filter);
  if (picker.highlight >= options.size()) {
    say(screen, "No matching option", true);
    return request::Stay{};
  }
  auto changed = settings_with_option(picker.row, options[picker.highlight], live);
  if (!changed) {
    say(screen, std::move(changed.error()), true);
    return request::Stay{};
  }
  return ask_to_save(screen, std::move(*changed));
}

ScreenRequest handle_picker_key_press(SettingsScreen& screen, const Settings& live,
                                      const KeyEvent& key) {
  switch (handle_picker_key(*screen.picker, key)) {
    case PickerKeyResult::Handled:
      break;
    case PickerKeyResult::Choose:
      return choose_option(screen, live);
    case PickerKeyResult::Cancel:
      screen.picker.reset();
      say(screen, "Selection cancelled", false);
      break;
  }
  return request::Stay{};
}

ScreenRequest handle_editor_key_press(SettingsScreen& screen, const Settings& live,
                                      const KeyEvent& key) {
  switch (handle_editor_key(*screen.editor, key)) {
    case EditorKeyResult::Handled:
      break;
    case EditorKeyResult::Apply: {
      auto changed = settings_with_text(screen.editor->row, screen.editor->text, live);
      if (!changed) {
        say(screen, std::move(changed.error()), true);
        break;
      }
      return ask_to_save(screen, std::move(*changed));
    }
    case EditorKeyResult::Cancel:
      screen.editor.reset();
      say(screen, "Edit cancelled", false);
      break;
  }
  return request::Stay{};
}

// A save closes the picker or editor it came from and keeps the row; a refused one leaves them
// open with what was chosen or typed, for another try.
void settings_saved(SettingsScreen& screen, const RequestOutcome& saved) {
  if (!saved) {
    say(screen, saved.error(), true);
    return;
  }
  screen.picker.reset();
  screen.editor.reset();
  screen.selected = std::min(screen.selected, kLastRow);
  say(screen, "Saved", false);
}

// A failed clear stays armed, so that the next Enter tries again.
void check_history_cleared(SettingsScreen& screen, const RequestOutcome& cleared) {
  if (!cleared) {
    say(screen, cleared.error(), true);
    screen.clear_armed = true;
    return;
  }
  say(screen, "Check history cleared", false);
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
  return settings_footer_hints(selected_row(screen) == SettingsRow::Location);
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

ScreenRequest handle_settings_key(SettingsScreen& screen, const Settings& live,
                                  const KeyEvent& key) {
  if (screen.picker) return handle_picker_key_press(screen, live, key);
  if (screen.editor) return handle_editor_key_press(screen, live, key);
  return handle_row_list_key(screen, live, key);
}

void take_outcome(SettingsScreen& screen, const ScreenRequest& request,
                  const RequestOutcome& outcome) {
  if (std::holds_alternative<request::SaveSettings>(request)) {
    settings_saved(screen, outcome);
  } else if (std::holds_alternative<request::ClearCheckHistory>(request)) {
    check_history_cleared(screen, outcome);
  }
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
