/*
 * Runs WebRequest against a loopback HTTP server and against local files, and checks the result,
 * status, headers, body and error it ends with. The server answers on its own thread while the
 * test thread sends a request and steps frames until it is done or a deadline passes; the outcome
 * is read after that. Handlers that hold back their answer watch a shared release flag. Large
 * bodies are computed from the byte position on both sides, so lost or reordered data shows up
 * without a stored copy. Local reads need no server and are expected to finish within one stepped
 * frame.
 */
#include <httplib.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "engine/core/Behaviour.h"
#include "engine/core/EngineReset.h"
#include "engine/core/GameObject.h"
#include "engine/net/WebRequest.h"
#include "engine/platform/Paths.h"
#include "engine/testing/EngineTest.h"
#include "engine/testing/LoopbackHttpServer.h"

namespace {

using engine::WebRequest;
using engine::WebRequestResult;

// A real HTTP server on loopback for the client to talk to.
class WebRequestTest : public engine::testing::EngineTest {
 protected:
  // Must stay declared ahead of the two references below, which bind to its members and are
  // initialized in declaration order.
  engine::testing::LoopbackHttpServer http;
  httplib::Server& server = http.server;
  std::atomic<bool>& release = http.release;

  void SetUp() override {
    EngineTest::SetUp();
    // Sends the X-Token request header back as X-Echo, so a test can tell from the response that
    // its own header reached the server.
    server.Get("/hello", [](const httplib::Request& req, httplib::Response& res) {
      res.set_header("X-Echo", req.get_header_value("X-Token"));
      res.set_content("hello world", "text/plain");
    });
    server.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_content("nope", "text/plain");
    });
    // The digits in the path are capture group 1, since group 0 is the whole match: /status/503
    // answers with status 503.
    server.Get(R"(/status/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
      res.status = std::stoi(req.matches[1]);
      res.set_content("status body", "text/plain");
    });
    server.Get("/redirect", [](const httplib::Request&, httplib::Response& res) {
      res.set_header("X-Hop", "first");
      res.set_redirect("/hello", 302);
    });
    // Joins the content type and the raw body with "|", so one text comparison covers both.
    server.Post("/form", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(req.get_header_value("Content-Type") + "|" + req.body, "text/plain");
    });
    // Waits at most 300 * 10 ms, about 3 seconds, so the handler ends even if nobody sets the
    // flag. Tests that expect a timeout need one well below that.
    server.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
      for (int i = 0; i < 300 && !release; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      res.set_content("late", "text/plain");
    });
    // N bytes of a repeating pattern, sent in chunks without a length, or with one.
    server.Get("/big", [](const httplib::Request& req, httplib::Response& res) {
      const size_t total = std::stoull(req.get_param_value("bytes"));
      // A fixed value that the headers-only test can compare exactly.
      res.set_header("Date", "Sun, 06 Nov 1994 08:49:37 GMT");
      const bool sized = req.has_param("sized");
      // Writes one piece of at most 64 KiB starting at offset. A total of 100000 goes out as 65536
      // and then 34464 bytes. The offset must not pass total, or the unsigned subtraction would
      // wrap.
      auto provide = [total, sized](size_t offset, httplib::DataSink& sink) {
        const size_t n = std::min<size_t>(64 * 1024, total - offset);
        std::string chunk(n, '\0');
        for (size_t i = 0; i < n; ++i) chunk[i] = Pattern(offset + i);
        if (n > 0 && !sink.write(chunk.data(), n)) return false;
        if (!sized && offset + n >= total) sink.done();  // a sized body ends at its length
        return true;
      };
      if (sized) {
        res.set_content_provider(total, "application/octet-stream",
                                 [provide](size_t offset, size_t, httplib::DataSink& sink) { return provide(offset, sink); });
      } else {
        // The position lives in shared storage, so it carries over from one provider call to the
        // next and copies of the lambda agree on it.
        auto sent = std::make_shared<size_t>(0);
        res.set_chunked_content_provider("application/octet-stream", [provide, sent, total](size_t, httplib::DataSink& sink) {
          // The old position is kept because the piece starts there, while the stored one moves on
          // to the next. 3000000 bytes take 45 full pieces and a last one of 50880.
          const size_t before = *sent;
          *sent = std::min(total, before + 64 * 1024);
          return provide(before, sink);
        });
      }
    });
    // A length announced far past memory, 10 bytes of it, then the end.
    server.Get("/huge", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content_provider(std::stoull(req.get_param_value("length")), "application/octet-stream",
                               [](size_t offset, size_t, httplib::DataSink& sink) {
                                 // The second call comes with offset 10 and returns false, which
                                 // makes the server give up the response far short of its
                                 // announced length.
                                 return offset == 0 && sink.write("0123456789", 10);
                               });
    });
    // One byte every 100 ms without a length or an end, until released.
    server.Get("/drip", [this](const httplib::Request&, httplib::Response& res) {
      res.set_chunked_content_provider("text/plain", [this](size_t, httplib::DataSink& sink) {
        for (int i = 0; i < 20 && !release; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // Returning false after release cuts the response off, so the endless body does not keep
        // its server thread busy.
        return !release && sink.write("d", 1);
      });
    });
    // httplib keeps headers in a multimap, so the second call adds a line and does not replace the
    // first.
    server.Get("/dup-headers", [](const httplib::Request&, httplib::Response& res) {
      res.set_header("X-Dup", "first");
      res.set_header("X-Dup", "second");
      res.set_content("d", "text/plain");
    });
    // Started after the routes are registered, so no request can arrive before its handler exists.
    http.Start();
  }
  // Reverses the order of SetUp. Handlers capture the fixture and read its release flag, so the
  // server has to stop while the fixture still stands.
  void TearDown() override {
    http.Stop();
    EngineTest::TearDown();
  }
  std::string Url(const std::string& path) { return http.Url(path); }
  // Gives the letter for a byte position: 0 is 'a', 1 is 'h', 251 is 'q'. The division shifts the
  // letters every 251 bytes, so the sequence repeats after 3263 bytes and not after 26. The 64 KiB
  // piece size is no multiple of that, so a dropped or swapped piece changes the bytes.
  static char Pattern(size_t at) { return static_cast<char>('a' + (at * 7 + at / 251) % 26); }

  // Steps frames until the request ends (real time: the server runs on a thread).
  void Finish(const std::shared_ptr<WebRequest>& r, double seconds = 10) {
    // A steady clock keeps the deadline independent of changes to the system time. Running past it
    // raises no failure here; the caller's checks on the result have to catch it.
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!r->IsDone() && std::chrono::steady_clock::now() < end) {
      StepFrame();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
};

