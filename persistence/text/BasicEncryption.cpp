/*
 * Scrambles text into key letters and back, either at once or spread over frames. Scrambling goes
 * through hexadecimal groups, fillers, reversal and letter substitution; unscrambling undoes these
 * from the last to the first. The immediate and the frame-sliced forms share the digit helpers and
 * the key, addend and filler source in the static state, so a change to one step must be made in
 * each form and in its inverse. Frame-sliced jobs run as routines on the component and end in a
 * completion method, which calls the stored callback and frees the component for the next job.
 */
#include "persistence/text/BasicEncryption.h"

#include <algorithm>
#include <random>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/StaticReset.h"
#include "persistence/text/Utf16.h"

ENGINE_REGISTER_TYPE(BasicEncryption) {}

namespace {

const char* const LOG_TAG = "[BasicEncryption] ";

struct State {
  std::string key = BasicEncryption::DEFAULT_KEY;
  int32_t addend = BasicEncryption::DEFAULT_ADDEND;
  engine::Ref<BasicEncryption> instance;
  std::function<int()> fillerSource;
};

State& S() {
  static State state;
  return state;
}

// Lower-case letters give -1, so a letter outside the key that DecryptImmediateFast leaves in
// place is not taken for a digit.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

char FillerDigit() {
  // The mask keeps any integer from the source, even a negative one, within the 16 digits.
  if (S().fillerSource) return BasicEncryption::bases[S().fillerSource() & 0xF];
  static std::mt19937 generator{std::random_device{}()};
  return BasicEncryption::bases[std::uniform_int_distribution<int>(0, 15)(generator)];
}

// Fillers go in before digits 2, 5, 8 and so on, and each earlier filler shifts the later ones by
// one, so they land at 2, 6, 10. This must match the k % 3 test used when adding them.
bool IsFillerPosition(size_t index) { return index % 4 == 2; }

// Group `idx` of the scrambled form: the code unit at place n-1-idx plus
// idx plus the addend, as four hexadecimal digits; false when it needs more.
bool GetEncryptedHexString(const std::u16string& input, size_t idx, char out[4]) {
  // Summed in 64 bits so that a large addend cannot wrap before the range check. With the addend
  // 41, U+FFFD at index 0 gives 65533 + 41 = 65574, which needs more than four digits and is
  // refused.
  const int64_t value = int64_t{input[input.size() - 1 - idx]} + static_cast<int64_t>(idx) + S().addend;
  if (value < 0 || value > 0xFFFF) return false;
  // Highest digit first, padded with zeros. For "Hi" and the addend 41, group 0 is 'i': 105 + 0 +
  // 41 = 146, "0092"; group 1 is 'H': 72 + 1 + 41 = 114, "0072".
  for (int d = 3; d >= 0; --d) out[3 - d] = BasicEncryption::bases[(value >> (4 * d)) & 0xF];
  return true;
}

// The code unit of the group of four digits at `offset`, whose group index
// is offset / 4; false for a non-digit or a value below zero.
bool GetDecryptedHexString(const std::string& digits, size_t offset, char16_t& out) {
  int64_t value = 0;
  for (size_t i = offset; i < offset + 4; ++i) {
    const int v = HexValue(digits[i]);
    if (v < 0) return false;
    value = value * 16 + v;
  }
  // Takes off the same index and addend that were added. A different addend, or a group moved from
  // its place, gives another character or a value out of range.
  value -= static_cast<int64_t>(offset / 4) + S().addend;
  if (value < 0 || value > 0xFFFF) return false;
  out = static_cast<char16_t>(value);
  return true;
}

// The four steps, one at a time, each making a new text.
std::optional<std::string> Groups(const std::u16string& input) {
  std::string digits;
  digits.reserve(input.size() * 4);
  char group[4];
  for (size_t i = 0; i < input.size(); ++i) {
    if (!GetEncryptedHexString(input, i, group)) return std::nullopt;
    digits.append(group, 4);
  }
  return digits;
}

// "00920072" becomes "00?920?072", where each ? is a filler, so 8 digits grow to 10.
std::string AddFillers(const std::string& digits) {
  std::string filled;
  filled.reserve(digits.size() + digits.size() / 3);
  for (size_t k = 0; k < digits.size(); ++k) {
    if (k % 3 == 2) filled.push_back(FillerDigit());
    filled.push_back(digits[k]);
  }
  return filled;
}

// Expects only upper-case hexadecimal digits and a key of 16 letters; HexValue's -1 would index
// outside the key.
std::string SubstituteDigits(const std::string& digits, const std::string& key) {
  std::string out(digits.size(), ' ');
  for (size_t i = 0; i < digits.size(); ++i) out[i] = key[static_cast<size_t>(HexValue(digits[i]))];
  return out;
}

// An invalid override fails the call instead of falling back to the shared key, which would give
// text the other party cannot read. The shared key needs no check here because SetKeyDefault tests
// each new one.
bool UsableKey(const std::optional<std::string>& keyOverride, std::string& key) {
  if (!keyOverride) {
    key = S().key;
    return true;
  }
  if (!BasicEncryption::IsEncryptionKeyValid(keyOverride)) {
    engine::Log::Error(std::string(LOG_TAG) + "Invalid key: 16 distinct letters a-z are needed");
    return false;
  }
  key = *keyOverride;
  return true;
}

// The plain text of the unfilled digits, groups read from the last.
std::optional<std::string> ReadGroups(const std::string& digits) {
  // Groups must be whole, so that reading four digits at an offset stays in bounds. Empty input
  // passes and gives an empty text.
  if (digits.size() % 4 != 0) return std::nullopt;
  const size_t n = digits.size() / 4;
  std::u16string plain(n, u'\0');
  for (size_t g = 0; g < n; ++g)
    if (!GetDecryptedHexString(digits, g * 4, plain[n - 1 - g])) return std::nullopt;
  return VeltoEngine::Utf16ToUtf8(plain);
}

}  // namespace

