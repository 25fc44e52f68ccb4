/*
 * Scrambles the flagged fields of a form and restores them, either field by field or packed into
 * one query text under a single key. The static pair finishes within the call and needs the same
 * key override and single key in both directions. The constructor instead walks a request's form
 * through callbacks, Continue calling Scramble and being called back, with a shared Progress
 * holding the position. A failed scramble becomes empty text in the static calls, but ends the
 * callback chain.
 */
#include "services/net/FormDataEncryption.h"

#include <cstring>

#include "engine/core/Log.h"
#include "persistence/text/BasicEncryption.h"
#include "services/net/DownloadRequest.h"

namespace VeltoEngine {

namespace {

constexpr const char* ENCRYPTION_FAILED = "Uh oh. Encryption failed!";

// Holds "&" and "=", which separate pairs in the query text, and "%" and "+", which the escaping
// itself uses; escaping them lets a value pass through the query unchanged.
constexpr const char* RESERVED = "@&;:<>=?\"'/\\!#%+$,{}|^[]`";

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool IsSingleMode(const std::optional<std::string>& singleKey) { return singleKey && !singleKey->empty(); }

}  // namespace

// "a b&é" becomes "a+b%26%c3%a9": é is the two UTF-8 bytes c3 and a9, each escaped by itself.
std::string FormDataEncryption::EscapeFormValue(const std::string& text) {
  static constexpr char HEX[] = "0123456789abcdef";
  std::string out;
  for (const char ch : text) {
    // Plain char may be signed; without the cast, bytes from 128 up would be negative and index
    // outside HEX.
    const auto byte = static_cast<unsigned char>(ch);
    if (byte == ' ') {
      out += '+';
    } else if (byte < 32 || byte > 126 || std::strchr(RESERVED, ch) != nullptr) {
      out += '%';
      out += HEX[byte >> 4];
      out += HEX[byte & 15];
    } else {
      out += ch;
    }
  }
  return out;
}

std::string FormDataEncryption::UnescapeFormValue(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+') {
      out += ' ';
    } else if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
      out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// Absent and empty values both give "k=", which DecryptImmediate reads back as absent. Each pair
// ends in "&", so the text is empty only when no entry is flagged.
std::string FormDataEncryption::QueryText(const FormData& formData) {
  std::string query;
  for (const FormDataEntry& entry : formData)
    if (entry.doEncrypt) query += entry.key + "=" + EscapeFormValue(entry.value.value_or("")) + "&";
  return query;
}

void FormDataEncryption::EncryptImmediate(FormData& formData, const std::optional<std::string>& keyOverride,
                                          const std::optional<std::string>& singleKey) {
  if (!IsSingleMode(singleKey)) {
    for (FormDataEntry& entry : formData) {
      if (!entry.doEncrypt) continue;
      entry.key = BasicEncryption::EncryptImmediateFast(entry.key, keyOverride).value_or("");
      if (entry.value) entry.value = BasicEncryption::EncryptImmediateFast(*entry.value, keyOverride).value_or("");
    }
    return;
  }
  // The query is taken before the list is replaced, since the flagged entries are dropped there.
  // With none flagged the form stays as it was and gains no entry.
  const std::string query = QueryText(formData);
  if (query.empty()) return;
  FormData kept;
  for (FormDataEntry& entry : formData)
    if (!entry.doEncrypt) kept.push_back(std::move(entry));
  formData = std::move(kept);
  formData.emplace_back(*singleKey, BasicEncryption::EncryptImmediateFast(query, keyOverride).value_or(""), true);
}

void FormDataEncryption::DecryptImmediate(FormData& formData, const std::optional<std::string>& keyOverride,
                                          const std::optional<std::string>& singleKey) {
  if (!IsSingleMode(singleKey)) {
    for (FormDataEntry& entry : formData) {
      if (!entry.doEncrypt) continue;
      entry.key = BasicEncryption::DecryptImmediateFast(entry.key, keyOverride).value_or("");
      if (entry.value) entry.value = BasicEncryption::DecryptImmediateFast(*entry.value, keyOverride).value_or("");
    }
    return;
  }
  auto it = formData.begin();
  while (it != formData.end() && it->key != *singleKey) ++it;
  if (it == formData.end()) return;
  // Copied out first because erase invalidates the iterator.
  const std::string scrambled = it->value.value_or("");
  formData.erase(it);
  const std::string query = BasicEncryption::DecryptImmediateFast(scrambled, keyOverride).value_or("");
  size_t start = 0;
  // "a=1&b=2&" has 8 characters: start goes 0, 4, 8, and the empty piece at 8 is skipped. It then
  // becomes 9, which ends the loop.
  while (start <= query.size()) {
    size_t end = query.find('&', start);
    if (end == std::string::npos) end = query.size();
    const std::string piece = query.substr(start, end - start);
    start = end + 1;
    if (piece.empty()) continue;
    const size_t eq = piece.find('=');
    // Exactly one "=" is accepted, as one inside a value arrives as "%3d". Other pieces are logged
    // and dropped.
    if (eq == std::string::npos || piece.find('=', eq + 1) != std::string::npos) {
      engine::Log::Error("[FormDataEncryption] DecryptImmediate: Malformed pair: " + piece);
      continue;
    }
    const std::string value = piece.substr(eq + 1);
    formData.emplace_back(piece.substr(0, eq),
                          value.empty() ? std::nullopt : std::optional<std::string>(UnescapeFormValue(value)), true);
  }
}

// When no text is long enough to be sliced over frames, onComplete has already run by the time the
// constructor returns.
FormDataEncryption::FormDataEncryption(std::shared_ptr<DownloadRequest> request, DOnComplete onComplete)
    : _progress(std::make_shared<Progress>(Progress{std::move(request), std::move(onComplete), 0})) {
  Continue(_progress);
}

void FormDataEncryption::Scramble(const std::string& text, DOnScrambled then) {
  BasicEncryption* scrambler = BasicEncryption::Instance();
  // A text of exactly the threshold length is still done at once.
  if (text.size() > static_cast<size_t>(BasicEncryption::CHARACTER_THRESHOLD)) {
    // A refused job (the scrambler busy) hands back its input unscrambled:
    // that counts as a failure, never as the scrambled text.
    scrambler->encrypt(text, [then = std::move(then)](const std::string& result, bool success) {
      then(success ? result : std::string());
    });
    return;
  }
  then(scrambler->encryptImmediate(text).value_or(""));
}

// Handles one flagged entry, key before value, and is called again by the callbacks. With entries
// plain, flagged, flagged, the index goes 0, 1, 2, 3 and onComplete runs at 3.
void FormDataEncryption::Continue(const std::shared_ptr<Progress>& progress) {
  FormData& formData = progress->request->formData;
  auto& index = progress->changeIndex;
  while (index < static_cast<int>(formData.size()) && !formData[static_cast<size_t>(index)].doEncrypt) ++index;
  if (index >= static_cast<int>(formData.size())) {
    if (progress->_onComplete) progress->_onComplete(*progress->request);
    return;
  }
  // Both continuations look the entry up again by index: the list may have
  // grown while a long text was scrambled over several frames.
  const auto entryOf = [progress]() -> FormDataEntry* {
    FormData& data = progress->request->formData;
    const auto at = static_cast<size_t>(progress->changeIndex);
    // Null covers a list that has become shorter than the index.
    return at < data.size() ? &data[at] : nullptr;
  };
  const auto afterValue = [progress, entryOf](const std::string& scrambledValue) {
    FormDataEntry* entry = entryOf();
    // Returning without calling Continue ends the chain. Entries already done, and the key of this
    // one, stay scrambled.
    if (!entry || scrambledValue.empty()) {
      engine::Log::Error(ENCRYPTION_FAILED);
      return;
    }
    entry->value = scrambledValue;
    ++progress->changeIndex;
    Continue(progress);
  };
  Scramble(formData[static_cast<size_t>(index)].key, [progress, entryOf, afterValue](const std::string& scrambledKey) {
    FormDataEntry* entry = entryOf();
    if (!entry || scrambledKey.empty()) {
      engine::Log::Error(ENCRYPTION_FAILED);
      return;
    }
    entry->key = scrambledKey;
    if (!entry->value) {
      ++progress->changeIndex;
      Continue(progress);
      return;
    }
    Scramble(*entry->value, afterValue);
  });
}

}  // namespace VeltoEngine
