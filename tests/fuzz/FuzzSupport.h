#pragma once

// What every fuzz target shares: a check that stops the run on a broken
// promise (libFuzzer keeps the input), and a quiet log (error paths are
// what the fuzzer walks; their messages would only slow it down).

#include <cstdlib>

#include "engine/core/Log.h"

namespace fuzz {
inline void Check(bool condition) {
  if (!condition) std::abort();
}
}  // namespace fuzz

// Each target is one translation unit, so this has one definition per program.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  engine::Log::SetEchoToStderr(false);
  return 0;
}
