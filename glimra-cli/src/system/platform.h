#pragma once

// The operating system flavour that decides path separators, the settings folder, the calendar
// tool's file name and how a page is opened. Rules take it as a parameter, so that every
// flavour's rules can be checked on any machine.

namespace glimra {

enum class Platform { Windows, MacOS, Linux };

// The flavour this program was built for; every Unix other than macOS counts as Linux.
constexpr Platform build_platform() {
#if defined(_WIN32)
  return Platform::Windows;
#elif defined(__APPLE__)
  return Platform::MacOS;
#else
  return Platform::Linux;
#endif
}

}  // namespace glimra
