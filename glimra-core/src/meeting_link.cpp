#include "glimra/meeting_link.h"

#include <algorithm>
#include <array>
#include <vector>

#include "glimra/utf8.h"

namespace glimra {
namespace {

constexpr std::string_view kScheme = "https://";
// Longer addresses are not meetings' (a Teams invitation's is some 400 bytes, wrapped by a Safe
// Link some 1,000), and the opener takes the address as one argument.
constexpr std::size_t kMaxLinkBytes = 4096;
// A Safe Link may wrap another; a chain longer than this is not followed.
constexpr int kMaxUnwrappings = 3;

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool starts_with_ignoring_case(std::string_view text, std::string_view lower_prefix) {
  return text.size() >= lower_prefix.size() &&
         equals_ignoring_ascii_case(text.substr(0, lower_prefix.size()), lower_prefix);
}

// Where an address written in text stops: white space and control characters (no-break space
// and the C1 controls among them, as mail clients leave them), and the characters, or their
// HTML entities, that text puts around an address and an address never holds unescaped. A
// backslash stops it too: a browser reads it as "/", which would make "https://a\@b" go to a
// host other than the one this file judges.
std::size_t stop_at(std::string_view text, std::size_t from) {
  for (std::size_t i = from; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte <= ' ' || byte == 0x7F || byte == '<' || byte == '>' || byte == '"' || byte == '\\') {
      return i;
    }
    if (byte == 0xC2 && i + 1 < text.size()) {
      const auto next = static_cast<unsigned char>(text[i + 1]);
      if (next >= 0x80 && next <= 0xA0) return i;
    }
    if (byte == '&') {
      const std::string_view rest = text.substr(i);
      if (rest.starts_with("&lt;") || rest.starts_with("&gt;") || rest.starts_with("&quot;")) {
        return i;
      }
    }
  }
  return text.size();
}

std::string replace_amp_entities(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    if (text.substr(i).starts_with("&amp;")) {
      out += '&';
      i += 5;
    } else {
      out += text[i++];
    }
  }
  return out;
}

