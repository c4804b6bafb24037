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

// What a reader does with the check-in log. `status` runs every few seconds in a status bar and
// never shows the log, and building its 500 records was the largest part of such a run's
// reading; yet it must refuse a file with a broken check-in exactly as every other command does.
enum class CheckInLog {
  Keep,          // awareness.checks as the file holds it
  ValidateOnly,  // judged by every rule, with the same messages, then left empty
};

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
                                              std::string_view path_for_messages,
                                              CheckInLog check_in_log = CheckInLog::Keep);

// The two readers behind decode_settings_and_facts, public for the tests that hold them against
// each other. The quick one reads plain files straight into the records and gives up (nothing)
// on anything the full one would have to judge or clean up: unknown, repeated or missing keys,
// wrong types, legacy content, \u escapes and numbers it cannot read exactly. What it does read
// comes out exactly as from the full reader.
std::optional<DecodedSettingsText> decode_plain_settings(
    std::string_view text, CheckInLog check_in_log = CheckInLog::Keep);
DecodedSettingsText decode_settings_in_full(std::string_view text,
                                            std::string_view path_for_messages,
                                            CheckInLog check_in_log = CheckInLog::Keep);

}  // namespace glimra
