// Downloads through the download request and the global download queue:
// throughput of one large download from a loopback server into a cache file
// against curl's own command-line tool fetching the same body to disk and
// flushing it (the same durability on both sides), the same download while
// the game runs frames paced at 60 a second, and the overhead of many small
// downloads served from the cache.
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>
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
constexpr auto kPacedFrame = std::chrono::microseconds(16667);
double sCachedMs = -1;
// One entry per interleaved round: seconds of each side, and the paced run's longest frame.
struct LargeRounds {
  std::vector<double> ours, curl, paced, pacedWorstFrameMs;
} sLarge;
bool sLargeFailed = false;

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

// Under $TMPDIR (temp_directory_path reads it), removed at the end.
fs::path Folder() {
  const fs::path folder = fs::temp_directory_path() / ("bench-downloads-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  return folder;
}

// One download of the large body into the cache file through the game's
// frames, run back to back or paced at 60 a second; the seconds from the
// request to its end (the cache file flushed), or -1 when it failed.
double OurDownload(const Server& server, const fs::path& folder, bool paced, double& worstFrameMs) {
  engine::ResetEngine();
  engine::Paths::SetPersistentDataPath(folder.string());
  auto request = std::make_shared<VeltoEngine::DownloadRequest_RemoteWCaching>();
  request->requestUrl(server.Url("/large"));
  request->maxBodyBytes = kLargeBytes;
  request->_requestTimeout = -1;
  bool ended = false;
  request->onSuccessCallBack.Add([&](DownloadRequest&) { ended = true; });
  request->onFailCallback.Add([&](DownloadRequest&) { ended = true; });
  worstFrameMs = 0;
  const auto start = std::chrono::steady_clock::now();
  auto nextFrame = start;
  request->Send();
  while (!ended) {
    const auto frameStart = std::chrono::steady_clock::now();
    engine::Runtime::Get().RunFrame();
    worstFrameMs = std::max(worstFrameMs, Seconds(frameStart) * 1e3);
    if (paced) {
      nextFrame += kPacedFrame;
      std::this_thread::sleep_until(nextFrame);
    }
  }
  const double seconds = Seconds(start);
  std::error_code ec;
  const bool whole = request->_pCurrentStatus() == DownloadRequest::DownloadStatus::SUCCEEDED &&
                     fs::file_size(request->localFilePath(), ec) == kLargeBytes;
  fs::remove(request->localFilePath(), ec);
  fs::remove(request->persistantHeaderInfoFilePath(), ec);
  return whole ? seconds : -1;
}

// curl's tool fetching the same body to a file, which is then flushed to
// the disk as the cache file is; -1 when it failed.
double CurlDownload(const Server& server, const fs::path& folder) {
  const std::string target = (folder / "curl.bin").string();
  const auto start = std::chrono::steady_clock::now();
  const std::string command = "curl -s -o '" + target + "' '" + server.Url("/large") + "'";
  bool ok = std::system(command.c_str()) == 0;
  const int fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC);
  ok = ok && fd >= 0 && ::fsync(fd) == 0;
  if (fd >= 0) ::close(fd);
  const double seconds = Seconds(start);
  std::error_code ec;
  ok = ok && fs::file_size(target, ec) == kLargeBytes;
  fs::remove(target, ec);
  return ok ? seconds : -1;
}

