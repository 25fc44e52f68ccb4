/*
 * Turns call stacks into text, either at once with CaptureStackTrace or in two steps, where raw
 * return addresses are stored first and named later. With libbacktrace built in, both routes pass
 * frames to OnFrame, which appends lines to a Walk while the caller holds one mutex. Without it,
 * they print what backtrace_symbols gives for each address. Raw capture uses backtrace in both
 * builds and takes no lock here.
 */
#include "engine/core/StackTrace.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#if __has_include(<backtrace.h>) && defined(WAREHOUSE_HAVE_LIBBACKTRACE)
#include <backtrace.h>
#define WAREHOUSE_SYMBOLISED_TRACES 1
#endif
#include <execinfo.h>

namespace engine {

namespace {

std::string Demangled(const char* name) {
  if (name == nullptr) return "??";
  int status = 0;
  char* plain = abi::__cxa_demangle(name, nullptr, nullptr, &status);
  // A name that is not a mangled C++ one, such as main, fails to demangle and is returned as it
  // is.
  if (status != 0 || plain == nullptr) return name;
  std::string text(plain);
  std::free(plain);
  return text;
}

#ifdef WAREHOUSE_SYMBOLISED_TRACES
// The progress of one trace, shared by successive OnFrame calls: skip and left count down, and
// done stays set so that a loop over addresses can stop too.
struct Walk {
  std::string text;
  backtrace_state* state = nullptr;
  int skip = 0;
  int left = 0;
  bool done = false;
};

// libbacktrace keeps its symbol tables in one state for the process; it is
// made once and serialised, since its DWARF reading is not built to race.
backtrace_state* State() {
  static backtrace_state* state = backtrace_create_state(nullptr, /*threaded=*/1, nullptr, nullptr);
  return state;
}

std::mutex& StateMutex() {
  static std::mutex mutex;
  return mutex;
}

void OnError(void*, const char*, int) {}

// A nonzero return ends libbacktrace's walk. An address with inlined calls arrives as several
// calls, each counted on its own. With skip 1 and left 2, the first call is dropped, the next two
// write lines and the fourth ends the trace.
int OnFrame(void* data, uintptr_t pc, const char* file, int line, const char* function) {
  auto* walk = static_cast<Walk*>(data);
  if (walk->skip > 0) {
    --walk->skip;
    return 0;
  }
  if (walk->done) return 1;
  if (pc == 0 || pc == static_cast<uintptr_t>(-1) || walk->left-- <= 0) {
    walk->done = true;
    return 1;
  }
  if (!walk->text.empty()) walk->text += '\n';
  if (function != nullptr) {
    walk->text += Demangled(function);
  } else {
    // No line tables for this code: the symbol table may still name it.
    const char* symbol = nullptr;
    // The lambda sets symbol only when a name is found; if it stays null, the raw address is
    // printed instead.
    backtrace_syminfo(
        walk->state, pc,
        [](void* out, uintptr_t, const char* name, uintptr_t, uintptr_t) { *static_cast<const char**>(out) = name; },
        OnError, &symbol);
    if (symbol != nullptr) {
      walk->text += Demangled(symbol);
    } else {
      char address[32];
      std::snprintf(address, sizeof address, "0x%llx", static_cast<unsigned long long>(pc));
      walk->text += address;
    }
  }
  if (file != nullptr) {
    const char* base = std::strrchr(file, '/');
    walk->text += " (";
    walk->text += base ? base + 1 : file;
    walk->text += ':' + std::to_string(line) + ')';
  }
  // Stop at the program's entry: what lies below main says nothing.
  if (function != nullptr && std::strcmp(function, "main") == 0) walk->done = true;
  return walk->done ? 1 : 0;
}

#endif

}  // namespace

std::string CaptureStackTrace(int skip, int maxFrames) {
#ifdef WAREHOUSE_SYMBOLISED_TRACES
  Walk walk;
  walk.skip = skip;
  walk.left = maxFrames;
  std::lock_guard lock(StateMutex());
  walk.state = State();
  if (walk.state == nullptr) return {};
  // The skip of 1 leaves out this function's own frame; the caller's skip is counted in OnFrame.
  backtrace_full(State(), /*skip=*/1, OnFrame, OnError, &walk);
  return walk.text;
#else
  void* frames[64];
  // Skipped frames and this function's own take up room as well: skip 2 with maxFrames 32 asks for
  // 35 and prints indices 3 to 34. The total stops at 64.
  const int want = std::min(64, maxFrames + skip + 1);
  const int count = backtrace(frames, want);
  char** names = backtrace_symbols(frames, count);
  std::string text;
  for (int i = skip + 1; i < count; ++i) {
    if (!text.empty()) text += '\n';
    text += names ? names[i] : "??";
  }
  // backtrace_symbols returns one allocated block, so the single strings must not be freed.
  std::free(names);
  return text;
#endif
}

// The caller's array needs room for maxFrames entries. One more is captured to make up for this
// function's own frame, so at most 95 are returned, even when 200 are asked for.
int CaptureReturnAddresses(void** frames, int maxFrames) {
  void* all[96];
  const int want = std::min(96, maxFrames + 1);
  const int count = backtrace(all, want);
  const int kept = std::max(0, count - 1);
  std::copy(all + 1, all + 1 + kept, frames);
  return kept;
}

std::string SymboliseReturnAddresses(void* const* frames, int count, int maxFrames) {
#ifdef WAREHOUSE_SYMBOLISED_TRACES
  Walk walk;
  // The walk's skip stays 0, since the capture has already left out its own frame.
  walk.left = maxFrames;
  std::lock_guard lock(StateMutex());
  walk.state = State();
  if (walk.state == nullptr) return {};
  for (int i = 0; i < count && !walk.done; ++i) {
    // A return address points past its call; the call's line is one byte back.
    const uintptr_t pc = reinterpret_cast<uintptr_t>(frames[i]) - 1;
    backtrace_pcinfo(walk.state, pc, OnFrame, OnError, &walk);
  }
  return walk.text;
#else
  // One line is printed per address here, so the limit can be applied before any names are looked
  // up.
  const int shown = std::min(count, maxFrames);
  char** names = backtrace_symbols(frames, shown);
  std::string text;
  for (int i = 0; i < shown; ++i) {
    if (!text.empty()) text += '\n';
    text += names ? names[i] : "??";
  }
  std::free(names);
  return text;
#endif
}

}  // namespace engine
