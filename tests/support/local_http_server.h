// A small HTTP server on loopback for tests of the network code: it listens
// on a free port, records every request as received (the raw bytes) and
// answers each with the status its `answer` callback picks. A status of 0
// holds the connection open without answering until Release() (or the
// server's end), like a service that hangs.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kestrova::test {

class LocalHttpServer {
 public:
  // Picks the status for a request (its raw bytes); 0: never answer.
  using Answer = std::function<int(const std::string& request)>;

  explicit LocalHttpServer(Answer answer) : _answer(std::move(answer)) {
    _listen = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    ::bind(_listen, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(_listen, 16);
    socklen_t length = sizeof address;
    ::getsockname(_listen, reinterpret_cast<sockaddr*>(&address), &length);
    _port = ntohs(address.sin_port);
    _thread = std::thread([this] { Serve(); });
  }
  ~LocalHttpServer() {
    _stop = true;
    Release();
    _thread.join();
    for (std::thread& t : _connections) t.join();
    ::close(_listen);
  }
  LocalHttpServer(const LocalHttpServer&) = delete;
  LocalHttpServer& operator=(const LocalHttpServer&) = delete;

  int Port() const { return _port; }
  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(_port) + path; }
  // Every complete request received so far, in arrival order.
  std::vector<std::string> Requests() const {
    std::lock_guard lock(_mutex);
    return _requests;
  }
  // How many requests have arrived (complete or held).
  std::size_t Arrived() const {
    std::lock_guard lock(_mutex);
    return _requests.size();
  }
  // Lets held connections go (closed without an answer).
  void Release() {
    std::lock_guard lock(_mutex);
    _released = true;
    _changed.notify_all();
  }

 private:
  void Serve() {
    while (!_stop) {
      pollfd watched{_listen, POLLIN, 0};
      if (::poll(&watched, 1, 20) <= 0) continue;
      const int connection = ::accept(_listen, nullptr, nullptr);
      if (connection < 0) continue;
      _connections.emplace_back([this, connection] { Handle(connection); });
    }
  }

  void Handle(int connection) {
    std::string request;
    char buffer[4096];
    std::size_t wanted = std::string::npos;
    while (wanted == std::string::npos || request.size() < wanted) {
      pollfd watched{connection, POLLIN, 0};
      if (::poll(&watched, 1, 50) <= 0) {
        if (_stop) break;
        continue;
      }
      const ssize_t got = ::recv(connection, buffer, sizeof buffer, 0);
      if (got <= 0) break;
      request.append(buffer, static_cast<std::size_t>(got));
      const std::size_t headerEnd = request.find("\r\n\r\n");
      if (headerEnd != std::string::npos && wanted == std::string::npos) {
        std::size_t bodyLength = 0;
        const std::size_t at = request.find("Content-Length: ");
        if (at != std::string::npos && at < headerEnd) bodyLength = std::stoul(request.substr(at + 16));
        wanted = headerEnd + 4 + bodyLength;
      }
    }
    {
      std::lock_guard lock(_mutex);
      _requests.push_back(request);
    }
    const int status = _answer(request);
    if (status == 0) {
      std::unique_lock lock(_mutex);
      _changed.wait(lock, [this] { return _released; });
    } else {
      const std::string body = "reply " + std::to_string(status);
      const std::string reply = "HTTP/1.1 " + std::to_string(status) + " Status\r\nContent-Length: " +
                                std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
      ::send(connection, reply.data(), reply.size(), MSG_NOSIGNAL);
    }
    ::close(connection);
  }

  Answer _answer;
  int _listen = -1;
  int _port = 0;
  std::atomic<bool> _stop{false};
  std::thread _thread;
  std::vector<std::thread> _connections;  // touched by the accepting thread only, joined at the end
  mutable std::mutex _mutex;
  std::condition_variable _changed;
  std::vector<std::string> _requests;
  bool _released = false;
};

// A loopback port with nothing listening on it (bound, then closed).
inline int ClosedLoopbackPort() {
  const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(probe);
  return ntohs(address.sin_port);
}

}  // namespace kestrova::test
