/*
 * Turns what was read of a source into tab-separated text and back, stores it in a file named by a
 * hash, and decides whether a kept reading may still stand for a file. The text is one header
 * line, then a U line for each unit followed by the E lines of its events, so an event belongs to
 * the last unit before it. keep_source encodes and writes; load_kept_source reads, decodes and
 * compares the context. A line that does not decode gives up the whole source, not just its unit.
 */
#include "kept_readings.h"

#include <fmt/format.h>
#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <functional>

#include "glimra/private_file.h"
#include "glimra/tab_fields.h"

namespace glimra {
namespace {

// The first field of the first line: another layout is another name, never misread.
constexpr std::string_view kLayout = "glimra-readings-1";

// from_chars takes no leading space or plus sign and reports a number out of range, and the end
// check refuses leftovers: "12" gives 12, while "12x", "" and, for an unsigned Number, "-1" give
// nothing.
template <typename Number>
std::optional<Number> read_number(std::string_view field) {
  Number value{};
  const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
  if (error != std::errc{} || end != field.data() + field.size()) return std::nullopt;
  return value;
}

// Keeps empty fields, a last one too: a line that ends in a tab gives an empty field after it. The
// decoder counts on that, since a unit without an error is written so. The views point into
// `line`, whose characters must outlive them.
std::vector<std::string_view> split_tabs(std::string_view line) {
  std::vector<std::string_view> fields;
  for (std::size_t at = 0;;) {
    const std::size_t tab = line.find('\t', at);
    fields.push_back(line.substr(at, tab == std::string_view::npos ? tab : tab - at));
    if (tab == std::string_view::npos) return fields;
    at = tab + 1;
  }
}

std::optional<MillisInstant> read_instant(std::string_view field) {
  const auto count = read_number<std::int64_t>(field);
  if (!count) return std::nullopt;
  return MillisInstant{std::chrono::milliseconds{*count}};
}

std::string instant_text(MillisInstant instant) {
  return std::to_string(instant.time_since_epoch().count());
}

std::int64_t nanoseconds_of(const struct timespec& time) {
  return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

}  // namespace

std::optional<FileIdentity> file_identity(const std::filesystem::path& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return std::nullopt;
  return identity_of(status);
}

FileIdentity identity_of(const struct stat& status) {
  return FileIdentity{.size = static_cast<std::uint64_t>(status.st_size),
                      .modified_ns = nanoseconds_of(status.st_mtim),
                      .changed_ns = nanoseconds_of(status.st_ctim),
                      .inode = static_cast<std::uint64_t>(status.st_ino)};
}

bool KeptUnit::serves(const FileIdentity& now_identity) const {
  // The read time is widened from milliseconds to compare with the file's nanoseconds. For a file
  // modified at 10 s, a reading made at 11.999 s does not serve and one made at 12 s does, with
  // the identity equal in both cases.
  const std::int64_t read_ns =
      std::chrono::duration_cast<std::chrono::nanoseconds>(read.time_since_epoch()).count();
  return identity == now_identity && identity.modified_ns + kSettleNanoseconds <= read_ns;
}

std::string encode_kept_source(const KeptSource& kept) {
  std::string out{kLayout};
  out += '\t';
  append_field_text(out, kept.context);
  out += '\t' + instant_text(kept.read) + '\n';
  // Units are written in the order given and decoding appends them, so their sorting by name
  // survives the round trip.
  for (const KeptUnit& unit : kept.units) {
    out += "U\t";
    append_field_text(out, unit.name);
    out += fmt::format("\t{}\t{}\t{}\t{}\t{}\t", unit.identity.size, unit.identity.modified_ns,
                       unit.identity.changed_ns, unit.identity.inode, instant_text(unit.read));
    // The '=' tells an error with an empty text from no error at all: a lone "=" against an empty
    // last field.
    if (unit.error) {
      out += '=';
      append_field_text(out, *unit.error);
    }
    out += '\n';
    for (const ListedEvent& event : unit.events) {
      out += "E\t" + instant_text(event.start) + '\t';
      append_field_text(out, event.title);
      out += '\t';
      append_field_text(out, event.json);
      out += '\n';
    }
  }
  return out;
}

std::optional<KeptSource> decode_kept_source(std::string_view text) {
  KeptSource kept;
  bool first = true;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    if (end == std::string_view::npos) return std::nullopt;  // cut short
    const auto fields = split_tabs(text.substr(0, end));
    // The fields stay valid: this moves only the start of the view, not the characters they point
    // to.
    text.remove_prefix(end + 1);
    if (first) {
      first = false;
      if (fields.size() != 3 || fields[0] != kLayout) return std::nullopt;
      auto context = read_field_text(fields[1]);
      const auto read = read_instant(fields[2]);
      if (!context || !read) return std::nullopt;
      kept.context = std::move(*context);
      kept.read = *read;
    } else if (fields[0] == "U" && fields.size() == 8) {
      auto name = read_field_text(fields[1]);
      const auto size = read_number<std::uint64_t>(fields[2]);
      const auto modified = read_number<std::int64_t>(fields[3]);
      const auto changed = read_number<std::int64_t>(fields[4]);
      const auto inode = read_number<std::uint64_t>(fields[5]);
      const auto read = read_instant(fields[6]);
      std::optional<std::string> error;
      if (!fields[7].empty()) {
        if (fields[7].front() != '=') return std::nullopt;
        error = read_field_text(fields[7].substr(1));
        if (!error) return std::nullopt;
      }
      if (!name || !size || !modified || !changed || !inode || !read) return std::nullopt;
      kept.units.push_back({.name = std::move(*name),
                            .identity = {.size = *size,
                                         .modified_ns = *modified,
                                         .changed_ns = *changed,
                                         .inode = *inode},
                            .read = *read,
                            .error = std::move(error),
                            .events = {}});
    } else if (fields[0] == "E" && fields.size() == 4 && !kept.units.empty()) {
      const auto start = read_instant(fields[1]);
      auto title = read_field_text(fields[2]);
      auto json = read_field_text(fields[3]);
      if (!start || !title || !json) return std::nullopt;
      kept.units.back().events.push_back(
          {.start = *start, .title = std::move(*title), .json = std::move(*json)});
    } else {
      return std::nullopt;
    }
  }
  // An empty text never enters the loop and has no header, so it is no reading; a header alone is
  // one without units.
  if (first) return std::nullopt;
  return kept;
}

std::filesystem::path kept_source_file(const std::filesystem::path& folder,
                                       std::string_view identity) {
  // Padded to 16 hex digits, so a hash of 0xab gives 00000000000000ab.txt.
  return folder / fmt::format("{:016x}.txt", std::hash<std::string_view>{}(identity));
}

std::optional<KeptSource> load_kept_source(const std::filesystem::path& file,
                                           std::string_view context) {
  const auto text = read_whole_file(file);
  if (!text) return std::nullopt;
  auto kept = decode_kept_source(*text);
  // A reading made under another context may hold the occurrences of another window or zone, so it
  // counts as none, just like a file that cannot be read or decoded.
  if (!kept || kept->context != context) return std::nullopt;
  return kept;
}

void keep_source(const std::filesystem::path& file, const KeptSource& kept) {
  replace_private_file(file, encode_kept_source(kept));
}

}  // namespace glimra