TEST_F(WebRequestTest, GetReadsBodyStatusAndHeadersWithoutCase) {
  auto r = WebRequest::Get(Url("/hello"));
  r->SetRequestHeader("X-Token", "abc");
  int completions = 0;
  // The callback writes to a local by reference, so the counter has to live until the request has
  // ended. The count must be exactly one, not merely above zero.
  r->completed.Add([&](WebRequest*) { ++completions; });
  r->Send();
  Finish(r);
  EXPECT_EQ(r->result(), WebRequestResult::Success);
  EXPECT_EQ(r->responseCode(), 200);
  EXPECT_EQ(r->text(), "hello world");
  EXPECT_EQ(r->GetResponseHeader("x-echo").value_or(""), "abc");
  EXPECT_EQ(r->GetResponseHeader("CONTENT-TYPE").value_or(""), "text/plain");
  EXPECT_EQ(completions, 1);
  EXPECT_FLOAT_EQ(r->downloadProgress(), 1.0f);
}

// A 404 is a complete answer from the server, so it is told apart from ConnectionError and its
// body stays readable.
TEST_F(WebRequestTest, ErrorStatusIsAProtocolErrorWithTheBodyKept) {
  auto r = WebRequest::Get(Url("/missing"));
  r->Send();
  Finish(r);
  EXPECT_EQ(r->result(), WebRequestResult::ProtocolError);
  EXPECT_EQ(r->responseCode(), 404);
  EXPECT_EQ(r->text(), "nope");
}

