// Downloads through the download request and the global download queue:
// throughput of one large download from a loopback server into a cache file
// against curl's own command-line tool fetching the same body to disk, and
// the overhead of many small downloads served from the cache.
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "bench/support/BenchGoal.h"
#include "bench/support/LoopbackHttpServer.h"
#include "engine/core/EngineReset.h"
#include "engine/core/Runtime.h"
#include "engine/platform/Paths.h"
#include "services/net/DownloadRequest.h"
#include "services/net/GlobalDownloadQueue.h"

namespace {

namespace fs = std::filesystem;
using VeltoEngine::DownloadRequest;

constexpr size_t kLargeBytes = size_t{200} << 20;
constexpr int kSmallDownloads = 1000;
double sOursMBps = -1, sCurlMBps = -1, sCachedMs = -1;

struct Server : bench::LoopbackHttpServer {
  Server() {
    AddSizedBody("/large", kLargeBytes);
    server.Get(R"(/small/(\d+))", [](const httplib::Request&, httplib::Response& res) {
      res.set_header("Cache-Control", "max-age=3600");
      res.set_content("small body", "text/plain");
    });
    Start();
  }
};

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

fs::path Folder() {
  const fs::path folder = fs::temp_directory_path() / ("bench-downloads-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  return folder;
}

void BM_LargeDownloadAgainstCurl(benchmark::State& state) {
  Server server;
  const fs::path folder = Folder();
  for (auto _ : state) {
    engine::ResetEngine();
    engine::Paths::SetPersistentDataPath(folder.string());
    auto request = std::make_shared<VeltoEngine::DownloadRequest_RemoteWCaching>();
    request->requestUrl(server.Url("/large"));
    request->maxBodyBytes = kLargeBytes;
    request->_requestTimeout = -1;
    bool ended = false;
    request->onSuccessCallBack.Add([&](DownloadRequest&) { ended = true; });
    request->onFailCallback.Add([&](DownloadRequest&) { ended = true; });
    const auto start = std::chrono::steady_clock::now();
    request->Send();
    // The longest frame shows whether taking in and storing the body
    // kept the frames short.
    double longestFrameMs = 0;
    while (!ended) {
      const auto frameStart = std::chrono::steady_clock::now();
      engine::Runtime::Get().RunFrame();
      longestFrameMs = std::max(longestFrameMs, Seconds(frameStart) * 1e3);
    }
    const double ours = Seconds(start);
    if (request->_pCurrentStatus() != DownloadRequest::DownloadStatus::SUCCEEDED ||
        fs::file_size(request->localFilePath()) != kLargeBytes) {
      state.SkipWithError("the download did not arrive whole");
      break;
    }
    fs::remove(request->localFilePath());

    const std::string target = (folder / "curl.bin").string();
    const auto curlStart = std::chrono::steady_clock::now();
    const std::string command = "curl -s -o '" + target + "' '" + server.Url("/large") + "'";
    if (std::system(command.c_str()) != 0 || fs::file_size(target) != kLargeBytes) {
      state.SkipWithError("curl did not fetch the body");
      break;
    }
    const double curl = Seconds(curlStart);
    fs::remove(target);
    const double megabytes = static_cast<double>(kLargeBytes) / (1 << 20);
    sOursMBps = std::max(sOursMBps, megabytes / ours);
    sCurlMBps = std::max(sCurlMBps, megabytes / curl);
    state.counters["ours_MBps"] = megabytes / ours;
    state.counters["curl_MBps"] = megabytes / curl;
    state.counters["longest_frame_ms"] = longestFrameMs;
  }
  engine::ResetEngine();
  fs::remove_all(folder);
}
BENCHMARK(BM_LargeDownloadAgainstCurl)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CachedDownloadsThroughTheQueue(benchmark::State& state) {
  Server server;
  const fs::path folder = Folder();
  for (auto _ : state) {
    engine::ResetEngine();
    engine::Paths::SetPersistentDataPath(folder.string());
    VeltoEngine::GlobalDownloadQueue* queue = VeltoEngine::GlobalDownloadQueue::_pInstance();
    int ended = 0, succeeded = 0;
    auto queueAll = [&] {
      for (int i = 0; i < kSmallDownloads; ++i) {
        auto request = std::make_shared<DownloadRequest>();
        request->requestUrl(server.Url("/small/" + std::to_string(i)));
        request->onSuccessCallBack.Add([&](DownloadRequest& r) {
          ++ended;
          succeeded += r._pDownloadLocation() == DownloadRequest::DownloadLocation::LOCAL_PERSISTANT ? 1 : 0;
        });
        request->onFailCallback.Add([&](DownloadRequest&) { ++ended; });
        queue->Download(request);
      }
      while (ended < kSmallDownloads) engine::Runtime::Get().RunFrame();
    };
    state.PauseTiming();
    // A few at a time over the network fill the cache; then all at once
    // from the cache.
    queue->_pDownloadQueue()->SetMaxConcurrentDownloads(4);
    queueAll();
    queue->_pDownloadQueue()->SetMaxConcurrentDownloads(-1);
    ended = succeeded = 0;
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    queueAll();
    const double perDownloadMs = Seconds(start) * 1e3 / kSmallDownloads;
    if (succeeded != kSmallDownloads) {
      std::fprintf(stderr, "served from the cache: %d of %d\n", succeeded, kSmallDownloads);
      state.SkipWithError("not every download was served from the cache");
      break;
    }
    sCachedMs = sCachedMs < 0 ? perDownloadMs : std::min(sCachedMs, perDownloadMs);
    state.counters["ms_per_download"] = perDownloadMs;
  }
  engine::ResetEngine();
  fs::remove_all(folder);
}
BENCHMARK(BM_CachedDownloadsThroughTheQueue)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  const char* const throughput = "download_throughput_vs_curl";
  const char* const cached = "cached_download_overhead";
  if (bench::ListGoalsIfAsked(argc, argv, {throughput, cached})) return 0;
  benchmark::Initialize(&argc, argv);
  bench::MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  if (sOursMBps < 0 || sCurlMBps <= 0) {
    bench::PrintNotMeasured(throughput, ">= 0.8 of curl");
  } else {
    const double ratio = sOursMBps / sCurlMBps;
    bench::PrintGoal(throughput,
                     bench::Figure("%.2f of curl", ratio) + bench::Figure(" (%.0f MB/s", sOursMBps) +
                         bench::Figure(" against %.0f MB/s)", sCurlMBps),
                     ">= 0.8 of curl", ratio >= 0.8);
  }
  if (sCachedMs < 0) {
    bench::PrintNotMeasured(cached, "< 0.2 ms each");
  } else {
    bench::PrintGoal(cached, bench::Figure("%.3f ms each", sCachedMs), "< 0.2 ms each", sCachedMs < 0.2);
  }
  return 0;
}
