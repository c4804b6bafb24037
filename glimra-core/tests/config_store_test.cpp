/*
 * Loads, creates and replaces the settings file through ConfigStore, using real files, links, a
 * FIFO and folders. A test puts something at a path, calls load, load_or_initialise, save or
 * save_if_unchanged, and compares the bytes or names on disk with what encode_settings and the
 * naming rules give. Failures are matched by their message, and the tests of refused files and
 * conflicting saves also look at the disk, because a refusal must leave the earlier content in
 * place.
 */
#include "glimra/config_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "fifo_writer.h"
#include "glimra/settings_file.h"
#include "temp_folder.h"

namespace glimra {
namespace {

using testing::read_file;
using testing::TempFolder;
using testing::write_file;

// A current file (it has awareness) in another key order and spacing than glimra writes.
constexpr const char* kCurrentButUnusual =
    R"({"awareness":{"checks":[],"thresholdMinutes":45},  "tui":{"motion":"off"}})";

class ConfigStoreTest : public ::testing::Test {
 protected:
  TempFolder folder;
  // Names a file that does not exist yet; a test that needs one writes it first.
  std::filesystem::path path = folder / "config.json";
};

TEST_F(ConfigStoreTest, MissingFileIsCreatedWithTheDefaults) {
  const auto settings = ConfigStore::load_or_initialise(path);
  ASSERT_TRUE(settings) << settings.error();
  EXPECT_EQ(*settings, Settings{});
  EXPECT_EQ(read_file(path), encode_settings(Settings{}));
}

TEST_F(ConfigStoreTest, MissingFoldersAreCreated) {
  // Two levels are missing here, `a` and `a/b`, so creating just the direct parent would not be
  // enough.
  const auto nested = folder / "a/b/config.json";
  ASSERT_TRUE(ConfigStore::load_or_initialise(nested));
  EXPECT_EQ(read_file(nested), encode_settings(Settings{}));
}

TEST_F(ConfigStoreTest, EmptyPathHasNoParent) {
  const auto settings = ConfigStore::load_or_initialise("");
  ASSERT_FALSE(settings);
  EXPECT_EQ(settings.error(), "configuration path has no parent directory");
}

TEST_F(ConfigStoreTest, CurrentFileIsReturnedWithoutRewriting) {
  write_file(path, kCurrentButUnusual);
  const auto settings = ConfigStore::load_or_initialise(path);
  ASSERT_TRUE(settings) << settings.error();
  EXPECT_EQ(settings->awareness.thresholdMinutes, 45);
  EXPECT_EQ(settings->tui.motion, Motion::Off);
  // Comparing bytes, not settings, is what detects a rewrite: encoding the same value again would
  // change the key order and spacing.
  EXPECT_EQ(read_file(path), kCurrentButUnusual);
}

TEST_F(ConfigStoreTest, FileWithoutAwarenessOrWithLegacyContentIsRewrittenOnce) {
  // The first document has no awareness. The second has it, but still carries `routine`,
  // `counters` and a counter as its status source, so either reason alone is enough for a rewrite.
  const std::string legacy_documents[] = {
      R"({"tui": {"theme": "gruvbox"}})",
      R"({"routine": [1], "counters": {}, "awareness": {}, "macOS": {"statusItemSource": "counter:a"}})",
  };
  for (const auto& document : legacy_documents) {
    write_file(path, document);
    const auto settings = ConfigStore::load_or_initialise(path);
    ASSERT_TRUE(settings) << settings.error();
    EXPECT_EQ(read_file(path), encode_settings(*settings)) << document;
    // "counter:a" in the second document is turned into "day"; the first names no source and gets
    // "day" as the default.
    EXPECT_EQ(settings->macOS.statusItemSource, "day");
  }
}

TEST_F(ConfigStoreTest, InvalidFilesAreReportedAndLeftAlone) {
  struct Case {
    std::string text;
    std::string message;
  };
  // The first and third texts have no awareness, so they would be due for a rewrite if they were
  // valid. They show that the refusal comes before any rewriting.
  const Case cases[] = {
      {R"({"timeZone": "UTC"})", R"(timeZone currently must be "local")"},
      {R"({"macOS": {"accent": "red"}, "awareness": {}})", "macOS.accent is not supported"},
      {"{\"life\": {\"country\": \"\xff\"}}",
       "could not read " + path.string() + ": stream did not contain valid UTF-8"},
  };
  for (const auto& c : cases) {
    write_file(path, c.text);
    // Both functions must give the same message; load_or_initialise is the one that could also
    // write, so the file is compared after both have run.
    for (auto load : {&ConfigStore::load, &ConfigStore::load_or_initialise}) {
      const auto settings = load(path);
      ASSERT_FALSE(settings) << c.text;
      EXPECT_EQ(settings.error(), c.message);
    }
    EXPECT_EQ(read_file(path), c.text);
  }

  write_file(path, "{ not json");
  const auto settings = ConfigStore::load_or_initialise(path);
  ASSERT_FALSE(settings);
  // What follows the prefix is the parser's own wording, so only the part that names the file is
  // fixed.
  EXPECT_TRUE(settings.error().starts_with("invalid configuration in " + path.string() + ": "))
      << settings.error();
  EXPECT_EQ(read_file(path), "{ not json");
}

TEST_F(ConfigStoreTest, FolderInPlaceOfTheFileCannotBeRead) {
  std::filesystem::create_directory(path);
  const auto settings = ConfigStore::load(path);
  ASSERT_FALSE(settings);
  EXPECT_EQ(settings.error(), "could not read " + path.string() + ": Is a directory");
}

// Opening a FIFO would wait for a writer and reading a device might never end; both are
// refused before the first read, through a link too.
TEST_F(ConfigStoreTest, OnlyRegularFilesAreRead) {
  const testing::PulsedFifo fifo{folder / "fifo"};
  // The link's target is relative and is resolved from the folder that holds the link, not from
  // the working directory.
  std::filesystem::create_symlink("fifo", folder / "link");
  for (const std::filesystem::path& not_a_file : {folder / "fifo", folder / "link",
                                                 std::filesystem::path{"/dev/null"}}) {
    const auto settings = ConfigStore::load(not_a_file);
    ASSERT_FALSE(settings) << not_a_file;
    // The message names the path the caller gave, so for the link it shows `link` and not `fifo`.
    EXPECT_EQ(settings.error(), "could not read " + not_a_file.string() + ": not a regular file");
  }
}

TEST_F(ConfigStoreTest, RefusedSaveCreatesNothing) {
  Settings settings;
  settings.macOS.precision = 7;
  const auto saved = ConfigStore::save(path, settings);
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error(), "macOS.precision must be between 0 and 3");
  // Validation runs before anything is created: not even a temporary file or a missing settings
  // file appears.
  EXPECT_TRUE(folder.entries().empty());
}

// A folder in the place of the file makes the rename fail after the temporary file is complete,
// which leaves it behind under the name it was given.
TEST_F(ConfigStoreTest, TemporaryNamesSkipLeftovers) {
  std::filesystem::create_directory(path);
  write_file(path / "keep", "");
  // Temporary names are built as .config.json.<process id>.<counter>.tmp, so two processes saving
  // at once do not pick the same name.
  const std::string prefix = ".config.json." + std::to_string(::getpid()) + ".";

  const auto first = ConfigStore::save(path, Settings{});
  ASSERT_FALSE(first);
  EXPECT_TRUE(first.error().starts_with("could not replace " + path.string() + ": "));
  auto entries = folder.entries();
  // Takes out the folder standing in for the file, which leaves the temporary file as the single
  // entry.
  entries.erase("config.json");
  ASSERT_EQ(entries.size(), 1u);
  const std::string leftover = *entries.begin();
  ASSERT_TRUE(leftover.starts_with(prefix) && leftover.ends_with(".tmp")) << leftover;
  EXPECT_EQ(read_file(folder / leftover), encode_settings(Settings{}));

  // stoull stops at the dot before "tmp". The number is read from the name because the counter
  // carries on from one save to the next: if 17 was left over, the next save tries 18, finds it
  // taken and uses 19, leaving the content of 18 alone.
  const auto counter = std::stoull(leftover.substr(prefix.size()));
  write_file(folder / (prefix + std::to_string(counter + 1) + ".tmp"), "someone else's");
  ASSERT_FALSE(ConfigStore::save(path, Settings{}));
  EXPECT_TRUE(folder.entries().contains(prefix + std::to_string(counter + 2) + ".tmp"));
  EXPECT_EQ(read_file(folder / (prefix + std::to_string(counter + 1) + ".tmp")), "someone else's");
}

TEST_F(ConfigStoreTest, SaveKeepsTheFilePermissions) {
  ASSERT_TRUE(ConfigStore::save(path, Settings{}));
  ::chmod(path.c_str(), 0600);
  // The second save puts a new file in place of the old one, so the 0600 has to be carried over to
  // it.
  ASSERT_TRUE(ConfigStore::save(path, Settings{}));
  struct stat status{};
  ASSERT_EQ(::stat(path.c_str(), &status), 0);
  // The mask drops the file type bits that st_mode also holds and keeps the permission bits.
  EXPECT_EQ(status.st_mode & 07777, 0600u);
}

TEST_F(ConfigStoreTest, SaveIfUnchangedRefusesAnyOtherChange) {
  const Settings baseline;
  ASSERT_TRUE(ConfigStore::save(path, baseline));

  Settings other = baseline;
  other.awareness.checks.push_back({1.5, "day", "Terminal", std::nullopt});
  ASSERT_TRUE(ConfigStore::save(path, other));

  // `mine` and `other` change different fields. The save is still refused, since the whole value
  // is compared with the baseline and nothing is merged.
  Settings mine = baseline;
  mine.tui.theme = Theme::Gruvbox;
  const auto saved = ConfigStore::save_if_unchanged(path, mine, baseline);
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error(), kChangedExternally);
  EXPECT_EQ(ConfigStore::load(path), other);
}

