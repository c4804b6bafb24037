// The meeting address of any texts (split at NUL bytes, the first a conference property): nothing,
// or an https address the page opener can be given as it is.

#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "glimra/meeting_link.h"
#include "glimra/utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace glimra;
  std::string_view text = fuzz::as_text(data, size);
  std::vector<MeetingLinkCandidate> candidates;
  for (bool first = true;; first = false) {
    const std::size_t end = text.find('\0');
    candidates.push_back({.text = text.substr(0, end), .conference = first});
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  const auto link = find_meeting_link(candidates);
  if (!link) return 0;
  fuzz::require(link->starts_with("https://") && link->size() > 8, "an https address");
  fuzz::require(is_valid_utf8(*link), "valid UTF-8");
  for (const char c : *link) {
    const auto byte = static_cast<unsigned char>(c);
    fuzz::require(byte > ' ' && byte != 0x7F, "no spaces or control characters");
    fuzz::require(c != '<' && c != '>' && c != '"' && c != '\\', "nothing text puts around it");
  }
  return 0;
}
