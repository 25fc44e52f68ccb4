#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/core/Behaviour.h"

// A reversible scrambler for form data that the application sends to web
// servers: it keeps a text from being read at a glance and nothing more. It
// is NOT protection: the key and the addend sit in every client, and anyone
// can unscramble or forge a text. Confidentiality must come from the
// transport (HTTPS with certificate checks).
//
// A text of n UTF-16 code units becomes floor(16n/3) lower-case letters:
// each code unit, read from the end, plus its place and the addend, as four
// upper-case hexadecimal digits; a random filler digit before every digit
// whose index k has k mod 3 = 2; the whole reversed; each digit replaced by
// the key letter at its value. Texts are UTF-8 at this interface.
//
// Three forms: immediate and fast (static, optional key override),
// immediate on the shared component, and frame-sliced on the shared
// component (one job at a time, result through a callback).
class BasicEncryption final : public engine::Behaviour {
  ENGINE_TYPE(BasicEncryption, engine::Behaviour)

 public:
  // The result of a frame-sliced job. `success` is false when the job was
  // refused (busy: the input comes back unchanged) or the input could not
  // be handled.
  using ReturnFunction = std::function<void(const std::string& returnString, bool success)>;

  static constexpr int CHARACTER_THRESHOLD = 200;
  static constexpr const char* OBJECT_NAME = "BasicEncryption";
  static constexpr const char* bases = "0123456789ABCDEF";
  // The defaults of the two settings below; every party that scrambles or
  // unscrambles the same data must use the same values.
  static constexpr const char* DEFAULT_KEY = "pkdhmqtwzcxvnbsl";
  static constexpr int32_t DEFAULT_ADDEND = 41;

  // Settings: the default key (16 distinct letters a-z; the letter at place
  // v stands for the digit of value v) and the addend.
  static const std::string& keyDefault();
  // False (logged) for a key that cannot serve; the key is then unchanged.
  static bool SetKeyDefault(const std::string& key);
  static int32_t Addend();
  static void SetAddend(int32_t addend);

  static BasicEncryption* Instance();

  // None when the key override cannot serve or the text cannot be carried
  // (a code unit plus its place and the addend beyond four digits).
  static std::optional<std::string> EncryptImmediateFast(const std::string& input,
                                                         const std::optional<std::string>& keyOverride = std::nullopt);
  // None when the text is not in the scrambled form for that key.
  static std::optional<std::string> DecryptImmediateFast(const std::string& input,
                                                         const std::optional<std::string>& keyOverride = std::nullopt);
  std::optional<std::string> encryptImmediate(const std::string& input);
  void encrypt(const std::string& input, ReturnFunction returnOnEncryptionComplete);
  void decrypt(const std::string& input, ReturnFunction returnOnDecryptionComplete);
  static bool IsEncryptionKeyValid(const std::optional<std::string>& key);

  bool _pIsBusy() const { return _isBusy; }

  // Where filler digits come from (0 to 15); none restores the random
  // source. For tests that need fixed output.
  static void SetFillerDigitSource(std::function<int()> source);
  static void ResetForTests();

  void Awake() override;
  void OnDestroy() override;

 private:
  engine::Routine Encrypt(std::u16string input);
  engine::Routine Decrypt(std::string input);
  void encrpytionComplete(const std::string& returnString, bool success);
  void decrpytionComplete(const std::string& returnString, bool success);

  ReturnFunction returnOnEncryptionComplete;
  ReturnFunction returnOnDecryptionComplete;
  bool _isBusy = false;
};
