#pragma once

// A small HTTP/1.1 server on 127.0.0.1 for the tests, on a thread of its own and a port the
// kernel picks. It serves one connection at a time, each for one request, and answers with the
// bytes its handler gives; a handler that gives nothing leaves the connection open and silent
// until the server stops.

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace glimra::testing {

struct HttpRequest {
  std::string target;                          // "/calendar.ics"
  std::map<std::string, std::string> headers;  // names in lower case
};

// The bytes of a whole response, with a Content-Length unless `with_length` is false (then the
// end of the body is the end of the connection).
std::string http_response(int status, std::vector<std::string> header_lines = {},
                          std::string_view body = {}, bool with_length = true);

class LocalHttpServer {
 public:
  using Handler = std::function<std::optional<std::string>(const HttpRequest&)>;

  explicit LocalHttpServer(Handler handler);
  ~LocalHttpServer();
  LocalHttpServer(const LocalHttpServer&) = delete;
  LocalHttpServer& operator=(const LocalHttpServer&) = delete;

  // "http://127.0.0.1:PORT" followed by `path`.
  std::string address(std::string_view path) const;
  std::vector<HttpRequest> requests() const;
  // Waits (a generous limit, no timing claim) until at least `count` requests have arrived.
  bool wait_for_requests(std::size_t count) const;

 private:
  void serve();
  void answer(int connection);

  Handler handler_;
  int listener_ = -1;
  int stop_pipe_[2] = {-1, -1};
  int port_ = 0;
  std::vector<int> silent_connections_;
  mutable std::mutex mutex_;
  std::vector<HttpRequest> requests_;
  std::thread thread_;
};

}  // namespace glimra::testing
