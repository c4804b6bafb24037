#include "commands/config_commands.h"

#include <cstdio>
#include <fmt/format.h>

#include "glimra/config_store.h"
#include "glimra/config_values.h"
#include "glimra/settings_file.h"
#include "glimra/settings_schema.h"
#include "glimra/utf8.h"
#include "system/process.h"
#include "system/standard_output.h"

namespace glimra {
namespace {

using Result = std::expected<void, std::string>;

Result write_to_stdout(std::string_view text) {
  if (auto written = write_standard_stream(stdout, text); !written) {
    return std::unexpected(fmt::format("could not write to standard output: {}", written.error()));
  }
  return {};
}

// Words separated by runs of Unicode white space; no quoting and no escapes.
std::vector<std::string> split_at_white_space(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  for (std::size_t offset = 0; offset < text.size();) {
    const auto decoded = decode_utf8_at(text, offset);
    const std::size_t length = decoded ? decoded->length : 1;
    if (decoded && is_unicode_white_space(decoded->value)) {
      if (!word.empty()) words.push_back(std::exchange(word, {}));
    } else {
      word.append(text.substr(offset, length));
    }
    offset += length;
  }
  if (!word.empty()) words.push_back(std::move(word));
  return words;
}

// An environment value that is set and valid UTF-8.
std::optional<std::string> unicode_variable(const Environment& environment, std::string_view name) {
  auto value = environment(name);
  if (value && !is_valid_utf8(*value)) return std::nullopt;
  return value;
}

// The readers of `config set` values, one per type of setting. Texts are stored as given,
// surrounding spaces included, and left to validation.
Result read_into(std::string& field, std::string_view /*key*/, std::string_view value) {
  field = value;
  return {};
}

// Empty text or "null" for no value.
Result read_into(std::optional<std::string>& field, std::string_view /*key*/,
                 std::string_view value) {
  if (value.empty() || value == "null") {
    field.reset();
  } else {
    field = std::string{value};
  }
  return {};
}

template <typename T>
Result set_from(T& field, std::expected<T, std::string> parsed) {
  if (!parsed) return std::unexpected(std::move(parsed.error()));
  field = *std::move(parsed);
  return {};
}

Result read_into(bool& field, std::string_view /*key*/, std::string_view value) {
  return set_from(field, parse_boolean(value));
}
Result read_into(double& field, std::string_view /*key*/, std::string_view value) {
  return set_from(field, parse_float(value));
}
Result read_into(std::optional<double>& field, std::string_view /*key*/, std::string_view value) {
  return set_from(field, parse_optional_float(value));
}
Result read_into(std::uint8_t& field, std::string_view /*key*/, std::string_view value) {
  return set_from(field, parse_u8(value));
}
Result read_into(std::uint16_t& field, std::string_view /*key*/, std::string_view value) {
  return set_from(field, parse_u16(value));
}
Result read_into(std::vector<Period>& field, std::string_view /*key*/, std::string_view value) {
  return set_from(field, parse_period_list(value));
}

// "monday or sunday", "full, reduced, or off": the texts in the order glimra offers them.
template <typename Enum>
std::string allowed_texts() {
  const auto entries = enum_entries<Enum>();
  if (entries.size() == 2) return fmt::format("{} or {}", entries[0].text, entries[1].text);
  std::string texts;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (i > 0) texts += ", ";
    if (i + 1 == entries.size()) texts += "or ";
    texts += entries[i].text;
  }
  return texts;
}

template <typename Enum>
  requires std::is_enum_v<Enum>
Result read_into(Enum& field, std::string_view key, std::string_view value) {
  const auto parsed = enum_from_text<Enum>(value);
  if (!parsed) return std::unexpected(fmt::format("{} must be {}", key, allowed_texts<Enum>()));
  field = *parsed;
  return {};
}

struct SettableKey {
  std::string key;
  Result (*apply)(Settings& settings, std::string_view key, std::string_view value);
};

// The keys of the schema that `config set` changes, in the file's order, and solar.location
// before the two coordinates it sets at once.
const std::vector<SettableKey>& settable_keys() {
  static const std::vector<SettableKey> keys = [] {
    std::vector<SettableKey> keys;
    settings_schema::for_each_setting([&]<typename Setting>(Setting, const std::string& dotted) {
      if constexpr (Setting::kTraits.settable) {
        if (dotted == "solar.latitude") {
          keys.push_back({"solar.location", [](Settings& settings, std::string_view,
                                               std::string_view value) {
                            return set_location(settings.solar, value);
                          }});
        }
        keys.push_back({dotted, [](Settings& settings, std::string_view key,
                                   std::string_view value) {
                          return read_into(Setting::in(settings), key, value);
                        }});
      }
    });
    return keys;
  }();
  return keys;
}

}  // namespace

