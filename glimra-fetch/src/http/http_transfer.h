#pragma once

// One conditional GET with libcurl, within FetchLimits, the body written to a stream as it
// arrives. Messages name the address only in the form the caller shows.

#include <cstdio>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "glimra/address_fetch.h"

namespace glimra::http_transfer {

struct Validators {
  std::optional<std::string> etag{}, last_modified{};
};

struct Response {
  long status = 0;
  Validators validators{};  // those of the last response, after any redirects
};

// Sends If-None-Match when `sent` has an ETag, else If-Modified-Since when it has a date. Any
// HTTP status is a Response; the error is for a transfer that did not end in one (time-out,
// size, refused redirect, network), as "WHAT from SHOWN".
std::expected<Response, std::string> conditional_get(const std::string& address,
                                                     std::string_view shown, const Validators& sent,
                                                     const FetchLimits& limits, std::FILE* body);

}  // namespace glimra::http_transfer
