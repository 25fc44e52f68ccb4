#pragma once

#include <string>

namespace engine {

// The calling thread's stack as text: one frame per line, '\n' separated,
// innermost first, each "function (file:line)" where debug information has
// it. `skip` leaves out that many innermost frames besides this function's
// own, so that line 1 can be the caller of a logging call.
std::string CaptureStackTrace(int skip = 0, int maxFrames = 32);

// The calling thread's raw return addresses, innermost first (this
// function's own frame left out): cheap, no debug information is read.
// Returns how many were stored in `frames`.
int CaptureReturnAddresses(void** frames, int maxFrames);

// `frames` from CaptureReturnAddresses as text, in the form of
// CaptureStackTrace. The first call reads the executable's debug
// information and keeps it in memory, so callers do this only when the
// text is wanted.
std::string SymboliseReturnAddresses(void* const* frames, int count, int maxFrames = 32);

}  // namespace engine