ENGINE_STATIC_RESET("BasicEncryption", [] { BasicEncryption::ResetForTests(); });

// Brings back the default key, addend and random fillers, and forgets the instance.
void BasicEncryption::ResetForTests() { S() = State{}; }

const std::string& BasicEncryption::keyDefault() { return S().key; }

bool BasicEncryption::SetKeyDefault(const std::string& key) {
  if (!IsEncryptionKeyValid(key)) {
    engine::Log::Error(std::string(LOG_TAG) + "SetKeyDefault: Invalid key: 16 distinct letters a-z are needed");
    return false;
  }
  S().key = key;
  return true;
}

int32_t BasicEncryption::Addend() { return S().addend; }
void BasicEncryption::SetAddend(int32_t addend) { S().addend = addend; }
void BasicEncryption::SetFillerDigitSource(std::function<int()> source) { S().fillerSource = std::move(source); }

// Creates the component on first need and keeps it across scene loads. Awake is what records it as
// the shared one.
BasicEncryption* BasicEncryption::Instance() {
  if (BasicEncryption* live = S().instance.Get()) return live;
  engine::GameObject* object = engine::GameObject::Create(OBJECT_NAME);
  engine::DontDestroyOnLoad(object);
  return object->AddComponent<BasicEncryption>();
}

void BasicEncryption::Awake() {
  if (!S().instance) S().instance = this;
}

void BasicEncryption::OnDestroy() {
  // Only the recorded component clears the reference, so destroying an extra one leaves the shared
  // one in use.
  if (S().instance.Get() == this) S().instance.Reset();
}

bool BasicEncryption::IsEncryptionKeyValid(const std::optional<std::string>& key) {
  if (!key || key->size() != 16) return false;
  for (size_t i = 0; i < key->size(); ++i) {
    const char c = (*key)[i];
    if (c < 'a' || c > 'z') return false;
    // find returns the first place of a letter, so a repeat shows up as an earlier index: a letter
    // at places 1 and 4 fails at i = 4. With a repeat, one letter would stand for two digits and
    // could not be read back.
    if (key->find(c) != i) return false;
  }
  return true;
}

