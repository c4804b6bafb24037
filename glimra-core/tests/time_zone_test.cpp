/*
 * Checks the zone reader against the date library at the transitions of the machine's zones, then
 * covers what that comparison cannot reach: years governed by the file's closing rule, version 1
 * and damaged files, refused names, and a zone file replaced while in use. The tests ask in both
 * directions, from UTC to an offset and from a wall time to the one, two or no instants it names.
 * The rule parser is also tested alone on short rule strings.
 */
#include "glimra/time_zone.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "temp_folder.h"
#include "zoned_test_support.h"

namespace glimra {
namespace {

using date::local_info;
using std::chrono::hours;
using std::chrono::minutes;
using std::chrono::seconds;
using testing::ymd;

// The result type selects the lookup: a sys_seconds asks get_info for the offset at an instant,
// while the local_seconds from wall asks which offsets fit a clock reading.
date::sys_seconds utc(int y, unsigned m, unsigned d, int h = 0, int min = 0) {
  return date::sys_days{ymd(y, m, d)} + hours{h} + minutes{min};
}

date::local_seconds wall(int y, unsigned m, unsigned d, int h = 0, int min = 0) {
  return date::local_days{ymd(y, m, d)} + hours{h} + minutes{min};
}

std::string text(date::sys_seconds t) { return date::format("%F %T UTC", t); }
std::string text(date::local_seconds t) { return date::format("%F %T", t); }
// Shows the kind of wall time as the library's number, 0 for unique, 1 for nonexistent and 2 for
// ambiguous, followed by both offsets in seconds.
std::string text(const local_info& info) {
  return std::to_string(info.result) + " " + std::to_string(info.first.offset.count()) + " " +
         std::to_string(info.second.offset.count());
}

// A file that cannot be opened gives an empty string, so the caller has to check for that before
// indexing into it.
std::string file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The date library builds a database of every zone on the machine; glimra reads one file.
// Both must tell the same offsets and the same unique, repeated and skipped wall times for every
// zone, at every transition up to 2037, after which the library keeps the last listed offset
// for good while glimra follows the file's rule.
TEST(TimeZone, AgreesWithTheDateLibraryOnEveryZoneOfTheMachine) {
  const date::sys_seconds from = utc(1900, 1, 1);
  const date::sys_seconds until = utc(2037, 1, 1);
  int zones = 0;
  int transitions = 0;
  for (const date::time_zone& reference : date::get_tzdb().zones) {
    const TimeZone* zone = find_time_zone(reference.name());
    if (!zone) {
      // Only files that are not plain zones are left out.
      EXPECT_TRUE(reference.name().starts_with("right/") || reference.name() == "SECURITY")
          << reference.name();
      continue;
    }
    ++zones;
    int differences = 0;
    // Only whether save is zero is compared, not its size, because a zone file stores a daylight
    // flag and not an amount.
    const auto compare_at = [&](date::sys_seconds t) {
      const date::sys_info want = reference.get_info(t);
      const date::sys_info got = zone->get_info(t);
      if (got.offset != want.offset || (got.save != minutes{0}) != (want.save != minutes{0}) ||
          got.abbrev != want.abbrev) {
        ADD_FAILURE() << reference.name() << " at " << text(t) << ": " << got.offset.count()
                      << " s " << got.abbrev << ", want " << want.offset.count() << " s "
                      << want.abbrev;
        ++differences;
      }
    };
    // The second offset has a meaning only for repeated and skipped times, so it is left out of
    // the comparison for unique ones.
    const auto compare_wall = [&](date::local_seconds t) {
      const local_info want = reference.get_info(t);
      const local_info got = zone->get_info(t);
      bool same = got.result == want.result && got.first.offset == want.first.offset;
      if (want.result != local_info::unique) same = same && got.second.offset == want.second.offset;
      if (!same) {
        ADD_FAILURE() << reference.name() << " at wall " << text(t) << ": " << text(got)
                      << ", want " << text(want);
        ++differences;
      }
    };
    // Walks from one period of constant offset to the next by the library's own end times. The
    // count of differences ends the walk early, so that one broken zone does not flood the output.
    for (date::sys_seconds t = from; t < until && differences < 5;) {
      const date::sys_info period = reference.get_info(t);
      compare_at(t);
      if (period.end >= until) break;
      const date::sys_seconds next = period.end;
      ++transitions;
      const seconds after = reference.get_info(next).offset;
      compare_at(next - seconds{1});
      compare_at(next);
      // The instant of change is read with the old and the new offset to find both edges of the
      // gap or overlap. For Berlin's spring change at 01:00 UTC these are 02:00 and 03:00, and the
      // nudges test one second on either side: 01:59:59 is unique, 02:00:00 and 02:59:59 are
      // skipped, and 03:00:00 is unique again.
      for (const seconds offset : {period.offset, after}) {
        for (const seconds nudge : {seconds{-1}, seconds{0}, seconds{1}}) {
          compare_wall(date::local_seconds{(next + offset + nudge).time_since_epoch()});
        }
      }
      t = next;
    }
  }
  // Without these floors, a machine with few or no zones would pass by comparing next to nothing.
  EXPECT_GT(zones, 300);
  EXPECT_GT(transitions, 30000);
}

TEST(TimeZone, FollowsTheFileRuleAfterItsLastTransition) {
  const TimeZone* berlin = testing::zone("Europe/Berlin");
  EXPECT_EQ(berlin->get_info(utc(2050, 7, 1)).offset, hours{2});
  EXPECT_EQ(berlin->get_info(utc(2050, 7, 1)).abbrev, "CEST");
  EXPECT_EQ(berlin->get_info(utc(2050, 12, 1)).offset, hours{1});
  // Summer time starts on the last Sunday of March, at 01:00 UTC.
  EXPECT_EQ(berlin->get_info(utc(2050, 3, 27, 0, 59)).offset, hours{1});
  EXPECT_EQ(berlin->get_info(utc(2050, 3, 27, 1, 0)).offset, hours{2});
  // The clock jumps from 02:00 to 03:00 on this morning, so 02:30 is never shown.
  EXPECT_EQ(berlin->get_info(wall(2050, 3, 27, 2, 30)).result, local_info::nonexistent);
  // At 03:00 the clock goes back to 02:00. The first offset is the one in force before the change,
  // the second the one after it.
  const local_info repeated = berlin->get_info(wall(2050, 10, 30, 2, 30));
  EXPECT_EQ(repeated.result, local_info::ambiguous);
  EXPECT_EQ(repeated.first.offset, hours{2});
  EXPECT_EQ(repeated.second.offset, hours{1});

  // Southern summer spans the new year.
  const TimeZone* sydney = testing::zone("Australia/Sydney");
  // Daylight time here starts later in the year than it ends, so January must count as daylight
  // although the year's start moment is still to come.
  EXPECT_EQ(sydney->get_info(utc(2060, 1, 15)).offset, hours{11});
  EXPECT_EQ(sydney->get_info(utc(2060, 7, 15)).offset, hours{10});
  EXPECT_EQ(sydney->get_info(utc(2300, 1, 15)).offset, hours{11});
}

TEST(TimeZone, ReadsVersionOneFilesAndRefusesOthers) {
  EXPECT_FALSE(TimeZone::from_tzif("x", ""));
  EXPECT_FALSE(TimeZone::from_tzif("x", "TZif2 and then nothing"));
  const std::string berlin = file_bytes(std::string{kZoneFolder} + "/Europe/Berlin");
  ASSERT_FALSE(berlin.empty());
  EXPECT_FALSE(TimeZone::from_tzif("x", berlin.substr(0, berlin.size() / 2)));

  // The same file read as version 1: its 32-bit block alone, cut where that block ends.
  const auto count = [&](std::size_t index) {
    // The header holds six big-endian 32-bit counts from byte 20 on. The cast to unsigned char
    // keeps bytes of 0x80 and above from being sign-extended into the higher bits.
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
      value = value << 8 | static_cast<unsigned char>(berlin[20 + 4 * index + i]);
    }
    return std::size_t{value};
  };
  // ut flags, std flags, leap seconds, transitions, types, abbreviation bytes
  const std::size_t first_block_bytes =
      44 + count(3) * 5 + count(4) * 6 + count(5) + count(2) * 8 + count(1) + count(0);
  std::string first_block = berlin.substr(0, first_block_bytes);
  // Byte 4 is the version, and a zero byte there means version 1, so the reader must not look for
  // a 64-bit block after this one.
  first_block[4] = '\0';
  const auto old = TimeZone::from_tzif("Europe/Berlin", first_block);
  ASSERT_TRUE(old) << old.error();
  EXPECT_EQ(old->get_info(utc(2020, 7, 1)).offset, hours{2});
  EXPECT_EQ(old->get_info(utc(2020, 12, 1)).offset, hours{1});
}

TEST(TimeZone, FindsPlainZoneNamesOnly) {
  // Two lookups of one name must give the same object, which lets callers compare zones by
  // pointer.
  EXPECT_EQ(find_time_zone("Asia/Tokyo"), find_time_zone("Asia/Tokyo"));
  EXPECT_EQ(find_time_zone("Asia/Tokyo")->name(), "Asia/Tokyo");
  // Some of these would reach a real file if simply joined to the zone folder, such as
  // Asia/../Asia/Tokyo, so the spelling of the name has to be checked too. Asia is a folder, and
  // zone.tab is a table rather than a zone.
  for (const std::string_view name :
       {"", "/", "/Asia/Tokyo", "Asia//Tokyo", "Asia/Tokyo/", "./UTC", "../zoneinfo/UTC",
        "Asia/../Asia/Tokyo", "Asia", "zone.tab", "right/UTC", "Nowhere/Else"}) {
    EXPECT_EQ(find_time_zone(name), nullptr) << name;
  }
}

// A long-running watch asks again when the system's zone file changes; a zone file copied over
// the old one (not a new link) must give the new zone, and the old zone stays valid for the
// times that still hold it.
TEST(TimeZone, AFileCopiedOverAnotherIsReadAgain) {
  const testing::TempFolder folder;
  const std::string path = (folder / "localtime").string();
  const auto copy_zone = [&](const std::string& name) {
    std::filesystem::copy_file(std::string{kZoneFolder} + "/" + name, path,
                               std::filesystem::copy_options::overwrite_existing);
  };
  copy_zone("Asia/Tokyo");
  const TimeZone* tokyo = zone_from_file(path, "localtime");
  ASSERT_NE(tokyo, nullptr);
  // An unchanged file must give back the same object.
  EXPECT_EQ(zone_from_file(path, "localtime"), tokyo);
  copy_zone("America/New_York");
  const TimeZone* new_york = zone_from_file(path, "localtime");
  ASSERT_NE(new_york, nullptr);
  EXPECT_EQ(new_york->get_info(utc(2025, 1, 6)).offset, hours{-5});
  // The first pointer is used again after the file was replaced, so the new zone must not
  // overwrite or free the old one.
  EXPECT_EQ(tokyo->get_info(utc(2025, 1, 6)).offset, hours{9});
  std::filesystem::remove(path);
  // Once the file is gone the answer is null, not the zone last read from that path.
  EXPECT_EQ(zone_from_file(path, "localtime"), nullptr);
}

TEST(TimeZone, DefaultZonedTimesAreInUtc) {
  const ZonedTime time;
  EXPECT_EQ(time.get_time_zone(), &TimeZone::utc());
  EXPECT_EQ(time.get_info().offset, seconds{0});
  // Berlin skips 02:30 on this date, but UTC has no skipped or repeated times.
  EXPECT_EQ(TimeZone::utc().get_info(wall(2024, 3, 31, 2, 30)).result, local_info::unique);
}

TEST(ZoneRule, ReadsTheRulesOfZoneFiles) {
  using Kind = ZoneRule::Moment::Kind;
  // Offsets in these rules count westward, so CET-1 is one hour ahead of UTC. What is left out
  // takes a default: daylight time is one hour ahead of standard time, and a change happens at
  // 02:00. M3.5.0 is the last Sunday of March, as week 5 stands for the last one.
  const auto berlin = parse_zone_rule("CET-1CEST,M3.5.0,M10.5.0/3");
  ASSERT_TRUE(berlin);
  EXPECT_EQ(berlin->std_abbrev, "CET");
  EXPECT_EQ(berlin->std_offset, hours{1});
  EXPECT_EQ(berlin->dst_abbrev, "CEST");
  EXPECT_EQ(berlin->dst_offset, hours{2});
  EXPECT_EQ(berlin->dst_start.kind, Kind::MonthWeekDay);
  EXPECT_EQ(berlin->dst_start.month, 3);
  EXPECT_EQ(berlin->dst_start.week, 5);
  EXPECT_EQ(berlin->dst_start.weekday, 0);
  EXPECT_EQ(berlin->dst_start.time, hours{2});
  EXPECT_EQ(berlin->dst_end.time, hours{3});

  // Angle brackets allow digits and signs in an abbreviation and are not part of the name.
  const auto india = parse_zone_rule("<+0530>-5:30");
  ASSERT_TRUE(india);
  EXPECT_EQ(india->std_abbrev, "+0530");
  EXPECT_EQ(india->std_offset, hours{5} + minutes{30});
  EXPECT_FALSE(india->dst_abbrev);

  // Greenland moves its clocks at -1:00 local time; Dublin's winter time is the daylight one.
  const auto nuuk = parse_zone_rule("<-02>2<-01>,M3.5.0/-1,M10.5.0/0");
  ASSERT_TRUE(nuuk);
  EXPECT_EQ(nuuk->dst_start.time, -hours{1});
  EXPECT_EQ(nuuk->dst_offset, -hours{1});
  const auto dublin = parse_zone_rule("IST-1GMT0,M10.5.0,M3.5.0/1");
  ASSERT_TRUE(dublin);
  EXPECT_EQ(dublin->dst_offset, hours{0});

  // A bare day number counts from 0, while the J form counts from 1 and skips February 29. The
  // time may pass midnight, so 25 hours means 01:00 on the following day.
  const auto julian = parse_zone_rule("EST5EDT,0/0,J365/25");
  ASSERT_TRUE(julian);
  EXPECT_EQ(julian->dst_start.kind, Kind::Julian0);
  EXPECT_EQ(julian->dst_end.kind, Kind::Julian1);
  EXPECT_EQ(julian->dst_end.day, 365);
  EXPECT_EQ(julian->dst_end.time, hours{25});

  // These include a two-letter name, a missing offset, a daylight name without both change
  // moments, an unclosed bracket and month 13. 168 hours is refused as a time of change, and text
  // after a complete rule refuses the whole.
  for (const std::string_view text :
       {"", "AB1", "CET", "CET-1CEST", "CET-1CEST,M3.5.0", "CET-25", "<+05",
        "CET-1CEST,M13.1.0,M10.5.0", "CET-1CEST,M3.5.0,M10.5.0/168",
        "CET-1CEST,M3.5.0,M10.5.0 trailing"}) {
    EXPECT_FALSE(parse_zone_rule(text)) << text;
  }
}

}  // namespace
}  // namespace glimra
