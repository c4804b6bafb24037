#include "system/standard_descriptors.h"

namespace glimra {

// Windows hands out handles, not the lowest free number: a closed standard handle is never taken
// by a file glimra opens, and a write to it fails without harm.
void open_missing_standard_descriptors() {}

}  // namespace glimra
