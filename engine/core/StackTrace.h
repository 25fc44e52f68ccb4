#pragma once

#include <string>

namespace engine {

// The calling thread's stack as text: one frame per line, '\n' separated,
// innermost first, each "function (file:line)" where debug information has
// it. `skip` leaves out that many innermost frames besides this function's
// own, so that line 1 can be the caller of a logging call.
std::string CaptureStackTrace(int skip = 0, int maxFrames = 32);

}  // namespace engine
