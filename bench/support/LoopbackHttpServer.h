#pragma once

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

namespace bench {

// An HTTP server on loopback, run on its own thread from construction to
// destruction. Add routes to `server` before calling Start.
struct LoopbackHttpServer {
  httplib::Server server;
  std::thread thread;
  int port = 0;

  void Start() {
    port = server.bind_to_any_port("127.0.0.1");
    thread = std::thread([this] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~LoopbackHttpServer() {
    server.stop();
    if (thread.joinable()) thread.join();
  }
  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }

  // A route that sends `bytes` bytes of 'x' with a known length.
  void AddSizedBody(const std::string& path, size_t bytes) {
    server.Get(path, [bytes](const httplib::Request&, httplib::Response& res) {
      res.set_content_provider(bytes, "application/octet-stream", [bytes](size_t offset, size_t, httplib::DataSink& sink) {
        static const std::string chunk(256 * 1024, 'x');
        return sink.write(chunk.data(), std::min(chunk.size(), bytes - offset));
      });
    });
  }
};

}  // namespace bench
