/*
 * Keeps one process-wide hook, which a failure runs before it prints its message and aborts.
 */
#include "contract_failure.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace glimra::term {
namespace {
std::atomic<ContractFailureHook> failure_hook{nullptr};
}

void set_contract_failure_hook(ContractFailureHook hook) { failure_hook.store(hook); }

void contract_failure(std::string_view text) {
  // The exchange empties the hook before calling it, so a failure inside the hook does not run it
  // again.
  if (const ContractFailureHook hook = failure_hook.exchange(nullptr)) hook();
  std::fprintf(stderr, "internal error: %.*s\n", static_cast<int>(text.size()), text.data());
  std::abort();
}

}  // namespace glimra::term
