/*
 * Turns a settings row into a list of options, narrows it by a typed filter and writes the chosen
 * option back into a copy of the settings. The option lists are built at compile time, and their
 * views go out through picker_options, which the other steps call with the row. The picker itself
 * holds just the row, the filter and an index into the filtered list, so that list is worked out
 * afresh for moving and for drawing. Keys change the filter or the index, and the caller acts on
 * Choose or Cancel. A change to the filter has to reset the index, which would otherwise point
 * into another list.
 */
#include "tui/settings_picker.h"

#include <algorithm>
#include <array>

#include <fmt/format.h>
#include <utf8proc.h>

#include "glimra/config_values.h"
#include "glimra/life.h"
#include "glimra/utf8.h"
#include "term/char_text.h"
#include "term/text_columns.h"
#include "term/widgets.h"
#include "tui/toolkit.h"

namespace glimra::tui {
namespace {

// The options of an enumeration's row: its names and texts, in the order of its table.
template <typename Enum>
constexpr auto enum_options() {
  // The entry's name becomes the label and its text the value. open_picker compares that value
  // with to_text of the current setting, and settings_with_option reads it back with
  // enum_from_text, so name and text must not be swapped here.
  const auto entries = enum_entries<Enum>();
  std::array<PickerOption, EnumTable<Enum>::entries.size()> options{};
  for (std::size_t i = 0; i < options.size(); ++i) {
    options[i] = {entries[i].name, entries[i].text, std::nullopt};
  }
  return options;
}

constexpr auto kWeekStartOptions = enum_options<WeekStart>();
constexpr auto kQuarterCycleOptions = enum_options<QuarterCycle>();
constexpr auto kThemeOptions = enum_options<Theme>();
constexpr auto kMotionOptions = enum_options<Motion>();

constexpr auto kAccentOptions = [] {
  std::array<PickerOption, kAccents.size()> options{};
  for (std::size_t i = 0; i < options.size(); ++i) {
    options[i] = {kAccents[i].name, kAccents[i].text, std::nullopt};
  }
  return options;
}();

// The country's name serves as both label and value. These are the options that carry years, so
// choosing one also sets the life expectancy.
constexpr auto kCountryOptions = [] {
  std::array<PickerOption, kLifeExpectancyPresets.size()> options{};
  for (std::size_t i = 0; i < options.size(); ++i) {
    const LifeExpectancyPreset& preset = kLifeExpectancyPresets[i];
    options[i] = {preset.country, preset.country, preset.years};
  }
  return options;
}();

constexpr std::array<PickerOption, 2> kDisplayOptions{{
    {"Elapsed", "elapsed", std::nullopt},
    {"Remaining", "remaining", std::nullopt},
}};

constexpr std::array<PickerOption, 4> kPrecisionOptions{{
    {"0", "0", std::nullopt},
    {"1", "1", std::nullopt},
    {"2", "2", std::nullopt},
    {"3", "3", std::nullopt},
}};

// The window leaves 4 columns and 2 lines of the frame free up to these maxima. A frame of 80 by
// 24 gives 52 by 16, and the smallest frame drawn, 16 by 8, gives 12 by 6.
constexpr std::uint16_t kMaxWindowWidth = 52;
constexpr std::uint16_t kMaxWindowHeight = 16;
constexpr std::uint16_t kMinWindowWidth = 12;
constexpr std::uint16_t kMinWindowHeight = 6;

// Simple case mapping code point by code point, so that "É" finds "é" as well as "E" finds "e".
std::string lower_case(std::string_view text) {
  std::string lowered;
  lowered.reserve(text.size());
  for (std::size_t offset = 0; offset < text.size();) {
    const auto decoded = decode_utf8_at(text, offset);
    if (!decoded) {
      // A byte that does not decode is copied as it is and skipped alone, so the loop still moves
      // on and broken text can still match itself.
      lowered += text[offset++];
      continue;
    }
    const auto lower = utf8proc_tolower(static_cast<utf8proc_int32_t>(decoded->value));
    lowered += utf8_of(static_cast<char32_t>(lower));
    // The step is the length in the source text, because the lower-case form may take a different
    // number of bytes.
    offset += decoded->length;
  }
  return lowered;
}

// The value of the row's setting as the settings file writes it.
std::string current_value(SettingsRow row, const Settings& settings) {
  // The rows here must be those of picker_options, and each result must be spelled like an
  // option's value. Otherwise open_picker finds no match and highlights the first option.
  switch (row) {
    case SettingsRow::WeekStartsOn:
      return std::string(to_text(settings.week.startsOn));
    case SettingsRow::QuarterCycle:
      return std::string(to_text(settings.quarter.cycle));
    case SettingsRow::Country:
      return settings.life.country;
    case SettingsRow::Display:
      return settings.macOS.showRemaining ? "remaining" : "elapsed";
    case SettingsRow::DecimalPlaces:
      return fmt::format("{}", settings.macOS.precision);
    case SettingsRow::Accent:
      return settings.macOS.accent;
    case SettingsRow::Theme:
      return std::string(to_text(settings.tui.theme));
    case SettingsRow::Motion:
      return std::string(to_text(settings.tui.motion));
    default:
      return {};
  }
}

// The test for zero keeps the unsigned subtraction from wrapping to a huge index when the filter
// matches nothing.
std::size_t last_index(std::size_t count) { return count == 0 ? 0 : count - 1; }

// The first of `shown` lines of `count` when `selected` is to stay near the middle.
std::size_t first_shown(std::size_t count, std::size_t shown, std::size_t selected) {
  // With 20 options and 12 lines the last start is 8 and half is 5. Selecting 10 starts the list
  // at 5, selecting 3 starts it at 0, and selecting 19 would start at 14 but is held at 8, so the
  // last page stays full.
  const std::size_t last_start = count > shown ? count - shown : 0;
  const std::size_t half = shown == 0 ? 0 : (shown - 1) / 2;
  const std::size_t centred = selected > half ? selected - half : 0;
  return std::min(last_start, centred);
}

constexpr std::string_view kFilterLabel = "Filter: ";

// The filter's end when it is wider than its place: the last characters typed stay in view.
std::string filter_shown(std::string_view filter, std::size_t columns) {
  if (filter.empty()) return "all";
  const std::size_t width = display_width(filter);
  return std::string(width > columns ? drop_columns(filter, width - columns) : filter);
}

}  // namespace

// The spans point at the constant arrays above, so they stay valid after the call. An empty span
// marks a row without a picker, and picker_label relies on that.
std::span<const PickerOption> picker_options(SettingsRow row) {
  switch (row) {
    case SettingsRow::WeekStartsOn:
      return kWeekStartOptions;
    case SettingsRow::QuarterCycle:
      return kQuarterCycleOptions;
    case SettingsRow::Country:
      return kCountryOptions;
    case SettingsRow::Display:
      return kDisplayOptions;
    case SettingsRow::DecimalPlaces:
      return kPrecisionOptions;
    case SettingsRow::Accent:
      return kAccentOptions;
    case SettingsRow::Theme:
      return kThemeOptions;
    case SettingsRow::Motion:
      return kMotionOptions;
    default:
      return {};
  }
}

std::string_view picker_label(SettingsRow row) {
  return picker_options(row).empty() ? "option" : row_label(row);
}

std::vector<PickerOption> filtered_options(SettingsRow row, std::string_view filter) {
  // The filter may match anywhere in the label, and the table's order is kept. An empty needle is
  // found at position 0 of every label, which is why no filter needs no case of its own.
  const std::string needle = lower_case(filter);
  std::vector<PickerOption> shown;
  for (const PickerOption& option : picker_options(row)) {
    if (lower_case(option.label).find(needle) != std::string::npos) shown.push_back(option);
  }
  return shown;
}

SettingsPicker open_picker(SettingsRow row, const Settings& settings) {
  const auto options = picker_options(row);
  const std::string value = current_value(row, settings);
  const auto found = std::ranges::find(options, value, &PickerOption::value);
  // An index into the full list is valid here because the filter starts empty, so the filtered
  // list is the same list.
  const std::size_t highlight =
      found == options.end() ? 0 : static_cast<std::size_t>(found - options.begin());
  return SettingsPicker{row, {}, highlight};
}

PickerKeyResult handle_picker_key(SettingsPicker& picker, const KeyEvent& key) {
  // Typed text is taken before the switch, so a character goes into the filter and cannot act as a
  // command.
  if (const std::string typed = typed_text(key); !typed.empty()) {
    picker.filter += typed;
    picker.highlight = 0;
    return PickerKeyResult::Handled;
  }
  switch (key.code) {
    case KeyCode::Backspace:
      // Erases from the start of the last code point to the end, so a letter of several bytes such
      // as "é" goes in one press and no half character is left behind.
      picker.filter.erase(char_offset(picker.filter, last_index(count_code_points(picker.filter))));
      picker.highlight = 0;
      break;
    case KeyCode::Home:
      picker.highlight = 0;
      break;
    case KeyCode::End:
      picker.highlight = last_index(filtered_options(picker.row, picker.filter).size());
      break;
    case KeyCode::Up:
      if (picker.highlight > 0) --picker.highlight;
      break;
    case KeyCode::Down:
      // The highlight stops at the last match instead of wrapping: with 3 matches, Down at index 2
      // gives min(3, 2) = 2. With no matches it stays at 0.
      picker.highlight = std::min(picker.highlight + 1,
                                  last_index(filtered_options(picker.row, picker.filter).size()));
      break;
    case KeyCode::Enter:
      // Choose is returned even when nothing matches the filter, so the caller must check the
      // highlight against filtered_options before taking an option.
      return PickerKeyResult::Choose;
    case KeyCode::Esc:
      return PickerKeyResult::Cancel;
    default:
      break;
  }
  return PickerKeyResult::Handled;
}

std::expected<Settings, std::string> settings_with_option(SettingsRow row,
                                                          const PickerOption& option,
                                                          const Settings& settings) {
  // Changes go to a copy, so a refused option leaves the caller's settings as they were.
  Settings changed = settings;
  switch (row) {
    case SettingsRow::WeekStartsOn: {
      const auto start = enum_from_text<WeekStart>(option.value);
      if (!start) return std::unexpected("Unsupported week start");
      changed.week.startsOn = *start;
      return changed;
    }
    case SettingsRow::QuarterCycle: {
      const auto cycle = enum_from_text<QuarterCycle>(option.value);
      if (!cycle) return std::unexpected("Unsupported quarter cycle");
      changed.quarter.cycle = *cycle;
      return changed;
    }
    case SettingsRow::Country:
      changed.life.country = std::string(option.value);
      // Only the presets carry years; an option without them leaves the expectancy alone.
      if (option.years) changed.life.expectancyYears = *option.years;
      return changed;
    case SettingsRow::Accent:
      changed.macOS.accent = std::string(option.value);
      return changed;
    case SettingsRow::DecimalPlaces: {
      const auto precision = parse_u8(option.value);
      if (!precision) return std::unexpected("Unsupported precision");
      changed.macOS.precision = *precision;
      return changed;
    }
    case SettingsRow::Display:
      // Both words are checked first, because the comparison below would turn an unknown value
      // into "elapsed" without a message.
      if (option.value != "elapsed" && option.value != "remaining") {
        return std::unexpected("Unsupported display mode");
      }
      changed.macOS.showRemaining = option.value == "remaining";
      return changed;
    case SettingsRow::Theme: {
      const auto theme = enum_from_text<Theme>(option.value);
      if (!theme) return std::unexpected("Unsupported theme");
      changed.tui.theme = *theme;
      return changed;
    }
    case SettingsRow::Motion: {
      const auto motion = enum_from_text<Motion>(option.value);
      if (!motion) return std::unexpected("Unsupported motion setting");
      changed.tui.motion = *motion;
      return changed;
    }
    default:
      return std::unexpected("This setting does not use a picker");
  }
}

void draw_picker_window(Buffer& buffer, Rect frame, const SettingsPicker& picker,
                        const Palette& palette) {
  // This guard must come before the subtractions below, whose results would go negative on a small
  // frame and become large widths or heights when converted to 16 bits.
  if (frame.width < kMinWindowWidth + 4 || frame.height < kMinWindowHeight + 2) return;
  const auto width = std::min<std::uint16_t>(frame.width - 4, kMaxWindowWidth);
  const auto height = std::min<std::uint16_t>(frame.height - 2, kMaxWindowHeight);
  const Rect window{static_cast<std::uint16_t>(frame.x + (frame.width - width) / 2),
                    static_cast<std::uint16_t>(frame.y + (frame.height - height) / 2), width,
                    height};
  // Clearing comes before the border and the text, so that the screen underneath does not show
  // between them.
  render_clear(window, buffer);
  const Block block{" select " + std::string(picker_label(picker.row)) + " ", 1, {}, {}};
  render_block(block, window, buffer);
  const Rect inside = block_inner(block, window);

  const Style muted{palette.muted, false};
  const std::size_t filter_columns =
      inside.width > kFilterLabel.size() ? inside.width - kFilterLabel.size() : 0;
  std::vector<Line> lines;
  lines.emplace_back(
      std::vector<Span>{{std::string(kFilterLabel), muted},
                        {filter_shown(picker.filter, filter_columns), Style{palette.text, false}}});
  lines.emplace_back();

  const std::vector<PickerOption> options = filtered_options(picker.row, picker.filter);
  if (options.empty()) lines.emplace_back("No matching options", Style{kErrorColor, false});
  // The filter line and the blank line take two lines of the inside, and the options get the rest.
  // Below three lines no option is drawn.
  const std::size_t shown = inside.height >= 3 ? inside.height - 2u : 0u;
  const std::size_t first = first_shown(options.size(), shown, picker.highlight);
  for (std::size_t i = first; i < options.size() && i < first + shown; ++i) {
    const bool highlighted = i == picker.highlight;
    // The marker and the two blanks are equally wide, so labels do not shift as the highlight
    // moves.
    lines.emplace_back(
        std::vector<Span>{{highlighted ? "› " : "  ", Style{palette.accent, false}},
                          {std::string(options[i].label),
                           highlighted ? Style{palette.text, true} : Style{palette.muted, false}}});
  }
  render_paragraph(lines, 0, inside, buffer);
}

}  // namespace glimra::tui
