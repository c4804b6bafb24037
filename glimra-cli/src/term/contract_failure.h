#pragma once

// The toolkit's one way to fail: a caller broke a promise (a cell read outside its buffer). Like
// the program's internal failures it stops with the text on standard error, after a screen that
// is set up has been given back, so that the message is readable and the shell usable.

#include <string_view>

namespace glimra::term {

// Runs before the text is written; TerminalScreen installs its emergency restore here.
using ContractFailureHook = void (*)();
void set_contract_failure_hook(ContractFailureHook hook);

[[noreturn]] void contract_failure(std::string_view text);

}  // namespace glimra::term
