#pragma once

#include <optional>
#include <string>

#include "services/net/FormDataEntry.h"

namespace VeltoEngine {

// Obscures form fields with the basic string scrambler. This is
// obfuscation, not encryption: it hides nothing from anyone holding the app;
// confidentiality comes from HTTPS alone.
class FormDataEncryption {
 public:
  // Per-field mode (no or empty single key): each flagged entry's key and
  // value are scrambled in place. Single-field mode: the flagged entries
  // become one query text "k=escaped(v)&..." scrambled into one new entry
  // under singleEncryptedEntryKey, appended after the unflagged ones.
  static void EncryptImmediate(FormData& formData, const std::optional<std::string>& encryptionKeyOverride,
                               const std::optional<std::string>& singleEncryptedEntryKey);
  // The reverse of EncryptImmediate.
  static void DecryptImmediate(FormData& formData, const std::optional<std::string>& encryptionKeyOverride,
                               const std::optional<std::string>& singleEncryptedEntryKey);

  // Form escaping of a value: UTF-8 bytes; space as "+"; control bytes,
  // bytes above 126 and the reserved punctuation as "%" + lower-case hex.
  static std::string EscapeFormValue(const std::string& text);
  // The reverse; a malformed "%" sequence is kept as it stands.
  static std::string UnescapeFormValue(const std::string& text);
  // The query text of the flagged entries, before scrambling.
  static std::string QueryText(const FormData& formData);
};

}  // namespace VeltoEngine
