#pragma once

// Reading a calendar address as text: its scheme, and the form that is fetched and hashed.

#include <string>
#include <string_view>

namespace glimra::address_text {

// The scheme as written ("webcal" of "webcal://…"), or nothing when the text has none.
std::string_view scheme_of(std::string_view address);

// The address as fetched: "webcal://" (in any case) becomes "https://"; everything else stays.
std::string fetched_address(std::string_view address);

// Whether libcurl may be given the fetched address: http or https, in any case.
bool is_http_address(std::string_view fetched);

}  // namespace glimra::address_text