// Each round runs the three sides back to back, the order turning from
// round to round, so that a noisy neighbour hits them alike.
void BM_LargeDownloadAgainstCurl(benchmark::State& state) {
  Server server;
  const fs::path folder = Folder();
  int round = 0;
  for (auto _ : state) {
    double ours = 0, curl = 0, paced = 0, unpacedWorst = 0, pacedWorst = 0;
    for (int side = 0; side < 3; ++side) {
      switch ((side + round) % 3) {
        case 0: ours = OurDownload(server, folder, false, unpacedWorst); break;
        case 1: curl = CurlDownload(server, folder); break;
        case 2: paced = OurDownload(server, folder, true, pacedWorst); break;
      }
    }
    ++round;
    if (ours < 0 || paced < 0 || curl < 0) {
      sLargeFailed = true;
      state.SkipWithError(curl < 0 ? "curl did not fetch the body" : "the download did not arrive whole");
      break;
    }
    sLarge.ours.push_back(ours);
    sLarge.curl.push_back(curl);
    sLarge.paced.push_back(paced);
    sLarge.pacedWorstFrameMs.push_back(pacedWorst);
    const double megabytes = static_cast<double>(kLargeBytes) / (1 << 20);
    state.counters["ours_MBps"] = megabytes / ours;
    state.counters["curl_MBps"] = megabytes / curl;
    state.counters["paced_MBps"] = megabytes / paced;
    state.counters["paced_worst_frame_ms"] = pacedWorst;
  }
  engine::ResetEngine();
  std::error_code ec;
  fs::remove_all(folder, ec);
}
// Seven rounds: on a shared machine one round's disk flush can take several
// times another's, and the median of the pairs must not hang on one of them.
BENCHMARK(BM_LargeDownloadAgainstCurl)->Unit(benchmark::kMillisecond)->Iterations(7);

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

void PrintLargeDownloadGoals(const char* throughput, const char* paced) {
  const char* const throughputBound = ">= 0.8 of curl";
  const char* const pacedBound = ">= 0.8 of the unpaced download, no frame over 20 ms";
  if (sLargeFailed || sLarge.ours.empty()) {
    bench::PrintNotMeasured(throughput, throughputBound);
    bench::PrintNotMeasured(paced, pacedBound);
    return;
  }
  // Throughput ratios, pair by pair: a time of curl over ours is our share of its speed.
  std::vector<double> vsCurl, pacedVsUnpaced;
  for (size_t i = 0; i < sLarge.ours.size(); ++i) {
    vsCurl.push_back(sLarge.curl[i] / sLarge.ours[i]);
    pacedVsUnpaced.push_back(sLarge.ours[i] / sLarge.paced[i]);
  }
  const double megabytes = static_cast<double>(kLargeBytes) / (1 << 20);
  const double ratio = bench::Median(vsCurl);
  bench::PrintGoal(throughput,
                   bench::Figure("%.2f of curl", ratio) +
                       bench::Figure(" (medians %.0f MB/s", megabytes / bench::Median(sLarge.ours)) +
                       bench::Figure(" against %.0f MB/s, both flushed to disk)", megabytes / bench::Median(sLarge.curl)),
                   throughputBound, ratio >= 0.8);
  const double pacedRatio = bench::Median(pacedVsUnpaced);
  const double worst = *std::max_element(sLarge.pacedWorstFrameMs.begin(), sLarge.pacedWorstFrameMs.end());
  bench::PrintGoal(paced,
                   bench::Figure("%.2f of the unpaced download", pacedRatio) +
                       bench::Figure(" (median %.0f MB/s", megabytes / bench::Median(sLarge.paced)) +
                       bench::Figure(" at 60 frames a second), worst frame %.2f ms", worst),
                   pacedBound, pacedRatio >= 0.8 && worst <= 20.0);
}

}  // namespace

int main(int argc, char** argv) {
  const char* const throughput = "download_throughput_vs_curl";
  const char* const paced = "download_paced_frames";
  const char* const cached = "cached_download_overhead";
  if (bench::ListGoalsIfAsked(argc, argv, {throughput, paced, cached})) return 0;
  benchmark::Initialize(&argc, argv);
  bench::MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  PrintLargeDownloadGoals(throughput, paced);
  if (sCachedMs < 0) {
    bench::PrintNotMeasured(cached, "< 0.2 ms each");
  } else {
    bench::PrintGoal(cached, bench::Figure("%.3f ms each", sCachedMs), "< 0.2 ms each", sCachedMs < 0.2);
  }
  return 0;
}