TEST_F(WebRequestTest, EveryStatusFrom400UpIsAProtocolError) {
  struct Case {
    int status;
    WebRequestResult result;
  };
  // 399 and 400 sit on either side of the boundary. The body is not compared in the loop, since a
  // 204 response has none.
  const Case cases[] = {
      {200, WebRequestResult::Success},       {204, WebRequestResult::Success},
      {399, WebRequestResult::Success},       {400, WebRequestResult::ProtocolError},
      {401, WebRequestResult::ProtocolError}, {403, WebRequestResult::ProtocolError},
      {410, WebRequestResult::ProtocolError}, {429, WebRequestResult::ProtocolError},
      {500, WebRequestResult::ProtocolError}, {503, WebRequestResult::ProtocolError},
      {599, WebRequestResult::ProtocolError},
  };
  for (const Case& c : cases) {
    auto r = WebRequest::Get(Url("/status/" + std::to_string(c.status)));
    r->Send();
    Finish(r);
    EXPECT_EQ(r->result(), c.result) << c.status;
    EXPECT_EQ(r->responseCode(), c.status);
  }
}

TEST_F(WebRequestTest, ARedirectIsFollowedAndItsHeadersStayBehind) {
  auto r = WebRequest::Get(Url("/redirect"));
  // The header is set for the first address, yet /hello echoes it, so it was sent again on the
  // second hop. X-Hop and Location came with the 302 and must not show in the final headers.
  r->SetRequestHeader("X-Token", "abc");
  r->Send();
  Finish(r);
  EXPECT_EQ(r->result(), WebRequestResult::Success);
  EXPECT_EQ(r->responseCode(), 200);
  EXPECT_EQ(r->text(), "hello world");
  EXPECT_EQ(r->GetResponseHeader("X-Echo").value_or(""), "abc");
  EXPECT_FALSE(r->GetResponseHeader("X-Hop").has_value());
  EXPECT_FALSE(r->GetResponseHeader("Location").has_value());
}

TEST_F(WebRequestTest, FormPostIsUrlEncodedInFieldOrder) {
  // The first value holds the characters that separate fields, so "&" and "=" must be escaped
  // while the space becomes "+". The second is one character in two UTF-8 bytes, each escaped by
  // itself as %C3 and %A9.
  auto r = WebRequest::PostForm(Url("/form"), {{"x", "a b&c=d"}, {"k", "\xC3\xA9"}});
  r->Send();
  Finish(r);
  EXPECT_EQ(r->text(), "application/x-www-form-urlencoded|x=a+b%26c%3Dd&k=%C3%A9");
}

TEST_F(WebRequestTest, TimeoutEndsAStalledRequestAndAbortEndsItAtOnce) {
  auto slow = WebRequest::Get(Url("/slow"));
  // 0.2 seconds is far below the roughly 3 seconds the handler waits, so the timeout comes first.
  slow->SetTimeout(0.2);
  slow->Send();
  Finish(slow);
  EXPECT_EQ(slow->result(), WebRequestResult::ConnectionError);

  auto aborted = WebRequest::Get(Url("/slow"));
  aborted->Send();
  StepFrame();
  aborted->Abort();
  // No frame is stepped after Abort, so the request has to be done by the time the call returns.
  EXPECT_TRUE(aborted->IsDone());
  EXPECT_EQ(aborted->result(), WebRequestResult::Aborted);
}

