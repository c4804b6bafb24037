/*
 * Runs find_meeting_link over a table of event texts and compares the address it picks. The texts
 * of an event are searched in order, and three ranks decide: an https address in a conference
 * property, then the first address that names a meeting on a known service, then the first plain
 * https page. With none of these the result is empty. Each row of the table becomes a test of its
 * own through the parameterised fixture, so a new mail format needs only a new row.
 */
#include "glimra/meeting_link.h"

#include <gtest/gtest.h>

#include <vector>

namespace glimra {
namespace {

// One event and the link it should yield. The order of the candidates is part of the case, since
// it settles which of two equally ranked addresses wins.
struct LinkCase {
  // Serves only to label the case in the test output; the search never sees it.
  const char* name;
  // The event's texts in the order glimra searches them.
  std::vector<MeetingLinkCandidate> candidates;
  // Empty means that no link may be offered at all, not even a plain page. For a Safe Link whose
  // target is a script, this also rules out falling back to the wrapping address.
  std::optional<std::string> expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// LinkCase. Without it a failing case would be shown as raw bytes instead of its name.
void PrintTo(const LinkCase& c, std::ostream* out) { *out << c.name; }

// Has no state of its own; TEST_P and the instantiation below need a common class that carries the
// parameter.
class MeetingLink : public ::testing::TestWithParam<LinkCase> {};

// A meeting beats a plain page even when the page comes first. With a map page in the second text
// and a Jitsi room in the third, the first page is only remembered, and the search goes on to the
// room. A conference property needs no known service, so its address on video.example.org wins
// over a later Zoom link. If it holds a telephone number instead, it is passed over and the other
// texts decide.
TEST_P(MeetingLink, IsFoundInTheEventsTexts) {
  // The comparison is exact, so it also covers the clean-up of the address: closing punctuation
  // goes, as in "42)." which leaves 42, &amp; becomes &, and HTTPS is written in lower case while
  // the host keeps its capitals.
  EXPECT_EQ(find_meeting_link(GetParam().candidates), GetParam().expected);
}

// A known host is not enough: Zoom's /j/, /w/ and /my/ paths name meetings, its /u/ page of phone
// numbers does not. A Safe Link is decoded exactly once, so %253a becomes %3a and the inner
// address keeps its own escapes; a target with a line break in it is refused, not cut short. In
// the control character case the literal is split after \x07 because a hex escape takes every hex
// digit that follows, and would swallow the "Ca" of "Call".
INSTANTIATE_TEST_SUITE_P(Texts, MeetingLink, ::testing::Values(
    LinkCase{.name = "Zoom's invitation, its other pages after the meeting's",
             .candidates = {{.text = "Ana is inviting you to a scheduled Zoom meeting.\n\n"
                                     "Join Zoom Meeting\n"
                                     "https://us02web.zoom.us/j/85512345678?pwd=aBcD1234.1\n\n"
                                     "Meeting ID: 855 1234 5678\n---\n"
                                     "Find your local number: https://us02web.zoom.us/u/kdXyZ\n"}},
             .expected = "https://us02web.zoom.us/j/85512345678?pwd=aBcD1234.1"},
    LinkCase{.name = "Zoom's help page before a webinar",
             .candidates = {{.text = "Help: https://support.zoom.us/hc. Webinar: https://zoom.us/w/98765432101?tk=x"}},
             .expected = "https://zoom.us/w/98765432101?tk=x"},
    LinkCase{.name = "Zoom personal room ending a sentence",
             .candidates = {{.text = "My room: https://acme.zoom.us/my/ana.silva."}},
             .expected = "https://acme.zoom.us/my/ana.silva"},
    LinkCase{.name = "Google's conference property",
             .candidates = {{.text = "https://meet.google.com/abc-defg-hij", .conference = true},
                            {.text = "Join with Google Meet: https://meet.google.com/xyz-wxyz-xyz\n"
                                     "Learn more about Meet at: https://support.google.com/a/users/answer/9282720"}},
             .expected = "https://meet.google.com/abc-defg-hij"},
    LinkCase{.name = "Teams in Outlook's description, in angle brackets",
             .candidates = {{.text = "Microsoft Teams meeting\r\nJoin on your computer\r\n"
                                     "Click here to join the meeting<https://teams.microsoft.com/l/meetup-join/"
                                     "19%3ameeting_NzA5%40thread.v2/0?context=%7b%22Tid%22%3a%2272f9%22%7d>\r\n"
                                     "Learn More<https://aka.ms/JoinTeamsMeeting> | Meeting options<"
                                     "https://teams.microsoft.com/meetingOptions/?organizerId=1&tenantId=2>"}},
             .expected = "https://teams.microsoft.com/l/meetup-join/19%3ameeting_NzA5%40thread.v2/0"
                         "?context=%7b%22Tid%22%3a%2272f9%22%7d"},
    LinkCase{.name = "Teams' short address and Teams for home",
             .candidates = {{.text = "https://example.com/notes"},
                            {.text = "Meeting: https://teams.microsoft.com/meet/2345678901?p=AbCdEf, "
                                     "or https://teams.live.com/meet/9876543210"}},
             .expected = "https://teams.microsoft.com/meet/2345678901?p=AbCdEf"},
    LinkCase{.name = "Webex with &amp; from an HTML description",
             .candidates = {{.text = "<a href=\"https://acme.webex.com/acme/j.php?MTID=m12ab&amp;ref=mail\">Join</a>"}},
             .expected = "https://acme.webex.com/acme/j.php?MTID=m12ab&ref=mail"},
    LinkCase{.name = "Jitsi in brackets",
             .candidates = {{.text = "Weekly (https://meet.jit.si/GlimraWeekly)"}},
             .expected = "https://meet.jit.si/GlimraWeekly"},
    LinkCase{.name = "Whereby quoted, then a comma",
             .candidates = {{.text = "Room \"https://whereby.com/glimra-team\", as usual"}},
             .expected = "https://whereby.com/glimra-team"},
    LinkCase{.name = "a no-break space and a capital scheme",
             .candidates = {{.text = "Join:\u00a0HTTPS://Meet.Google.com/abc-defg-hij\u00a0(video)"}},
             .expected = "https://Meet.Google.com/abc-defg-hij"},
    LinkCase{.name = "Safe Links around Teams, its own escapes kept",
             .candidates = {{.text = "Join<https://nam12.safelinks.protection.outlook.com/?url=https%3A%2F%2F"
                                     "teams.microsoft.com%2Fl%2Fmeetup-join%2F19%253ameeting_NzA5%2540thread.v2"
                                     "%2F0&data=05%7C01%7Cana%40example.com&sdata=Ab%3D&reserved=0>"}},
             .expected = "https://teams.microsoft.com/l/meetup-join/19%3ameeting_NzA5%40thread.v2/0"},
    LinkCase{.name = "Safe Links around a plain page is a plain page",
             .candidates = {{.text = "https://eur01.safelinks.protection.outlook.com/?url=https%3A%2F%2F"
                                     "example.com%2Fagenda&amp;data=05"}},
             .expected = "https://example.com/agenda"},
    LinkCase{.name = "the meeting's address second in the same text",
             .candidates = {{.text = "Agenda: https://docs.example.com/agenda, call: https://meet.google.com/abc-defg-hij"}},
             .expected = "https://meet.google.com/abc-defg-hij"},
    LinkCase{.name = "a meeting in the description before a plain page in the location",
             .candidates = {{.text = ""},
                            {.text = "https://maps.example.com/room-4"},
                            {.text = "Join: https://meet.jit.si/Glimra"}},
             .expected = "https://meet.jit.si/Glimra"},
    LinkCase{.name = "a conference property names a service of its own",
             .candidates = {{.text = "https://video.example.org/room/7", .conference = true},
                            {.text = "https://zoom.us/j/1"}},
             .expected = "https://video.example.org/room/7"},
    LinkCase{.name = "a telephone conference property is passed over",
             .candidates = {{.text = "tel:+1-555-0100,,123#", .conference = true},
                            {.text = "https://example.com/event/42"},
                            {.text = "Dial in or join https://zoom.us/j/1"}},
             .expected = "https://zoom.us/j/1"},
    LinkCase{.name = "without a meeting, the first plain page",
             .candidates = {{.text = "Room 4"}, {.text = "https://example.com/event/42)."},
                            {.text = "https://example.com/later"}},
             .expected = "https://example.com/event/42"},
    LinkCase{.name = "a service's address naming no meeting is a plain page",
             .candidates = {{.text = "https://example.com/first"}, {.text = "https://meet.google.com/"}},
             .expected = "https://example.com/first"},
    LinkCase{.name = "none", .candidates = {{.text = "Room 4, second floor"}, {.text = "https://"}},
             .expected = std::nullopt},
    LinkCase{.name = "no scheme but https",
             .candidates = {{.text = "javascript:alert(document.cookie)", .conference = true},
                            {.text = "file:///home/ana/meeting.html"},
                            {.text = "http://zoom.us/j/1 ftp://meet.jit.si/x"}},
             .expected = std::nullopt},
    LinkCase{.name = "no Safe Link to a script or across a line",
             .candidates = {{.text = "https://nam12.safelinks.protection.outlook.com/?url=javascript%3Aalert(1)"},
                            {.text = "https://nam12.safelinks.protection.outlook.com/?url=https%3A%2F%2F"
                                     "meet.jit.si%2FTeam%0Aevil&data=1"}},
             .expected = std::nullopt},
    LinkCase{.name = "a control character ends the address",
             .candidates = {{.text = "https://meet.jit.si/Team\x07" "Call\x1b[2J"}},
             .expected = "https://meet.jit.si/Team"},
    LinkCase{.name = "no name before the host, nor a backslash that moves it",
             .candidates = {{.text = "https://zoom.us@evil.example/j/1 https://evil.example\\@zoom.us/j/2"},
                            {.text = "https://meet.jit.si/Real"}},
             .expected = "https://meet.jit.si/Real"}));

}  // namespace
}  // namespace glimra