std::optional<std::string> BasicEncryption::EncryptImmediateFast(const std::string& input,
                                                                 const std::optional<std::string>& keyOverride) {
  std::string key;
  if (!UsableKey(keyOverride, key)) return std::nullopt;
  const std::u16string units = VeltoEngine::Utf8ToUtf16(input);
  const size_t n = units.size();
  // One array of the groups, one of the final size, both made once.
  std::string digits(4 * n, '0');
  for (size_t i = 0; i < n; ++i)
    if (!GetEncryptedHexString(units, i, &digits[4 * i])) return std::nullopt;
  // One filler per three digits, rounded down: for two code units, 8 + 8 / 3 = 10 characters. The
  // loop below fills exactly this many.
  std::string out(4 * n + (4 * n) / 3, '0');
  size_t at = 0;
  for (size_t k = 0; k < digits.size(); ++k) {
    if (k % 3 == 2) out[at++] = FillerDigit();
    out[at++] = digits[k];
  }
  std::reverse(out.begin(), out.end());
  // Substitution works on each character alone, so it gives the same result before or after the
  // reversal.
  for (char& c : out) c = key[static_cast<size_t>(HexValue(c))];
  return out;
}

std::optional<std::string> BasicEncryption::DecryptImmediateFast(const std::string& input,
                                                                 const std::optional<std::string>& keyOverride) {
  std::string key;
  if (!UsableKey(keyOverride, key)) return std::nullopt;
  // Key letters become their digits; other characters pass unchanged (and
  // then fail as digits unless they stand where a filler was).
  std::string work = input;
  for (char& c : work) {
    const size_t place = key.find(c);
    if (place != std::string::npos) c = bases[place];
  }
  // Filler places count from the front of the unreversed text, so the reversal must be undone
  // before they are removed.
  std::reverse(work.begin(), work.end());
  std::string digits;
  digits.reserve(work.size());
  for (size_t p = 0; p < work.size(); ++p)
    if (!IsFillerPosition(p)) digits.push_back(work[p]);
  return ReadGroups(digits);
}

// Gives the same form as EncryptImmediateFast with the shared key, using the step-by-step helpers.
std::optional<std::string> BasicEncryption::encryptImmediate(const std::string& input) {
  const std::optional<std::string> digits = Groups(VeltoEngine::Utf8ToUtf16(input));
  if (!digits) return std::nullopt;
  std::string filled = AddFillers(*digits);
  std::reverse(filled.begin(), filled.end());
  return SubstituteDigits(filled, S().key);
}

void BasicEncryption::encrypt(const std::string& input, ReturnFunction onComplete) {
  // One flag covers both directions, so a running decrypt also refuses an encrypt.
  if (_isBusy) {
    engine::Log::Error(std::string(LOG_TAG) + "Can not encrypt because busy!");
    if (onComplete) onComplete(input, false);
    return;
  }
  _isBusy = true;
  returnOnEncryptionComplete = [this, onComplete](const std::string& result, bool success) {
    _isBusy = false;
    if (onComplete) onComplete(result, success);
  };
  // The routine takes its text by value, because it runs on over later frames when the caller's
  // string may be gone.
  StartRoutine(Encrypt(VeltoEngine::Utf8ToUtf16(input)));
}

void BasicEncryption::decrypt(const std::string& input, ReturnFunction onComplete) {
  if (_isBusy) {
    engine::Log::Error(std::string(LOG_TAG) + "Can not decrypt because busy!");
    if (onComplete) onComplete(input, false);
    return;
  }
  _isBusy = true;
  returnOnDecryptionComplete = [this, onComplete](const std::string& result, bool success) {
    _isBusy = false;
    if (onComplete) onComplete(result, success);
  };
  StartRoutine(Decrypt(input));
}

