/*
 * Turns the text of the calendar settings into checked settings and back, and turns a single
 * calendar entry into the sources it stands for. Reading goes over the text twice: nlohmann's
 * parser settles whether it is JSON, then NodeReader builds a tree of Nodes that know their lines,
 * and read_settings and read_entry check that tree. NodeReader skips most syntax checks, so it
 * must run only on text that has passed the first step. The first fault ends the reading and comes
 * back as a text that starts with its line. Parsing never looks at the disk; that is left to
 * resolve_calendar_entry, and there only for entries with a path.
 */
#include "glimra/calendar_settings.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <system_error>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "glimra/json_text.h"
#include "calendar_paths.h"

namespace glimra {
namespace {

// A JSON value with the line it starts on. nlohmann's values forget where they came from, and a
// hand-edited file's faults must name their line, so the text (already known to be JSON) is read
// again into these.
struct Member;
// The kind decides which field is filled: members for an Object, items for an Array, token for the
// rest. Members keep the order of the text and also keep repeated keys, which a nlohmann object
// would merge, so that a key given twice can be reported.
struct Node {
  enum class Kind { Object, Array, String, Number, Literal };
  Kind kind = Kind::Literal;
  int line = 1;
  std::string token;  // String: decoded; Number and Literal: as written
  std::vector<Member> members;  // a pair would need Node complete here
  std::vector<Node> items;
};
struct Member {
  std::string key;
  Node value;
};

// calendars.json is four levels deep; anything much deeper is not one, and reading it must not
// run the stack out.
constexpr int kMaxDepth = 32;

// Walks the text once, with at_ as the next byte to read and line_ as the line that byte is on.
// The text is only viewed, so it must outlive the reader.
class NodeReader {
 public:
  explicit NodeReader(std::string_view text) : text_(text) {
    // A byte order mark is three bytes long; nlohmann's parser skips it too, so such a text gets
    // this far.
    if (text_.starts_with("\xEF\xBB\xBF")) at_ = 3;
  }

  std::expected<Node, std::string> read() { return value(0); }

 private:
  void skip_space() {
    while (at_ < text_.size()) {
      const char c = text_[at_];
      // Counting line feeds here is enough: JSON allows a raw line feed only between tokens, and
      // inside a string it must be written as an escape.
      if (c == '\n') ++line_;
      if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return;
      ++at_;
    }
  }

  std::string string_token() {
    const std::size_t start = at_++;
    while (at_ < text_.size() && text_[at_] != '"') at_ += text_[at_] == '\\' ? 2 : 1;
    ++at_;
    // The slice still has both its quotes, which makes it a complete JSON text, so nlohmann
    // decodes the escapes. The scan steps over a backslash together with the byte after it, so an
    // escaped quote does not end the string.
    return nlohmann::json::parse(text_.substr(start, at_ - start)).get<std::string>();
  }

