/*
 * Checks how old settings are carried over: the legacy JSON text is rewritten in a sorted,
 * indented form, and a legacy file is copied to the default settings path while that path is being
 * resolved. The text tests call the converter directly and take nullopt as its way of giving up.
 * The file tests share a fixture that makes a temporary home folder, passes it as HOME in a fixed
 * environment, and inspects the disk after resolving. Resolving is expected to return the settings
 * path whether or not a copy was made, so only the files show what happened.
 */
#include "system/legacy_settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "fifo_writer.h"

namespace glimra {
namespace {

namespace fs = std::filesystem;

TEST(ConvertLegacySettingsText, SortsKeysAndRenamesTheSystemAccentOnly) {
  // Keys are out of order at both levels (version before macOS, b before a), and "system" occurs
  // twice: as macOS.accent, which is renamed, and as tui.theme, which is not.
  const std::string_view legacy =
      R"({"version":1,"macOS":{"accent":"system","precision":2},"routine":{"b":true,"a":"x"},)"
      R"("life":{"expectancyYears":84.0,"birthDate":null},"visible":["week","day"],)"
      R"("awareness":{"checks":[],"collapsedSources":[],"extra":{}},"tui":{"theme":"system"}})";
  // Arrays keep their order, so "week" stays before "day" although the keys around them are
  // sorted. Empty arrays and objects stay on one line, 84.0 keeps its fraction, and no newline
  // follows the last brace.
  const std::string_view converted =
      "{\n"
      "  \"awareness\": {\n"
      "    \"checks\": [],\n"
      "    \"collapsedSources\": [],\n"
      "    \"extra\": {}\n"
      "  },\n"
      "  \"life\": {\n"
      "    \"birthDate\": null,\n"
      "    \"expectancyYears\": 84.0\n"
      "  },\n"
      "  \"macOS\": {\n"
      "    \"accent\": \"glimra\",\n"
      "    \"precision\": 2\n"
      "  },\n"
      "  \"routine\": {\n"
      "    \"a\": \"x\",\n"
      "    \"b\": true\n"
      "  },\n"
      "  \"tui\": {\n"
      "    \"theme\": \"system\"\n"
      "  },\n"
      "  \"version\": 1,\n"
      "  \"visible\": [\n"
      "    \"week\",\n"
      "    \"day\"\n"
      "  ]\n"
      "}";
  EXPECT_EQ(convert_legacy_settings_text(legacy), converted);
}

TEST(ConvertLegacySettingsText, CopiesAnyOtherJsonAsItIs) {
  struct Case {
    std::string_view legacy;
    std::string_view converted;
  };
  // The first five rows each miss the rename by one condition: the value's case, another value, an
  // array instead of a string, an accent outside macOS, and the key's case. The rest show that the
  // top level need not be an object and that non-ASCII text is not turned into escapes.
  const Case cases[] = {
      {R"({"macOS":{"accent":"System"}})", "{\n  \"macOS\": {\n    \"accent\": \"System\"\n  }\n}"},
      {R"({"macOS":{"accent":"blue"}})", "{\n  \"macOS\": {\n    \"accent\": \"blue\"\n  }\n}"},
      {R"({"macOS":{"accent":["system"]}})",
       "{\n  \"macOS\": {\n    \"accent\": [\n      \"system\"\n    ]\n  }\n}"},
      {R"({"macOS":["system"],"accent":"system"})",
       "{\n  \"accent\": \"system\",\n  \"macOS\": [\n    \"system\"\n  ]\n}"},
      {R"({"macos":{"accent":"system"}})", "{\n  \"macos\": {\n    \"accent\": \"system\"\n  }\n}"},
      {" [ \"system\" ] ", "[\n  \"system\"\n]"},
      {"{}", "{}"},
      {"\"\u00e9t\u00e9\"", "\"\u00e9t\u00e9\""},
  };
  for (const auto& c : cases) EXPECT_EQ(convert_legacy_settings_text(c.legacy), c.converted);
}

TEST(ConvertLegacySettingsText, GivesUpOnAnythingButUtf8Json) {
  // The byte 0xFF occurs nowhere in UTF-8, and 0xC3 opens a two-byte sequence but is followed here
  // by the closing quote. Both texts would otherwise be well-formed JSON, so the encoding alone
  // makes them fail.
  for (std::string_view text : {"", "{", "{} x", "{\"a\":1,}", "// note\n{}", "{\"a\":\"\xFF\"}",
                                "{\"a\":\"\xC3\"}", "nul"}) {
    EXPECT_EQ(convert_legacy_settings_text(text), std::nullopt) << text;
  }
}

// The writer recurses once per level, so a document nested deeper than any settings file is
// given up on instead of running the stack out.
TEST(ConvertLegacySettingsText, GivesUpOnDeepNesting) {
  // A depth of 2 gives "[[]]". The result is valid JSON at every depth above zero, so a refusal
  // can only come from the nesting.
  const auto nested = [](std::size_t depth) {
    return std::string(depth, '[') + std::string(depth, ']');
  };
  EXPECT_EQ(convert_legacy_settings_text(nested(100'000)), std::nullopt);
  // These two pin the limit from both sides: 64 levels are converted, 65 are not.
  EXPECT_EQ(convert_legacy_settings_text(nested(65)), std::nullopt);
  EXPECT_TRUE(convert_legacy_settings_text(nested(64)));
}

// A Linux home folder of our own, so the default location and the legacy file are real paths.
class LegacyCopy : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "glimra-legacy-XXXXXX").string();
    // mkdtemp replaces the X characters in place, which is why the pattern is a mutable string. On
    // failure the assertion leaves SetUp before home_ is set, and GoogleTest skips the test body.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    home_ = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(home_, ignored);
  }

  fs::path settings_file() const { return home_ / ".config/glimra/config.json"; }
  fs::path legacy_file() const { return home_ / ".config/vorlandix/config.json"; }

  // Makes the parent folders first and replaces any earlier content. The temporary stream closes
  // at the end of its statement, so the text is on disk before the next resolve.
  void write(const fs::path& path, std::string_view text) const {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }

  static std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  std::expected<std::string, std::string> resolve(
      std::map<std::string, std::string, std::less<>> variables = {}) const {
    // emplace keeps a HOME that the caller passed and fills it in only when there is none.
    variables.emplace("HOME", home_.string());
    return resolve_settings_path(std::nullopt, fixed_environment(std::move(variables)),
                                 Platform::Linux);
  }

  fs::path home_;
};

TEST_F(LegacyCopy, CopiesTheLegacyFileOnceWhenTheSettingsFileIsMissing) {
  write(legacy_file(), R"({"version":1,"macOS":{"accent":"system"}})");
  EXPECT_EQ(resolve(), settings_file().string());
  const std::string copied =
      "{\n  \"macOS\": {\n    \"accent\": \"glimra\"\n  },\n  \"version\": 1\n}";
  EXPECT_EQ(read(settings_file()), copied);
  // The legacy file keeps its exact bytes: it is copied, not moved or rewritten.
  EXPECT_EQ(read(legacy_file()), R"({"version":1,"macOS":{"accent":"system"}})");

  // Once there, the settings file is never replaced by the legacy file again.
  write(legacy_file(), R"({"version":2})");
  EXPECT_EQ(resolve(), settings_file().string());
  EXPECT_EQ(read(settings_file()), copied);
}

TEST_F(LegacyCopy, LeavesAnythingAtTheSettingsPathAlone) {
  write(legacy_file(), R"({"version":1})");
  write(settings_file(), "not json at all");
  EXPECT_EQ(resolve(), settings_file().string());
  EXPECT_EQ(read(settings_file()), "not json at all");

  // A folder occupies the path just as a file does, even though it can hold no settings.
  fs::remove(settings_file());
  fs::create_directory(settings_file());
  EXPECT_EQ(resolve(), settings_file().string());
  EXPECT_TRUE(fs::is_directory(settings_file()));
}

TEST_F(LegacyCopy, SkipsSilentlyWhenTheLegacyFileDoesNotRead) {
  // With no legacy file at all, not even the settings folder is made. The loop below expects the
  // same after a failed conversion, so an unusable legacy file leaves no empty folder behind.
  EXPECT_EQ(resolve(), settings_file().string());
  EXPECT_FALSE(fs::exists(settings_file().parent_path()));

  for (std::string_view text : {"{\"version\":", "{\"a\":\"\xFF\"}"}) {
    write(legacy_file(), text);
    EXPECT_EQ(resolve(), settings_file().string());
    EXPECT_FALSE(fs::exists(settings_file().parent_path())) << text;
  }
}

// Neither a folder nor a FIFO at the legacy path is read: the one would throw from inside the
// C++ library, the other would wait for a writer.
TEST_F(LegacyCopy, SkipsSilentlyWhenTheLegacyFileIsNoFile) {
  fs::create_directories(legacy_file());
  EXPECT_EQ(resolve(), settings_file().string());
  // The folder has to go before the FIFO can take its name.
  fs::remove(legacy_file());
  const testing::PulsedFifo fifo{legacy_file()};
  EXPECT_EQ(resolve(), settings_file().string());
  EXPECT_FALSE(fs::exists(settings_file().parent_path()));
}

TEST_F(LegacyCopy, SkipsSilentlyWhenTheSettingsFolderCannotBeMade) {
  write(legacy_file(), R"({"version":1})");
  // A regular file in the folder's place makes creating the folder fail, yet the settings path is
  // still returned.
  write(settings_file().parent_path(), "a file where the folder should be");
  EXPECT_EQ(resolve(), settings_file().string());
  EXPECT_EQ(read(settings_file().parent_path()), "a file where the folder should be");
}

TEST_F(LegacyCopy, NeverCopiesIntoAChosenFile) {
  write(legacy_file(), R"({"version":1})");
  const fs::path chosen = home_ / "chosen.json";
  // The file is chosen once through the environment and once through the argument. HOME and a good
  // legacy file are present both times, so only the choice itself prevents a copy.
  EXPECT_EQ(resolve({{"GLIMRA_CONFIG", chosen.string()}}), chosen.string());
  EXPECT_EQ(resolve_settings_path(chosen.string(),
                                  fixed_environment({{"HOME", home_.string()}}), Platform::Linux),
            chosen.string());
  EXPECT_FALSE(fs::exists(chosen));
  EXPECT_FALSE(fs::exists(settings_file()));
}

TEST_F(LegacyCopy, UsesTheXdgConfigFolderForBoth) {
  const fs::path xdg = home_ / "xdg";
  // Only the XDG folder holds a legacy file here, so the copied text proves that source and target
  // both follow XDG_CONFIG_HOME although HOME is set too.
  write(xdg / "vorlandix/config.json", R"({"macOS":{"accent":"system"}})");
  EXPECT_EQ(resolve({{"XDG_CONFIG_HOME", xdg.string()}}), (xdg / "glimra/config.json").string());
  EXPECT_EQ(read(xdg / "glimra/config.json"),
            "{\n  \"macOS\": {\n    \"accent\": \"glimra\"\n  }\n}");
}

}  // namespace
}  // namespace glimra
