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

// The cursor with what the records' readers share: what to do with the check-in log, and one
// buffer for member names, which a long name ("bundleIdentifier") would otherwise allocate once
// per check-in. A name is done with before its value is read, so nested records can share it.
struct Reader : JsonCursor {
  Reader(std::string_view text, CheckInLog check_in_log)
      : JsonCursor(text), check_in_log(check_in_log) {}

  CheckInLog check_in_log;
  std::string key;
};

// The records, declared before the templates that reach them through their members.
template <settings_schema::Record Record>
bool read_value(Reader& reader, Record& out);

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

// Each element of an array in turn into `element`, handed to `keep` once read.
template <typename Element, typename Keep>
bool read_elements(Reader& reader, Element& element, Keep&& keep) {
  if (!starts_value(reader, '[')) return false;
  reader.take('[');
  reader.skip_space();
  if (reader.take(']')) return true;
  for (;;) {
    if (!read_value(reader, element) || !keep(element)) return false;
    reader.skip_space();
    if (reader.take(']')) return true;
    if (!reader.take(',')) return false;
  }
}

template <typename Element>
bool read_value(Reader& reader, std::vector<Element>& out) {
  out.clear();
  Element element{};
  return read_elements(reader, element, [&](Element& read) {
    out.push_back(std::move(read));
    read = Element{};
    return true;
  });
}

// The check-in log without keeping it: each entry is read into one reused record and judged at
// once, and `out` keeps only the first that breaks the rule, if any. validate_settings then
// gives the message it would give for the whole log. A log longer than allowed is left to the
// full reader, which keeps it to count it.
bool read_value(Reader& reader, std::vector<InteractionCheck>& out) {
  if (reader.check_in_log == CheckInLog::Keep) {
    return read_value<InteractionCheck>(reader, out);
  }
  out.clear();
  std::size_t count = 0;
  InteractionCheck check;
  return read_elements(reader, check, [&](InteractionCheck& read) {
    if (++count > kMaxChecks) return false;
    if (out.empty() && !is_valid_check(read)) out.push_back(read);
    read = InteractionCheck{};
    return true;
  });
}

template <typename Record>
struct Field {
  std::string_view key;
  bool (*read)(Reader&, Record&);
  bool required = false;
};

// The Field of one key of the schema.
struct MakeField {
  template <auto member, settings_schema::KeyTraits traits = settings_schema::KeyTraits{}>
  static constexpr auto field(std::string_view key) {
    using Record = settings_schema::RecordOf<member>;
    return Field<Record>{
        key, [](Reader& reader, Record& record) { return read_value(reader, record.*member); },
        traits.required};
  }
};

// The members over the record's defaults. An unknown key, a key given twice and a missing
// required key are all left to the full reader.
template <typename Record, std::size_t N>
bool read_record(Reader& reader, Record& out, const std::array<Field<Record>, N>& fields,
                 std::array<bool, N>& seen) {
  if (!starts_value(reader, '{')) return false;
  reader.take('{');
  reader.skip_space();
  if (!reader.take('}')) {
    for (;;) {
      if (!read_value(reader, reader.key)) return false;
      reader.skip_space();
      if (!reader.take(':')) return false;
      const auto found = std::ranges::find_if(
          fields, [&](const Field<Record>& f) { return f.key == reader.key; });
      if (found == fields.end()) return false;
      const auto index = static_cast<std::size_t>(found - fields.begin());
      if (seen[index]) return false;
      seen[index] = true;
      if (!found->read(reader, out)) return false;
      reader.skip_space();
      if (reader.take('}')) break;
      if (!reader.take(',')) return false;
    }
  }
  for (std::size_t i = 0; i < N; ++i) {
    if (fields[i].required && !seen[i]) return false;
  }
  return true;
}

template <typename Record, std::size_t N>
bool read_record(Reader& reader, Record& out, const std::array<Field<Record>, N>& fields) {
  std::array<bool, N> seen{};
  return read_record(reader, out, fields, seen);
}

template <settings_schema::Record Record>
bool read_value(Reader& reader, Record& out) {
  static constexpr auto kFields = settings_schema::Keys<Record>::template list<MakeField>();
  return read_record(reader, out, kFields);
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

std::optional<DecodedSettingsText> decode_plain_settings(std::string_view text,
                                                         CheckInLog check_in_log) {
  static_assert(kSettingsFields[kAwarenessIndex].key == "awareness");
  Reader reader(text, check_in_log);
  Settings settings;
  std::array<bool, kSettingsFields.size()> seen{};
  if (!read_record(reader, settings, kSettingsFields, seen)) return std::nullopt;
  reader.skip_space();
  if (!reader.at_end() || has_legacy_keys(settings)) return std::nullopt;

  const SettingsTextFacts facts{.has_legacy_content = false,
                                .has_awareness = seen[kAwarenessIndex]};
  if (auto valid = validate_settings(settings); !valid) {
    return DecodedSettingsText{std::unexpected(std::move(valid.error())), facts};
  }
  // Only the check-in that broke the rule was kept, and the value passed.
  if (check_in_log == CheckInLog::ValidateOnly) settings.awareness.checks = {};
  return DecodedSettingsText{std::move(settings), facts};
}

}  // namespace glimra
