/*
 * Presents a calendar address as a source by handing its cached copy to read_source as a File,
 * then putting back the kind and the time that belong to the address. It makes no request itself:
 * the failures of an earlier refresh come in as an argument.
 */
#include "address_reading.h"

#include "glimra/address_fetch.h"

namespace glimra {

SourceReading read_address(const CalendarSource& source, const IcsReadOptions& window,
                           const std::filesystem::path& cache_folder,
                           const RefreshFailures* failures, const ReadingCache* readings) {
  std::optional<std::string> refresh_error;
  if (failures) {
    // Failures are keyed by the copy's file name, so the same path function must serve the fetcher
    // and this lookup.
    const auto found = failures->find(address_copy_path(cache_folder, source.address).filename());
    if (found != failures->end()) refresh_error = found->second;
    // A fetcher that could not run failed every address.
    if (const auto all = failures->find(""); all != failures->end()) refresh_error = all->second;
  }
  const auto copy = read_address_copy_info(cache_folder, source.address);
  if (!copy) {
    return unread_source(source.name, CalendarKind::Address,
                         refresh_error.value_or("not fetched yet"));
  }
  CalendarSource file = source;
  file.kind = CalendarKind::File;
  file.location = copy->file;
  SourceReading reading = read_source(file, window, readings);
  reading.kind = CalendarKind::Address;
  reading.read = std::chrono::floor<std::chrono::milliseconds>(copy->checked_at);
  // A copy that does not read counts first, then the refresh just made, then the failure stored
  // with the copy.
  if (!reading.error) reading.error = refresh_error ? refresh_error : copy->error;
  return reading;
}

}  // namespace glimra
