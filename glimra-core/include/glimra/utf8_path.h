#pragma once

// A path from glimra's UTF-8 text. std::filesystem::path reads a plain std::string in the
// system's narrow encoding, which on Windows is not UTF-8; read as UTF-8 text it is the same
// path on every system.

#include <filesystem>
#include <string>
#include <string_view>

namespace glimra {

inline std::filesystem::path utf8_path(std::string_view text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

}  // namespace glimra
