// Any text to the string scrambler: unscrambling refuses or gives a text,
// and any text scrambled unscrambles to itself, with the default key and a
// key taken from the input.

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "persistence/text/BasicEncryption.h"
#include "tests/fuzz/FuzzSupport.h"

using fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  BasicEncryption::DecryptImmediateFast(text);
  if (const auto scrambled = BasicEncryption::EncryptImmediateFast(text))
    Check(BasicEncryption::DecryptImmediateFast(*scrambled) == text);
  if (size >= 16) {
    const std::optional<std::string> key = text.substr(0, 16);
    BasicEncryption::DecryptImmediateFast(text.substr(16), key);
    if (BasicEncryption::IsEncryptionKeyValid(key))
      if (const auto scrambled = BasicEncryption::EncryptImmediateFast(text.substr(16), key))
        Check(BasicEncryption::DecryptImmediateFast(*scrambled, key) == text.substr(16));
  }
  return 0;
}