Result config_path(const std::filesystem::path& path) {
  return write_to_stdout(path.string() + '\n');
}

Result config_show(const std::filesystem::path& path) {
  const auto settings = ConfigStore::load_or_initialise(path);
  if (!settings) return std::unexpected(settings.error());
  return write_to_stdout(encode_settings(*settings));
}

std::expected<std::vector<std::string>, std::string> editor_words(const Environment& environment,
                                                                  Platform platform) {
  std::optional<std::string> command = unicode_variable(environment, "VISUAL");
  if (!command) command = unicode_variable(environment, "EDITOR");
  if (!command) command = platform == Platform::Windows ? "notepad" : "vi";
  auto words = split_at_white_space(*command);
  if (words.empty()) return std::unexpected(std::string{"editor command is empty"});
  return words;
}

Result config_edit(const std::filesystem::path& path, const Environment& environment,
                   Platform platform) {
  // A missing file is created first, so that the editor opens a complete document. A file that
  // does not load is opened all the same: this is the command for repairing it. Only a folder,
  // a FIFO or the like is reported instead of handed to the editor.
  if (auto settings = ConfigStore::load_or_initialise(path); !settings) {
    std::error_code ignored;
    if (!std::filesystem::is_regular_file(path, ignored)) return std::unexpected(settings.error());
  }
  auto words = editor_words(environment, platform);
  if (!words) return std::unexpected(words.error());

  ProcessCommand editor{std::move(words->front()), {}, /*search_path=*/true};
  editor.arguments.assign(std::make_move_iterator(words->begin() + 1),
                          std::make_move_iterator(words->end()));
  editor.arguments.push_back(path.string());
  const auto status = run_in_foreground(editor);
  if (!status) return std::unexpected(status.error());
  if (!status->success()) return std::unexpected("editor exited with " + describe_exit_status(*status));

  // An edit that broke the file is reported now, not at the next start of glimra.
  if (auto reloaded = ConfigStore::load(path); !reloaded) return std::unexpected(reloaded.error());
  return {};
}

std::vector<std::string> config_set_keys() {
  std::vector<std::string> keys;
  for (const SettableKey& settable : settable_keys()) keys.push_back(settable.key);
  return keys;
}

Result apply_setting(Settings& settings, std::string_view key, std::string_view value) {
  for (const SettableKey& settable : settable_keys()) {
    if (settable.key == key) return settable.apply(settings, key, value);
  }
  return std::unexpected(fmt::format("unsupported setting {}", key));
}

Result config_set(const std::filesystem::path& path, std::string_view key,
                  std::string_view value) {
  const auto baseline = ConfigStore::load_or_initialise(path);
  if (!baseline) return std::unexpected(baseline.error());
  // The file must stay UTF-8, or the next load would refuse it and lock the user out.
  if (!is_valid_utf8(value)) return std::unexpected(fmt::format("{} must be valid UTF-8", key));
  Settings changed = *baseline;
  if (auto applied = apply_setting(changed, key, value); !applied) return applied;
  if (auto valid = validate_settings(changed); !valid) return valid;
  if (auto saved = ConfigStore::save_if_unchanged(path, changed, *baseline); !saved) return saved;
  return write_to_stdout(fmt::format("Updated {} in {}\n", key, path.string()));
}

}  // namespace glimra
