// The in-memory backend and its buffer text.
#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "persistence/savedata/SaveDataBuffer.h"

namespace {

using VeltoEngine::SaveData::SaveDataBuffer;

// Checks the text form of the in-memory save buffer by writing values through its setters,
// serializing, and reading the text back through the getters. Each test starts with a fresh buffer
// that has a null second argument. The log capture lets a test tell a value dropped with a message
// from one read quietly.
class SaveDataBufferTest : public ::testing::Test {
 protected:
  // The name "b" only shows up in the backend id, "SaveDataBuffer:b"; the serialized text carries
  // no name, so one buffer can read another's text.
  SaveDataBuffer buffer{"b", nullptr};
  engine::LogCapture log;
};

// Reading replaces the contents instead of merging into them: x is gone after a valid text that
// holds no pairs.
TEST_F(SaveDataBufferTest, AnEmptyBufferIsTheHeaderAloneAndReadingItEmpties) {
  EXPECT_EQ(buffer.Serialize(), "SaveDataBuffer:SIMPLE:");
  buffer.SetInt("x", 1);
  EXPECT_TRUE(buffer.Deserialize("SaveDataBuffer:SIMPLE:"));
  EXPECT_FALSE(buffer.HasKey("x"));
  EXPECT_EQ(buffer._pSaveDataBackendId(), "SaveDataBuffer:b");
}

// Published form-encoding examples: a space is "+", reserved bytes are %xx in
// lower case, UTF-8 multi-byte characters byte by byte.
TEST_F(SaveDataBufferTest, StringsAreUrlEscaped) {
  struct Case {
    std::string text, escaped;
  };
  // Every row is checked in both directions, so "a b&c" must become "a+b%26c" and come back
  // unchanged. The tilde stays unescaped even though it also separates type from value.
  const Case cases[] = {{"a b&c", "a+b%26c"}, {"é", "%c3%a9"}, {"x=y~z{", "x%3dy~z%7b"}, {"A-Z_0.9*", "A-Z_0.9*"}};
  for (const Case& c : cases) {
    EXPECT_EQ(SaveDataBuffer::UrlEscape(c.text), c.escaped);
    EXPECT_EQ(SaveDataBuffer::UrlUnescape(c.escaped), c.text);
  }
  buffer.SetString("s", "a b&c");
  EXPECT_EQ(buffer.Serialize(), "SaveDataBuffer:SIMPLE:s=STRING~a+b%26c");
}

TEST_F(SaveDataBufferTest, EveryTypeAndAwkwardTextRoundTrips) {
  buffer.SetBool("b", true);
  buffer.SetInt("i", std::numeric_limits<int32_t>::min());
  buffer.SetLong("l", std::numeric_limits<int64_t>::max());
  buffer.SetULong("u", std::numeric_limits<uint64_t>::max());
  buffer.SetFloat("f", 0.1f);
  buffer.SetDouble("d", 1.0 / 3.0);
  // The text holds the pair separators, both escape characters, a control byte and a whole buffer
  // header, so a missed escape would split the pair or change the value.
  const std::string awkward = "&=~%+ null;\n\x01 SaveDataBuffer:SIMPLE:";
  buffer.SetString("s", awkward);
  buffer.SetString("e", "");
  buffer.SetNullString("n");
  SaveDataBuffer copy("c", nullptr);
  ASSERT_TRUE(copy.Deserialize(buffer.Serialize()));
  EXPECT_TRUE(copy.GetBool("b", false));
  EXPECT_EQ(copy.GetInt("i", 0), std::numeric_limits<int32_t>::min());
  EXPECT_EQ(copy.GetLong("l", 0), std::numeric_limits<int64_t>::max());
  EXPECT_EQ(copy.GetULong("u", 0), std::numeric_limits<uint64_t>::max());
  // The comparison is exact, so the text must carry enough digits to give back the very same
  // float.
  EXPECT_EQ(copy.GetFloat("f", 0), 0.1f);
  EXPECT_EQ(copy.GetDouble("d", 0), 1.0 / 3.0);
  EXPECT_EQ(copy.GetString("s", std::nullopt), awkward);
  EXPECT_EQ(copy.GetString("e", std::nullopt), "");
  EXPECT_TRUE(copy.HasKey("n"));
  EXPECT_EQ(copy.GetString("n", "dflt"), "dflt");
  // The stored int is not widened to a long.
  EXPECT_EQ(copy.GetLong("i", 7), 7);  // another type gives the default
  EXPECT_EQ(log.Count(engine::LogType::Error), 0u);
}

// Keys are refused when set, not escaped as values are, so no such key can reach the text.
TEST_F(SaveDataBufferTest, KeysThatWouldBreakThePairsAreRefused) {
  for (const char* key : {"a&b", "a=b", "a~b"}) {
    buffer.SetInt(key, 1);
    EXPECT_FALSE(buffer.HasKey(key));
  }
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "[SaveDataBuffer] SetValue: Refused key"));
}

// A bad header fails the whole read before the old contents are touched, which is why keep is
// still 5 after three attempts.
TEST_F(SaveDataBufferTest, BadTextsAreLoggedAndChangeNothingOrDropOnePair) {
  buffer.SetInt("keep", 5);
  EXPECT_FALSE(buffer.Deserialize("SaveDataBuffer:JSON:x=INT~1"));
  EXPECT_TRUE(log.Contains("[SaveDataBuffer] Deserialize: Unexpected serialized type: JSON"));
  EXPECT_FALSE(buffer.Deserialize("SaveDataBuffer:SIMPLE"));
  EXPECT_TRUE(log.Contains("StripSerializedDataHeader: Failed to find end of data header: SaveDataBuffer:SIMPLE"));
  EXPECT_FALSE(buffer.Deserialize("garbage"));
  EXPECT_EQ(buffer.GetInt("keep", 0), 5);

  // Here the header is good, so the read succeeds and keep is replaced. A STRING without a value
  // reads as empty, while INT without one is dropped. Only the first tilde separates, so t gives
  // "a~b", and an unescaped null makes n a null string that yields the default.
  ASSERT_TRUE(buffer.Deserialize("SaveDataBuffer:SIMPLE:s=STRING&i=INT&b=BOOL~yes&t=STRING~a~b&q=NOPE~1&n=STRING~null"));
  EXPECT_FALSE(buffer.HasKey("keep"));
  EXPECT_EQ(buffer.GetString("s", std::nullopt), "");
  EXPECT_FALSE(buffer.HasKey("i"));
  EXPECT_FALSE(buffer.HasKey("b"));
  EXPECT_EQ(buffer.GetString("t", std::nullopt), "a~b");
  EXPECT_EQ(buffer.GetString("n", "d"), "d");
  EXPECT_TRUE(log.Contains("DeserializeTypeAndValue: Unexpected no value string for type: INT"));
  EXPECT_TRUE(log.Contains("DeserializeTypeAndValue: Failed to parse bool value string: yes"));
  EXPECT_TRUE(log.Contains("DeserializeTypeAndValue: Failed to parse type string: NOPE"));
}

TEST_F(SaveDataBufferTest, WithoutAHandlerLoadAndSaveFail) {
  // Starting empty, the result equals false only if the callback has really run, and before Save
  // returns.
  std::optional<bool> result;
  buffer.Save([&](bool ok) { result = ok; });
  EXPECT_EQ(result, false);
  EXPECT_THROW(buffer.AddOnAccessibleStateChanged({}), std::logic_error);
}

}  // namespace