engine::Routine BasicEncryption::Encrypt(std::u16string input) {
  // Copied once, so a call to SetKeyDefault between frames cannot mix two keys in one result.
  const std::string key = S().key;
  std::string digits;
  char group[4];
  bool carried = true;
  for (size_t i = 0; i < input.size(); ++i) {
    if (!GetEncryptedHexString(input, i, group)) {
      carried = false;
      break;
    }
    digits.append(group, 4);
    // Pauses after items 0, 200, 400 and so on, so each pass over a text that is not empty waits
    // at least one frame.
    if (i % CHARACTER_THRESHOLD == 0) co_await engine::NextFrame{};
  }
  if (!carried) {
    Instance()->encrpytionComplete({}, false);
    co_return;
  }
  std::string filled;
  for (size_t k = 0; k < digits.size(); ++k) {
    if (k % 3 == 2) filled.push_back(FillerDigit());
    filled.push_back(digits[k]);
    if (k % CHARACTER_THRESHOLD == 0) co_await engine::NextFrame{};
  }
  std::string reversed(filled.size(), ' ');
  for (size_t i = 0; i < filled.size(); ++i) {
    reversed[i] = filled[filled.size() - 1 - i];
    if (i % CHARACTER_THRESHOLD == 0) co_await engine::NextFrame{};
  }
  // Replacing in place works because each position is visited once, so a written letter is not
  // read again as a digit.
  for (size_t i = 0; i < reversed.size(); ++i) {
    reversed[i] = key[static_cast<size_t>(HexValue(reversed[i]))];
    if (i % CHARACTER_THRESHOLD == 0) co_await engine::NextFrame{};
  }
  Instance()->encrpytionComplete(reversed, true);
}

engine::Routine BasicEncryption::Decrypt(std::string input) {
  const std::string key = S().key;
  // Characters that are not key letters are dropped here.
  std::string digits;
  for (size_t i = 0; i < input.size(); ++i) {
    // A line break in the text is therefore skipped, while DecryptImmediateFast keeps it and
    // counts it as a position.
    const size_t place = key.find(input[i]);
    if (place != std::string::npos) digits.push_back(bases[place]);
    if (i % CHARACTER_THRESHOLD == 0) co_await engine::NextFrame{};
  }
  std::string reversed(digits.size(), ' ');
  for (size_t i = 0; i < digits.size(); ++i) {
    reversed[i] = digits[digits.size() - 1 - i];
    if (i % CHARACTER_THRESHOLD == 0) co_await engine::NextFrame{};
  }
  std::string unfilled;
  for (size_t p = 0; p < reversed.size(); ++p) {
    if (!IsFillerPosition(p)) unfilled.push_back(reversed[p]);
    if (p % CHARACTER_THRESHOLD == 0) co_await engine::NextFrame{};
  }
  if (unfilled.size() % 4 != 0) {
    Instance()->decrpytionComplete({}, false);
    co_return;
  }
  std::u16string plain;
  for (size_t offset = 0; offset < unfilled.size(); offset += 4) {
    char16_t unit = 0;
    if (!GetDecryptedHexString(unfilled, offset, unit)) {
      Instance()->decrpytionComplete({}, false);
      co_return;
    }
    // Groups run from the last code unit to the first, so each one goes in front: 'i' first, then
    // 'H' before it.
    plain.insert(plain.begin(), unit);
    // The offset grows by four, so this pauses once every 50 groups.
    if (offset % CHARACTER_THRESHOLD == 0) co_await engine::NextFrame{};
  }
  Instance()->decrpytionComplete(VeltoEngine::Utf16ToUtf8(plain), true);
}

// The stored callback clears the busy flag, so each way out of the Encrypt routine has to pass
// through here, or later jobs would be refused. The same holds for Decrypt and its completion
// method.
void BasicEncryption::encrpytionComplete(const std::string& returnString, bool success) {
  if (returnOnEncryptionComplete) returnOnEncryptionComplete(returnString, success);
}

void BasicEncryption::decrpytionComplete(const std::string& returnString, bool success) {
  if (returnOnDecryptionComplete) returnOnDecryptionComplete(returnString, success);
}
