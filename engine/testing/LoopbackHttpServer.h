#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

namespace engine::testing {

// A real HTTP server on 127.0.0.1 for the network tests, run on its own
// thread from Start until Stop or destruction. Add the routes to `server`
// before Start. A handler that holds its answer back should end once
// `release` is set: Stop sets it first, so stopping never waits for one.
class LoopbackHttpServer {
 public:
  httplib::Server server;
  std::atomic<bool> release{false};

  LoopbackHttpServer() = default;
  LoopbackHttpServer(const LoopbackHttpServer&) = delete;
  LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;
  ~LoopbackHttpServer() { Stop(); }

  // Binds a free port and returns once the server accepts connections.
  void Start() {
    server.set_keep_alive_max_count(1);  // Stop then need not wait for idle connections
    _port = server.bind_to_any_port("127.0.0.1");
    if (_port < 0) throw std::runtime_error("no loopback port to listen on");
    _thread = std::thread([this] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

  void Stop() {
    release = true;
    if (!_thread.joinable()) return;
    server.stop();
    _thread.join();
  }

  int Port() const { return _port; }
  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(_port) + path; }

 private:
  std::thread _thread;
  int _port = 0;
};

}  // namespace engine::testing
