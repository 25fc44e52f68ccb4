// Any text as an HTTP "date" header: a date in the fixed form or nothing,
// and a date read is a valid UTC time that reads the same again.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "persistence/time/InternetTime.h"
#include "tests/fuzz/FuzzSupport.h"

using fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto parsed = VeltoEngine::InternetTime::ParseHttpDate(text);
  if (!parsed) return 0;
  Check(parsed->_kind == VeltoEngine::EDateTimeKind::UTC);
  // Blanks around it are all that may differ from the fixed 29 characters.
  size_t start = text.find_first_not_of(" \t");
  Check(start != std::string_view::npos);
  const std::string_view core = text.substr(start, 29);
  const auto again = VeltoEngine::InternetTime::ParseHttpDate(core);
  Check(again && *again == *parsed);
  return 0;
}