  // Reads one value and calls itself for nested ones with depth raised by one. It leaves at_ just
  // behind the value.
  std::expected<Node, std::string> value(int depth) {
    skip_space();
    Node node;
    // Taken after the space is skipped, so this is the line of the value itself. For a member
    // whose value stands below its key, faults name the value's line.
    node.line = line_;
    if (depth > kMaxDepth) return std::unexpected(fmt::format("line {}: nested too deeply", line_));
    const char c = text_[at_];
    if (c == '{' || c == '[') {
      node.kind = c == '{' ? Node::Kind::Object : Node::Kind::Array;
      const char close = c == '{' ? '}' : ']';
      ++at_;
      skip_space();
      while (text_[at_] != close) {
        // Commas and colons are stepped over without a complaint, because the first parse has
        // already proved that they are where they belong.
        if (text_[at_] == ',') ++at_;
        skip_space();
        std::string key;
        if (node.kind == Node::Kind::Object) {
          key = string_token();
          skip_space();
          ++at_;  // the colon
        }
        auto item = value(depth + 1);
        if (!item) return item;
        if (node.kind == Node::Kind::Object) {
          node.members.push_back(Member{std::move(key), std::move(*item)});
        } else {
          node.items.push_back(std::move(*item));
        }
        skip_space();
      }
      ++at_;
      return node;
    }
    if (c == '"') {
      node.kind = Node::Kind::String;
      node.token = string_token();
      return node;
    }
    // What is left is a number, true, false or null, and the set below holds the characters these
    // are made of. The token ends at the first other character, such as a comma, a bracket or a
    // space.
    const std::size_t start = at_;
    while (at_ < text_.size() && std::string_view{"-+.eE0123456789truefalsn"}.find(text_[at_]) !=
                                     std::string_view::npos) {
      ++at_;
    }
    // The first character is enough to tell them apart, as a JSON number starts with a minus sign
    // or a digit.
    node.kind = (c == '-' || (c >= '0' && c <= '9')) ? Node::Kind::Number : Node::Kind::Literal;
    node.token = std::string{text_.substr(start, at_ - start)};
    return node;
  }

  std::string_view text_;
  std::size_t at_ = 0;
  int line_ = 1;
};

std::string json_quoted(std::string_view text) {
  std::string out;
  append_json_string(out, text);
  return out;
}

std::unexpected<std::string> fault(const Node& at, std::string_view what) {
  return std::unexpected(fmt::format("line {}: {}", at.line, what));
}

// The parser's own words, placed on the line it names ("... at line 3, column 5: detail").
std::string syntax_fault(const nlohmann::json::parse_error& error, std::string_view text) {
  const std::string_view message = error.what();
  int line = 1 + static_cast<int>(std::count(
                     text.begin(), text.begin() + static_cast<std::ptrdiff_t>(std::min(
                                                      text.size(), error.byte > 0 ? error.byte - 1 : 0)),
                     '\n'));
  std::string_view detail = message;
  if (const std::size_t at = message.find("at line "); at != std::string_view::npos) {
    // Skips the 8 characters of "at line "; from_chars then reads digits up to the comma and
    // overwrites the counted line.
    const char* first = message.data() + at + 8;
    std::from_chars(first, message.data() + message.size(), line);
    if (const std::size_t colon = message.find(": ", at); colon != std::string_view::npos) {
      detail = message.substr(colon + 2);
    }
  } else if (const std::size_t end = message.find("] "); end != std::string_view::npos) {
    // Without a position, only the bracketed exception name at the front is cut off.
    detail = message.substr(end + 2);
  }
  return fmt::format("line {}: {}", line, detail);
}

std::expected<std::string, std::string> text_member(const std::string& key, const Node& node) {
  if (node.kind != Node::Kind::String || node.token.empty()) {
    return fault(node, fmt::format("\"{}\" must be a text that is not empty", key));
  }
  return node.token;
}

// Only `text` is folded to lower case, and only its ASCII letters, so `prefix` must be given in
// lower case.
bool starts_with_any_case(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  return std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
    return a == (b >= 'A' && b <= 'Z' ? static_cast<char>(b - 'A' + 'a') : b);
  });
}

bool is_address(std::string_view url) {
  for (std::string_view scheme : {"https://", "http://", "webcal://"}) {
    // The size check refuses a scheme with nothing behind it.
    if (starts_with_any_case(url, scheme) && url.size() > scheme.size()) return true;
  }
  return false;
}

std::expected<bool, std::string> flag_member(const std::string& key, const Node& node) {
  // null is a Literal as well, so the token has to be compared too. A quoted "true" is a String
  // and is refused.
  if (node.kind != Node::Kind::Literal || (node.token != "true" && node.token != "false")) {
    return fault(node, fmt::format("\"{}\" must be true or false", key));
  }
  return node.token == "true";
}