TEST_F(ConfigStoreTest, SaveIfUnchangedIgnoresLayoutAndSavesOverAMissingFile) {
  // Spells out the value that kCurrentButUnusual decodes to; the fields absent from that text keep
  // their defaults.
  Settings baseline;
  baseline.awareness.thresholdMinutes = 45;
  baseline.tui.motion = Motion::Off;
  write_file(path, kCurrentButUnusual);  // the same value, written differently

  Settings mine = baseline;
  mine.tui.theme = Theme::Glimra;
  ASSERT_TRUE(ConfigStore::save_if_unchanged(path, mine, baseline));
  EXPECT_EQ(read_file(path), encode_settings(mine));

  std::filesystem::remove(path);
  // The arguments have changed places: `baseline` is now the value to write and `mine` the
  // expected one. A missing file has nothing to conflict with, so it is created.
  ASSERT_TRUE(ConfigStore::save_if_unchanged(path, baseline, mine));
  EXPECT_EQ(ConfigStore::load(path), baseline);
}

// A set gives a fixed order to compare, which directory_iterator does not promise. Names starting
// with a dot are included, so locks and temporary files show up.
std::set<std::string> names_in(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// A settings file linked in from elsewhere (a dotfiles repository) stays a link: the file it
// points to is replaced, with the temporary file and the lock beside it.
TEST_F(ConfigStoreTest, SaveReplacesTheFileALinkPointsTo) {
  std::filesystem::create_directory(folder / "dotfiles");
  std::filesystem::create_directory(folder / "settings");
  const auto target = folder / "dotfiles/glimra.json";
  const auto link = folder / "settings/config.json";
  std::filesystem::create_symlink("../dotfiles/glimra.json", link);

  Settings first;
  first.tui.theme = Theme::Gruvbox;
  ASSERT_TRUE(ConfigStore::save(link, first));  // a link to nothing yet: created through it
  Settings second = first;
  second.tui.motion = Motion::Off;
  ASSERT_TRUE(ConfigStore::save_if_unchanged(link, second, first));

  // Renaming over the link's own path would have put a regular file here and left the target out
  // of date.
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(read_file(target), encode_settings(second));
  EXPECT_EQ(names_in(folder / "settings"),
            std::set<std::string>{"config.json"});
  // The lock is named after the target, not the link, so writers arriving by either path share it.
  // It stays after the save; the temporary file does not.
  EXPECT_EQ(names_in(folder / "dotfiles"),
            (std::set<std::string>{"glimra.json", ".glimra.json.lock"}));
}

TEST_F(ConfigStoreTest, LinkThatLoopsIsNotReplaced) {
  // The link points to itself, so following it never reaches a file.
  std::filesystem::create_symlink("config.json", path);
  const auto saved = ConfigStore::save(path, Settings{});
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error(),
            "could not replace " + path.string() + ": Too many levels of symbolic links");
  // is_symlink looks at the link without following it, so it works on a loop too.
  EXPECT_TRUE(std::filesystem::is_symlink(path));
}

}  // namespace
}  // namespace glimra
