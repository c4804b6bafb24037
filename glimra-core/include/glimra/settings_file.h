#pragma once

// The settings file's text: the exact layout glimra writes, and the reader that turns a file's
// text into a validated Settings value. The menu-bar app reads and writes the same file, so key
// names, order, nesting and the legacy clean-up are an interchange format.

#include <expected>
#include <string>
#include <string_view>

#include "glimra/settings.h"

namespace glimra {

// The file text for a value: two-space layout, every key in file order, one final line feed.
std::string encode_settings(const Settings& settings);

// Parse, clean up legacy content, read the records (defaults for missing keys) and validate.
// Reader faults read "invalid configuration in {path}: {detail}"; a broken rule gives the rule's
// message alone.
std::expected<Settings, std::string> decode_settings(std::string_view text,
                                                     std::string_view path_for_messages);

// What the store needs to know to decide whether loading must rewrite a file. Text that is not
// JSON has neither fact.
struct SettingsTextFacts {
  bool has_legacy_content = false;
  bool has_awareness = false;
};
SettingsTextFacts inspect_settings_text(std::string_view text);

// decode_settings and inspect_settings_text of one text, which is parsed only once.
struct DecodedSettingsText {
  std::expected<Settings, std::string> settings;
  SettingsTextFacts facts;
};
DecodedSettingsText decode_settings_and_facts(std::string_view text,
                                              std::string_view path_for_messages);

}  // namespace glimra
