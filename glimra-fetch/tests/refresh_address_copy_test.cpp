/*
 * Runs refresh_address_copy against a LocalHttpServer inside the test process and checks the
 * result it returns, the requests the server saw and the files left in the cache folder. The
 * server's answers come either from a fixed list, one per request, or from a handler that computes
 * them. Tests that loop over cases give each case a server and a temporary folder of its own, so
 * no copy, validator or lock passes from one to the next. Together they pin down conditional
 * requests, failures, redirects, compression, locking and file modes.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "glimra/address_fetch.h"
#include "local_http_server.h"
#include "temp_folder.h"

namespace glimra {
namespace {

using testing::http_response;
using testing::HttpRequest;
using testing::LocalHttpServer;
using testing::read_file;

// A body of 32 bytes, so it fits even the 1000-byte limit that some failure cases set.
constexpr std::string_view kGoodCalendar = "BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n";
// How error messages are expected to show the test server's addresses: scheme and host, with an
// ellipsis where the path would be.
constexpr std::string_view kShown = "http://127.0.0.1/…";

// Takes the array by reference so that its length is known: zero bytes inside the data are kept,
// where building a string from a plain pointer would stop at the first one.
template <std::size_t N>
std::string bytes_of(const unsigned char (&bytes)[N]) {
  return std::string(std::begin(bytes), std::end(bytes));
}

// BEGIN:VCALENDAR and END:VCALENDAR, gzipped.
constexpr unsigned char kGzippedCalendar[] = {
    0x1f, 0x8b, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x03, 0x73, 0x72, 0x75, 0xf7,
    0xf4, 0xb3, 0x0a, 0x73, 0x76, 0xf4, 0x71, 0xf5, 0x73, 0x71, 0x0c, 0xe2, 0xe5, 0x02,
    0x52, 0xc8, 0x5c, 0x00, 0xf2, 0xa1, 0x59, 0x98, 0x20, 0x00, 0x00, 0x00};
// 5000 times "x" in 40 bytes: small on the wire, large once decompressed.
constexpr unsigned char kGzippedExes[] = {
    0x1f, 0x8b, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x03, 0xed, 0xc1, 0x31, 0x01,
    0x00, 0x00, 0x00, 0xc2, 0xa0, 0xda, 0x8b, 0x6f, 0x0a, 0x3f, 0xa0, 0x00, 0x00, 0x00,
    0x00, 0x80, 0xb7, 0x01, 0x26, 0xf0, 0xdb, 0x00, 0x88, 0x13, 0x00, 0x00};

// Answers the n-th request with the n-th response, and a 500 after the last.
LocalHttpServer::Handler in_turn(std::vector<std::optional<std::string>> responses) {
  // The position is held through a shared_ptr because the lambda's own captures are const, and so
  // that copies of the handler go on counting together.
  auto next = std::make_shared<std::size_t>(0);
  return [responses = std::move(responses), next](const HttpRequest&) {
    const auto index = (*next)++;
    // An entry may itself be nullopt, which leaves that request without an answer; only requests
    // past the end of the list get the 500.
    return index < responses.size() ? responses[index] : http_response(500);
  };
}

// Returns nullopt for an absent header, so that a test can tell it from one sent empty. The tests
// pass names in lower case.
std::optional<std::string> header(const HttpRequest& request, const std::string& name) {
  auto found = request.headers.find(name);
  if (found == request.headers.end()) return std::nullopt;
  return found->second;
}

// GoogleTest builds a new fixture object for each test, so temp_ starts fresh every time.
class RefreshAddressCopyTest : public ::testing::Test {
 protected:
  // Parents that do not exist yet: the refresh makes them.
  std::filesystem::path folder() const { return temp_ / "cache" / "glimra" / "addresses"; }
  std::string copy_text(std::string_view address) const {
    return read_file(address_copy_path(folder(), address));
  }

  glimra::testing::TempFolder temp_;
};

// One set of validators and the conditional headers they must lead to. An expectation left at
// nullopt is checked as well: that header must not be sent.
struct ConditionalCase {
  const char* name;
  std::vector<std::string> validators{};  // header lines of the first answer
  std::optional<std::string> if_none_match{}, if_modified_since{};
};

// The validators of a 200 go back in the next request; a 304 keeps the copy; a later 200
// without validators replaces both the copy and the validators.
TEST_F(RefreshAddressCopyTest, AsksConditionallyWithTheValidatorsOfTheLastAnswer) {
  // In the last case the server gives both validators, yet only If-None-Match is expected back,
  // with the weak tag's W/ prefix and its quotes unchanged.
  const ConditionalCase cases[] = {
      {.name = "etag", .validators = {"ETag: \"v1\""}, .if_none_match = "\"v1\""},
      {.name = "last-modified",
       .validators = {"Last-Modified: Mon, 14 Dec 2026 09:00:00 GMT"},
       .if_modified_since = "Mon, 14 Dec 2026 09:00:00 GMT"},
      {.name = "both, the etag wins",
       .validators = {"Last-Modified: Mon, 14 Dec 2026 09:00:00 GMT", "ETag: W/\"v1\""},
       .if_none_match = "W/\"v1\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    glimra::testing::TempFolder temp;
    const auto cache = temp / "addresses";
    // Request 1 finds no copy and is unconditional; requests 2 and 3 carry the validators of
    // answer 1; answer 3 has none, so request 4 is unconditional again.
    LocalHttpServer server(
        in_turn({http_response(200, c.validators, "first"), http_response(304, c.validators),
                 http_response(200, {}, "second"), http_response(200, {}, "third")}));
    const auto address = server.address("/private-1a2b/basic.ics");

    // The order of these calls matters, as each refresh acts on what the one before it stored.
    // Distinct bodies show which answer the copy came from.
    EXPECT_EQ(refresh_address_copy(address, cache), FetchResult::Fetched);
    EXPECT_EQ(refresh_address_copy(address, cache), FetchResult::NotModified);
    EXPECT_EQ(read_file(address_copy_path(cache, address)), "first");
    EXPECT_EQ(refresh_address_copy(address, cache), FetchResult::Fetched);
    EXPECT_EQ(read_file(address_copy_path(cache, address)), "second");
    EXPECT_EQ(refresh_address_copy(address, cache), FetchResult::Fetched);
    EXPECT_EQ(read_file(address_copy_path(cache, address)), "third");

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(header(requests[0], "if-none-match"), std::nullopt);
    EXPECT_EQ(header(requests[0], "if-modified-since"), std::nullopt);
    // The third request shows that the 304 before it did not lose the stored validators.
    for (const auto& request : {requests[1], requests[2]}) {
      EXPECT_EQ(header(request, "if-none-match"), c.if_none_match);
      EXPECT_EQ(header(request, "if-modified-since"), c.if_modified_since);
    }
    EXPECT_EQ(header(requests[3], "if-none-match"), std::nullopt);
    EXPECT_EQ(header(requests[3], "if-modified-since"), std::nullopt);
    auto info = read_address_copy_info(cache, address);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->etag, std::nullopt);
    EXPECT_EQ(info->error, std::nullopt);
  }
}

// The second answer of a case and the message it must cause. The limits are also in force for the
// first, good fetch.
struct FailureCase {
  const char* name;
  std::optional<std::string> answer{};  // nothing: the server never answers
  FetchLimits limits{};
  std::string error{};  // after the address as shown
};

// Whatever goes wrong, the copy of the last good answer and its validators stay, and the error
// names the address only as shown.
TEST_F(RefreshAddressCopyTest, KeepsTheLastGoodCopyOnAnyFailure) {
  const std::string oversize(5000, 'x');
  // The three oversize cases differ in what could reveal the size: a Content-Length over the
  // limit, no length at all, and 40 compressed bytes that pass the limit of 1000 only when they
  // are unpacked.
  const FailureCase cases[] = {
      {.name = "404", .answer = http_response(404, {}, "gone"), .error = "HTTP 404 from "},
      {.name = "500", .answer = http_response(500, {}, "oops"), .error = "HTTP 500 from "},
      {.name = "no answer",
       .answer = std::nullopt,
       .limits = {.total_time = std::chrono::seconds(1)},
       .error = "no answer in time from "},
      {.name = "oversize with a length",
       .answer = http_response(200, {}, oversize),
       .limits = {.max_bytes = 1000},
       .error = "more than 1000 bytes from "},
      {.name = "oversize without a length",
       .answer = http_response(200, {}, oversize, /*with_length=*/false),
       .limits = {.max_bytes = 1000},
       .error = "more than 1000 bytes from "},
      {.name = "oversize once decompressed",
       .answer = http_response(200, {"Content-Encoding: gzip"}, bytes_of(kGzippedExes)),
       .limits = {.max_bytes = 1000},
       .error = "more than 1000 bytes from "},
      {.name = "redirect to a file",
       .answer = http_response(302, {"Location: file:///etc/passwd"}),
       .error = "a redirect to other than http or https from "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    glimra::testing::TempFolder temp;
    const auto cache = temp / "addresses";
    LocalHttpServer server(
        in_turn({http_response(200, {"ETag: \"good\""}, kGoodCalendar), c.answer}));
    const auto address = server.address("/private-1a2b/basic.ics");
    // Without this good copy there would be nothing for the failure to preserve, so the case stops
    // here if it was not fetched.
    ASSERT_EQ(refresh_address_copy(address, cache, c.limits), FetchResult::Fetched);

    auto result = refresh_address_copy(address, cache, c.limits);
    const auto expected = c.error + std::string(kShown) + "; the last good copy stays";
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), expected);
    EXPECT_EQ(read_file(address_copy_path(cache, address)), kGoodCalendar);
    auto info = read_address_copy_info(cache, address);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->etag, "\"good\"");
    // The failure is also stored beside the copy, where a later reader finds it without refreshing
    // again.
    EXPECT_EQ(info->error, expected);
    // One request for each refresh: a failure is not retried within the same call.
    EXPECT_EQ(server.requests().size(), 2u);
    // The parent folder must hold nothing new, and the cache folder exactly three files: the copy,
    // its information and the lock.
    EXPECT_THAT(temp.entries(), ::testing::ElementsAre("addresses"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(cache),
                            std::filesystem::directory_iterator()),
              3)
        << "a temporary file was left behind";
  }
}

