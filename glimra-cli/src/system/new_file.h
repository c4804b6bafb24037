#pragma once

// Writing a file that must not exist yet, for the one-time copy of the earlier edition's
// settings; one implementation per operating system.

#include <string>
#include <string_view>

namespace glimra {

// Creates `path` (UTF-8) only when nothing is there, so that the copy never replaces a file
// that appeared meanwhile, and writes `text`. Fails silently, leaving no half-written file.
void write_new_file(const std::string& path, std::string_view text);

}  // namespace glimra
