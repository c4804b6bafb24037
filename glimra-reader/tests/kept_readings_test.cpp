#include "kept_readings.h"

#include <gtest/gtest.h>

namespace glimra {
namespace {

MillisInstant at(std::int64_t milliseconds) {
  return MillisInstant{std::chrono::milliseconds{milliseconds}};
}

const KeptSource kFolder{
    .context = "from=1\nto=2\tTZ=Europe/Berlin\\",
    .read = at(1'765'000'000'123),
    .units = {{.name = "a\tb\\.ics",
               .identity = {.size = 10, .modified_ns = -5, .changed_ns = 7, .inode = 99},
               .read = at(-1),
               .error = std::nullopt,
               .events = {{.start = at(0), .title = "Stand\nup\r", .json = R"({"t":"\t"})"},
                          {.start = at(-86'400'000), .title = "", .json = "{}"}}},
              {.name = "broken.ics", .identity = {}, .read = at(5), .error = "", .events = {}}},
};

TEST(KeptReadings, ReadBackAsWrittenWhateverTheirTexts) {
  EXPECT_EQ(decode_kept_source(encode_kept_source(kFolder)), kFolder);
  const KeptSource empty{.context = "", .read = at(0), .units = {}};
  EXPECT_EQ(decode_kept_source(encode_kept_source(empty)), empty);
}

// A file cut short, of another layout or damaged is read again from the calendars.
TEST(KeptReadings, AnythingElseIsNothing) {
  const std::string good = encode_kept_source(kFolder);
  const std::string units = good.substr(good.find('\n') + 1);
  for (const std::string& bad : {
           std::string{}, good.substr(0, good.size() - 1),         // no line end
           "glimra-readings-0" + good.substr(good.find('\t')),     // another layout
           good.substr(0, good.find('\n') + 1) + "E\t0\tA\t{}\n",  // an event before any file
           good + "U\tc.ics\t1\t2\t3\t4\tx\t\n",                   // a time that is no number
           good + "U\tc.ics\t1\t2\t3\t4\t5\terror\n",              // an error without "="
           good + "E\t0\tA\\q\t{}\n",                              // an escape not written here
           units,                                                  // no first line
       }) {
    EXPECT_EQ(decode_kept_source(bad), std::nullopt) << bad;
  }
}

// A file modified just before it was read may be written again in the same tick of the file
// system's clock: its reading serves again only once it was read well after that.
TEST(KeptReadings, AUnitServesTheSameFileReadWellAfterItWasModified) {
  const FileIdentity identity{
      .size = 3, .modified_ns = 1'000'000'000'000, .changed_ns = 1, .inode = 4};
  const auto unit = [&](std::int64_t read_ms) {
    return KeptUnit{
        .name = "", .identity = identity, .read = at(read_ms), .error = {}, .events = {}};
  };
  EXPECT_TRUE(unit(1'002'000).serves(identity));
  EXPECT_FALSE(unit(1'001'999).serves(identity));
  for (const FileIdentity& other :
       {FileIdentity{.size = 4, .modified_ns = 1'000'000'000'000, .changed_ns = 1, .inode = 4},
        FileIdentity{.size = 3, .modified_ns = 999'999'999'999, .changed_ns = 1, .inode = 4},
        FileIdentity{.size = 3, .modified_ns = 1'000'000'000'000, .changed_ns = 2, .inode = 4},
        FileIdentity{.size = 3, .modified_ns = 1'000'000'000'000, .changed_ns = 1, .inode = 5}}) {
    EXPECT_FALSE(unit(2'000'000).serves(other));
  }
}

}  // namespace
}  // namespace glimra
