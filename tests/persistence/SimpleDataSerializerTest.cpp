// Separator-only texts of pairs, records and property lists.
#include <stdexcept>

#include "persistence/serialization/SimpleDataSerializer.h"
#include "PersistenceTestSupport.h"

namespace {

using Text = SimpleDataSerializer::Text;

// The index is the position of the part in the text, and an empty optional value stands for null.
// The defaulted comparison lets whole vectors be checked at once.
struct Pair {
  int index;
  std::string key;
  Text value;
  bool operator==(const Pair&) const = default;
};

// Gathers what the two callbacks report: the part count, which arrives through countOut when one
// is given, and the pairs that could be read.
std::vector<Pair> Read(const SimpleDataSerializer& s, const Text& text, int* countOut = nullptr) {
  std::vector<Pair> pairs;
  s.DeserializePairs(
      text, [&](int count) { if (countOut) *countOut = count; },
      [&](int i, const std::string& k, const Text& v) { pairs.push_back({i, k, v}); });
  return pairs;
}

class SimpleDataSerializerTest : public persistence_test::PersistenceTest {};

// A pair with a null key is dropped in both forms. A null value is dropped only when no null token
// is set; with the token "null" it is written as "b=null" and reads back as null.
TEST_F(SimpleDataSerializerTest, WritingSkipsNullKeysAndNullValuesWithoutAToken) {
  const std::vector<std::pair<Text, Text>> pairs = {{"a", "1"}, {std::nullopt, "x"}, {"b", std::nullopt}, {"c", "3"}};
  auto key = [&](int i) { return pairs[i].first; };
  auto value = [&](int i) { return pairs[i].second; };
  SimpleDataSerializer plain;
  EXPECT_EQ(plain.SerializePairs(4, key, value), "a=1;c=3");
  SimpleDataSerializer withNull(std::string("null"));
  const std::string text = withNull.SerializePairs(4, key, value);
  EXPECT_EQ(text, "a=1;b=null;c=3");
  // Indices count the parts of the written text, so "b" is 1 here although it was pair 2 in the
  // source.
  EXPECT_EQ(Read(withNull, text), (std::vector<Pair>{{0, "a", "1"}, {1, "b", std::nullopt}, {2, "c", "3"}}));
}

TEST_F(SimpleDataSerializerTest, ReadingCountsPartsSkipsEmptyOnesAndLogsBadOnes) {
  SimpleDataSerializer s;
  int count = -1;
  // The text has four parts, two of them empty. Empty parts are skipped but still counted, so "b"
  // has index 2 and the count is 4.
  EXPECT_EQ(Read(s, "a=1;;b=2;", &count), (std::vector<Pair>{{0, "a", "1"}, {2, "b", "2"}}));
  EXPECT_EQ(count, 4);
  // A part must hold exactly one key-value separator. "b" has none and "c=x=y" has two, so both
  // are logged and skipped rather than split at the first one.
  EXPECT_EQ(Read(s, "a=1;b;c=x=y"), (std::vector<Pair>{{0, "a", "1"}}));
  EXPECT_TRUE(log().Contains(engine::LogType::Error,
                             "[SimpleDataSerializer] DeserializeKeyValue: Failed to split key-value: b, sep=="));
  EXPECT_TRUE(log().Contains("[SimpleDataSerializer] DeserializeKeyValue: Failed to split key-value: c=x=y, sep=="));
  EXPECT_EQ(Read(s, "=v"), (std::vector<Pair>{{0, "", "v"}}));
  EXPECT_EQ(Read(s, "k="), (std::vector<Pair>{{0, "k", ""}}));
  // With the empty string as null token, an empty value can no longer be told from null and reads
  // as null.
  EXPECT_EQ(Read(SimpleDataSerializer(U'&', U'=', std::string("")), "k="), (std::vector<Pair>{{0, "k", std::nullopt}}));
  EXPECT_EQ(Read(s, std::nullopt, &count), std::vector<Pair>{});
  EXPECT_EQ(count, 0);
  // Without a record separator a whole text is one record.
  SimpleDataSerializer noRecords(U'&', U'=', std::string("null"));
  int records = 0;
  noRecords.DeserializeRecords("a=1#b=2&c=3", [&](int n) { records = n; }, nullptr, nullptr);
  EXPECT_EQ(records, 1);
}

// Record 1 has no pairs, so its place shows only as two separators in a row, "##". Reading must
// count it, or the pairs of record 2 would be reported under index 1.
TEST_F(SimpleDataSerializerTest, RecordsPutASeparatorBeforeEveryRecordButTheFirst) {
  SimpleDataSerializer s;
  const std::string text = s.SerializeRecords(
      3, [](int r) { return r == 1 ? 0 : 2; }, [](int r, int p) -> Text { return "k" + std::to_string(r * 10 + p); },
      [](int, int p) -> Text { return std::to_string(p); });
  EXPECT_EQ(text, "k0=0;k1=1##k20=0;k21=1");
  std::vector<std::tuple<int, int, std::string>> seen;
  s.DeserializeRecords(text, nullptr, nullptr,
                       [&](int r, int p, const std::string& k, const Text&) { seen.emplace_back(r, p, k); });
  EXPECT_EQ(seen.size(), 4u);
  // Entry 2 is the first pair after the empty record, so its record index is 2.
  EXPECT_EQ(std::get<0>(seen[2]), 2);
}

// The property callbacks capture this, so a copied props vector would read and write the source
// object. Both copy operations therefore copy only the two strings, and a new object builds its
// own props.
struct Item : SimpleDataSerializer::ISerializable {
  std::string first = "-", second = "-";
  std::vector<SimpleDataSerializer::SerializableProperty> props{
      {"first", [this] { return Text(first); }, [this](const Text& v) { first = v.value_or("<null>"); }},
      {"second", [this] { return Text(second); },
       [this](const Text& v) {
         if (v == "bad") throw std::runtime_error("cannot read bad");
         second = v.value_or("<null>");
       }}};
  Item() = default;
  Item(const Item& other) : first(other.first), second(other.second) {}
  Item& operator=(const Item& other) {
    first = other.first;
    second = other.second;
    return *this;
  }
  const std::vector<SimpleDataSerializer::SerializableProperty>& GetKeySerializableProperties() override { return props; }
};

// Writing uses the property names as keys, but reading goes by position alone: "second=x" comes
// first and so fills the property first. Parts beyond the last property, such as "extra=z", are
// ignored.
TEST_F(SimpleDataSerializerTest, PropertiesGoByPositionAndListsBySeparator) {
  Item item;
  item.first = "1";
  item.second = "2";
  EXPECT_EQ(SimpleDataSerializer::Serialize(item), "first=1;second=2");
  const Item read = SimpleDataSerializer::Deserialize<Item>(std::string("second=x;first=y;extra=z"));
  EXPECT_EQ(read.first, "x");
  EXPECT_EQ(read.second, "y");

  // An exception from one property is caught and logged, and the value read before it stays. The
  // log names the property's own key, "second", not the "b" in the text.
  const Item failing = SimpleDataSerializer::Deserialize<Item>(std::string("a=1;b=bad"));
  EXPECT_EQ(failing.first, "1");
  EXPECT_TRUE(log().Contains(engine::LogType::Error,
                             "[SimpleDataSerializer]  An exception was thrown in SerializableProperty._deserialize(): "
                             "key = \"second\", serialized value = \"bad\". The exception was:"));
  EXPECT_TRUE(log().Contains(engine::LogType::Error, "[SimpleDataSerializer]  cannot read bad"));

  // List items are separated by U+00AC, which is the two bytes C2 AC in UTF-8.
  const std::vector<Item> list = SimpleDataSerializer::DeserializeList<Item>(std::string("k=1\xC2\xACk=2"));
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[1].first, "2");
  // An empty text gives an empty list, not a list with one default item.
  EXPECT_TRUE(SimpleDataSerializer::DeserializeList<Item>(std::string("")).empty());
  Item a, b;
  a.first = "p";
  b.second = "q";
  // The literal is split because "f" is a hex digit, and without the break it would become part of
  // the escape before it.
  EXPECT_EQ(SimpleDataSerializer::SerializeList({&a, &b}), "first=p;second=-\xC2\xAC" "first=-;second=q");
}

}  // namespace