std::expected<int, std::string> minutes_member(const std::string& key, const Node& node, int least,
                                               int most) {
  int minutes = 0;
  const char* end = node.token.data() + node.token.size();
  const auto [stop, error] = std::from_chars(node.token.data(), end, minutes);
  // The whole token must be used up: for 30.5 or 3e1, from_chars stops at the dot or the e, and
  // the value is refused. A number too large for int sets the error instead of wrapping around.
  if (node.kind != Node::Kind::Number || error != std::errc{} || stop != end || minutes < least ||
      minutes > most) {
    return fault(node,
                 fmt::format("\"{}\" must be a whole number from {} to {}", key, least, most));
  }
  return minutes;
}

std::expected<CalendarEntry, std::string> read_entry(const Node& node) {
  if (node.kind != Node::Kind::Object) {
    return fault(node, "each calendar is an object with \"path\" or \"url\"");
  }
  CalendarEntry entry;
  std::map<std::string, bool> seen;
  for (const auto& [key, value] : node.members) {
    // Looking a key up in the map adds it as false, so only a second appearance finds true.
    if (seen[key]) return fault(value, fmt::format("{} appears twice", json_quoted(key)));
    seen[key] = true;
    if (key == "path" || key == "url" || key == "name") {
      auto text = text_member(key, value);
      // The text already carries its line, so it is passed on without a second prefix.
      if (!text) return std::unexpected(text.error());
      if (key == "url" && !is_address(*text)) {
        // The address itself is a secret: the message never repeats it.
        return fault(value, "\"url\" must start with https://, http:// or webcal://");
      }
      (key == "path" ? entry.path : key == "url" ? entry.url : entry.name) = std::move(*text);
    } else if (key == "me") {
      if (value.kind != Node::Kind::Array) return fault(value, "\"me\" must be a list of addresses");
      for (const Node& item : value.items) {
        auto text = text_member("me", item);
        if (!text) return std::unexpected(text.error());
        entry.me.push_back(std::move(*text));
      }
    } else {
      return fault(value, fmt::format("unknown key {}", json_quoted(key)));
    }
  }
  // Checked after the loop because the keys may come in any order. Exactly one of the two is set
  // in an entry that is returned, which resolve_calendar_entry builds on.
  if (entry.path && entry.url) return fault(node, "a calendar has \"path\" or \"url\", not both");
  if (!entry.path && !entry.url) return fault(node, "a calendar needs \"path\" or \"url\"");
  return entry;
}

std::expected<CalendarSettings, std::string> read_settings(const Node& root) {
  if (root.kind != Node::Kind::Object) {
    return fault(root, "expected an object such as {\"calendars\": []}");
  }
  // Starts from the defaults, so a key that is left out keeps its default value. An empty object
  // is therefore valid.
  CalendarSettings settings;
  std::map<std::string, bool> seen;
  for (const auto& [key, value] : root.members) {
    if (seen[key]) return fault(value, fmt::format("{} appears twice", json_quoted(key)));
    seen[key] = true;
    if (key == "calendars") {
      if (value.kind != Node::Kind::Array) return fault(value, "\"calendars\" must be a list");
      for (const Node& item : value.items) {
        auto entry = read_entry(item);
        if (!entry) return std::unexpected(entry.error());
        settings.calendars.push_back(std::move(*entry));
      }
    } else if (key == "allDayEvents" || key == "hideTitles") {
      auto flag = flag_member(key, value);
      if (!flag) return std::unexpected(flag.error());
      (key == "allDayEvents" ? settings.all_day_events : settings.hide_titles) = *flag;
    } else if (key == "refreshMinutes") {
      auto minutes = minutes_member(key, value, kMinRefreshMinutes, kMaxRefreshMinutes);
      if (!minutes) return std::unexpected(minutes.error());
      settings.refresh_minutes = *minutes;
    } else if (key == "nextEventMinutes") {
      auto minutes = minutes_member(key, value, kMinNextEventMinutes, kMaxNextEventMinutes);
      if (!minutes) return std::unexpected(minutes.error());
      settings.next_event_minutes = *minutes;
    } else {
      return fault(value, fmt::format("unknown key {}", json_quoted(key)));
    }
  }
  return settings;
}

