#include <gtest/gtest.h>

#include "glimra/address_fetch.h"

namespace glimra {
namespace {

struct RedactCase {
  const char* address;
  const char* shown;
};

TEST(RedactAddress, ShowsTheSchemeAndHostOnly) {
  const RedactCase cases[] = {
      {.address = "https://calendar.example.com/private-1a2b/basic.ics",
       .shown = "https://calendar.example.com/…"},
      {.address = "webcal://calendar.example.com/private-1a2b/basic.ics",
       .shown = "webcal://calendar.example.com/…"},
      {.address = "https://ana:secret@calendar.example.com:8443/cal.ics?token=1",
       .shown = "https://calendar.example.com/…"},
      {.address = "https://a@b@calendar.example.com/x", .shown = "https://calendar.example.com/…"},
      {.address = "https://calendar.example.com?token=secret",
       .shown = "https://calendar.example.com/…"},
      {.address = "https://calendar.example.com#secret", .shown = "https://calendar.example.com/…"},
      {.address = "https://calendar.example.com\\secret",
       .shown = "https://calendar.example.com/…"},
      {.address = "https://calendar.example.com", .shown = "https://calendar.example.com/…"},
      {.address = "http://[2001:db8::1]:8080/cal.ics", .shown = "http://[2001:db8::1]/…"},
      {.address = "calendar.example.com/private-1a2b", .shown = "…"},
      {.address = "://calendar.example.com/private-1a2b", .shown = "…"},
      {.address = "1http://calendar.example.com/private-1a2b", .shown = "…"},
      {.address = "", .shown = "…"},
      {.address = "https://calendar\x1b[2J.example.com/private", .shown = "…"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(redact_address(c.address), c.shown) << c.address;
  }
}

}  // namespace
}  // namespace glimra
