#pragma once

// The tokens of plain JSON, read from a text in place, for the quick reader of settings files.
// Every reader returns false when the text is not what it expects, or is something the quick
// reader leaves to nlohmann's parser.

#include <cstddef>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace glimra {

class JsonCursor {
 public:
  explicit JsonCursor(std::string_view text) : text_(text) {}

  bool at_end() const { return at_ >= text_.size(); }
  char peek() const { return at_ < text_.size() ? text_[at_] : '\0'; }
  bool take(char c) {
    if (peek() != c) return false;
    ++at_;
    return true;
  }
  void skip_space() {
    while (at_ < text_.size()) {
      const char c = text_[at_];
      if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return;
      ++at_;
    }
  }
  bool literal(std::string_view word) {
    if (text_.substr(at_, word.size()) != word) return false;
    at_ += word.size();
    return true;
  }

  // A string at the cursor, quotes included; escapes other than \u are resolved. nlohmann's
  // rules for what a string may hold: no control characters, strict UTF-8.
  bool string(std::string& out);
  // -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?, kept in the kind nlohmann keeps it in: digits
  // alone unsigned, with a sign signed, with a fraction or exponent a double.
  bool number(nlohmann::json& out);

 private:
  void skip_digits();

  std::string_view text_;
  std::size_t at_ = 0;
};

}  // namespace glimra