// --- resolving an entry -------------------------------------------------------------------

std::filesystem::path expand_home(const std::string& path, const std::filesystem::path& home) {
  if (path == "~") return home;
  // Only the user's own home is expanded; a form such as ~name/x stays as written.
  if (path.starts_with("~/")) return home / path.substr(2);
  return path;
}

bool is_glob(std::string_view path) { return path.find_first_of("*?[") != std::string_view::npos; }

bool has_ics_extension(const std::filesystem::path& path) {
  const std::string extension = path.extension().string();
  // The size check turns the prefix test into a comparison of the whole extension: .ICS passes,
  // .icsx does not.
  return extension.size() == 4 && starts_with_any_case(extension, ".ics");
}

// The first line of a vdir collection's `displayname` file, without surrounding space.
std::string display_name(const std::filesystem::path& folder) {
  std::string line = read_display_name_file(folder);
  // With no line end in the text, find_first_of gives npos, the largest value, and min keeps the
  // full size.
  line.resize(std::min(line.size(), line.find_first_of("\r\n")));
  const std::size_t first = line.find_first_not_of(" \t");
  // A blank first line counts as no name, and source_at then falls back to the folder's own name.
  if (first == std::string::npos) return {};
  return line.substr(first, line.find_last_not_of(" \t") - first + 1);
}

std::string last_name(const std::filesystem::path& path) {
  std::filesystem::path clean = path.lexically_normal();
  // A path such as a/b/ keeps its final slash when normalised and has no file name; its parent a/b
  // then yields b.
  if (!clean.has_filename()) clean = clean.parent_path();
  return clean.filename().string();
}

// The host of an address, without a user name, password or port: what the listing may show.
std::string address_host(std::string_view address) {
  // Needs an address with "://" in it, or the offset would be meaningless. The order of the cuts
  // matters: the path goes first, so that an @ in it is not taken for the end of a user name, and
  // the user part goes before the port, because a password follows a colon too. From u:p@host:80/a
  // this leaves host.
  std::string_view rest = address.substr(address.find("://") + 3);
  rest = rest.substr(0, rest.find_first_of("/?#"));
  if (const std::size_t at = rest.rfind('@'); at != std::string_view::npos) rest.remove_prefix(at + 1);
  if (!rest.starts_with('[')) rest = rest.substr(0, rest.find(':'));
  return std::string{rest};
}

std::optional<CalendarSource> source_at(const std::filesystem::path& path, const CalendarEntry& entry,
                                        bool only_ics_files) {
  std::error_code error;
  // The overload with an error code does not throw. A missing or unreadable path is neither a
  // folder nor a regular file, so it gives no source. Symbolic links are followed.
  const auto status = std::filesystem::status(path, error);
  CalendarSource source;
  source.location = path;
  source.me = entry.me;
  if (std::filesystem::is_directory(status)) {
    source.kind = CalendarKind::Folder;
    source.name = entry.name ? *entry.name : display_name(path);
    if (source.name.empty()) source.name = last_name(path);
    return source;
  }
  if (!std::filesystem::is_regular_file(status)) return std::nullopt;
  // A pattern may match all sorts of files, so its matches need the .ics extension; a file named
  // directly is taken whatever its extension.
  if (only_ics_files && !has_ics_extension(path)) return std::nullopt;
  source.kind = CalendarKind::File;
  source.name = entry.name ? *entry.name : path.stem().string();
  return source;
}

}  // namespace

