// The shell completions and the manual page list the keys of `config set` and their fixed
// values by hand. These tests hold them to the settings schema and the enumeration tables, so
// that a new key or value cannot ship without them, nor a removed one linger there.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "commands/config_commands.h"
#include "glimra/settings_schema.h"

namespace glimra {
namespace {

using Words = std::vector<std::string>;

std::vector<std::string> lines_of(const std::string& relative_path) {
  std::ifstream file(std::string(GLIMRA_SOURCE_DIR) + "/" + relative_path);
  EXPECT_TRUE(file) << relative_path;
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) {
    // A line continued with a backslash is read as one.
    if (!lines.empty() && lines.back().ends_with('\\')) {
      lines.back().pop_back();
      lines.back() += line;
    } else {
      lines.push_back(line);
    }
  }
  return lines;
}

std::string trimmed(const std::string& line) {
  const auto first = line.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return line.substr(first, line.find_last_not_of(" \t") - first + 1);
}

// The lower camel case words of a shell line, as a completion offers them: quoted texts
// (formats, descriptions) are left out, and so are the shell's own words.
Words value_words(std::string line) {
  line = std::regex_replace(line, std::regex(R"('[^']*'|"[^"]*")"), " ");
  static const std::regex word(R"((^|[\s(])([a-z][A-Za-z]*)(?=[\s)]|$))");
  static const Words shell_words{"printf", "choices", "compadd", "for", "period", "in"};
  Words words;
  for (auto it = std::sregex_iterator(line.begin(), line.end(), word); it != std::sregex_iterator();
       ++it) {
    const std::string found = (*it)[2];
    if (std::ranges::find(shell_words, found) == shell_words.end()) words.push_back(found);
  }
  return words;
}

// The first line after `from` that starts, once trimmed, with `start`; empty when none does.
std::string line_starting(const std::vector<std::string>& lines, const std::string& start,
                          std::size_t from = 0) {
  for (std::size_t i = from; i < lines.size(); ++i) {
    if (trimmed(lines[i]).starts_with(start)) return trimmed(lines[i]);
  }
  return {};
}

template <typename Texts>
Words texts_of(const Texts& entries) {
  Words words;
  for (const auto& entry : entries) words.emplace_back(entry.text);
  return words;
}

// Every `config set` key that takes one of a fixed list of texts, with the texts in the order
// glimra offers them. `visible` takes a list of periods.
std::map<std::string, Words> fixed_values() {
  std::map<std::string, Words> values;
  settings_schema::for_each_setting([&]<typename Setting>(Setting, const std::string& dotted) {
    using Value = std::remove_cvref_t<decltype(Setting::in(std::declval<Settings&>()))>;
    if constexpr (Setting::kTraits.settable && std::is_enum_v<Value>) {
      values[dotted] = texts_of(enum_entries<Value>());
    }
  });
  values["macOS.accent"] = texts_of(kAccents);
  values["macOS.statusItemSource"] = texts_of(enum_entries<Period>());
  values["visible"] = texts_of(enum_entries<Period>());
  return values;
}

TEST(ConfigKeysDocumented, FixedValuesComeFromTheTables) {
  const auto values = fixed_values();
  EXPECT_EQ(values.at("tui.theme"), (Words{"auto", "glimra", "color", "catppuccin", "tokyoNight",
                                           "gruvbox", "monochrome"}));
  EXPECT_EQ(values.at("tui.motion"), (Words{"full", "reduced", "off"}));
  EXPECT_EQ(values.at("week.startsOn"), (Words{"monday", "sunday"}));
  EXPECT_EQ(values.at("quarter.cycle"), (Words{"calendar", "japanFiscal"}));
  EXPECT_EQ(values.size(), 7u);
}

TEST(ConfigKeysDocumented, BashCompletionListsEveryKeyAndValue) {
  const auto lines = lines_of("completions/glimra.bash");
  Words keys;
  auto line = std::ranges::find(lines, "_glimra_config_keys=(");
  ASSERT_NE(line, lines.end());
  for (++line; line != lines.end() && *line != ")"; ++line) {
    std::istringstream words(*line);
    for (std::string key; words >> key;) keys.push_back(key);
  }
  EXPECT_EQ(keys, config_set_keys());

  const Words periods = value_words(line_starting(lines, "_glimra_periods=("));
  for (const auto& [key, expected] : fixed_values()) {
    if (key == "visible") {
      EXPECT_EQ(periods, expected) << key;
      continue;
    }
    std::string line = line_starting(lines, key + ")");
    line = std::regex_replace(line, std::regex(R"("\$\{_glimra_periods\[@\]\}")"),
                              line_starting(lines, "_glimra_periods=(").substr(16));
    EXPECT_EQ(value_words(line), expected) << key;
  }
}

TEST(ConfigKeysDocumented, ZshCompletionListsEveryKeyAndValue) {
  const auto lines = lines_of("completions/_glimra");
  Words keys;
  static const std::regex described_key(R"(^'([A-Za-z.]+):)");
  bool inside = false;
  for (const std::string& line : lines) {
    const std::string text = trimmed(line);
    if (text == R"(("2 config set"))") inside = true;
    if (inside && text == ")") break;
    if (std::smatch match; inside && std::regex_search(text, match, described_key)) {
      keys.push_back(match[1]);
    }
  }
  EXPECT_EQ(keys, config_set_keys());

  for (const auto& [key, expected] : fixed_values()) {
    const std::string line = key == "visible" ? line_starting(lines, "_sequence -s ,")
                                              : line_starting(lines, "(" + key + ")");
    EXPECT_EQ(value_words(line), expected) << key;
  }
}

TEST(ConfigKeysDocumented, FishCompletionListsEveryKeyAndValue) {
  const auto lines = lines_of("completions/glimra.fish");
  Words keys;
  static const std::regex key_line(R"(^complete -c glimra -n \$key -a (\S+) )");
  for (const std::string& line : lines) {
    if (std::smatch match; std::regex_search(line, match, key_line)) keys.push_back(match[1]);
  }
  EXPECT_EQ(keys, config_set_keys());

  for (const auto& [key, expected] : fixed_values()) {
    std::string line;
    if (key == "visible") {
      line = line_starting(lines, "for period in");
    } else {
      const auto found = std::ranges::find_if(
          lines, [&](const std::string& l) { return trimmed(l) == "case " + key; });
      ASSERT_NE(found, lines.end()) << key;
      line = trimmed(*std::next(found));
    }
    EXPECT_EQ(value_words(line), expected) << key;
  }
}

// The manual page's SETTINGS section: each entry's term line names its keys in bold, and its
// paragraph names the fixed values in bold.
struct ManualEntry {
  Words keys;
  std::string paragraph;
};

std::vector<ManualEntry> manual_settings() {
  std::vector<ManualEntry> entries;
  bool inside = false;
  static const std::regex bold(R"(\*([^*]+)\*)");
  for (const std::string& line : lines_of("docs/glimra.1.scd")) {
    if (line.starts_with("# ")) inside = line == "# SETTINGS";
    if (!inside) continue;
    if (line.starts_with('*')) {
      ManualEntry entry;
      for (auto it = std::sregex_iterator(line.begin(), line.end(), bold);
           it != std::sregex_iterator(); ++it) {
        entry.keys.push_back((*it)[1]);
      }
      entries.push_back(std::move(entry));
    } else if (line.starts_with('\t') && !entries.empty()) {
      entries.back().paragraph += line + "\n";
    }
  }
  return entries;
}

// The bold words of a paragraph that may be values: lower camel case, single words.
Words bold_values(const std::string& paragraph) {
  static const std::regex bold(R"(\*([a-z][A-Za-z]*)\*)");
  Words words;
  for (auto it = std::sregex_iterator(paragraph.begin(), paragraph.end(), bold);
       it != std::sregex_iterator(); ++it) {
    if (std::ranges::find(words, (*it)[1]) == words.end()) words.push_back((*it)[1]);
  }
  std::ranges::sort(words);
  return words;
}

TEST(ConfigKeysDocumented, ManualPageDescribesEveryKeyAndValue) {
  const auto entries = manual_settings();
  Words keys;
  for (const ManualEntry& entry : entries)
    keys.insert(keys.end(), entry.keys.begin(), entry.keys.end());
  EXPECT_EQ(keys, config_set_keys());

  for (auto [key, expected] : fixed_values()) {
    const auto entry = std::ranges::find_if(entries, [&](const ManualEntry& e) {
      return std::ranges::find(e.keys, key) != e.keys.end();
    });
    ASSERT_NE(entry, entries.end()) << key;
    std::ranges::sort(expected);
    EXPECT_EQ(bold_values(entry->paragraph), expected) << key;
  }
}

}  // namespace
}  // namespace glimra
