#include "local_http_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <fmt/format.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <stdexcept>

namespace glimra::testing {
namespace {

std::string reason_of(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 302:
      return "Found";
    case 304:
      return "Not Modified";
    case 404:
      return "Not Found";
    case 500:
      return "Internal Server Error";
    default:
      return "Status";
  }
}

// Waits for `fd` to be readable or the stop pipe to be; false when the server is stopping.
bool wait_readable(int fd, int stop_fd) {
  pollfd fds[2] = {{.fd = fd, .events = POLLIN, .revents = 0},
                   {.fd = stop_fd, .events = POLLIN, .revents = 0}};
  while (::poll(fds, 2, -1) < 0) {
  }
  return fds[1].revents == 0;
}

HttpRequest parse_request(std::string_view head) {
  HttpRequest request;
  auto line_end = head.find("\r\n");
  auto request_line = head.substr(0, line_end);
  auto first_space = request_line.find(' ');
  auto second_space = request_line.find(' ', first_space + 1);
  request.target =
      std::string(request_line.substr(first_space + 1, second_space - first_space - 1));
  while (line_end != std::string_view::npos) {
    head.remove_prefix(line_end + 2);
    line_end = head.find("\r\n");
    auto line = head.substr(0, line_end);
    auto colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    std::string name(line.substr(0, colon));
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    auto value = line.substr(colon + 1);
    while (value.starts_with(' ')) value.remove_prefix(1);
    request.headers[name] = std::string(value);
  }
  return request;
}

}  // namespace

std::string http_response(int status, std::vector<std::string> header_lines, std::string_view body,
                          bool with_length) {
  std::string bytes =
      fmt::format("HTTP/1.1 {} {}\r\nConnection: close\r\n", status, reason_of(status));
  if (with_length) bytes += fmt::format("Content-Length: {}\r\n", body.size());
  for (const auto& line : header_lines) bytes += line + "\r\n";
  bytes += "\r\n";
  bytes += body;
  return bytes;
}

LocalHttpServer::LocalHttpServer(Handler handler) : handler_(std::move(handler)) {
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in where{};
  where.sin_family = AF_INET;
  where.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  where.sin_port = 0;
  socklen_t size = sizeof where;
  if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&where), size) != 0 ||
      ::listen(listener_, 16) != 0 ||
      ::getsockname(listener_, reinterpret_cast<sockaddr*>(&where), &size) != 0 ||
      ::pipe2(stop_pipe_, O_CLOEXEC) != 0) {
    throw std::runtime_error("the test server cannot listen on 127.0.0.1");
  }
  port_ = ntohs(where.sin_port);
  thread_ = std::thread([this] { serve(); });
}

LocalHttpServer::~LocalHttpServer() {
  (void)::write(stop_pipe_[1], "x", 1);
  thread_.join();
  for (int connection : silent_connections_) ::close(connection);
  ::close(listener_);
  ::close(stop_pipe_[0]);
  ::close(stop_pipe_[1]);
}

std::string LocalHttpServer::address(std::string_view path) const {
  return fmt::format("http://127.0.0.1:{}{}", port_, path);
}

std::vector<HttpRequest> LocalHttpServer::requests() const {
  std::lock_guard guard(mutex_);
  return requests_;
}

bool LocalHttpServer::wait_for_requests(std::size_t count) const {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < give_up) {
    if (requests().size() >= count) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

void LocalHttpServer::serve() {
  while (wait_readable(listener_, stop_pipe_[0])) {
    const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection >= 0) answer(connection);
  }
}

void LocalHttpServer::answer(int connection) {
  std::string head;
  while (head.find("\r\n\r\n") == std::string::npos) {
    if (!wait_readable(connection, stop_pipe_[0])) {
      ::close(connection);
      return;
    }
    char buffer[4096];
    const ssize_t got = ::read(connection, buffer, sizeof buffer);
    if (got <= 0) {
      ::close(connection);
      return;
    }
    head.append(buffer, static_cast<std::size_t>(got));
  }
  auto request = parse_request(head.substr(0, head.find("\r\n\r\n")));
  {
    std::lock_guard guard(mutex_);
    requests_.push_back(request);
  }
  auto response = handler_(request);
  if (!response) {
    silent_connections_.push_back(connection);
    return;
  }
  std::string_view rest = *response;
  while (!rest.empty()) {
    const ssize_t sent = ::send(connection, rest.data(), rest.size(), MSG_NOSIGNAL);
    if (sent <= 0) break;
    rest.remove_prefix(static_cast<std::size_t>(sent));
  }
  ::close(connection);
}

}  // namespace glimra::testing
