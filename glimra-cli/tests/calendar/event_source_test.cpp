/*
 * Checks how the yat tool is found, run and turned into events, and which command opens an event's
 * page. The environment's HOME and PATH give an ordered list of candidates, fetch_events runs the
 * first that is a file and parses the JSON it prints, and run_event_worker delivers such a list
 * through a promise from its own thread. Environments are fixed maps, so the HOME and PATH of the
 * machine play no part in the search, and shell scripts play the tool.
 */
#include "calendar/event_source.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>

#include "calendar/open_event.h"
#include "temp_folder.h"
#include "zoned_test_support.h"

namespace glimra {
namespace {

using Strings = std::vector<std::string>;

TEST(CalendarToolCandidates, FixedPlacesThenThePathOfEachPlatform) {
  struct Case {
    std::map<std::string, std::string, std::less<>> variables;
    Platform platform;
    Strings candidates;
  };
  // An unset PATH adds nothing, but an empty entry stands for the current folder and gives the
  // bare name: "/usr/bin::/bin/" becomes "/usr/bin/yat", "yat", "/bin/yat", and a PATH set to ""
  // gives one "yat". On Windows the entries part at semicolons outside quotes, the quotes are
  // dropped and ".exe" is added.
  const Case cases[] = {
      {{}, Platform::Linux, {"/opt/homebrew/bin/yat", "/usr/local/bin/yat"}},
      {{{"HOME", "/home/a"}, {"PATH", "/usr/bin::/bin/"}},
       Platform::Linux,
       {"/home/a/.local/bin/yat", "/opt/homebrew/bin/yat", "/usr/local/bin/yat", "/usr/bin/yat",
        "yat", "/bin/yat"}},
      {{{"PATH", ""}}, Platform::MacOS, {"/opt/homebrew/bin/yat", "/usr/local/bin/yat", "yat"}},
      // A home folder that is empty or relative is no home folder.
      {{{"HOME", ""}}, Platform::Linux, {"/opt/homebrew/bin/yat", "/usr/local/bin/yat"}},
      {{{"HOME", "home/a"}}, Platform::MacOS, {"/opt/homebrew/bin/yat", "/usr/local/bin/yat"}},
      {{{"HOME", "C:\\Users\\a"}, {"PATH", R"(C:\bin;"D:\my;tools";;E:\x\)"}},
       Platform::Windows,
       {"C:\\Users\\a\\.local/bin/yat", "/opt/homebrew/bin/yat", "/usr/local/bin/yat",
        "C:\\bin\\yat.exe", "D:\\my;tools\\yat.exe", "yat.exe", "E:\\x\\yat.exe"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(calendar_tool_candidates(fixed_environment(c.variables), c.platform), c.candidates);
  }
}

TEST(FetchEvents, RunsTheFirstFileAndSkipsFolders) {
  testing::TempFolder folder;
  std::filesystem::create_directories(folder / "first/yat");  // a folder named like the tool
  std::filesystem::create_directories(folder / "second");
  // The script first writes 200000 bytes to its error stream, more than a pipe commonly holds. If
  // that stream were piped and not drained, the script would block before it printed its JSON.
  testing::write_script(folder / "second/yat",
                        "#!/bin/sh\nhead -c 200000 /dev/zero >&2\n"
                        "echo '{\"data\": [{\"id\": 1, \"title\": \"Found\", "
                        "\"starts_at\": \"2025-01-06T09:00:00Z\", "
                        "\"ends_at\": \"2025-01-06T10:00:00Z\"}]}'\n");
  // The folder with the misleading "yat" comes first on the PATH, so it is met before the script.
  const auto environment = fixed_environment(
      {{"PATH", (folder / "first").string() + ":" + (folder / "second").string()}});
  const ZonedTime now{glimra::testing::zone("UTC"), Instant{}};

  const auto events = fetch_events(now, environment, Platform::Linux);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].title, "Found");
  EXPECT_TRUE(fetch_events(now, fixed_environment({}), Platform::Linux).empty());
}

// The worker reads the clock in the zone it is given and finds the tool on the PATH of the
// environment it is given, not the process's.
TEST(EventWorker, SendsOneListAndToleratesAGoneReceiver) {
  testing::TempFolder folder;
  testing::write_script(folder / "yat",
                        "#!/bin/sh\n"
                        "echo '{\"data\": [{\"id\": 1, \"title\": \"Found\", "
                        "\"starts_at\": \"2025-01-06T09:00:00Z\", "
                        "\"ends_at\": \"2025-01-06T10:00:00Z\"}]}'\n");
  const TimeZone* tokyo = glimra::testing::zone("Asia/Tokyo");
  const Environment environment = fixed_environment({{"PATH", folder.path().string()}});

  std::promise<std::vector<CalendarEvent>> sender;
  auto receiver = sender.get_future();
  // The future was taken before the promise was moved into the thread. After the join the worker
  // is done, so a wait of zero seconds has to find the list ready.
  std::thread(run_event_worker, std::move(sender), tokyo, CalendarLookup{.environment = environment})
      .join();
  ASSERT_EQ(receiver.wait_for(std::chrono::seconds(0)), std::future_status::ready);
  const auto events = receiver.get();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].title, "Found");
  EXPECT_EQ(events[0].start.get_time_zone(), tokyo);

  // Taking the future and dropping it leaves the promise without a receiver. The worker must still
  // end normally, as an exception leaving its thread would end the whole test program.
  std::promise<std::vector<CalendarEvent>> orphan;
  { auto dropped = orphan.get_future(); }
  std::thread(run_event_worker, std::move(orphan), tokyo,
              CalendarLookup{.environment = fixed_environment({})})
      .join();
}

// The address holds spaces, quotes and an ampersand, which a shell would split or interpret; it
// has to stay one unchanged element of the argument list.
TEST(PageHandler, AddressIsOneArgumentOfThePlatformsHandler) {
  const std::string address = R"(https://cal.example/e?id=1&name="a b")";
  const auto windows = page_handler_command(address, Platform::Windows);
  EXPECT_EQ(windows.program, "rundll32");
  EXPECT_EQ(windows.arguments, (Strings{"url.dll,FileProtocolHandler", address}));
  EXPECT_EQ(page_handler_command(address, Platform::MacOS).program, "open");
  const auto on_linux = page_handler_command(address, Platform::Linux);
  EXPECT_EQ(on_linux.program, "xdg-open");
  EXPECT_EQ(on_linux.arguments, Strings{address});
  EXPECT_TRUE(on_linux.search_path);
}

}  // namespace
}  // namespace glimra
