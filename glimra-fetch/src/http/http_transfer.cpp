#include "http_transfer.h"

#include <curl/curl.h>
#include <fmt/format.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>

namespace glimra::http_transfer {
namespace {

struct BodySink {
  std::FILE* file;
  std::size_t limit;
  std::size_t received = 0;
  bool over_limit = false;
  int write_error = 0;
};

// The cap is counted here, on the bytes as they arrive (after decompression), so that a server
// that sends no length, or lies about it, is cut off all the same.
std::size_t write_body(char* data, std::size_t, std::size_t size, void* user) {
  auto& sink = *static_cast<BodySink*>(user);
  if (size > sink.limit - sink.received) {
    sink.over_limit = true;
    return 0;
  }
  sink.received += size;
  if (std::fwrite(data, 1, size, sink.file) != size) {
    sink.write_error = errno;
    return 0;
  }
  return size;
}

bool has_control_character(std::string_view text) {
  for (unsigned char c : text) {
    if (c < 0x20 || c == 0x7f) return true;
  }
  return false;
}

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  }
  return true;
}

std::string_view trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

// Header lines of every response arrive here, redirects included; a status line starts a new
// response, so the validators kept are those of the last one.
std::size_t read_header(char* data, std::size_t, std::size_t size, void* user) {
  auto& validators = *static_cast<Validators*>(user);
  const std::string_view line(data, size);
  if (line.starts_with("HTTP/")) {
    validators = {};
    return size;
  }
  for (auto [name, field] :
       {std::pair{std::string_view("etag:"), &validators.etag},
        std::pair{std::string_view("last-modified:"), &validators.last_modified}}) {
    if (!starts_with_ignoring_case(line, name)) continue;
    const auto value = trimmed(line.substr(name.size()));
    // Sent back verbatim in a header of the next request, so it must be one clean line.
    if (!value.empty() && !has_control_character(value)) *field = std::string(value);
  }
  return size;
}

std::string size_text(std::size_t bytes) {
  constexpr std::size_t kMebibyte = 1024 * 1024;
  if (bytes >= kMebibyte && bytes % kMebibyte == 0) return fmt::format("{} MiB", bytes / kMebibyte);
  return fmt::format("{} bytes", bytes);
}

std::string failure_text(CURLcode code, const BodySink& sink, const FetchLimits& limits,
                         std::string_view shown) {
  if (sink.over_limit || code == CURLE_FILESIZE_EXCEEDED) {
    return fmt::format("more than {} from {}", size_text(limits.max_bytes), shown);
  }
  if (sink.write_error != 0) {
    return fmt::format("cannot write the copy of {}: {}", shown, std::strerror(sink.write_error));
  }
  switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
      return fmt::format("no answer in time from {}", shown);
    case CURLE_UNSUPPORTED_PROTOCOL:
      // The address itself was checked to be http or https before the transfer.
      return fmt::format("a redirect to other than http or https from {}", shown);
    case CURLE_TOO_MANY_REDIRECTS:
      return fmt::format("more than {} redirects from {}", limits.max_redirects, shown);
    default:
      // libcurl's fixed text for the code; its error buffer could hold the whole address.
      return fmt::format("{} from {}", curl_easy_strerror(code), shown);
  }
}

struct EasyDeleter {
  void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct ListDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

long milliseconds(std::chrono::seconds time) {
  return static_cast<long>(std::chrono::milliseconds(time).count());
}

}  // namespace

std::expected<Response, std::string> conditional_get(const std::string& address,
                                                     std::string_view shown, const Validators& sent,
                                                     const FetchLimits& limits, std::FILE* body) {
  static std::once_flag curl_started;
  std::call_once(curl_started, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

  std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
  if (!easy) return std::unexpected(fmt::format("cannot start a transfer for {}", shown));
  std::unique_ptr<curl_slist, ListDeleter> headers;
  auto add_header = [&](const std::string& line) {
    curl_slist* longer = curl_slist_append(headers.get(), line.c_str());
    if (longer != nullptr) {
      (void)headers.release();
      headers.reset(longer);
    }
  };
  if (sent.etag) {
    add_header("If-None-Match: " + *sent.etag);
  } else if (sent.last_modified) {
    add_header("If-Modified-Since: " + *sent.last_modified);
  }

  BodySink sink{.file = body, .limit = limits.max_bytes};
  Response response;
  CURL* handle = easy.get();
  curl_easy_setopt(handle, CURLOPT_URL, address.c_str());
  curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, limits.max_redirects > 0 ? 1L : 0L);
  curl_easy_setopt(handle, CURLOPT_MAXREDIRS, static_cast<long>(limits.max_redirects));
  curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, milliseconds(limits.connect_time));
  curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, milliseconds(limits.total_time));
  curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.max_bytes));
  // Every encoding this libcurl decodes; calendars compress well.
  curl_easy_setopt(handle, CURLOPT_ACCEPT_ENCODING, "");
  curl_easy_setopt(handle, CURLOPT_USERAGENT, "glimra");
  curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, write_body);
  curl_easy_setopt(handle, CURLOPT_WRITEDATA, &sink);
  curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, read_header);
  curl_easy_setopt(handle, CURLOPT_HEADERDATA, &response.validators);

  const CURLcode code = curl_easy_perform(handle);
  if (code != CURLE_OK) return std::unexpected(failure_text(code, sink, limits, shown));
  curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &response.status);
  return response;
}

}  // namespace glimra::http_transfer
