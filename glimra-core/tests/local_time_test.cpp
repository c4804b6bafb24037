#include "glimra/local_time.h"

#include <gtest/gtest.h>

namespace glimra {
namespace {

TEST(ChooseTimeZone, TakesTheZoneTzNames) {
  EXPECT_EQ(choose_time_zone("Asia/Tokyo")->name(), "Asia/Tokyo");
  EXPECT_EQ(choose_time_zone(":Australia/Lord_Howe")->name(), "Australia/Lord_Howe");
}

TEST(ChooseTimeZone, FallsBackToTheSystemZone) {
  const TimeZone* system = choose_time_zone(std::nullopt);
  ASSERT_NE(system, nullptr);
  for (std::string_view unknown : {"", ":", "Nowhere/Else", "asia/tokyo", "::Asia/Tokyo"}) {
    EXPECT_EQ(choose_time_zone(unknown), system) << unknown;
  }
}

TEST(LocalNow, CarriesTheLocalZone) {
  EXPECT_EQ(local_now().get_time_zone(), local_time_zone());
  EXPECT_EQ(local_time_zone(), local_time_zone());
}

}  // namespace
}  // namespace glimra
