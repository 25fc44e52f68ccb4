#pragma once

#include <httplib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

namespace services_test {

// Makes a self-signed certificate for 127.0.0.1 (name and address) and its
// key in `folder` with the openssl command; false when that fails.
inline bool MakeLoopbackCertificate(const std::filesystem::path& folder, const std::string& name, std::string& cert,
                                    std::string& key) {
  cert = (folder / (name + "-cert.pem")).string();
  key = (folder / (name + "-key.pem")).string();
  const std::string command = "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 1 -subj /CN=127.0.0.1 "
                              "-addext subjectAltName=IP:127.0.0.1 -keyout '" + key + "' -out '" + cert +
                              "' >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

// A real HTTPS server on loopback with a certificate made for the test.
// Add routes to `server` before Start().
class TlsLoopbackServer {
 public:
  explicit TlsLoopbackServer(const std::filesystem::path& folder) {
    std::string key;
    ok = MakeLoopbackCertificate(folder, "server", _cert, key);
    if (ok) _server = std::make_unique<httplib::SSLServer>(_cert.c_str(), key.c_str());
    ok = ok && _server->is_valid();
    // One request per connection: stopping never waits for an idle one.
    if (ok) _server->set_keep_alive_max_count(1);
  }
  ~TlsLoopbackServer() {
    if (_server) _server->stop();
    if (_thread.joinable()) _thread.join();
  }

  httplib::SSLServer& server() { return *_server; }
  void Start() {
    port = _server->bind_to_any_port("127.0.0.1");
    _thread = std::thread([this] { _server->listen_after_bind(); });
    for (int i = 0; i < 500 && !_server->is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  std::string Url(const std::string& path) const { return "https://127.0.0.1:" + std::to_string(port) + path; }
  // The server's certificate, which a client can trust as its CA file.
  const std::string& cert() const { return _cert; }

  bool ok = false;
  int port = 0;

 private:
  std::string _cert;
  std::unique_ptr<httplib::SSLServer> _server;
  std::thread _thread;
};

}  // namespace services_test
