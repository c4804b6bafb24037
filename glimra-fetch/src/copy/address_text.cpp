/*
 * Takes a calendar address apart as plain text, without a full URL parser. The scheme is found
 * first, and the rewriting, the http test and the redaction all build on it; an empty scheme means
 * the text is not treated as an address.
 */
#include "address_text.h"

#include <algorithm>
#include <cctype>

#include "glimra/address_fetch.h"

namespace glimra::address_text {
namespace {

constexpr std::string_view kSeparator = "://";
constexpr std::string_view kEllipsis = "\u2026";

bool equals_ignoring_case(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) {
    // tolower is undefined for negative values, which a plain char can hold, hence the casts.
    return std::tolower(static_cast<unsigned char>(x)) ==
           std::tolower(static_cast<unsigned char>(y));
  });
}

bool is_scheme_character(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
}

// The host of an authority ("user:pw@host:443"): no user or password, no port.
std::string_view host_of(std::string_view authority) {
  // The last @ is the one that counts, so a password containing @ is removed whole: a:p@q@host
  // leaves host.
  if (auto at = authority.rfind('@'); at != std::string_view::npos) {
    authority.remove_prefix(at + 1);
  }
  // A bracketed IPv6 host contains colons itself, so it ends at the bracket: [::1]:443 gives
  // [::1].
  if (authority.starts_with('[')) {
    auto close = authority.find(']');
    return close == std::string_view::npos ? authority : authority.substr(0, close + 1);
  }
  return authority.substr(0, authority.find(':'));
}

}  // namespace

std::string_view scheme_of(std::string_view address) {
  auto end = address.find(kSeparator);
  if (end == std::string_view::npos || end == 0) return {};
  auto scheme = address.substr(0, end);
  if (!std::isalpha(static_cast<unsigned char>(scheme.front())) ||
      !std::ranges::all_of(scheme, is_scheme_character)) {
    return {};
  }
  return scheme;
}

std::string fetched_address(std::string_view address) {
  auto scheme = scheme_of(address);
  if (!equals_ignoring_case(scheme, "webcal")) return std::string(address);
  return "https" + std::string(address.substr(scheme.size()));
}

bool is_http_address(std::string_view fetched) {
  auto scheme = scheme_of(fetched);
  return equals_ignoring_case(scheme, "http") || equals_ignoring_case(scheme, "https");
}

}  // namespace glimra::address_text

namespace glimra {

std::string redact_address(std::string_view address) {
  auto scheme = address_text::scheme_of(address);
  if (scheme.empty()) return std::string(address_text::kEllipsis);
  auto rest = address.substr(scheme.size() + address_text::kSeparator.size());
  // The authority is cut off before the host is looked for. Otherwise an @ in the path would be
  // taken for the end of a user name, and part of the secret path would be shown as the host.
  auto host = address_text::host_of(rest.substr(0, rest.find_first_of("/?#\\")));
  // A host with control characters is no host, and its bytes must not reach a terminal.
  if (std::ranges::any_of(
          host, [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; })) {
    return std::string(address_text::kEllipsis);
  }
  std::string shown(scheme);
  shown += address_text::kSeparator;
  shown += host;
  shown += '/';
  shown += address_text::kEllipsis;
  return shown;
}

}  // namespace glimra
