/*
 * Finds the file for a bare program name by string work alone, leaving every look at the disk to
 * the caller's `is_file`. One splitter serves both PATH and PATHEXT, and the two lists it leads to
 * have the form the search takes. The search first settles the possible file names, then tries
 * them folder by folder and stops at the first hit.
 */
#include "system/windows_program_search.h"

#include <algorithm>

namespace glimra {
namespace {

char lower_ascii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool ends_with_ignoring_case(std::string_view text, std::string_view end) {
  return text.size() >= end.size() &&
         std::ranges::equal(text.substr(text.size() - end.size()), end,
                            [](char a, char b) { return lower_ascii(a) == lower_ascii(b); });
}

std::string join(std::string folder, std::string_view name) {
  // A drive's root such as `C:\` already ends in a separator and gets no second one.
  if (!folder.ends_with('\\') && !folder.ends_with('/')) folder += '\\';
  return folder += name;
}

}  // namespace

std::vector<std::string> windows_path_entries(std::string_view path) {
  std::vector<std::string> entries;
  std::string entry;
  bool quoted = false;
  const auto keep = [&] {
    if (!entry.empty()) entries.push_back(std::move(entry));
    // A moved-from string has unspecified contents, so it is emptied before the next entry is
    // gathered.
    entry.clear();
  };
  for (const char c : path) {
    if (c == '"') {
      // `"C:\a;b";;D:\c` gives `C:\a;b` and `D:\c`; a quote that is never closed keeps all later
      // semicolons inside one entry.
      quoted = !quoted;
    } else if (c == ';' && !quoted) {
      keep();
    } else {
      entry += c;
    }
  }
  // The last entry has no semicolon after it to store it.
  keep();
  return entries;
}

std::vector<std::string> windows_program_extensions(std::optional<std::string_view> pathext) {
  std::vector<std::string> extensions;
  for (std::string& entry : windows_path_entries(pathext.value_or(""))) {
    if (!entry.starts_with('.')) entry.insert(0, 1, '.');
    extensions.push_back(std::move(entry));
  }
  if (extensions.empty()) return {".COM", ".EXE", ".BAT", ".CMD"};
  return extensions;
}

bool is_windows_path(std::string_view name) {
  return name.find_first_of("\\/:") != std::string_view::npos;
}

bool has_windows_extension(std::string_view name) {
  const auto last_part = name.find_last_of("\\/:");
  const std::string_view file =
      last_part == std::string_view::npos ? name : name.substr(last_part + 1);
  const auto dot = file.rfind('.');
  // A dot at the very end does not count, so `code.` has no extension.
  return dot != std::string_view::npos && dot + 1 < file.size();
}

bool is_windows_batch_file(std::string_view name) {
  return ends_with_ignoring_case(name, ".bat") || ends_with_ignoring_case(name, ".cmd");
}

std::optional<std::string> find_windows_program(
    std::string_view name, const std::vector<std::string>& folders,
    const std::vector<std::string>& extensions,
    const std::function<bool(const std::string&)>& is_file) {
  if (name.empty() || is_windows_path(name)) return std::nullopt;
  std::vector<std::string> file_names;
  if (has_windows_extension(name)) {
    file_names.emplace_back(name);
  } else {
    for (const std::string& extension : extensions) file_names.push_back(std::string{name} + extension);
  }
  // An earlier folder outranks an earlier extension: with .COM before .EXE, an `ed.EXE` in the
  // first folder wins over an `ed.COM` in the second.
  for (const std::string& folder : folders) {
    for (const std::string& file_name : file_names) {
      std::string candidate = join(folder, file_name);
      if (is_file(candidate)) return candidate;
    }
  }
  return std::nullopt;
}

}  // namespace glimra
