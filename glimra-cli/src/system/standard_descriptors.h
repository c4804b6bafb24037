#pragma once

// A program started with standard input, output or error closed (`<&- >&-`, some launchers)
// would hand those numbers to the next descriptors it opens: the watch's signal pipe would
// become its standard output, and every line written would be read back as signals.

namespace glimra {

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed. Called first thing, before
// anything else opens a descriptor.
void open_missing_standard_descriptors();

}  // namespace glimra