// With no earlier copy the message lacks the "last good copy stays" ending, and neither a copy nor
// its information may exist afterwards, so a reader sees the address as never fetched.
TEST_F(RefreshAddressCopyTest, AFirstFailureLeavesNoCopy) {
  LocalHttpServer server(in_turn({http_response(404, {}, "not here")}));
  const auto address = server.address("/private-1a2b/basic.ics");
  auto result = refresh_address_copy(address, folder());
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "HTTP 404 from " + std::string(kShown));
  EXPECT_FALSE(read_address_copy_info(folder(), address));
  EXPECT_FALSE(std::filesystem::exists(address_copy_path(folder(), address)));
}

// The number of redirects before the calendar is served, and whether the refresh should get that
// far.
struct RedirectCase {
  int redirects;
  bool fetched;
};

TEST_F(RefreshAddressCopyTest, FollowsAtMostFiveRedirects) {
  const RedirectCase cases[] = {{.redirects = 5, .fetched = true},
                                {.redirects = 6, .fetched = false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.redirects);
    glimra::testing::TempFolder temp;
    // The path is the step number: "/0" redirects to "/1" and so on, until the step equals
    // c.redirects and the calendar is served. The handler keeps no count of its own.
    LocalHttpServer server([&](const HttpRequest& request) -> std::optional<std::string> {
      const int step = std::stoi(request.target.substr(1));
      if (step == c.redirects) return http_response(200, {}, kGoodCalendar);
      return http_response(302, {"Location: /" + std::to_string(step + 1)});
    });
    const auto address = server.address("/0");
    auto result = refresh_address_copy(address, temp.path());
    if (c.fetched) {
      EXPECT_EQ(result, FetchResult::Fetched);
      // The copy is filed under the address first asked for, not the one the redirects ended at.
      EXPECT_EQ(read_file(address_copy_path(temp.path(), address)), kGoodCalendar);
    } else {
      ASSERT_FALSE(result);
      EXPECT_EQ(result.error(), "more than 5 redirects from " + std::string(kShown));
    }
    // Both cases make six requests, "/0" to "/5". With 5 redirects "/5" serves the calendar; with
    // 6 it redirects once more, and "/6" must never be asked for.
    EXPECT_EQ(server.requests().size(), 6u);
  }
}

