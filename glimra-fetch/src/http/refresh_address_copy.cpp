#include <fmt/format.h>

#include "address_text.h"
#include "cache_files.h"
#include "copy_info.h"
#include "glimra/address_fetch.h"
#include "http_transfer.h"
#include "refresh_lock.h"

namespace glimra {

std::expected<FetchResult, std::string> refresh_address_copy(
    std::string_view address, const std::filesystem::path& cache_folder,
    const FetchLimits& limits) {
  const auto shown = redact_address(address);
  const auto fetched = address_text::fetched_address(address);
  if (!address_text::is_http_address(fetched)) {
    return std::unexpected(fmt::format("not an http, https or webcal address: {}", shown));
  }
  if (auto made = cache_files::make_private_folder(cache_folder); !made) {
    return std::unexpected(made.error());
  }
  const auto files = cache_files::address_files(cache_folder, address);
  auto lock = RefreshLock::try_lock(files.lock);
  if (!lock) return std::unexpected(lock.error());
  // Another process is refreshing this address: its copy, old or new, is what there is.
  if (!*lock) return FetchResult::NotModified;

  const bool have_copy = cache_files::is_regular_file(files.copy);
  const auto stored = have_copy ? copy_info::read_info(files.info) : std::nullopt;
  http_transfer::Validators sent;
  if (stored) sent = {.etag = stored->etag, .last_modified = stored->last_modified};

  auto body = cache_files::PendingFile::create(files.copy);
  if (!body) return std::unexpected(body.error());
  auto response = http_transfer::conditional_get(fetched, shown, sent, limits, body->stream());
  const auto checked_at = std::chrono::system_clock::now();

  if (response && response->status == 200) {
    if (auto committed = body->commit(); !committed) return std::unexpected(committed.error());
    auto written =
        copy_info::write_info(files.info, {.etag = response->validators.etag,
                                           .last_modified = response->validators.last_modified,
                                           .checked_at = checked_at});
    if (!written) return std::unexpected(written.error());
    return FetchResult::Fetched;
  }
  if (response && response->status == 304 && have_copy) {
    // A 304 may carry fresher validators; the ones it leaves out still hold.
    const auto& fresh = response->validators;
    auto written = copy_info::write_info(
        files.info,
        {.etag = fresh.etag ? fresh.etag : sent.etag,
         .last_modified = fresh.last_modified ? fresh.last_modified : sent.last_modified,
         .checked_at = checked_at});
    if (!written) return std::unexpected(written.error());
    return FetchResult::NotModified;
  }

  auto error =
      response ? fmt::format("HTTP {} from {}", response->status, shown) : response.error();
  if (have_copy) {
    error += "; the last good copy stays";
    // Kept so that a server that is down is asked again after the refresh interval, not at
    // every run, and so that the error can be shown beside the copy's events.
    (void)copy_info::write_info(files.info, {.etag = sent.etag,
                                             .last_modified = sent.last_modified,
                                             .checked_at = checked_at,
                                             .error = error});
  }
  return std::unexpected(error);
}

}  // namespace glimra
