// The reversible form-data scrambler.
#include <random>

#include "persistence/text/BasicEncryption.h"
#include "persistence/text/Utf16.h"
#include "PersistenceTestSupport.h"

namespace {

// Runs text through the scrambler and back, in the immediate forms that return a result at once
// and in the sliced form that works over several frames and reports through a callback. Each
// UTF-16 code unit becomes four hexadecimal digits written as key letters, with filler letters
// mixed in, so three units give 16 letters. The key, the addend and the filler source are shared
// static settings, which is why they are reset after each test. The sliced form runs one job at a
// time and needs frames to advance.
class BasicEncryptionTest : public persistence_test::PersistenceTest {
 protected:
  void TearDown() override {
    BasicEncryption::ResetForTests();
    PersistenceTest::TearDown();
  }
  // Runs frames until the job's callback ran; returns the frames taken.
  int RunJob(const std::function<void(BasicEncryption::ReturnFunction)>& start, std::string& result, bool& success) {
    bool done = false;
    start([&](const std::string& r, bool ok) {
      result = r;
      success = ok;
      done = true;
    });
    int frames = 0;
    // The flag is tested before the first frame, so a job that finishes inside start takes 0
    // frames. The limit turns a job that never reports into a failed check instead of an endless
    // loop.
    while (!done && frames < 10000) {
      Frame();
      ++frames;
    }
    return frames;
  }
};

// Hand-followed steps with key a..p, addend 0 and every filler F.
TEST_F(BasicEncryptionTest, FixedFillersGiveTheHandComputedTexts) {
  BasicEncryption::SetFillerDigitSource([] { return 15; });
  BasicEncryption::SetAddend(0);
  const std::string key = "abcdefghijklmnop";
  // A is 0041, written lowest digit first: 1, 4, 0, 0 gives b, e, a, a. The filler p sits third
  // from the end, which makes bepaa.
  EXPECT_EQ(BasicEncryption::EncryptImmediateFast("A", key), "bepaa");
  // Each unit is also raised by its distance from the last one, so A becomes 0042 and B stays
  // 0042. Counting back from the end, the fillers are the third letter and then every fourth.
  EXPECT_EQ(BasicEncryption::EncryptImmediateFast("AB", key), "ceapacepaa");
  // The same rule turns 0061, 0062 and 0063 into 0063 three times. That is 12 digits plus 4
  // fillers, at positions 1, 5, 9 and 13 counted from 0.
  EXPECT_EQ(BasicEncryption::EncryptImmediateFast("abc", key), "dpgaapdgapadgpaa");
  EXPECT_EQ(BasicEncryption::EncryptImmediateFast("\xC3\xA9", key), "jopaa");  // é, one code unit
  // The instance form below takes no key argument, so the key has to be made the default first.
  ASSERT_TRUE(BasicEncryption::SetKeyDefault(key));
  EXPECT_EQ(BasicEncryption::Instance()->encryptImmediate("AB"), "ceapacepaa");
}

TEST_F(BasicEncryptionTest, LengthsAlphabetAndRandomFillers) {
  EXPECT_EQ(BasicEncryption::keyDefault(), BasicEncryption::DEFAULT_KEY);
  EXPECT_EQ(BasicEncryption::Addend(), BasicEncryption::DEFAULT_ADDEND);
  EXPECT_TRUE(BasicEncryption::IsEncryptionKeyValid(BasicEncryption::keyDefault()));
  // Empty text is valid and gives an empty string, unlike bad input, which gives no value.
  EXPECT_EQ(BasicEncryption::EncryptImmediateFast(""), "");
  EXPECT_EQ(BasicEncryption::DecryptImmediateFast(""), "");
  EXPECT_EQ(BasicEncryption::EncryptImmediateFast("x")->size(), 5u);
  EXPECT_EQ(BasicEncryption::EncryptImmediateFast("xyz")->size(), 16u);
  const std::string text = "user=42&score=1000&name=J\xC3\xBCrgen \xF0\x9F\x9A\x9C";  // with an emoji: two code units
  const std::string a = *BasicEncryption::EncryptImmediateFast(text);
  const std::string b = *BasicEncryption::EncryptImmediateFast(text);
  EXPECT_NE(a, b);
  // Length follows UTF-16 code units, not bytes: the text has 33 units, so 33 * 16 / 3 = 176
  // letters. Division rounds down, which is how a single unit gets 5.
  EXPECT_EQ(a.size(), VeltoEngine::Utf8ToUtf16(text).size() * 16 / 3);
  for (char c : a) EXPECT_NE(BasicEncryption::keyDefault().find(c), std::string::npos);
  EXPECT_EQ(BasicEncryption::DecryptImmediateFast(a), text);
  EXPECT_EQ(BasicEncryption::DecryptImmediateFast(b), text);
}

TEST_F(BasicEncryptionTest, EveryFormReadsEveryOtherFormsText) {
  // The fixed seed gives the same text on every run. The characters run from space to y, so each
  // is one code unit.
  std::mt19937 random(3);
  std::string text;
  for (int i = 0; i < 450; ++i) text.push_back(static_cast<char>(' ' + random() % 90));
  BasicEncryption* shared = BasicEncryption::Instance();
  std::string sliced;
  bool ok = false;
  const int frames = RunJob([&](auto done) { shared->encrypt(text, done); }, sliced, ok);
  ASSERT_TRUE(ok);
  EXPECT_GE(frames, 4) << "the work is spread over frames";
  for (const std::string& scrambled :
       {*BasicEncryption::EncryptImmediateFast(text), *shared->encryptImmediate(text), sliced}) {
    EXPECT_EQ(BasicEncryption::DecryptImmediateFast(scrambled), text);
    std::string back;
    RunJob([&](auto done) { shared->decrypt(scrambled, done); }, back, ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(back, text);
  }
}

TEST_F(BasicEncryptionTest, KeysAndAddendAreSettingsAndOnlyTheSameOnesRead) {
  const std::string other = "zyxwvutsrqponmlk";
  const std::string scrambled = *BasicEncryption::EncryptImmediateFast("secret", other);
  EXPECT_EQ(BasicEncryption::DecryptImmediateFast(scrambled, other), "secret");
  // A wrong key may give no value or a different text; the check accepts both, as long as the
  // original does not come back.
  EXPECT_NE(BasicEncryption::DecryptImmediateFast(scrambled), std::optional<std::string>("secret"));
  // In order: too short, a repeated letter, a capital letter, and one letter too many. A key needs
  // 16 different letters, one for each digit value.
  for (const char* bad : {"short", "abcdefghijklmnoo", "Abcdefghijklmnop", "abcdefghijklmnopq"}) {
    EXPECT_FALSE(BasicEncryption::IsEncryptionKeyValid(std::string(bad))) << bad;
    EXPECT_EQ(BasicEncryption::EncryptImmediateFast("x", std::string(bad)), std::nullopt) << bad;
    EXPECT_FALSE(BasicEncryption::SetKeyDefault(bad));
  }
  const std::string before = *BasicEncryption::EncryptImmediateFast("abc");
  BasicEncryption::SetAddend(1000);
  // The addend is not stored in the scrambled text, so changing it makes earlier texts unreadable
  // even with the same key.
  EXPECT_NE(BasicEncryption::DecryptImmediateFast(before), std::optional<std::string>("abc"));
  EXPECT_EQ(BasicEncryption::DecryptImmediateFast(*BasicEncryption::EncryptImmediateFast("abc")), "abc");
}

TEST_F(BasicEncryptionTest, InputsOutsideTheSchemeAreReportedNotGarbled) {
  EXPECT_EQ(BasicEncryption::DecryptImmediateFast("bepa"), std::nullopt);   // a group cut short
  // Five letters is a valid length for one unit, so this one fails on the letter alone.
  EXPECT_EQ(BasicEncryption::DecryptImmediateFast("b!paa"), std::nullopt);  // not a key letter
  EXPECT_EQ(BasicEncryption::EncryptImmediateFast("\xEF\xBF\xBF"), std::nullopt);  // U+FFFF + addend overflows
  std::string result;
  // Starts as true so that the check below fails if the callback never runs.
  bool ok = true;
  RunJob([&](auto done) { BasicEncryption::Instance()->decrypt("bepa", done); }, result, ok);
  EXPECT_FALSE(ok);
  EXPECT_FALSE(BasicEncryption::Instance()->_pIsBusy());
}

TEST_F(BasicEncryptionTest, OneSlicedJobAtATimeForBothDirections) {
  BasicEncryption* shared = BasicEncryption::Instance();
  bool first = false;
  shared->encrypt(std::string(500, 'a'), [&](const std::string&, bool) { first = true; });
  std::optional<std::pair<std::string, bool>> refused;
  shared->decrypt("abc", [&](const std::string& r, bool ok) { refused = {r, ok}; });
  // The refusal arrives inside the call, before any frame, and hands the input back unchanged with
  // false.
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->first, "abc");
  EXPECT_FALSE(refused->second);
  EXPECT_TRUE(log().Contains(engine::LogType::Error, "[BasicEncryption] Can not decrypt because busy!"));
  shared->encrypt("x", [&](const std::string&, bool) {});
  EXPECT_TRUE(log().Contains(engine::LogType::Error, "[BasicEncryption] Can not encrypt because busy!"));
  // The immediate form does not depend on the shared job, so it works while one is running.
  EXPECT_TRUE(BasicEncryption::EncryptImmediateFast("still works"));
  while (!first) Frame();
  // The job is run to its end first, because its callback writes to a local variable of this test.
  EXPECT_FALSE(shared->_pIsBusy());
}

}  // namespace