// The request must offer gzip, and the copy must hold the unpacked text, since it is later read as
// a plain calendar file.
TEST_F(RefreshAddressCopyTest, AcceptsACompressedTransfer) {
  LocalHttpServer server(
      in_turn({http_response(200, {"Content-Encoding: gzip"}, bytes_of(kGzippedCalendar))}));
  const auto address = server.address("/private-1a2b/basic.ics");
  EXPECT_EQ(refresh_address_copy(address, folder()), FetchResult::Fetched);
  EXPECT_EQ(copy_text(address), kGoodCalendar);
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_THAT(header(server.requests()[0], "accept-encoding").value_or(""),
              ::testing::HasSubstr("gzip"));
}

// While one refresh holds an address's lock, another returns at once without asking the server.
TEST_F(RefreshAddressCopyTest, ASecondRefreshDuringOneReturnsWithoutFetching) {
  // Atomic because the test sets it while the server's handler, running alongside, polls it.
  std::atomic<bool> released = false;
  LocalHttpServer server([&](const HttpRequest&) -> std::optional<std::string> {
    // If an assertion below ends the test early, released stays false and the destructor of the
    // future waits for the first refresh; this deadline lets the handler answer and that wait end.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!released && std::chrono::steady_clock::now() < give_up) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return http_response(200, {}, kGoodCalendar);
  });
  const auto address = server.address("/private-1a2b/basic.ics");
  auto first =
      std::async(std::launch::async, [&] { return refresh_address_copy(address, folder()); });
  // Once the request has arrived, the first refresh is held inside the handler. Starting the
  // second any sooner would leave open which of them gets the lock.
  ASSERT_TRUE(server.wait_for_requests(1));

  EXPECT_EQ(refresh_address_copy(address, folder()), FetchResult::NotModified);
  released = true;
  EXPECT_EQ(first.get(), FetchResult::Fetched);
  EXPECT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(copy_text(address), kGoodCalendar);
  // Released: the next refresh asks again.
  EXPECT_EQ(refresh_address_copy(address, folder()), FetchResult::Fetched);
  EXPECT_EQ(server.requests().size(), 2u);
}

