/*
 * Runs a registered hook, prints the failure to stderr and aborts the process.
 */
#include "glimra/internal_failure.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace glimra {
namespace {
std::atomic<InternalFailureHook> failure_hook{nullptr};
}

void set_internal_failure_hook(InternalFailureHook hook) { failure_hook.store(hook); }

void internal_failure(std::string_view text) {
  // The exchange clears the hook first, so a failure inside it cannot run it again.
  if (const InternalFailureHook hook = failure_hook.exchange(nullptr)) hook();
  std::fprintf(stderr, "internal error: %.*s\n", static_cast<int>(text.size()), text.data());
  std::abort();
}

}  // namespace glimra
