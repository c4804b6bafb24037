#pragma once

// One table of key bindings per screen: the keys, the action they stand for and the piece of the
// footer hint that announces them, in one row. The key handlers dispatch on the action found
// here and the footers are made from the same rows, so a key and its hint cannot drift apart;
// a test holds the manual page's key lists to these tables.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "term/key_event.h"
#include "tui/toolkit.h"

namespace glimra::tui {

// One key as the manual page names it ("Up", "k", "PgDn", "Ctrl+C").
struct BoundKey {
  std::string_view name;
  KeyCode code = KeyCode::Char;
  char32_t character = 0;  // for KeyCode::Char
  bool ctrl = false;
};

// A special key matches with any modifiers held; a character only as itself, since a letter
// held with Ctrl or Alt is another key (Ctrl+C in either case of the letter).
bool matches(const BoundKey& bound, const KeyEvent& key);

// Quits from every screen, also from a picker or an editor, which have no table of their own.
inline constexpr BoundKey kInterruptKey{"Ctrl+C", KeyCode::Char, 'c', true};

inline constexpr std::size_t kMaxKeysPerBinding = 3;
using BoundKeys = std::array<BoundKey, kMaxKeysPerBinding>;  // unused places have no name

// The main view.

enum class MainAction : std::uint8_t {
  SelectPrevious,
  SelectNext,
  ScrollTop,
  ScrollUp,
  ScrollDown,
  Fold,
  ChooseSource,
  OpenEvent,
  ShowHistory,
  ShowSettings,
  Quit,
};

// Where a binding's hint stands in the main view's footer.
enum class MainHint : std::uint8_t {
  None,
  Always,
  WithoutNotice,  // gives way to a notice
  AtRight,        // right-aligned at the end of the line
};

struct MainBinding {
  BoundKeys keys;
  MainAction action;
  std::string_view hint = {};
  MainHint place = MainHint::None;
};

std::span<const MainBinding> main_bindings();
std::optional<MainAction> main_action(const KeyEvent& key);
// The hints on the left of the footer, joined with " · ": all of them without a notice, the
// ones that stay beside a notice otherwise.
std::string main_footer_hints(bool with_notice);
// "q quit", at the right edge.
std::string_view main_footer_right_hint();

// The history view.

enum class HistoryAction : std::uint8_t { ScrollTop, ScrollUp, ScrollDown, Back, Quit };

struct HistoryBinding {
  BoundKeys keys;
  HistoryAction action;
  std::string_view hint = {};
};

std::span<const HistoryBinding> history_bindings();
std::optional<HistoryAction> history_action(const KeyEvent& key);
std::string history_footer_hints();

// The settings screen's row list (a picker or an editor takes the keys while it is open).

enum class SettingsAction : std::uint8_t {
  SelectPrevious,
  SelectNext,
  SelectFirst,
  SelectLast,
  PageUp,
  PageDown,
  StepBack,
  StepForward,
  Enter,
  CurrentLocation,
  Close,
  Quit,
};

struct SettingsBinding {
  BoundKeys keys;
  SettingsAction action;
  std::string_view hint = {};           // on every row but "Location"
  std::string_view location_hint = {};  // on the "Location" row
};

std::span<const SettingsBinding> settings_bindings();
std::optional<SettingsAction> settings_action(const KeyEvent& key);
std::string settings_footer_hints(bool on_location_row);

}  // namespace glimra::tui
