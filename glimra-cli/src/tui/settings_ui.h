#pragma once

// The settings screen of the interactive view: every setting in one list, each change
// validated and saved at once, with pickers and text editors for the rows that need them.
// The screen asks the event loop to save; the loop saves through the store against the live
// settings, so a change that another writer overtook is refused rather than overwriting theirs.

#include <cstddef>
#include <optional>
#include <string>

#include "glimra/settings.h"
#include "term/buffer.h"
#include "term/key_event.h"
#include "term/rect.h"
#include "tui/screen_request.h"
#include "tui/settings_editor.h"
#include "tui/settings_picker.h"
#include "tui/settings_rows.h"
#include "tui/theme.h"
#include "tui/toolkit.h"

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

// One key press on the settings screen: the row list, or the picker or editor when one is open.
// Reads `live` and changes only the screen; a change to the settings is asked for (a save of
// the validated copy, or the clearing of the check history), and its outcome comes back
// through `take_outcome`. Close asks for the main view (e or Esc on the row list), Quit to
// leave the interactive view (q on the row list).
ScreenRequest handle_settings_key(SettingsScreen& screen, const Settings& live,
                                  const KeyEvent& key);

// The loop's outcome of a request this screen made. A save: "Saved", the picker or editor
// closed and the row kept; or the error, with the picker or editor still open for another try.
// A clearing: "Check history cleared"; or the error, and Enter stays armed to retry.
void take_outcome(SettingsScreen& screen, const ScreenRequest& request,
                  const RequestOutcome& outcome);

// Draws the whole screen over `area`, with the picker's window on top while one is open, and
// notes in `screen` how much of the message line the frame showed.
void draw_settings_screen(Buffer& buffer, Rect area, const Settings& live, SettingsScreen& screen,
                          const Palette& palette);

}  // namespace glimra::tui
