// Reading the settings without keeping the check-in log: every file is refused with the message
// it gets when the log is kept, and an accepted one differs only in its empty log.

#include <gtest/gtest.h>

#include <string>

#include "glimra/config_store.h"
#include "glimra/settings_file.h"
#include "temp_folder.h"

namespace glimra {
namespace {

constexpr std::string_view kPath = "/home/me/.config/glimra/config.json";
constexpr std::string_view kGoodCheck =
    R"({"timestamp": 1700000000.125, "source": "day", "appName": "WezTerm", "bundleIdentifier": null})";

// A file whose log holds `good` ordinary check-ins and then `last`.
std::string file_with_log(std::string_view last, int good = 499,
                          std::string_view awareness_members = "") {
  std::string text = R"({"visible": ["day"], "awareness": {)";
  text += awareness_members;
  text += R"("checks": [)";
  for (int i = 0; i < good; ++i) {
    text += kGoodCheck;
    text += ",\n";
  }
  text += last;
  text += "]}}";
  return text;
}

constexpr const char* kBrokenRule = "awareness checks must have a valid timestamp and source";

TEST(CheckInLogValidateOnly, RefusesEachFileWithTheMessageOfAFullRead) {
  struct Case {
    std::string text;
    std::string message = {};  // empty: the reader's detail, held to the full read's
  };
  const Case cases[] = {
      {.text = file_with_log(R"({"timestamp": -1, "source": "day"})"), .message = kBrokenRule},
      {.text = file_with_log(R"({"timestamp": 1e9, "source": " \t "})"), .message = kBrokenRule},
      // Ideographic space: blank by the Unicode rule, not by ASCII's.
      {.text = file_with_log("{\"timestamp\": 1e9, \"source\": \"\u3000\"}"),
       .message = kBrokenRule},
      // An escape the quick reader leaves to the full one.
      {.text = file_with_log(R"({"timestamp": 1e9, "source": "\u0020"})"), .message = kBrokenRule},
      // One broken entry among good ones, not the last.
      {.text = file_with_log(std::string(kGoodCheck) + R"(, {"timestamp": 1e9, "source": ""})", 3),
       .message = kBrokenRule},
      {.text = file_with_log(kGoodCheck, 500),
       .message = "awareness.checks must contain at most 500 items"},
      // The count's rule comes before the entries' rule.
      {.text = file_with_log(R"({"timestamp": -1, "source": "day"})", 500),
       .message = "awareness.checks must contain at most 500 items"},
      // The duplicates' rule comes before it too, and the threshold's before both.
      {.text = file_with_log(R"({"timestamp": -1, "source": "day"})", 499,
                             R"("collapsedSources": ["day", "day"], )"),
       .message = "awareness.collapsedSources must not contain duplicates"},
      {.text = file_with_log(R"({"timestamp": -1, "source": "day"})", 499,
                             R"("thresholdMinutes": 4, )"),
       .message = "awareness.thresholdMinutes must be between 5 and 480"},
      {.text = file_with_log(R"({"timestamp": 1e9})")},
      {.text = file_with_log(R"({"timestamp": 1e9, "source": "day", "extra": 1})")},
      {.text = file_with_log(R"({"timestamp": "1e9", "source": "day"})")},
      {.text = file_with_log(R"({"timestamp": 1e9, "source": "day"} x)")},
  };
  for (const Case& c : cases) {
    const auto kept = decode_settings_and_facts(c.text, kPath, CheckInLog::Keep);
    const auto judged = decode_settings_and_facts(c.text, kPath, CheckInLog::ValidateOnly);
    const std::string_view end = std::string_view(c.text).substr(c.text.size() - 120);
    ASSERT_FALSE(kept.settings) << end;
    ASSERT_FALSE(judged.settings) << end;
    EXPECT_EQ(judged.settings.error(), kept.settings.error()) << end;
    if (!c.message.empty()) {
      EXPECT_EQ(judged.settings.error(), c.message) << end;
    }
  }
}

// Whichever reader takes the file, the value is the one a full read gives, log left out.
TEST(CheckInLogValidateOnly, AcceptedFilesDifferOnlyInTheirLog) {
  const std::string texts[] = {
      file_with_log(kGoodCheck),                                              // quick reader
      file_with_log(R"({"timestamp": 5, "source": "d\u0061y", "appName": null})"),  // full one
      R"({"awareness": {}})",
  };
  for (const std::string& text : texts) {
    const auto kept = decode_settings_and_facts(text, kPath, CheckInLog::Keep);
    const auto judged = decode_settings_and_facts(text, kPath, CheckInLog::ValidateOnly);
    ASSERT_TRUE(kept.settings) << kept.settings.error();
    ASSERT_TRUE(judged.settings) << judged.settings.error();
    Settings without_log = *kept.settings;
    without_log.awareness.checks = {};
    EXPECT_EQ(*judged.settings, without_log);
    EXPECT_EQ(judged.facts.has_awareness, kept.facts.has_awareness);
    EXPECT_EQ(judged.facts.has_legacy_content, kept.facts.has_legacy_content);
  }
}

// A file in an old layout is rewritten with its whole log even when the caller does not keep it.
TEST(CheckInLogValidateOnly, RewriteOfAnOldLayoutKeepsTheLog) {
  testing::TempFolder folder;
  const auto path = folder / "config.json";
  const std::string old_layout =
      R"({"counters": {}, "awareness": {"checks": [)" + std::string(kGoodCheck) + ", " +
      std::string(kGoodCheck) + "]}}";
  testing::write_file(path, old_layout);

  const auto loaded = ConfigStore::load_or_initialise_without_log(path);
  ASSERT_TRUE(loaded) << loaded.error();
  EXPECT_TRUE(loaded->awareness.checks.empty());
  const auto rewritten = ConfigStore::load(path);
  ASSERT_TRUE(rewritten) << rewritten.error();
  EXPECT_EQ(rewritten->awareness.checks.size(), 2u);
  EXPECT_EQ(testing::read_file(path), encode_settings(*rewritten));
}

}  // namespace
}  // namespace glimra
