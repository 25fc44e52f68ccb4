// Any text as a save-data buffer: refused whole, or read with its bad
// pairs dropped; what was read writes out to a text that reads back to the
// same table.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "persistence/savedata/SaveDataBuffer.h"
#include "tests/fuzz/FuzzSupport.h"

using fuzz::Check;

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
