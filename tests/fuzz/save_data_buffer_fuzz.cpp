// Any text as a save-data buffer: refused whole, or read with its bad
// pairs dropped; what was read writes out to a text that reads back to the
// same table.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/core/Log.h"
#include "persistence/savedata/SaveDataBuffer.h"

namespace {
void Check(bool condition) {
  if (!condition) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  engine::Log::SetEchoToStderr(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using VeltoEngine::SaveData::SaveDataBuffer;
  const std::string text(reinterpret_cast<const char*>(data), size);
  SaveDataBuffer buffer("fuzz", nullptr);
  if (!buffer.Deserialize(text)) return 0;
  const std::string written = buffer.Serialize();
  SaveDataBuffer again("fuzz", nullptr);
  Check(again.Deserialize(written));
  Check(again.Serialize() == written);
  SaveDataBuffer::UrlUnescape(text);
  return 0;
}
