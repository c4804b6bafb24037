#include "glimra/settings_file.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <type_traits>

#include "glimra/json_text.h"
#include "glimra/settings_schema.h"

namespace glimra {
namespace {

using Json = nlohmann::json;
using Status = std::expected<void, std::string>;

// ---------------------------------------------------------------------------------------------
// Writing

using OrderedJson = nlohmann::ordered_json;

// Each record key by key in the schema's order; ordered_json keeps insertion order.
template <settings_schema::Record Record>
OrderedJson json_of(const Record& record);

OrderedJson json_of(const std::string& text) { return text; }
OrderedJson json_of(bool value) { return value; }
OrderedJson json_of(double value) { return value; }

template <typename Unsigned>
  requires std::is_unsigned_v<Unsigned> && (!std::is_same_v<Unsigned, bool>)
OrderedJson json_of(Unsigned value) {
  return static_cast<std::uint64_t>(value);
}

template <typename Enum>
  requires std::is_enum_v<Enum>
OrderedJson json_of(Enum value) {
  return to_text(value);
}

// An absent value keeps its key, written null.
template <typename T>
OrderedJson json_of(const std::optional<T>& value) {
  if (!value) return nullptr;
  return json_of(*value);
}

template <typename Element>
OrderedJson json_of(const std::vector<Element>& elements) {
  OrderedJson array = OrderedJson::array();
  for (const Element& element : elements) array.push_back(json_of(element));
  return array;
}

// One key of the schema: its name and how to write it.
template <typename Record>
struct FieldWriter {
  std::string_view key;
  OrderedJson (*write)(const Record&);
};

struct MakeFieldWriter {
  template <auto member, settings_schema::KeyTraits = settings_schema::KeyTraits{}>
  static constexpr auto field(std::string_view key) {
    using Record = settings_schema::RecordOf<member>;
    return FieldWriter<Record>{key, [](const Record& record) { return json_of(record.*member); }};
  }
};

template <settings_schema::Record Record>
OrderedJson json_of(const Record& record) {
  static constexpr auto kWriters = settings_schema::Keys<Record>::template list<MakeFieldWriter>();
  OrderedJson object = OrderedJson::object();
  for (const auto& [key, write] : kWriters) object[std::string(key)] = write(record);
  return object;
}

// ---------------------------------------------------------------------------------------------
// Legacy content: keys of an earlier layout (routine, counters and "counter:" row keys) that the
// current one no longer has.

bool is_counter_key(const Json& value) {
  return value.is_string() &&
         value.get_ref<const std::string&>().starts_with(settings_schema::kLegacyRowKeyPrefix);
}

// The member `key` of `object` when `object` is an object that has it, else nothing.
template <typename MaybeConstJson>
MaybeConstJson* member_of(MaybeConstJson& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  const auto found = object.find(key);
  return found == object.end() ? nullptr : &*found;
}

bool has_legacy_content(const Json& document) {
  if (member_of(document, "routine") || member_of(document, "counters")) return true;
  const Json* mac = member_of(document, "macOS");
  const Json* source = mac ? member_of(*mac, "statusItemSource") : nullptr;
  if (source && is_counter_key(*source)) return true;
  const Json* awareness = member_of(document, "awareness");
  const Json* collapsed = awareness ? member_of(*awareness, "collapsedSources") : nullptr;
  return collapsed && collapsed->is_array() &&
         std::ranges::any_of(*collapsed, [](const Json& entry) { return is_counter_key(entry); });
}

SettingsTextFacts facts_of(const Json& document) {
  return {.has_legacy_content = has_legacy_content(document),
          .has_awareness = member_of(document, "awareness") != nullptr};
}

// Only where the containers have the expected types; anything else is the reader's to judge.
void remove_legacy_content(Json& document) {
  if (!document.is_object()) return;
  document.erase("routine");
  document.erase("counters");
  Json* mac = member_of(document, "macOS");
  Json* source = mac ? member_of(*mac, "statusItemSource") : nullptr;
  if (source && is_counter_key(*source)) *source = "day";
  Json* awareness = member_of(document, "awareness");
  Json* collapsed = awareness ? member_of(*awareness, "collapsedSources") : nullptr;
  if (collapsed && collapsed->is_array()) {
    std::erase_if(collapsed->get_ref<Json::array_t&>(), is_counter_key);
  }
}

// ---------------------------------------------------------------------------------------------
// Reading: one pass over the parsed document, moving texts out of it.

// Where a value sits in the document, for messages only: a chain of parents on the stack, so
// that reading a value that is fine builds no text.
struct KeyPath {
  const KeyPath* parent = nullptr;
  std::string_view key;                  // member name
  std::optional<std::size_t> element{};  // or position in an array
};

void append_dotted(std::string& out, const KeyPath& path) {
  if (!path.parent) return;
  append_dotted(out, *path.parent);
  if (path.element) {
    out += fmt::format("[{}]", *path.element);
    return;
  }
  if (path.parent->parent) out += '.';
  out += path.key.empty() ? R"("")" : path.key;
}

// "tui.theme", "awareness.checks[3].source"; "top level" for the document itself.
std::string dotted(const KeyPath& path) {
  if (!path.parent) return "top level";
  std::string out;
  append_dotted(out, path);
  return out;
}

// The offending value as the user would recognise it in the file.
std::string describe(const Json& value) {
  switch (value.type()) {
    case Json::value_t::object:
      return "an object";
    case Json::value_t::array:
      return "an array";
    case Json::value_t::string: {
      std::string out;
      append_json_string(out, value.get_ref<const std::string&>());
      return out;
    }
    case Json::value_t::number_integer:
      // The parser keeps a sign as the signed kind, and "-0" as the signed value 0.
      if (value.get<std::int64_t>() == 0) return "-0";
      return to_compact_json_text(value);
    default:
      return to_compact_json_text(value);
  }
}

Status fail(const KeyPath& at, std::string_view problem) {
  return std::unexpected(fmt::format("{}: {}", dotted(at), problem));
}

Status expected(const KeyPath& at, std::string_view what, const Json& got) {
  return fail(at, fmt::format("expected {}, got {}", what, describe(got)));
}

Status read_value(Json& value, const KeyPath& at, std::string& out) {
  if (!value.is_string()) return expected(at, "a string", value);
  out = std::move(value.get_ref<std::string&>());
  return {};
}

Status read_value(Json& value, const KeyPath& at, std::optional<std::string>& out) {
  if (value.is_null()) {
    out.reset();
    return {};
  }
  if (!value.is_string()) return expected(at, "a string or null", value);
  out = std::move(value.get_ref<std::string&>());
  return {};
}

Status read_value(Json& value, const KeyPath& at, bool& out) {
  if (!value.is_boolean()) return expected(at, "true or false", value);
  out = value.get<bool>();
  return {};
}

Status read_value(Json& value, const KeyPath& at, double& out) {
  if (!value.is_number()) return expected(at, "a number", value);
  out = value.get<double>();
  return {};
}

Status read_value(Json& value, const KeyPath& at, std::optional<double>& out) {
  if (value.is_null()) {
    out.reset();
    return {};
  }
  if (!value.is_number()) return expected(at, "a number or null", value);
  out = value.get<double>();
  return {};
}

// Integers must be written as plain digits: the parser gives those, and only those, the unsigned
// kind (a sign makes them signed, a fraction or exponent makes them floating point).
template <typename Unsigned>
  requires std::is_unsigned_v<Unsigned> && (!std::is_same_v<Unsigned, bool>)
Status read_value(Json& value, const KeyPath& at, Unsigned& out) {
  constexpr std::uint64_t kMax = std::numeric_limits<Unsigned>::max();
  if (value.is_number_unsigned() && value.get<std::uint64_t>() <= kMax) {
    out = static_cast<Unsigned>(value.get<std::uint64_t>());
    return {};
  }
  // Digits beyond 64 bits also arrive as floating point; those are only too large.
  const bool written_with_fraction =
      value.is_number_float() && std::abs(value.get<double>()) < 0x1p64;
  const std::string_view form = written_with_fraction ? " without fraction or exponent" : "";
  return expected(at, fmt::format("an integer from 0 to {}{}", kMax, form), value);
}

// In declaration order, not the order glimra offers the values in.
template <typename Enum>
std::string enum_choices() {
  std::string texts;
  for (Enum value : all_values<Enum>()) {
    if (!texts.empty()) texts += ", ";
    texts += to_text(value);
  }
  return "one of " + texts;
}

template <typename Enum>
Status read_enum_text(std::string_view text, const KeyPath& at, Enum& out) {
  const auto parsed = enum_from_text<Enum>(text);
  if (!parsed) {
    std::string quoted;
    append_json_string(quoted, text);
    return fail(at, fmt::format("unknown value {}; expected {}", quoted, enum_choices<Enum>()));
  }
  out = *parsed;
  return {};
}

// An enumeration is its text, or the single-member object {"text": null}: the form in which some
// encoders write an enumeration case without payload.
template <typename Enum>
  requires std::is_enum_v<Enum>
Status read_value(Json& value, const KeyPath& at, Enum& out) {
  if (value.is_string()) return read_enum_text(value.get_ref<const std::string&>(), at, out);
  if (value.is_object() && value.size() == 1 && value.begin().value().is_null()) {
    return read_enum_text(value.begin().key(), at, out);
  }
  return expected(at, enum_choices<Enum>(), value);
}

template <typename Element>
Status read_value(Json& value, const KeyPath& at, std::vector<Element>& out) {
  if (!value.is_array()) return expected(at, "an array", value);
  auto& elements = value.get_ref<Json::array_t&>();
  out.clear();
  out.resize(elements.size());
  for (std::size_t i = 0; i < elements.size(); ++i) {
    const KeyPath element_at{&at, {}, i};
    if (auto read = read_value(elements[i], element_at, out[i]); !read) return read;
  }
  return {};
}

// One key of a record: its name, whether the file must hold it, and how to read it.
template <typename Record>
struct Field {
  std::string_view key;
  Status (*read)(Json&, const KeyPath&, Record&);
  bool required = false;
};

// The Field of one key of the schema.
struct MakeField {
  template <auto member, settings_schema::KeyTraits traits = settings_schema::KeyTraits{}>
  static constexpr auto field(std::string_view key) {
    using Record = settings_schema::RecordOf<member>;
    return Field<Record>{key,
                         [](Json& value, const KeyPath& at, Record& record) {
                           return read_value(value, at, record.*member);
                         },
                         traits.required};
  }
};

template <typename Record, std::size_t N>
std::string key_list(const std::array<Field<Record>, N>& fields) {
  std::string out;
  for (const auto& f : fields) {
    if (!out.empty()) out += ", ";
    out += f.key;
  }
  return out;
}

// Reads the members present over the record's defaults. A key the record does not define fails;
// of a key given twice the parser has already kept the last.
template <typename Record, std::size_t N>
Status read_record(Json& value, const KeyPath& at, Record& out,
                   const std::array<Field<Record>, N>& fields) {
  if (!value.is_object()) return expected(at, "an object", value);
  std::array<bool, N> seen{};
  for (auto& [key, member] : value.get_ref<Json::object_t&>()) {
    const KeyPath member_at{&at, key};
    const auto found =
        std::ranges::find_if(fields, [&](const Field<Record>& f) { return f.key == key; });
    if (found == fields.end()) {
      return fail(member_at, fmt::format("unknown key; expected one of {}", key_list(fields)));
    }
    seen[static_cast<std::size_t>(found - fields.begin())] = true;
    if (auto read = found->read(member, member_at, out); !read) return read;
  }
  for (std::size_t i = 0; i < N; ++i) {
    if (fields[i].required && !seen[i]) {
      return fail(KeyPath{&at, fields[i].key}, "missing; this key is required");
    }
  }
  return {};
}

template <settings_schema::Record Record>
Status read_value(Json& value, const KeyPath& at, Record& out) {
  static constexpr auto kFields = settings_schema::Keys<Record>::template list<MakeField>();
  return read_record(value, at, out, kFields);
}

constexpr auto kSettingsFields = settings_schema::Keys<Settings>::list<MakeField>();

// The JSON reader's own description, without its "[json.exception.parse_error.101] " tag.
std::string parser_detail(const Json::exception& error) {
  std::string_view text = error.what();
  if (text.starts_with('[')) {
    const std::size_t end = text.find("] ");
    if (end != std::string_view::npos) text.remove_prefix(end + 2);
  }
  return std::string{text};
}

std::expected<Json, std::string> parse_document(std::string_view text) {
  try {
    return Json::parse(text);
  } catch (const Json::exception& error) {
    return std::unexpected(parser_detail(error));
  }
}

}  // namespace

std::string encode_settings(const Settings& settings) {
  std::string text = to_pretty_json_text(json_of(settings));
  text += '\n';
  return text;
}

std::expected<Settings, std::string> decode_settings(std::string_view text,
                                                     std::string_view path_for_messages) {
  return decode_settings_and_facts(text, path_for_messages).settings;
}

SettingsTextFacts inspect_settings_text(std::string_view text) {
  const Json document = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (document.is_discarded()) return {};
  return facts_of(document);
}

DecodedSettingsText decode_settings_and_facts(std::string_view text,
                                              std::string_view path_for_messages,
                                              CheckInLog check_in_log) {
  if (auto plain = decode_plain_settings(text, check_in_log)) return std::move(*plain);
  return decode_settings_in_full(text, path_for_messages, check_in_log);
}

DecodedSettingsText decode_settings_in_full(std::string_view text,
                                            std::string_view path_for_messages,
                                            CheckInLog check_in_log) {
  const auto invalid = [&](const std::string& detail) {
    return std::unexpected(
        fmt::format("invalid configuration in {}: {}", path_for_messages, detail));
  };
  auto document = parse_document(text);
  if (!document) return {invalid(document.error()), {}};
  const SettingsTextFacts facts = facts_of(*document);
  remove_legacy_content(*document);

  Settings settings;
  if (auto read = read_record(*document, KeyPath{}, settings, kSettingsFields); !read) {
    return {invalid(read.error()), facts};
  }
  if (auto valid = validate_settings(settings); !valid) {
    return {std::unexpected(std::move(valid.error())), facts};
  }
  // This reader only sees files the quick one doubts, so it keeps the log while reading and
  // drops it here: the caller gets the same value whichever reader took the file.
  if (check_in_log == CheckInLog::ValidateOnly) settings.awareness.checks = {};
  return {std::move(settings), facts};
}

}  // namespace glimra
