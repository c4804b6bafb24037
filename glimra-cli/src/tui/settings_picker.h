#pragma once

// The picker of the settings screen: a window over the screen that offers a row's options,
// narrowed by a typed filter, for rows whose values are names rather than steps.

#include <cstddef>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "glimra/settings.h"
#include "term/buffer.h"
#include "term/key_event.h"
#include "tui/settings_rows.h"
#include "tui/theme.h"
#include "tui/toolkit.h"

namespace glimra::tui {

struct PickerOption {
  std::string_view label;       // shown, and matched by the filter
  std::string_view value;       // written into the setting, as the settings file writes it
  std::optional<double> years;  // the country presets only
};

struct SettingsPicker {
  SettingsRow row = SettingsRow::Day;
  std::string filter;
  std::size_t highlight = 0;  // into the filtered options
};

// The row's options in order; none for rows without a picker.
std::span<const PickerOption> picker_options(SettingsRow row);

// The window title's label: the row's label, "option" for rows without a picker.
std::string_view picker_label(SettingsRow row);

// The options whose label contains the filter, both in lower case; all for an empty filter.
std::vector<PickerOption> filtered_options(SettingsRow row, std::string_view filter);

// An empty filter, with the option of the current value highlighted (the first when none is).
SettingsPicker open_picker(SettingsRow row, const Settings& settings);

enum class PickerKeyResult : std::uint8_t {
  Handled,  // the filter or the highlight changed, or the key is ignored
  Choose,   // Enter
  Cancel,   // Esc
};
PickerKeyResult handle_picker_key(SettingsPicker& picker, const KeyEvent& key);

// A copy of `settings` with the option written into the row's setting, or the message when the
// value does not fit it ("Unsupported theme", "This setting does not use a picker", ...).
std::expected<Settings, std::string> settings_with_option(SettingsRow row,
                                                          const PickerOption& option,
                                                          const Settings& settings);

// The window centred over `frame`; nothing when the frame is under 16 columns or 8 lines.
void draw_picker_window(Buffer& buffer, Rect frame, const SettingsPicker& picker,
                        const Palette& palette);

}  // namespace glimra::tui
