#pragma once

// The one-time copy of the settings file that the earlier edition of the product (Vorlandix)
// kept, into glimra's default location. It is a convenience: every failure leaves things as they
// were, and the first load then creates a default file instead.

#include <optional>
#include <string>
#include <string_view>

#include "system/settings_path.h"

namespace glimra {

// The text to write for a legacy file's text: nothing when the text is not UTF-8 JSON;
// otherwise the document with macOS.accent "system" (an accent this edition does not offer)
// replaced by "glimra", keys sorted, two-space layout, no final line feed. Nothing else is
// changed or checked: the first load deals with legacy keys and invalid values.
std::optional<std::string> convert_legacy_settings_text(std::string_view text);

// When nothing exists at `settings_path`, reads the legacy file, converts it and writes it there,
// creating the settings folder first. Fails silently.
void copy_legacy_settings_if_missing(const std::string& settings_path,
                                     const LegacySettingsCopy& copy);

}  // namespace glimra