TEST_F(WebRequestTest, RefusesOtherSchemesAndHeaderInjection) {
  auto file = WebRequest::Get("file:///etc/passwd");
  file->Send();
  // Done straight after Send, with no frame stepped: the scheme is refused before any transfer.
  EXPECT_TRUE(file->IsDone());
  EXPECT_EQ(file->result(), WebRequestResult::ConnectionError);
  auto r = WebRequest::Get(Url("/hello"));
  // A carriage return and line feed would end this header and begin another. The header is dropped
  // whole, not trimmed, and an error is logged.
  r->SetRequestHeader("X-Token", "a\r\nX-Evil: 1");
  EXPECT_TRUE(r->requestHeaders().empty());
  EXPECT_TRUE(log().Contains(engine::LogType::Error, "SetRequestHeader"));
}

TEST_F(WebRequestTest, RoutineAwaitsARequest) {
  struct Fetcher : engine::Behaviour {
    std::string got;
    // The address is taken by value so that it is copied into the coroutine's frame. The caller
    // passes a temporary, and a reference to it would dangle if the body ran after that statement.
    engine::Routine Run(std::string url) {
      auto r = WebRequest::Get(url);
      r->Send();
      co_await r;
      got = r->text();
    }
  };
  auto* f = engine::GameObject::Create("f")->AddComponent<Fetcher>();
  f->StartRoutine(f->Run(Url("/hello")));
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // The text is assigned after the co_await, so a non-empty string doubles as the signal that the
  // routine resumed.
  while (f->got.empty() && std::chrono::steady_clock::now() < end) {
    StepFrame();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_EQ(f->got, "hello world");
}

// A body past the request's limit ends the request with an error that says
// so, whether or not the server announced its length, and only about the
// limit is ever held.
TEST_F(WebRequestTest, ABodyPastItsLimitFailsClearly) {
  EXPECT_EQ(WebRequest::Get(Url("/hello"))->maxBodyBytes(), WebRequest::DEFAULT_MAX_BODY_BYTES);
  for (const char* query : {"/big?bytes=4194304", "/big?bytes=4194304&sized=1"}) {
    SCOPED_TRACE(query);
    auto r = WebRequest::Get(Url(query));
    // 1 << 20 is 1048576, a quarter of the 4194304 bytes the server offers. The first query sends
    // no length, so there the excess can be noticed only as data arrives.
    r->SetMaxBodyBytes(1 << 20);
    r->Send();
    Finish(r);
    EXPECT_EQ(r->result(), WebRequestResult::ConnectionError);
    EXPECT_EQ(r->error(), "The response body is larger than the limit of 1048576 bytes");
    EXPECT_LE(r->downloadedBytes(), 1u << 20);
  }
  // A body of exactly the limit still succeeds, so the limit is inclusive.
  auto exact = WebRequest::Get(Url("/big?bytes=1048576&sized=1"));
  exact->SetMaxBodyBytes(1 << 20);
  exact->Send();
  Finish(exact);
  EXPECT_EQ(exact->result(), WebRequestResult::Success) << exact->error();
  EXPECT_EQ(exact->downloadedBytes(), 1u << 20);
}

// Without a body limit, an announced length is not taken as memory to set
// aside: the few bytes sent arrive and the cut-short body fails clearly.
TEST_F(WebRequestTest, AHugeAnnouncedLengthWithoutALimitFailsWithoutThrowing) {
  // The lengths are 2^40 and 2^60 bytes.
  for (const char* length : {"1099511627776", "1152921504606846976"}) {
    SCOPED_TRACE(length);
    auto r = WebRequest::Get(Url(std::string("/huge?length=") + length));
    r->SetMaxBodyBytes(0);
    r->Send();
    Finish(r);
    EXPECT_EQ(r->result(), WebRequestResult::ConnectionError);
    EXPECT_EQ(r->downloadedBytes(), 10u);
    // The capacity shows whether the announced length was reserved up front, which the ten
    // received bytes alone would not tell.
    EXPECT_LT(r->text().capacity(), size_t{1} << 20);
  }
}

// A body that drips in is abandoned at its low-speed limit, which says so;
// a new request has none.
TEST_F(WebRequestTest, ADripFedBodyEndsAtItsLowSpeedLimit) {
  EXPECT_EQ(WebRequest::Get(Url("/drip"))->lowSpeedBytesPerSecond(), 0u);
  auto r = WebRequest::Get(Url("/drip"));
  // With zero here, the error checked below can be put down to the low-speed limit. The server
  // sends about 10 bytes a second against the required 1000.
  r->SetTimeout(0);
  r->SetLowSpeedLimit(1000, 1);
  r->Send();
  Finish(r, 60);
  EXPECT_EQ(r->result(), WebRequestResult::ConnectionError);
  EXPECT_NE(r->error().find("Operation too slow"), std::string::npos) << r->error();
}

// A large body, taken in on the client's worker while frames run, arrives
// whole and in order.
TEST_F(WebRequestTest, ALargeBodyArrivesWholeAcrossFrames) {
  // 24 MiB, sent in 384 pieces of 64 KiB.
  const size_t total = 24u << 20;
  auto r = WebRequest::Get(Url("/big?bytes=" + std::to_string(total)));
  r->Send();
  Finish(r, 60);
  ASSERT_EQ(r->result(), WebRequestResult::Success) << r->error();
  ASSERT_EQ(r->text().size(), total);
  // Wrong bytes are counted and checked once, so a damaged body gives one failure and not
  // millions.
  size_t wrong = 0;
  for (size_t i = 0; i < total; ++i) wrong += r->text()[i] != Pattern(i);
  EXPECT_EQ(wrong, 0u);
}

// A body written to a file as it arrives: the file holds it whole and in
// order when the request ends, and nothing is kept in memory; a body past
// the limit, a file that cannot be made or a failed write ends the request
// clearly.
TEST_F(WebRequestTest, ABodyFileTakesTheBodyAsItArrives) {
  const std::string file = (dataFolder() / "body.bin").string();
  // The success cases share one path, and the shorter body comes second: after 25165824 bytes, the
  // file must hold exactly 3000000, with nothing left of the longer one.
  const struct {
    const char* what;
    std::string query;
    std::string file;
    uint64_t limit;
    const char* error;  // nullptr: success
  } cases[] = {
      {"sized", "/big?bytes=25165824&sized=1", file, WebRequest::DEFAULT_MAX_BODY_BYTES, nullptr},
      {"chunked", "/big?bytes=3000000", file, WebRequest::DEFAULT_MAX_BODY_BYTES, nullptr},
      {"past the limit", "/big?bytes=4194304", file, 1 << 20, "The response body is larger than the limit of 1048576 bytes"},
      {"no folder for the file", "/big?bytes=10", (dataFolder() / "missing" / "body.bin").string(),
       WebRequest::DEFAULT_MAX_BODY_BYTES, "Cannot open the body file "},
      // A device that refuses every write, as a full disk does.
      {"a full disk", "/big?bytes=4194304", "/dev/full", WebRequest::DEFAULT_MAX_BODY_BYTES,
       "Cannot write the body file /dev/full: No space left on device"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto r = WebRequest::Get(Url(c.query));
    r->SetBodyFile(c.file);
    r->SetMaxBodyBytes(c.limit);
    r->Send();
    Finish(r, 60);
    // Holds for the failing cases as well: no part of the body may turn up in memory.
    EXPECT_TRUE(r->text().empty());
    if (c.error) {
      EXPECT_EQ(r->result(), WebRequestResult::ConnectionError);
      // rfind with position 0 tests for a prefix. The message for a file that cannot be opened
      // goes on after the expected text, so the whole string is not compared.
      EXPECT_EQ(r->error().rfind(c.error, 0), 0u) << r->error();
      continue;
    }
    ASSERT_EQ(r->result(), WebRequestResult::Success) << r->error();
    std::ifstream in(c.file, std::ios::binary);
    // The empty braces stand for the end-of-stream iterator, so the whole file is read.
    const std::string body((std::istreambuf_iterator<char>(in)), {});
    // Reads the number after the first "=". stoull stops at the "&", so "25165824&sized=1" gives
    // 25165824.
    const size_t total = std::stoull(c.query.substr(c.query.find('=') + 1));
    ASSERT_EQ(body.size(), total);
    EXPECT_EQ(r->downloadedBytes(), total);
    size_t wrong = 0;
    for (size_t i = 0; i < total; ++i) wrong += body[i] != Pattern(i);
    EXPECT_EQ(wrong, 0u);
  }
}

TEST_F(WebRequestTest, AHeadersOnlyRequestEndsWithTheHeadersAndNoBody) {
  // The server offers 100 MiB, so a client that did take the body would show it in
  // downloadedBytes.
  auto r = WebRequest::Get(Url("/big?bytes=104857600"));
  r->SetHeadersOnly(true);
  r->Send();
  Finish(r);
  EXPECT_EQ(r->result(), WebRequestResult::Success) << r->error();
  EXPECT_EQ(r->responseCode(), 200);
  EXPECT_EQ(r->GetResponseHeader("date").value_or(""), "Sun, 06 Nov 1994 08:49:37 GMT");
  EXPECT_EQ(r->downloadedBytes(), 0u);
}

TEST_F(WebRequestTest, RequestsHaveADefaultTimeout) {
  EXPECT_EQ(WebRequest::Get(Url("/hello"))->timeout(), WebRequest::DEFAULT_TIMEOUT_SECONDS);
  // A static setting, so the initial default is compared before this call changes it. The request
  // below sets no timeout of its own and must still end.
  WebRequest::SetDefaultTimeout(0.2);
  auto silent = WebRequest::Get(Url("/slow"));
  silent->Send();
  Finish(silent);
  EXPECT_EQ(silent->result(), WebRequestResult::ConnectionError);
  EXPECT_NE(silent->error().find("Timeout"), std::string::npos) << silent->error();
}

// What the fixture does between tests: running transfers stop, and the
// completion of an old request never reaches a later test's frames.
TEST_F(WebRequestTest, ResetAbortsRunningTransfersAndTheirCompletionNeverArrives) {
  int completions = 0;
  auto request = WebRequest::Get(Url("/slow"));
  request->completed.Add([&completions](WebRequest*) { ++completions; });
  request->Send();
  // This is the latest time to wait for the transfer to start, not the time it started.
  const auto started = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (engine::HttpClient::ActiveCount() == 0 && std::chrono::steady_clock::now() < started) {
    StepFrame();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // Without a transfer under way, the reset would have nothing to abort and the checks below would
  // prove little.
  ASSERT_EQ(engine::HttpClient::ActiveCount(), 1u);

  engine::ResetEngine();
  EXPECT_EQ(engine::HttpClient::ActiveCount(), 0u);
  EXPECT_EQ(request->result(), WebRequestResult::Aborted);

  release = true;  // the server answers now
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
  while (std::chrono::steady_clock::now() < end) {
    // Keeps ticking the client for 300 ms after the server is released, so a late completion would
    // have its chance to arrive and be counted.
    engine::HttpClient::Tick();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(completions, 0);
  EXPECT_EQ(request->text(), "");
}

}  // namespace

namespace {

TEST_F(WebRequestTest, RepeatedHeaderKeepsItsFirstValueAndTheListKeepsBoth) {
  auto r = WebRequest::Get(Url("/dup-headers"));
  r->Send();
  Finish(r);
  ASSERT_EQ(r->result(), WebRequestResult::Success);
  EXPECT_EQ(r->GetResponseHeader("x-dup").value_or(""), "first");
  std::vector<std::string> dups;
  // The list holds each header line in the order received. Names are compared with exact case
  // here, unlike in GetResponseHeader.
  for (const auto& [name, value] : r->responseHeaderList())
    if (name == "X-Dup") dups.push_back(value);
  EXPECT_EQ(dups, (std::vector<std::string>{"first", "second"}));
}

class LocalWebRequestTest : public engine::testing::EngineTest {
 protected:
  // Creates the parent folders first, since opening a file does not make them. The temporary
  // stream closes at the end of its statement, so the text is on disk before a request reads it.
  void Write(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }
};

TEST_F(LocalWebRequestTest, LocalFilesAreReadOnTheNextFrame) {
  Write(dataFolder() / "body.bin", "local body");
  Write(dataFolder() / "content" / "packed" / "a.txt", "packaged");
  // What follows "!/assets/" in a jar address is looked up under this folder, so packed/a.txt
  // leads to the second file written above.
  engine::Paths::SetContentPath((dataFolder() / "content").string());
  // The "../body.bin" row names a file that does exist beside the content folder, so its failure
  // comes from leaving that folder and not from a missing file. The last two rows lack the assets
  // marker and a local scheme.
  const struct {
    std::string url;
    WebRequestResult result;
    const char* body;
  } cases[] = {
      {"file://" + (dataFolder() / "body.bin").string(), WebRequestResult::Success, "local body"},
      {"jar:file:///app.apk!/assets/packed/a.txt", WebRequestResult::Success, "packaged"},
      {"file://" + (dataFolder() / "missing").string(), WebRequestResult::ConnectionError, ""},
      {"jar:file:///app.apk!/assets/../body.bin", WebRequestResult::ConnectionError, ""},
      {"jar:file:///app.apk!/assets//etc/hostname", WebRequestResult::ConnectionError, ""},
      {"jar:file:///app.apk/no-assets-marker", WebRequestResult::ConnectionError, ""},
      {"http://127.0.0.1:1/not-local", WebRequestResult::ConnectionError, ""},
  };
  for (const auto& c : cases) {
    auto r = WebRequest::GetLocal(c.url);
    int completions = 0;
    r->completed.Add([&](WebRequest*) { ++completions; });
    r->Send();
    // Even an address that is bound to fail is not done right after Send; both outcomes arrive
    // with the next frame, and the callback runs once for either.
    EXPECT_FALSE(r->IsDone()) << c.url;
    StepFrame();
    EXPECT_EQ(completions, 1) << c.url;
    EXPECT_EQ(r->result(), c.result) << c.url << " " << r->error();
    EXPECT_EQ(r->text(), c.body) << c.url;
    EXPECT_TRUE(r->responseHeaderList().empty());
    if (c.result == WebRequestResult::Success) {
      // No HTTP exchange took place, yet a successful local read reports 200, so callers can treat
      // it like a download.
      EXPECT_EQ(r->responseCode(), 200);
    }
  }
  // The network client still refuses local URLs.
  auto remote = WebRequest::Get("file://" + (dataFolder() / "body.bin").string());
  remote->Send();
  StepFrame();
  EXPECT_EQ(remote->result(), WebRequestResult::ConnectionError);
  EXPECT_TRUE(remote->text().empty());
}

TEST_F(LocalWebRequestTest, ALocalFilePastTheLimitFailsAndADroppedReadNeverCompletes) {
  Write(dataFolder() / "big.bin", std::string(100, 'x'));
  auto big = WebRequest::GetLocal("file://" + (dataFolder() / "big.bin").string());
  // One byte below the file's 100, the smallest excess there can be. No partial text is kept.
  big->SetMaxBodyBytes(99);
  big->Send();
  auto dropped = WebRequest::GetLocal("file://" + (dataFolder() / "big.bin").string());
  bool droppedCompleted = false;
  dropped->completed.Add([&](WebRequest*) { droppedCompleted = true; });
  dropped->Send();
  // Lets go of the test's only handle after Send but before the frame that would complete the
  // read. The same frame finishes the other request, so the silence is not for want of a step.
  dropped.reset();
  StepFrame();
  EXPECT_EQ(big->result(), WebRequestResult::ConnectionError);
  EXPECT_NE(big->error().find("larger than the limit"), std::string::npos);
  EXPECT_TRUE(big->text().empty());
  EXPECT_FALSE(droppedCompleted);
}

}  // namespace