// Drops what ends a sentence after an address, and a closing bracket the address did not open
// ("(see https://host/page)").
void drop_trailing_punctuation(std::string& address) {
  auto unopened_round = std::ranges::count(address, ')') - std::ranges::count(address, '(');
  auto unopened_square = std::ranges::count(address, ']') - std::ranges::count(address, '[');
  while (!address.empty()) {
    const char last = address.back();
    if (last == ')' && unopened_round > 0) {
      --unopened_round;
    } else if (last == ']' && unopened_square > 0) {
      --unopened_square;
    } else if (!std::string_view{".,;:!?'"}.contains(last)) {
      return;
    }
    address.pop_back();
  }
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = lower(c);
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::string percent_decoded(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 &&
        hex_value(text[i + 2]) >= 0) {
      out += static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// The host is `domain` or one of its subdomains.
bool is_in_domain(std::string_view host, std::string_view domain) {
  return host == domain ||
         (host.size() > domain.size() && host.ends_with(domain) &&
          host[host.size() - domain.size() - 1] == '.');
}

struct Parts {
  std::string host;       // in small letters
  std::string_view path;  // from the "/" after the host to the query, if any
  std::string_view query;  // after "?", to the fragment
};

// An https address's host, path and query; nothing for an address with a user name before its
// host ("https://zoom.us@elsewhere.example/") or a host that is not a plain domain name.
std::optional<Parts> parts_of(std::string_view address) {
  std::string_view rest = address.substr(kScheme.size());
  const std::size_t authority_end = std::min(rest.find_first_of("/?#"), rest.size());
  std::string_view authority = rest.substr(0, authority_end);
  rest.remove_prefix(authority_end);
  if (const std::size_t colon = authority.find(':'); colon != std::string_view::npos) {
    const std::string_view port = authority.substr(colon + 1);
    if (!std::ranges::all_of(port, [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
    authority = authority.substr(0, colon);
  }
  if (authority.empty() || authority.front() == '.' || authority.front() == '-') return std::nullopt;
  Parts parts;
  for (const char c : authority) {
    const char small = lower(c);
    if (!((small >= 'a' && small <= 'z') || (small >= '0' && small <= '9') || small == '.' ||
          small == '-')) {
      return std::nullopt;
    }
    parts.host += small;
  }
  if (parts.host.ends_with('.')) parts.host.pop_back();
  rest = rest.substr(0, std::min(rest.find('#'), rest.size()));
  const std::size_t question = std::min(rest.find('?'), rest.size());
  parts.path = rest.substr(0, question);
  if (question < rest.size()) parts.query = rest.substr(question + 1);
  return parts;
}

bool path_starts_with_any(std::string_view path, std::initializer_list<std::string_view> starts) {
  return std::ranges::any_of(starts, [&](std::string_view start) {
    return starts_with_ignoring_case(path, start);
  });
}

// An address of a meeting service that names a meeting: the services' other pages (Zoom's
// "find your local number", Google's help) stand beside the meeting's address in invitations.
bool is_meeting_address(const Parts& parts) {
  if (is_in_domain(parts.host, "zoom.us")) return path_starts_with_any(parts.path, {"/j/", "/w/", "/my/"});
  constexpr std::array<std::string_view, 4> kHosts{"meet.google.com", "teams.microsoft.com",
                                                   "teams.live.com", "meet.jit.si"};
  const bool service = std::ranges::find(kHosts, parts.host) != kHosts.end() ||
                       (parts.host.ends_with(".webex.com") && parts.host != "www.webex.com") ||
                       is_in_domain(parts.host, "whereby.com");
  return service && parts.path.size() > 1;
}

std::optional<std::string_view> query_value(std::string_view query, std::string_view name) {
  while (!query.empty()) {
    const std::size_t end = std::min(query.find('&'), query.size());
    const std::string_view pair = query.substr(0, end);
    if (pair.size() > name.size() && pair[name.size()] == '=' &&
        equals_ignoring_ascii_case(pair.substr(0, name.size()), name)) {
      return pair.substr(name.size() + 1);
    }
    query.remove_prefix(std::min(end + 1, query.size()));
  }
  return std::nullopt;
}

struct Link {
  std::string address;
  bool meeting = false;
};

// `address` made sure of, and unwrapped when it is a Safe Link: what opening it leads to.
std::optional<Link> judge(std::string address, int unwrappings_left) {
  if (!starts_with_ignoring_case(address, kScheme) || stop_at(address, 0) != address.size() ||
      address.size() > kMaxLinkBytes || !is_valid_utf8(address)) {
    return std::nullopt;
  }
  std::ranges::transform(address.begin(), address.begin() + kScheme.size(), address.begin(), lower);
  const auto parts = parts_of(address);
  if (!parts) return std::nullopt;
  if (is_in_domain(parts->host, "safelinks.protection.outlook.com")) {
    const auto wrapped = query_value(parts->query, "url");
    if (!wrapped || unwrappings_left == 0) return std::nullopt;
    return judge(percent_decoded(*wrapped), unwrappings_left - 1);
  }
  const bool meeting = is_meeting_address(*parts);
  return Link{.address = std::move(address), .meeting = meeting};
}

// Of the https addresses written in `text`, cleaned and judged: the first, and the first of a
// meeting service. The search stops there.
struct FoundLinks {
  std::optional<std::string> first;
  std::optional<std::string> first_meeting;
};

FoundLinks links_in(std::string_view text) {
  FoundLinks found;
  for (std::size_t at = 0; at + kScheme.size() <= text.size() && !found.first_meeting;) {
    if (!starts_with_ignoring_case(text.substr(at), kScheme)) {
      ++at;
      continue;
    }
    const std::size_t end = stop_at(text, at);
    std::string address = replace_amp_entities(text.substr(at, end - at));
    drop_trailing_punctuation(address);
    if (auto link = judge(std::move(address), kMaxUnwrappings)) {
      if (!found.first) found.first = link->address;
      if (link->meeting) found.first_meeting = std::move(link->address);
    }
    at = end;
  }
  return found;
}

}  // namespace

std::optional<std::string> find_meeting_link(std::span<const MeetingLinkCandidate> candidates) {
  std::vector<FoundLinks> found;
  found.reserve(candidates.size());
  for (const MeetingLinkCandidate& candidate : candidates) {
    found.push_back(links_in(candidate.text));
    // A conference property's address is the meeting's, whatever its host.
    if (candidate.conference && found.back().first) return found.back().first;
    if (found.back().first_meeting) return found.back().first_meeting;
  }
  for (const FoundLinks& links : found) {
    if (links.first) return links.first;
  }
  return std::nullopt;
}

}  // namespace glimra
