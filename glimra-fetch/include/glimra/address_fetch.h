#pragma once

// Calendar addresses (a calendar's secret iCalendar link): fetching one into a copy in the cache
// folder, and showing one without giving it away.
//
// The address is a secret: nothing here writes it whole into a message, a file name or a file.
// The copy of each address lives in the cache folder under a hash of the address, beside a small
// JSON file with its validators (ETag, Last-Modified) and the time of the last check, and a lock
// file that keeps one refresh at a time per address across processes.
//
// refresh_address_copy is in glimra-fetch, with libcurl, for the calendar reader alone; the rest
// is in glimra-address, which glimra itself may link without the network.

#include <chrono>
#include <cstddef>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace glimra {

// Bounds on one refresh; the tests make them small.
struct FetchLimits {
  std::chrono::seconds connect_time{10};
  std::chrono::seconds total_time{30};
  std::size_t max_bytes = 32 * 1024 * 1024;  // counted as the body arrives, after decompression
  int max_redirects = 5;
};

// NotModified: the server said the copy is current, or another process is refreshing this
// address right now (the copy as it stands is what there is; nobody waits on the network).
enum class FetchResult { Fetched, NotModified };

struct AddressCopyInfo {
  std::filesystem::path file{};  // the copy, the calendar's text as the server sent it
  std::optional<std::string> etag{}, last_modified{};
  // The end of the last check, whatever came of it: a failed check counts too, so that a
  // server that is down is asked again after the refresh interval, not at every run.
  std::chrono::system_clock::time_point checked_at{};
  // Why the last check failed, while the copy from an earlier one serves; nothing after a
  // check that succeeded.
  std::optional<std::string> error{};
};

// `xdg_cache_home`/glimra/addresses, or `home`/.cache/glimra/addresses when `xdg_cache_home` is
// empty or relative (a relative one is ignored, as the XDG rules ask).
std::filesystem::path address_cache_folder(const std::filesystem::path& xdg_cache_home,
                                           const std::filesystem::path& home);

// Where the copy of `address` is kept: a file named by a hash of the address. "webcal://" and
// "https://" spellings of one address share the copy.
std::filesystem::path address_copy_path(const std::filesystem::path& cache_folder,
                                        std::string_view address);

// The copy and what is known about it; nothing when there is no copy yet.
std::optional<AddressCopyInfo> read_address_copy_info(const std::filesystem::path& cache_folder,
                                                      std::string_view address);

// A conditional GET of `address` (http, https, or webcal read as https) into its copy: a
// temporary file renamed over the copy (mode 0600, folder 0700), validators beside it. The last
// good copy stays on any failure; the error names the address only as redact_address shows it.
// When another process holds the address's lock this returns NotModified at once.
std::expected<FetchResult, std::string> refresh_address_copy(
    std::string_view address, const std::filesystem::path& cache_folder,
    const FetchLimits& limits = {});

// "https://calendar.example.com/…": the scheme and host only (no user, password, port, path or
// query), what messages and listings show. Text that does not look like an address is "…".
std::string redact_address(std::string_view address);

}  // namespace glimra
