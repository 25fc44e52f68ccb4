#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "services/net/FormDataEntry.h"

namespace VeltoEngine {
class DownloadRequest;
}

namespace VeltoEngine {

// Obscures form fields with the basic string scrambler. This is
// obfuscation, not encryption: it hides nothing from anyone holding the app;
// confidentiality comes from HTTPS alone.
class FormDataEncryption {
 public:
  using DOnComplete = std::function<void(DownloadRequest& request)>;

  // The asynchronous per-field form: scrambles the key and value of every
  // flagged entry of `request->formData` in place, one entry after another;
  // a key or value longer than BasicEncryption::CHARACTER_THRESHOLD is done
  // over several frames by the shared scrambler. `onComplete` runs once the
  // last flagged entry is done (at once when there is none); on a failed
  // scramble the error "Uh oh. Encryption failed!" is logged and it never
  // runs. The work keeps the request alive and goes on after this object is
  // gone; an absent value stays absent.
  FormDataEncryption(std::shared_ptr<DownloadRequest> request, DOnComplete onComplete);

  const std::shared_ptr<DownloadRequest>& request() const { return _progress->request; }
  // The entry being worked on; it only moves forward.
  int _changeIndex() const { return _progress->changeIndex; }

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

 private:
  struct Progress {
    std::shared_ptr<DownloadRequest> request;
    DOnComplete _onComplete;
    int changeIndex = 0;
  };
  using DOnScrambled = std::function<void(const std::string& scrambled)>;
  // Works through the flagged entries from `changeIndex`; returns when done
  // or when a frame-sliced scramble will resume it.
  static void Continue(const std::shared_ptr<Progress>& progress);
  // Scrambles `text` and hands the result on (empty on failure): at once
  // when the text is short, else when the shared scrambler is done.
  static void Scramble(const std::string& text, DOnScrambled then);

  std::shared_ptr<Progress> _progress;
};

}  // namespace VeltoEngine
