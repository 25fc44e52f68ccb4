#pragma once

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "engine/testing/LoopbackHttpServer.h"

namespace services_test {

// A real HTTP server on loopback with the routes the download tests need.
// Handlers that hold a connection open end once `release` is set, so that
// stopping the server never waits long.
class LoopbackServer : public engine::testing::LoopbackHttpServer {
 public:
  LoopbackServer() {
    server.Get("/ok", [this](const httplib::Request& req, httplib::Response& res) {
      Hit("/ok");
      if (req.has_param("cc")) res.set_header("Cache-Control", req.get_param_value("cc"));
      res.set_header("Date", req.has_param("date") ? req.get_param_value("date") : HttpDateNow());
      res.set_header("ETag", "\"abc\"");
      res.set_header("Last-Modified", "Sun, 06 Nov 1994 08:49:37 GMT");
      res.set_content(body, "application/octet-stream");
    });
    server.Get(R"(/status/(\d+))", [this](const httplib::Request& req, httplib::Response& res) {
      Hit("/status");
      res.status = std::stoi(req.matches[1]);
      res.set_content("error body", "text/plain");
    });
    server.Get("/partial", [this](const httplib::Request&, httplib::Response& res) {
      const int n = Hit("/partial");
      if (n == 1 || !partialThenOk) {
        res.status = 206;
        res.set_header("Content-Range", "bytes 0-3/100");
        res.set_content("part", "application/octet-stream");
      } else {
        res.set_content(body, "application/octet-stream");
      }
    });
    // Headers and a few bytes of an announced 1000, then nothing until released.
    server.Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
      Hit("/stall");
      res.set_content_provider(1000, "application/octet-stream", [this](size_t offset, size_t, httplib::DataSink& sink) {
        if (offset == 0) return sink.write("0123456789", 10);
        for (int i = 0; i < 24000 && !release; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return false;
      });
    });
    // A body of unknown length, one byte every 40 ms.
    server.Get("/trickle", [this](const httplib::Request&, httplib::Response& res) {
      Hit("/trickle");
      auto sent = std::make_shared<int>(0);
      res.set_chunked_content_provider("text/plain", [this, sent](size_t, httplib::DataSink& sink) {
        if (release) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
        if (!sink.write("t", 1)) return false;
        if (++*sent == 20) sink.done();
        return true;
      });
    });
    // A body of unknown length, one byte every 100 ms, without end until released.
    server.Get("/drip", [this](const httplib::Request&, httplib::Response& res) {
      Hit("/drip");
      res.set_chunked_content_provider("text/plain", [this](size_t, httplib::DataSink& sink) {
        for (int i = 0; i < 20 && !release; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return !release && sink.write("d", 1);
      });
    });
    // The first hit closes after 10 of 1000 announced bytes; later hits answer whole.
    server.Get("/drop-then-ok", [this](const httplib::Request&, httplib::Response& res) {
      if (Hit("/drop-then-ok") == 1) {
        res.set_content_provider(1000, "application/octet-stream", [](size_t offset, size_t, httplib::DataSink& sink) {
          return offset == 0 && sink.write("0123456789", 10);
        });
      } else {
        res.set_content(body, "application/octet-stream");
      }
    });
    // `body` under any name below /files/, with `filesCacheControl`; with
    // `cutShort` set the whole length is announced and the connection
    // closes after half of it.
    server.Get(R"(/files/.+)", [this](const httplib::Request&, httplib::Response& res) {
      Hit("/files");
      std::string bytes;
      {
        std::lock_guard lock(mutex);
        bytes = body;
        res.set_header("Cache-Control", filesCacheControl);
      }
      res.set_header("Date", HttpDateNow());
      if (!cutShort) {
        res.set_content(bytes, "application/octet-stream");
        return;
      }
      res.set_content_provider(bytes.size(), "application/octet-stream",
                               [bytes](size_t offset, size_t, httplib::DataSink& sink) {
                                 return offset == 0 && sink.write(bytes.data(), bytes.size() / 2);
                               });
    });
    server.Get("/redirect-file", [this](const httplib::Request&, httplib::Response& res) {
      Hit("/redirect-file");
      res.set_redirect("file:///etc/hostname", 302);
    });
    auto echo = [this](const httplib::Request& req, httplib::Response& res) {
      Hit("/echo");
      res.set_content(req.method + "|" + req.get_header_value("Content-Type") + "|" + req.body + "|" +
                          req.get_header_value("X-One") + "|" + req.get_header_value("X-Two"),
                      "text/plain");
    };
    server.Get("/echo", echo);
    server.Post("/echo", echo);
    Start();
  }
  // Stopped here, before the routes' state below goes.
  ~LoopbackServer() { Stop(); }

  int Hits(const std::string& route) {
    std::lock_guard lock(mutex);
    return hits[route];
  }
  static std::string HttpDateNow() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    static const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    char text[40];
    std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d GMT", kDays[tm.tm_wday], tm.tm_mday,
                  kMonths[tm.tm_mon], tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec);
    return text;
  }

  // What the /files route serves from now on.
  void Serve(std::string bytes, std::string cacheControl, bool cut) {
    std::lock_guard lock(mutex);
    body = std::move(bytes);
    filesCacheControl = std::move(cacheControl);
    cutShort = cut;
  }

  std::string body = "the body bytes";
  std::string filesCacheControl = "max-age=3600";
  std::atomic<bool> cutShort{false};
  std::atomic<bool> partialThenOk{false};

 private:
  int Hit(const std::string& route) {
    std::lock_guard lock(mutex);
    return ++hits[route];
  }

  std::mutex mutex;
  std::map<std::string, int> hits;
};

}  // namespace services_test
