#pragma once

// The settings screen of the interactive view: every setting in one list, each change
// validated and saved at once, with pickers and text editors for the rows that need them.
// Saving goes through the store against the live settings, so a change that another writer
// overtook is refused rather than overwriting theirs.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

#include "glimra/settings.h"
#include "term/buffer.h"
#include "term/key_event.h"
#include "term/rect.h"
#include "tui/settings_editor.h"
#include "tui/settings_picker.h"
#include "tui/settings_rows.h"
#include "tui/theme.h"

namespace glimra::tui {

struct SettingsMessage {
  std::string text;
  bool is_error = false;
  friend bool operator==(const SettingsMessage&, const SettingsMessage&) = default;
};

// A fresh value is the screen as it opens: first row, no editor, no picker, no message, clearing
// not armed. At most one of editor and picker is present.
struct SettingsScreen {
  std::size_t selected = 0;  // row index, 0 to kSettingsRowCount - 1
  std::optional<SettingsEditor> editor;
  std::optional<SettingsPicker> picker;
  std::optional<SettingsMessage> message;
  bool clear_armed = false;  // after the first Enter on "Check history"
  // Columns of the message line on the last frame drawn, 0 when the frame had no room for it.
  // Clearing the check history asks there first, and a question nobody can read is no
  // confirmation: Enter neither arms nor clears unless the whole question fits.
  std::size_t message_columns = 0;
};

enum class SettingsKeyResult : std::uint8_t {
  Stay,   // the screen stays open
  Close,  // back to the main view (e or Esc on the row list)
  Quit,   // leave the interactive view (q on the row list)
};

// Carries out one key press on the settings screen: the row list, or the picker or editor when
// one is open. `live` is the loop's live settings; a successful save replaces it with the saved
// copy. The caller rebuilds anything that depends on the settings (theme, motion) afterwards.
SettingsKeyResult handle_settings_key(SettingsScreen& screen, Settings& live,
                                      const std::filesystem::path& path, const KeyEvent& key);

// Validates `changed` and saves it against `live`. Success: `changed` becomes live and the
// message is "Saved"; failure: the message is the error and `live` stays. Returns whether it
// saved.
bool apply_change(SettingsScreen& screen, Settings& live, const std::filesystem::path& path,
                  Settings changed);

// Draws the whole screen over `area`, with the picker's window on top while one is open, and
// notes in `screen` how much of the message line the frame showed.
void draw_settings_screen(Buffer& buffer, Rect area, const Settings& live, SettingsScreen& screen,
                          const Palette& palette);

}  // namespace glimra::tui
