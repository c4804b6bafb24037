#include "address_reading.h"

#include "glimra/address_fetch.h"

namespace glimra {

SourceReading read_address(const CalendarSource& source, const IcsReadOptions& window,
                           const std::filesystem::path& cache_folder,
                           std::optional<std::chrono::minutes> refresh_after) {
  std::optional<std::string> refresh_error;
  if (refresh_after) {
    const auto known = read_address_copy_info(cache_folder, source.address);
    if (!known || std::chrono::system_clock::now() - known->checked_at >= *refresh_after) {
      const auto refreshed = refresh_address_copy(source.address, cache_folder);
      if (!refreshed) refresh_error = refreshed.error();
    }
  }
  const auto copy = read_address_copy_info(cache_folder, source.address);
  if (!copy) {
    return unread_source(source.name, CalendarKind::Address,
                         refresh_error.value_or("not fetched yet"));
  }
  CalendarSource file = source;
  file.kind = CalendarKind::File;
  file.location = copy->file;
  SourceReading reading = read_source(file, window);
  reading.kind = CalendarKind::Address;
  if (!reading.error) reading.error = refresh_error ? refresh_error : copy->error;
  return reading;
}

}  // namespace glimra
