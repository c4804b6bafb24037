#pragma once

// Text at the Windows API, which takes UTF-16; inside glimra every text is UTF-8. Only the
// Windows build has these.

#include <string>
#include <string_view>

namespace glimra {

// Ill-formed UTF-8 becomes U+FFFD.
std::wstring widen(std::string_view utf8);

// Unpaired surrogates become U+FFFD.
std::string narrow(std::wstring_view utf16);

// The system's description of a Windows error code (GetLastError), without its final full stop
// and line end, so that it reads like the other systems' texts after "...: ".
std::string windows_error_text(unsigned long error);

}  // namespace glimra
