#include "commands/config_commands.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fmt/format.h>

#include "glimra/config_values.h"
#include "glimra/config_store.h"
#include "glimra/settings_file.h"
#include "glimra/utf8.h"
#include "system/process.h"

namespace glimra {
namespace {

using Result = std::expected<void, std::string>;

Result write_to_stdout(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  if (std::fflush(stdout) != 0) {
    return std::unexpected(fmt::format("could not write to standard output: {}",
                                       std::strerror(errno)));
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

Result set_text(std::string& field, std::string_view value) {
  field = value;
  return {};
}

template <typename Enum>
Result set_enum(Enum& field, std::string_view value, std::string_view message) {
  const auto parsed = enum_from_text<Enum>(value);
  if (!parsed) return std::unexpected(std::string{message});
  field = *parsed;
  return {};
}

template <typename T>
Result set_from(T& field, std::expected<T, std::string> parsed) {
  if (!parsed) return std::unexpected(std::move(parsed.error()));
  field = *std::move(parsed);
  return {};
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

Result apply_setting(Settings& settings, std::string_view key, std::string_view value) {
  if (key == "day.start") return set_text(settings.day.start, value);
  if (key == "day.end") return set_text(settings.day.end, value);
  if (key == "week.startsOn") {
    return set_enum(settings.week.startsOn, value, "week.startsOn must be monday or sunday");
  }
  if (key == "quarter.cycle") {
    return set_enum(settings.quarter.cycle, value, "quarter.cycle must be calendar or japanFiscal");
  }
  if (key == "solar.enabled") return set_from(settings.solar.enabled, parse_boolean(value));
  if (key == "solar.latitude") return set_from(settings.solar.latitude, parse_optional_float(value));
  if (key == "solar.longitude") {
    return set_from(settings.solar.longitude, parse_optional_float(value));
  }
  if (key == "solar.location") return set_location(settings.solar, value);
  if (key == "life.birthDate") {
    if (value.empty() || value == "null") {
      settings.life.birthDate.reset();
    } else {
      settings.life.birthDate = std::string{value};
    }
    return {};
  }
  if (key == "life.country") return set_text(settings.life.country, value);
  if (key == "life.expectancyYears") {
    return set_from(settings.life.expectancyYears, parse_float(value));
  }
  if (key == "visible") return set_from(settings.visible, parse_period_list(value));
  if (key == "macOS.accent") return set_text(settings.macOS.accent, value);
  if (key == "macOS.precision") return set_from(settings.macOS.precision, parse_u8(value));
  if (key == "macOS.showRemaining") {
    return set_from(settings.macOS.showRemaining, parse_boolean(value));
  }
  if (key == "macOS.statusItemSource") return set_text(settings.macOS.statusItemSource, value);
  if (key == "tui.theme") {
    return set_enum(settings.tui.theme, value,
                    "tui.theme must be auto, glimra, color, catppuccin, tokyoNight, gruvbox, or "
                    "monochrome");
  }
  if (key == "tui.motion") {
    return set_enum(settings.tui.motion, value, "tui.motion must be full, reduced, or off");
  }
  if (key == "awareness.thresholdMinutes") {
    return set_from(settings.awareness.thresholdMinutes, parse_u16(value));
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
