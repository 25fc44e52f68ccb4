// Any text as a stored value of each kind the preference store keeps as
// text: a value or nothing, and a value read writes out to a text that
// reads back as the same value.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "persistence/serialization/InvariantFormat.h"
#include "tests/fuzz/FuzzSupport.h"

using fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace F = VeltoEngine::InvariantFormat;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (auto v = F::ParseInt32(text)) Check(F::ParseInt32(F::FormatInt32(*v)) == v);
  if (auto v = F::ParseInt64(text)) Check(F::ParseInt64(F::FormatInt64(*v)) == v);
  if (auto v = F::ParseUInt64(text)) Check(F::ParseUInt64(F::FormatUInt64(*v)) == v);
  if (auto v = F::ParseBool(text)) Check(F::ParseBool(F::FormatBool(*v)) == v);
  if (auto v = F::ParseDouble(text)) {
    const auto again = F::ParseDouble(F::FormatDouble(*v));
    Check(again && (std::isnan(*v) ? std::isnan(*again) : *again == *v));
  }
  if (auto v = F::ParseFloat(text)) {
    const auto again = F::ParseFloat(F::FormatFloat(*v));
    Check(again && (std::isnan(*v) ? std::isnan(*again) : *again == *v));
  }
  F::ParseDateTime(text);
  return 0;
}
