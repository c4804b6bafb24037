// The quick reader of settings files: plain files, as glimra and the menu-bar app write them,
// straight into the records without building a JSON document first. Building that document
// (a tree of maps and strings for every check-in) was most of the work of a short
// `glimra status` on a file with a full check-in log. The full reader stays the authority: the
// quick one gives up on anything it would have to judge, and the full one reads it instead.

#include <algorithm>
#include <array>
#include <limits>
#include <type_traits>

#include "glimra/settings_file.h"
#include "glimra/settings_schema.h"
#include "json_cursor.h"

namespace glimra {
namespace {

using settings_schema::kLegacyRowKeyPrefix;

// The records, declared before the templates that reach them through their members.
template <settings_schema::Record Record>
bool read_value(JsonCursor& cursor, Record& out);

bool starts_value(JsonCursor& cursor, char first) {
  cursor.skip_space();
  return cursor.peek() == first;
}

bool read_value(JsonCursor& cursor, std::string& out) {
  out.clear();  // the cursor appends
  return starts_value(cursor, '"') && cursor.string(out);
}

bool read_value(JsonCursor& cursor, bool& out) {
  cursor.skip_space();
  if (cursor.literal("true")) {
    out = true;
    return true;
  }
  out = false;
  return cursor.literal("false");
}

bool read_number(JsonCursor& cursor, nlohmann::json& out) {
  cursor.skip_space();
  const char first = cursor.peek();
  return (first == '-' || (first >= '0' && first <= '9')) && cursor.number(out);
}

bool read_value(JsonCursor& cursor, double& out) {
  nlohmann::json number;
  if (!read_number(cursor, number)) return false;
  out = number.get<double>();  // the conversion the full reader makes
  return true;
}

template <typename T>
bool read_value(JsonCursor& cursor, std::optional<T>& out) {
  if (starts_value(cursor, 'n')) {
    out.reset();
    return cursor.literal("null");
  }
  T value{};
  if (!read_value(cursor, value)) return false;
  out = std::move(value);
  return true;
}

// Plain digits within the type's range only, as the full reader demands.
template <typename Unsigned>
  requires std::is_unsigned_v<Unsigned> && (!std::is_same_v<Unsigned, bool>)
bool read_value(JsonCursor& cursor, Unsigned& out) {
  nlohmann::json number;
  if (!read_number(cursor, number) || !number.is_number_unsigned()) return false;
  const auto value = number.get<std::uint64_t>();
  if (value > std::numeric_limits<Unsigned>::max()) return false;
  out = static_cast<Unsigned>(value);
  return true;
}

template <typename Enum>
  requires std::is_enum_v<Enum>
bool read_value(JsonCursor& cursor, Enum& out) {
  std::string text;
  if (!read_value(cursor, text)) return false;
  const auto value = enum_from_text<Enum>(text);
  if (!value) return false;
  out = *value;
  return true;
}

template <typename Element>
bool read_value(JsonCursor& cursor, std::vector<Element>& out) {
  if (!starts_value(cursor, '[')) return false;
  cursor.take('[');
  out.clear();
  cursor.skip_space();
  if (cursor.take(']')) return true;
  for (;;) {
    out.emplace_back();
    if (!read_value(cursor, out.back())) return false;
    cursor.skip_space();
    if (cursor.take(']')) return true;
    if (!cursor.take(',')) return false;
  }
}

template <typename Record>
struct Field {
  std::string_view key;
  bool (*read)(JsonCursor&, Record&);
  bool required = false;
};

// The Field of one key of the schema.
struct MakeField {
  template <auto member, settings_schema::KeyTraits traits = settings_schema::KeyTraits{}>
  static constexpr auto field(std::string_view key) {
    using Record = settings_schema::RecordOf<member>;
    return Field<Record>{
        key, [](JsonCursor& cursor, Record& record) { return read_value(cursor, record.*member); },
        traits.required};
  }
};

// The members over the record's defaults. An unknown key, a key given twice and a missing
// required key are all left to the full reader.
template <typename Record, std::size_t N>
bool read_record(JsonCursor& cursor, Record& out, const std::array<Field<Record>, N>& fields,
                 std::array<bool, N>& seen) {
  if (!starts_value(cursor, '{')) return false;
  cursor.take('{');
  cursor.skip_space();
  if (!cursor.take('}')) {
    std::string key;
    for (;;) {
      if (!read_value(cursor, key)) return false;
      cursor.skip_space();
      if (!cursor.take(':')) return false;
      const auto found =
          std::ranges::find_if(fields, [&](const Field<Record>& f) { return f.key == key; });
      if (found == fields.end()) return false;
      const auto index = static_cast<std::size_t>(found - fields.begin());
      if (seen[index]) return false;
      seen[index] = true;
      if (!found->read(cursor, out)) return false;
      cursor.skip_space();
      if (cursor.take('}')) break;
      if (!cursor.take(',')) return false;
    }
  }
  for (std::size_t i = 0; i < N; ++i) {
    if (fields[i].required && !seen[i]) return false;
  }
  return true;
}

template <typename Record, std::size_t N>
bool read_record(JsonCursor& cursor, Record& out, const std::array<Field<Record>, N>& fields) {
  std::array<bool, N> seen{};
  return read_record(cursor, out, fields, seen);
}

template <settings_schema::Record Record>
bool read_value(JsonCursor& cursor, Record& out) {
  static constexpr auto kFields = settings_schema::Keys<Record>::template list<MakeField>();
  return read_record(cursor, out, kFields);
}

constexpr auto kSettingsFields = settings_schema::Keys<Settings>::list<MakeField>();
constexpr std::size_t kAwarenessIndex = kSettingsFields.size() - 1;

// Row keys of an earlier layout, which the full reader clears away.
bool has_legacy_keys(const Settings& settings) {
  return settings.macOS.statusItemSource.starts_with(kLegacyRowKeyPrefix) ||
         std::ranges::any_of(settings.awareness.collapsedSources, [](const std::string& key) {
           return key.starts_with(kLegacyRowKeyPrefix);
         });
}

}  // namespace

std::optional<DecodedSettingsText> decode_plain_settings(std::string_view text) {
  static_assert(kSettingsFields[kAwarenessIndex].key == "awareness");
  JsonCursor cursor(text);
  Settings settings;
  std::array<bool, kSettingsFields.size()> seen{};
  if (!read_record(cursor, settings, kSettingsFields, seen)) return std::nullopt;
  cursor.skip_space();
  if (!cursor.at_end() || has_legacy_keys(settings)) return std::nullopt;

  const SettingsTextFacts facts{.has_legacy_content = false,
                                .has_awareness = seen[kAwarenessIndex]};
  if (auto valid = validate_settings(settings); !valid) {
    return DecodedSettingsText{std::unexpected(std::move(valid.error())), facts};
  }
  return DecodedSettingsText{std::move(settings), facts};
}

}  // namespace glimra
