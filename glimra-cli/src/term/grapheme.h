#pragma once

// Splitting text into the characters a terminal cell holds: grapheme clusters (a letter with its
// combining marks, an emoji sequence), each with the number of columns it takes.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace glimra::term {

// The UTF-8 text of one cell, kept inline so that a frame of cells needs no allocation per
// cell. Clusters longer than the capacity keep the code points that fit, which still starts
// with the base character and so keeps its width.
class Symbol {
 public:
  static constexpr std::size_t kCapacity = 15;

  constexpr Symbol() = default;
  constexpr explicit Symbol(char ascii) : bytes_{ascii}, size_(1) {}
  // `text` is cut after the last whole code point that fits; bytes that are not UTF-8 become
  // U+FFFD.
  explicit Symbol(std::string_view text);

  std::string_view view() const { return {bytes_.data(), size_}; }
  bool empty() const { return size_ == 0; }
  // Appends the bytes of one code point when they fit; false otherwise.
  bool append(std::string_view code_point_bytes);

  friend bool operator==(const Symbol&, const Symbol&) = default;

 private:
  std::array<char, kCapacity> bytes_{};  // unused bytes stay zero, so equality is plain
  std::uint8_t size_ = 0;
};

struct Grapheme {
  Symbol symbol;
  // Columns taken: 1 or 2; 0 for what a cell cannot show on its own (control characters and
  // combining marks with nothing to combine with), which callers skip.
  std::uint8_t width = 0;
};

// Reads a UTF-8 text one grapheme at a time. Bytes that are not UTF-8 read as U+FFFD each.
class GraphemeReader {
 public:
  explicit GraphemeReader(std::string_view text) : text_(text) {}
  std::optional<Grapheme> next();
  // Bytes of the text read so far: the end of the last grapheme `next` gave.
  std::size_t offset() const { return offset_; }

  // One code point with what the cluster rules need of it.
  struct CodePoint {
    char32_t value = 0;
    std::uint8_t length = 0;  // bytes in the text
    std::uint8_t width = 0;
    std::uint8_t boundary_class = 0;
    bool valid = false;  // false: an invalid byte, read as U+FFFD
  };

 private:
  CodePoint read_at(std::size_t offset);

  std::string_view text_;
  std::size_t offset_ = 0;
  CodePoint cached_;  // the last code point looked up: bars and rules repeat one character
};

}  // namespace glimra::term