// Returns the permission bits without the file type. lstat looks at a link itself and not its
// target, and the zeroed struct makes a failed call give mode 0.
mode_t mode_of(const std::filesystem::path& path) {
  struct stat status {};
  EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
  return status.st_mode & 07777;
}

// Whatever the umask, the folders made are 0700 and the files 0600, an existing folder of
// copies is made private again, and no file name or content holds the address.
TEST_F(RefreshAddressCopyTest, KeepsTheCopiesPrivate) {
  LocalHttpServer server(
      in_turn({http_response(200, {"ETag: \"v1\""}, kGoodCalendar), http_response(500)}));
  const auto address = server.address("/private-1a2b/basic.ics");
  // With a umask of 0 nothing is masked, so private modes can only come from the refresh itself.
  // The umask belongs to the whole process, so it is put back before the ASSERT lines, which could
  // leave the test early.
  const mode_t umask_before = ::umask(0);
  const auto fetched = refresh_address_copy(address, folder());
  // Opens the folder up between the refreshes. The second one gets a 500, so the folder must
  // become private again even when the fetch fails.
  std::filesystem::permissions(folder(), std::filesystem::perms(0755));
  const auto failed = refresh_address_copy(address, folder());
  ::umask(umask_before);
  ASSERT_EQ(fetched, FetchResult::Fetched);
  ASSERT_FALSE(failed);

  EXPECT_EQ(mode_of(temp_ / "cache"), 0700u);
  EXPECT_EQ(mode_of(temp_ / "cache" / "glimra"), 0700u);
  EXPECT_EQ(mode_of(folder()), 0700u);
  std::vector<std::string> extensions;
  // Both searches look for parts of the address's path, in the names and in the contents, so the
  // information and lock files are covered as well as the copy.
  for (const auto& entry : std::filesystem::directory_iterator(folder())) {
    const auto name = entry.path().filename().string();
    extensions.push_back(entry.path().extension().string());
    EXPECT_EQ(mode_of(entry.path()), 0600u) << name;
    EXPECT_EQ(name.find("private"), std::string::npos) << name;
    EXPECT_EQ(read_file(entry.path()).find("private-1a2b"), std::string::npos) << name;
  }
  EXPECT_THAT(extensions, ::testing::UnorderedElementsAre(".ics", ".json", ".lock"));
}

}  // namespace
}  // namespace glimra
