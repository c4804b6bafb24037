#pragma once

// Lines of tab-separated fields, the form of glimra's cached calendar lines: a program reading
// them splits at tabs instead of parsing, which a status run does on every run. A text field has
// its backslashes, tabs and line breaks escaped, so that it stays inside its field and line.

#include <optional>
#include <string>
#include <string_view>

namespace glimra {

void append_field_text(std::string& out, std::string_view text);

// The text a field holds; nothing for an escape this file never writes.
std::optional<std::string> read_field_text(std::string_view field);

}  // namespace glimra
