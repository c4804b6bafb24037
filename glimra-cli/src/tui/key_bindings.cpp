/*
 * Turns key events into actions by looking them up in fixed tables, one for each of the three
 * screens. action_for walks a table from the top and asks matches about the keys of each row; the
 * first row that fits gives the action. The footer lines are put together from the same rows
 * through append_hint, so an edit to a row can change both what a key does and what the footer
 * promises. The tables are constant and the functions keep no state between calls.
 */
#include "tui/key_bindings.h"

#include <algorithm>

namespace glimra::tui {
namespace {

constexpr std::string_view kHintSeparator = " \u00b7 ";

// The character is left at 0, since matches does not look at it for keys other than characters.
constexpr BoundKey special(std::string_view name, KeyCode code) { return {name, code, 0, false}; }
constexpr BoundKey letter(std::string_view name, char32_t character) {
  return {name, KeyCode::Char, character, false};
}

constexpr BoundKey kUp = special("Up", KeyCode::Up);
constexpr BoundKey kDown = special("Down", KeyCode::Down);
constexpr BoundKey kLeft = special("Left", KeyCode::Left);
constexpr BoundKey kRight = special("Right", KeyCode::Right);
constexpr BoundKey kHome = special("Home", KeyCode::Home);
constexpr BoundKey kEnd = special("End", KeyCode::End);
constexpr BoundKey kPageUp = special("PgUp", KeyCode::PageUp);
constexpr BoundKey kPageDown = special("PgDn", KeyCode::PageDown);
constexpr BoundKey kEnter = special("Enter", KeyCode::Enter);
constexpr BoundKey kEsc = special("Esc", KeyCode::Esc);
// Space arrives as a character, so it is bound like a letter and, unlike Enter, does not match
// with Ctrl or Alt held.
constexpr BoundKey kSpace = letter("Space", ' ');

// The order of the rows is the order of the hints in the footer.
constexpr std::array<MainBinding, 12> kMainBindings{{
    {.keys = {kUp, letter("k", 'k'), letter("[", '[')},
     .action = MainAction::SelectPrevious,
     .hint = "\u2191/\u2193 select",
     .place = MainHint::Always},
    {.keys = {kDown, letter("j", 'j'), letter("]", ']')}, .action = MainAction::SelectNext},
    {.keys = {kHome}, .action = MainAction::ScrollTop},
    {.keys = {kPageUp},
     .action = MainAction::ScrollUp,
     .hint = "PgUp/PgDn scroll",
     .place = MainHint::WithoutNotice},
    {.keys = {kPageDown}, .action = MainAction::ScrollDown},
    {.keys = {kEnter, kSpace},
     .action = MainAction::Fold,
     .hint = "Enter fold",
     .place = MainHint::Always},
    {.keys = {letter("s", 's')},
     .action = MainAction::ChooseSource,
     .hint = "s status",
     .place = MainHint::Always},
    {.keys = {letter("o", 'o')}, .action = MainAction::OpenEvent},
    {.keys = {letter("h", 'h')},
     .action = MainAction::ShowHistory,
     .hint = "h history",
     .place = MainHint::Always},
    {.keys = {letter("e", 'e')},
     .action = MainAction::ShowSettings,
     .hint = "e settings",
     .place = MainHint::WithoutNotice},
    {.keys = {letter("q", 'q'), kEsc},
     .action = MainAction::Quit,
     .hint = "q quit",
     .place = MainHint::AtRight},
    {.keys = {kInterruptKey}, .action = MainAction::Quit},
}};

// The size is part of the type: a row added here needs a larger number, or the table does not
// compile. Rows without a hint still work but stay out of the footer.
constexpr std::array<HistoryBinding, 6> kHistoryBindings{{
    {.keys = {kPageUp}, .action = HistoryAction::ScrollUp, .hint = "PgUp/PgDn scroll"},
    {.keys = {kPageDown}, .action = HistoryAction::ScrollDown},
    {.keys = {kHome}, .action = HistoryAction::ScrollTop, .hint = "Home top"},
    {.keys = {letter("h", 'h'), kEsc}, .action = HistoryAction::Back, .hint = "h/Esc back"},
    {.keys = {letter("q", 'q')}, .action = HistoryAction::Quit, .hint = "q quit"},
    {.keys = {kInterruptKey}, .action = HistoryAction::Quit},
}};

// `hint` is what the footer shows on ordinary rows and `location_hint` what it shows on the
// location row. A key with just one of them, such as g, is still looked up the same way on both.
constexpr std::array<SettingsBinding, 13> kSettingsBindings{{
    {.keys = {kUp, letter("k", 'k')},
     .action = SettingsAction::SelectPrevious,
     .hint = "\u2191\u2193 navigate"},
    {.keys = {kDown, letter("j", 'j')}, .action = SettingsAction::SelectNext},
    {.keys = {kHome}, .action = SettingsAction::SelectFirst},
    {.keys = {kEnd}, .action = SettingsAction::SelectLast},
    {.keys = {kPageUp}, .action = SettingsAction::PageUp},
    {.keys = {kPageDown}, .action = SettingsAction::PageDown},
    {.keys = {kLeft},
     .action = SettingsAction::StepBack,
     .hint = "\u2190\u2192/Space change",
     .location_hint = "\u2190\u2192 no change"},
    {.keys = {kRight, kSpace}, .action = SettingsAction::StepForward},
    {.keys = {kEnter},
     .action = SettingsAction::Enter,
     .hint = "Enter edit",
     .location_hint = "Enter coordinates"},
    {.keys = {letter("g", 'g')},
     .action = SettingsAction::CurrentLocation,
     .location_hint = "g current location"},
    {.keys = {letter("e", 'e'), kEsc},
     .action = SettingsAction::Close,
     .hint = "Esc back",
     .location_hint = "Esc back"},
    {.keys = {letter("q", 'q')}, .action = SettingsAction::Quit},
    {.keys = {kInterruptKey}, .action = SettingsAction::Quit},
}};

// On the "Location" row the key that row alone has comes first, so its hints stand in an order
// of their own.
constexpr std::array kLocationHintOrder{SettingsAction::CurrentLocation, SettingsAction::Enter,
                                        SettingsAction::StepBack, SettingsAction::Close};

// Rows with fewer keys than there is room for leave slots with an empty name. These are skipped,
// because their leftover key code could otherwise match a real key.
bool any_matches(const BoundKeys& keys, const KeyEvent& key) {
  return std::ranges::any_of(keys, [&](const BoundKey& bound) {
    return !bound.name.empty() && matches(bound, key);
  });
}

// The action type is taken from the table's row type, so one function serves the three tables. If
// two rows share a key, the upper one wins.
template <typename Binding>
auto action_for(std::span<const Binding> table, const KeyEvent& key)
    -> std::optional<decltype(Binding::action)> {
  for (const Binding& binding : table) {
    if (any_matches(binding.keys, key)) return binding.action;
  }
  return std::nullopt;
}

// Skipping empty hints first keeps stray separators out: "PgUp/PgDn scroll", an empty hint and
// "Home top" give one separator, not two.
void append_hint(std::string& line, std::string_view hint) {
  if (hint.empty()) return;
  if (!line.empty()) line += kHintSeparator;
  line += hint;
}

// Changes A to Z and leaves other characters as they are: 'C' is 67, and adding 32 gives 99, which
// is 'c'.
char32_t ascii_lower(char32_t c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; }

}  // namespace

// Special keys match whatever modifiers are held, so Shift+Up counts as Up. Characters must agree
// on Ctrl and must not have Alt. With Ctrl the case of the typed letter is ignored, so the bound
// character has to be lower case; without it case counts, and K does not match k.
bool matches(const BoundKey& bound, const KeyEvent& key) {
  if (key.code != bound.code) return false;
  if (bound.code != KeyCode::Char) return true;
  if (key.modifiers.alt || key.modifiers.ctrl != bound.ctrl) return false;
  return bound.ctrl ? ascii_lower(key.character) == bound.character
                    : key.character == bound.character;
}

// The span refers to a table that lasts as long as the program, so callers may keep it.
std::span<const MainBinding> main_bindings() { return kMainBindings; }

std::optional<MainAction> main_action(const KeyEvent& key) {
  return action_for(main_bindings(), key);
}

// With a notice the line is "↑/↓ select · Enter fold · s status · h history"; the scroll and
// settings hints give up their room to it. The quit hint is left out in both cases, as
// main_footer_right_hint supplies it.
std::string main_footer_hints(bool with_notice) {
  std::string line;
  for (const MainBinding& binding : kMainBindings) {
    if (binding.place == MainHint::Always ||
        (binding.place == MainHint::WithoutNotice && !with_notice)) {
      append_hint(line, binding.hint);
    }
  }
  return line;
}

std::string_view main_footer_right_hint() {
  // Takes the first row placed at the right, here "q quit"; a second such row would not be shown.
  const auto right = std::ranges::find(kMainBindings, MainHint::AtRight, &MainBinding::place);
  return right == kMainBindings.end() ? std::string_view{} : right->hint;
}

std::span<const HistoryBinding> history_bindings() { return kHistoryBindings; }

std::optional<HistoryAction> history_action(const KeyEvent& key) {
  return action_for(history_bindings(), key);
}

std::string history_footer_hints() {
  std::string line;
  for (const HistoryBinding& binding : kHistoryBindings) append_hint(line, binding.hint);
  return line;
}

std::span<const SettingsBinding> settings_bindings() { return kSettingsBindings; }

std::optional<SettingsAction> settings_action(const KeyEvent& key) {
  return action_for(settings_bindings(), key);
}

// Ordinary rows follow the table's order: "↑↓ navigate · ←→/Space change · Enter edit · Esc back".
// The location row gives "g current location · Enter coordinates · ←→ no change · Esc back".
std::string settings_footer_hints(bool on_location_row) {
  std::string line;
  if (!on_location_row) {
    for (const SettingsBinding& binding : kSettingsBindings) append_hint(line, binding.hint);
    return line;
  }
  for (const SettingsAction action : kLocationHintOrder) {
    // Finds the first row with the action, so when several rows share one, as with StepBack or
    // Close in a longer table, the hint must stand on the first of them.
    const auto binding = std::ranges::find(kSettingsBindings, action, &SettingsBinding::action);
    if (binding != kSettingsBindings.end()) append_hint(line, binding->location_hint);
  }
  return line;
}

}  // namespace glimra::tui
