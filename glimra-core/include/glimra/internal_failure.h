#pragma once

// Internal consistency failures: states that validated settings and a real clock cannot reach
// (date arithmetic outside the representable range, for example). They are never reported as
// messages; the program stops with the text on standard error.

#include <string_view>

namespace glimra {

// Runs before the text is written. The interactive view installs one that gives the terminal
// back, so that the message is readable and the shell usable.
using InternalFailureHook = void (*)();
void set_internal_failure_hook(InternalFailureHook hook);

[[noreturn]] void internal_failure(std::string_view text);

}  // namespace glimra
