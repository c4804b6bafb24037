/*
 * Holds the key binding tables against everything that has to agree with them: the footers, the
 * actions typed keys lead to, and the manual page. key_names flattens a screen's table into key
 * names, and manual_keys collects the names printed in one section of the page. The two are
 * compared as sets, so a change to a named key in a table needs the same change in the manual.
 */
#include "tui/key_bindings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace glimra::tui {
namespace {

// The footers as the screens have always drawn them.
TEST(KeyBindings, FooterHintsComeOutOfTheTables) {
  // Whole strings are compared, so the order of the hints and their separators count too. Passing
  // true gives the main view a shorter line, without scrolling and settings.
  EXPECT_EQ(main_footer_hints(false),
            "\u2191/\u2193 select \u00b7 PgUp/PgDn scroll \u00b7 Enter fold \u00b7 s status "
            "\u00b7 h history \u00b7 e settings");
  EXPECT_EQ(main_footer_hints(true),
            "\u2191/\u2193 select \u00b7 Enter fold \u00b7 s status \u00b7 h history");
  EXPECT_EQ(main_footer_right_hint(), "q quit");
  EXPECT_EQ(history_footer_hints(),
            "PgUp/PgDn scroll \u00b7 Home top \u00b7 h/Esc back \u00b7 q quit");
  EXPECT_EQ(settings_footer_hints(false),
            "\u2191\u2193 navigate \u00b7 \u2190\u2192/Space change \u00b7 Enter edit \u00b7 "
            "Esc back");
  EXPECT_EQ(settings_footer_hints(true),
            "g current location \u00b7 Enter coordinates \u00b7 \u2190\u2192 no change \u00b7 "
            "Esc back");
}

TEST(KeyBindings, KeysMatchAsTheyAreTyped) {
  struct Case {
    KeyEvent key;
    std::optional<MainAction> action;
  };
  // Shift makes no difference to an arrow, yet K is not k. Ctrl+C quits in either case, but not
  // with Alt held as well, and a pasted q is text and not the quit key.
  const std::vector<Case> cases{
      {.key = char_key('k'), .action = MainAction::SelectPrevious},
      {.key = char_key('K'), .action = std::nullopt},
      {.key = special_key(KeyCode::Up, {.shift = true}), .action = MainAction::SelectPrevious},
      {.key = char_key(' '), .action = MainAction::Fold},
      {.key = char_key(' ', {.ctrl = true}), .action = std::nullopt},
      {.key = char_key('q', {.alt = true}), .action = std::nullopt},
      {.key = special_key(KeyCode::Esc), .action = MainAction::Quit},
      {.key = char_key('c', {.ctrl = true}), .action = MainAction::Quit},
      {.key = char_key('C', {.ctrl = true}), .action = MainAction::Quit},
      {.key = char_key('c', {.alt = true, .ctrl = true}), .action = std::nullopt},
      {.key = char_key('c'), .action = std::nullopt},
      {.key = paste_event("q"), .action = std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(main_action(c.key), c.action) << describe(c.key);
  EXPECT_EQ(history_action(char_key('h')), HistoryAction::Back);
  EXPECT_EQ(settings_action(char_key('g')), SettingsAction::CurrentLocation);
}

// The key names of each screen's table, in table order.
template <typename Binding>
std::vector<std::string> key_names(std::span<const Binding> table) {
  std::vector<std::string> names;
  for (const Binding& binding : table) {
    for (const BoundKey& key : binding.keys) {
      // A bound key may have an empty name. It is left out here, so neither the duplicate check
      // nor the manual comparison sees it.
      if (!key.name.empty()) names.emplace_back(key.name);
    }
  }
  return names;
}

TEST(KeyBindings, NoKeyIsBoundTwice) {
  // Screens are checked one at a time, since the same key may serve two of them: h opens the
  // history and also leaves it.
  for (const auto& names : {key_names(main_bindings()), key_names(history_bindings()),
                            key_names(settings_bindings())}) {
    // The set drops repeats, so a smaller size means that a name occurs twice.
    const std::set<std::string> once(names.begin(), names.end());
    EXPECT_EQ(once.size(), names.size()) << ::testing::PrintToString(names);
  }
}

// The manual page's key list under `## {section}`: every term line (one that a tab-indented
// line follows) names its keys as *Key*, *Key*.
std::set<std::string> manual_keys(const std::string& page, const std::string& section) {
  std::istringstream lines(page);
  std::vector<std::string> all;
  for (std::string line; std::getline(lines, line);) all.push_back(line);
  std::set<std::string> keys;
  bool inside = false;
  for (std::size_t i = 0; i < all.size(); ++i) {
    const std::string& line = all[i];
    if (line.starts_with("#")) {
      // The heading must match exactly. Any other line starting with #, a deeper heading included,
      // ends the section.
      inside = line == "## " + section;
      continue;
    }
    // A term is recognized by the tab-indented line after it, so the last line of the page cannot
    // be one.
    if (!inside || !line.starts_with("*") || i + 1 >= all.size() ||
        !all[i + 1].starts_with("\t")) {
      continue;
    }
    // Stars are taken in pairs. In "*PgUp*, *PgDn*" the first pair is at 0 and 5 and gives the 4
    // characters from 1, "PgUp". The search then goes on after 5 and finds the next opening star
    // at 8. A star without a partner ends the line.
    for (std::size_t open = line.find('*'); open != std::string::npos;) {
      const std::size_t close = line.find('*', open + 1);
      if (close == std::string::npos) break;
      keys.insert(line.substr(open + 1, close - open - 1));
      open = line.find('*', close + 1);
    }
  }
  return keys;
}

TEST(KeyBindings, TheManualPageListsTheKeysOfEveryTable) {
  // The path starts from the source folder given by the build, so the test does not depend on the
  // directory it is run from.
  std::ifstream file(std::string(GLIMRA_SOURCE_DIR) + "/docs/glimra.1.scd");
  ASSERT_TRUE(file) << "docs/glimra.1.scd";
  std::stringstream page;
  page << file.rdbuf();

  const std::map<std::string, std::vector<std::string>> tables{
      {"Main view", key_names(main_bindings())},
      {"History view", key_names(history_bindings())},
      {"Settings screen", key_names(settings_bindings())},
  };
  for (const auto& [section, names] : tables) {
    SCOPED_TRACE(section);
    const std::set<std::string> in_table(names.begin(), names.end());
    const std::set<std::string> in_manual = manual_keys(page.str(), section);
    // A renamed or missing heading gives an empty set, and this check shows it apart from a mere
    // difference in keys.
    EXPECT_FALSE(in_manual.empty());
    // Equality works both ways: a bound key missing from the manual fails, and so does a
    // documented key that no table has.
    EXPECT_EQ(in_manual, in_table);
  }
}

}  // namespace
}  // namespace glimra::tui