std::expected<CalendarSettings, std::string> parse_calendar_settings(std::string_view text) {
  try {
    // Only to learn whether the text is JSON at all, and the parser's words if it is not.
    const nlohmann::json checked = nlohmann::json::parse(text);
  } catch (const nlohmann::json::parse_error& error) {
    return std::unexpected(syntax_fault(error, text));
  } catch (const nlohmann::json::exception& error) {
    return std::unexpected(fmt::format("line 1: {}", error.what()));
  }
  auto root = NodeReader{text}.read();
  if (!root) return std::unexpected(root.error());
  return read_settings(*root);
}

// Uses ordered_json, so that keys are written in the order they are set here and not sorted by
// name.
std::string encode_calendar_settings(const CalendarSettings& settings) {
  nlohmann::ordered_json calendars = nlohmann::ordered_json::array();
  for (const CalendarEntry& entry : settings.calendars) {
    nlohmann::ordered_json item = nlohmann::ordered_json::object();
    if (entry.path) item["path"] = *entry.path;
    if (entry.url) item["url"] = *entry.url;
    if (entry.name) item["name"] = *entry.name;
    if (!entry.me.empty()) item["me"] = entry.me;
    calendars.push_back(std::move(item));
  }
  nlohmann::ordered_json document = nlohmann::ordered_json::object();
  document["calendars"] = std::move(calendars);
  document["allDayEvents"] = settings.all_day_events;
  document["refreshMinutes"] = settings.refresh_minutes;
  const CalendarSettings defaults;
  // The last two settings are written only when they differ from the defaults. Reading the text
  // again gives the same values, as read_settings starts from those defaults.
  if (settings.next_event_minutes != defaults.next_event_minutes) {
    document["nextEventMinutes"] = settings.next_event_minutes;
  }
  if (settings.hide_titles != defaults.hide_titles) document["hideTitles"] = settings.hide_titles;
  return to_pretty_json_text(document) + '\n';
}

std::string redact_calendar_address(std::string_view address) {
  const bool webcal = starts_with_any_case(address, "webcal://");
  const std::size_t scheme_end = address.find("://");
  const std::string scheme =
      webcal || scheme_end == std::string_view::npos ? "https" : std::string{address.substr(0, scheme_end)};
  // With no scheme there is no host to pick out, so nothing of the text is shown.
  if (scheme_end == std::string_view::npos) return "https://\u2026";
  return fmt::format("{}://{}/\u2026", scheme, address_host(address));
}

std::filesystem::path calendar_settings_path(const std::filesystem::path& settings_path) {
  // The calendars live in the same folder as the settings file, wherever that is.
  return settings_path.parent_path() / "calendars.json";
}

std::vector<CalendarSource> resolve_calendar_entry(const CalendarEntry& entry,
                                                   const std::filesystem::path& home) {
  if (entry.url) {
    std::string address = *entry.url;
    if (starts_with_any_case(address, "webcal://")) address = "https://" + address.substr(9);
    std::string name = entry.name ? *entry.name : address_host(address);
    CalendarSource source;
    source.kind = CalendarKind::Address;
    source.address = std::move(address);
    source.name = std::move(name);
    source.me = entry.me;
    return {std::move(source)};
  }
  if (!entry.path) return {};
  const std::filesystem::path path = expand_home(*entry.path, home);
  std::vector<CalendarSource> sources;
  if (!is_glob(path.string())) {
    // A path that does not exist gives an empty list, not an error.
    if (auto source = source_at(path, entry, false)) sources.push_back(std::move(*source));
    return sources;
  }
  for (const std::filesystem::path& match : expand_path_glob(path)) {
    // The matches come sorted, so the sources keep a steady order between runs. A name set on the
    // entry goes to each of them.
    if (auto source = source_at(match, entry, true)) sources.push_back(std::move(*source));
  }
  return sources;
}

std::string_view calendar_kind_text(CalendarKind kind) {
  switch (kind) {
    case CalendarKind::File: return "file";
    case CalendarKind::Folder: return "folder";
    case CalendarKind::Address: return "address";
  }
  // Reached only by a value outside the enumeration.
  return "file";
}

}  // namespace glimra
