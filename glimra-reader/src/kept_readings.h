#pragma once

// What the reader keeps of each source between runs, in the cache folder: the window's
// occurrences of the file, or of each item of a vdir folder, under the identity of the file it
// read them from. When one item of a folder of thousands changes, only that item is read again,
// and a large file that did not change is not parsed at all.

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "glimra/local_time.h"

namespace glimra {

// One occurrence as the reader's document lists it: its JSON object, and what the list is
// sorted by.
struct ListedEvent {
  MillisInstant start;
  std::string title;
  std::string json;
  bool operator==(const ListedEvent&) const = default;
};

// Which version of a file was read: a file replaced by rename is another inode, one written in
// place another size or modification time, one whose time was set back another change time.
struct FileIdentity {
  std::uint64_t size = 0;
  std::int64_t modified_ns = 0;
  std::int64_t changed_ns = 0;
  std::uint64_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

// The identity of the file at `path`, following links; nothing when it cannot be looked at.
std::optional<FileIdentity> file_identity(const std::filesystem::path& path);
FileIdentity identity_of(const struct stat& status);

// A file modified this shortly before it was read may be written again within the same tick of
// the file system's clock (or its two seconds, on some) without its time changing: such a
// reading is not trusted again.
inline constexpr std::int64_t kSettleNanoseconds = 2'000'000'000;

// One file read: a file source's own file, or an item of a folder.
struct KeptUnit {
  std::string name;  // the item's file name; empty for a file source
  FileIdentity identity;
  MillisInstant read;  // when it was read
  std::optional<std::string> error;
  std::vector<ListedEvent> events;
  bool operator==(const KeptUnit&) const = default;

  // Whether this reading still stands for a file of `now_identity`.
  bool serves(const FileIdentity& now_identity) const;
};

struct KeptSource {
  std::string context;          // the window, zone, name and addresses the reading was made under
  MillisInstant read;           // when anything of the source was last read
  std::vector<KeptUnit> units;  // sorted by name
  bool operator==(const KeptSource&) const = default;
};

std::string encode_kept_source(const KeptSource& kept);

// Nothing when `text` is not what encode_kept_source writes (a file cut short, another version).
std::optional<KeptSource> decode_kept_source(std::string_view text);

// Where the reading of a source is kept: named by a hash of `identity` (its kind and place; an
// address's copy is already named by a hash, so no address is ever written in clear).
std::filesystem::path kept_source_file(const std::filesystem::path& folder,
                                       std::string_view identity);

// The kept reading when the file holds one made under `context`.
std::optional<KeptSource> load_kept_source(const std::filesystem::path& file,
                                           std::string_view context);

// Written to a temporary file (mode 0600) and renamed, the folder made 0700; a failure only
// costs the next run a reading.
void keep_source(const std::filesystem::path& file, const KeptSource& kept);

}  // namespace glimra
