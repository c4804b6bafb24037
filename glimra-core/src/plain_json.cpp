#include "glimra/plain_json.h"

#include <vector>

#include "json_cursor.h"

namespace glimra {
namespace {

using Json = nlohmann::json;

constexpr std::size_t kMaxDepth = 64;

// Where the next member or element of `container` goes; for an object, after its key.
Json* next_slot(JsonCursor& cursor, Json& container) {
  if (container.is_array()) {
    container.push_back(nullptr);
    return &container.back();
  }
  cursor.skip_space();
  std::string key;
  if (cursor.peek() != '"' || !cursor.string(key)) return nullptr;
  cursor.skip_space();
  if (!cursor.take(':')) return nullptr;
  // A key given twice keeps its last value, as in nlohmann's reader.
  return &container[std::move(key)];
}

}  // namespace

std::optional<nlohmann::json> parse_plain_json(std::string_view text) {
  JsonCursor cursor(text);
  Json root;
  std::vector<Json*> open;  // containers being filled, innermost last
  Json* slot = &root;
  for (;;) {
    cursor.skip_space();
    const char c = cursor.peek();
    if (c == '{' || c == '[') {
      if (open.size() == kMaxDepth) return std::nullopt;
      cursor.take(c);
      *slot = c == '{' ? Json::object() : Json::array();
      cursor.skip_space();
      if (!cursor.take(c == '{' ? '}' : ']')) {
        open.push_back(slot);
        slot = next_slot(cursor, *slot);
        if (!slot) return std::nullopt;
        continue;
      }
    } else if (!cursor.scalar(*slot)) {
      return std::nullopt;
    }

    // A value is complete: close what ends here, then go on with the next member or element.
    for (;;) {
      cursor.skip_space();
      if (open.empty()) {
        if (!cursor.at_end()) return std::nullopt;
        return root;
      }
      Json& container = *open.back();
      if (cursor.take(',')) {
        slot = next_slot(cursor, container);
        if (!slot) return std::nullopt;
        break;
      }
      if (!cursor.take(container.is_object() ? '}' : ']')) return std::nullopt;
      open.pop_back();
    }
  }
}

}  // namespace glimra
