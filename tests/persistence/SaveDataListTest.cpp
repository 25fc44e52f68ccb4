// Lists and dictionaries kept as one text value of a save-data group.
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Log.h"
#include "engine/platform/PreferenceStore.h"
#include "persistence/savedata/SaveDataDictionary.h"
#include "persistence/savedata/SaveDataFacade.h"
#include "persistence/savedata/SaveDataList.h"
#include "persistence/serialization/InvariantFormat.h"
#include "PersistenceTestSupport.h"

namespace {

using engine::PreferenceStore;
using VeltoEngine::SaveData::SaveDataDictionary;
using VeltoEngine::SaveData::SaveDataFacade;
using VeltoEngine::SaveData::SaveDataList;

bool ParseText(const std::string& text, std::string& item) {
  item = text;
  return true;
}
bool ParseInt(const std::string& text, int& value) {
  auto parsed = VeltoEngine::InvariantFormat::ParseInt32(text);
  if (parsed) value = *parsed;
  return parsed.has_value();
}

class SaveDataListTest : public persistence_test::PersistenceTest {
 protected:
  void SetUp() override {
    PersistenceTest::SetUp();
    StartUp();
    Frame();  // the first open loads the save data
  }
  static std::optional<std::string> Stored(const std::string& key) {
    if (!PreferenceStore::HasKey(key)) return std::nullopt;
    return PreferenceStore::GetString(key);
  }
};

TEST_F(SaveDataListTest, ItemsSaveWithTheSeparatorAfterEachAndLoadBack) {
  struct Case {
    char separator;
    std::vector<std::string> items;
    std::string text;
  };
  const Case cases[] = {{';', {"a", "b", "c"}, "a;b;c;"}, {'|', {"a", "b"}, "a|b|"}, {';', {}, ""}};
  int n = 0;
  for (const Case& c : cases) {
    const std::string key = "L" + std::to_string(n++);
    {
      SaveDataList<std::string> list(key, &ParseText, nullptr, c.separator);
      for (const auto& item : c.items) list.Add(item);
      SaveDataFacade::Save();
      EXPECT_EQ(Stored(key).value_or("<missing>"), c.items.empty() ? "<missing>" : c.text);
    }
    SaveDataList<std::string> again(key, &ParseText, nullptr, c.separator);
    EXPECT_EQ(again.Items(), c.items);
  }
}

// Item texts with the separator or the escape character come back whole
// after a restart; plain texts keep their plain stored form.
TEST_F(SaveDataListTest, SpecialCharactersSurviveASaveAndARestart) {
  const std::vector<std::string> items = {"a;b", "\\", "x\\;y", ";;", "é ü", "null", "tail\\"};
  auto list = std::make_unique<SaveDataList<std::string>>("S", &ParseText);
  for (const auto& item : items) list->Add(item);
  Restart();  // the quit's save writes the list
  list.reset();
  Frame();
  SaveDataList<std::string> again("S", &ParseText);
  EXPECT_EQ(again.Items(), items);
}

// Texts in the plain form (as older stores hold them) read as they were
// written, backslashes and empty parts included: an empty part is no item.
TEST_F(SaveDataListTest, PlainStoredTextsReadAsTheyWereWritten) {
  struct Case {
    const char* text;
    std::vector<std::string> items;
  };
  const Case cases[] = {{"a\\b;c\\;d;", {"a\\b", "c\\", "d"}},
                        {"x;;y;", {"x", "y"}},
                        {";;", {}},
                        {"tail\\;", {"tail\\"}},
                        {"\\;\\\\;", {"\\", "\\\\"}}};
  int n = 0;
  for (const Case& c : cases) PreferenceStore::SetString("P" + std::to_string(n++), c.text);
  PreferenceStore::Flush();
  Restart();
  Frame();
  n = 0;
  for (const Case& c : cases) {
    SaveDataList<std::string> list("P" + std::to_string(n++), &ParseText);
    EXPECT_EQ(list.Items(), c.items) << c.text;
  }
}

// What the list writes: the plain form whenever it carries the items
// exactly, else the escaped form; either comes back whole, in place, after
// a restart.
TEST_F(SaveDataListTest, WrittenTextsKeepEmptyItemsAndSeparatorsAcrossARestart) {
  struct Case {
    std::vector<std::string> items;
    const char* text;
  };
  const Case cases[] = {{{"a\\b", "c\\", "d"}, "a\\b;c\\;d;"},
                        {{"a", "", "b"}, "a;;b;\\"},
                        {{""}, ";\\"},
                        {{"x;y", "z\\"}, "x\\;y;z\\\\;\\"},
                        {{"", "7"}, ";7;\\"}};
  {
    std::vector<std::unique_ptr<SaveDataList<std::string>>> lists;
    for (const Case& c : cases) {
      lists.push_back(std::make_unique<SaveDataList<std::string>>("W" + std::to_string(lists.size()), &ParseText));
      for (const auto& item : c.items) lists.back()->Add(item);
    }
    Restart();  // the quit's save writes the lists
  }
  DropUnflushed();
  Frame();
  int n = 0;
  for (const Case& c : cases) {
    const std::string key = "W" + std::to_string(n++);
    EXPECT_EQ(Stored(key).value_or("<missing>"), c.text);
    SaveDataList<std::string> again(key, &ParseText);
    EXPECT_EQ(again.Items(), c.items) << c.text;
  }
  // An empty item that does not parse keeps its place with the empty value.
  SaveDataList<int> numbers("W4", &ParseInt);
  EXPECT_EQ(numbers.Items(), (std::vector<int>{0, 7}));
}

TEST_F(SaveDataListTest, BadPartsAreReportedByTheirIndexAndKeepPositions) {
  PreferenceStore::SetString("N", ";x;;7;");
  SaveDataFacade::Load();
  engine::LogCapture log;
  SaveDataList<int> list("N", &ParseInt);
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list[0], 0);
  EXPECT_EQ(list[1], 7);
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "[SaveDataList] LoadList: Failed to parse item 1: x"));
}

TEST_F(SaveDataListTest, AListUsedBeforeTheLoadIsRebuiltAtTheLoadedEvent) {
  PreferenceStore::SetString("E", "1;2;");
  Restart();  // no frame yet: the save data has not loaded
  SaveDataList<int> list("E", &ParseInt);
  EXPECT_EQ(list.Count(), 0);
  list.Add(9);
  Frame();
  EXPECT_EQ(list.Items(), (std::vector<int>{1, 2}));
}

TEST_F(SaveDataListTest, DeleteRemovesTheKeyAndAUsedListWritesEmptyTextAgain) {
  SaveDataList<int> unused("U", &ParseInt);
  PreferenceStore::SetString("U", "1;");
  unused.Delete();
  SaveDataFacade::Save();
  EXPECT_FALSE(Stored("U"));

  SaveDataList<int> used("V", &ParseInt);
  used.Add(1);
  SaveDataFacade::Save();
  used.Delete();
  EXPECT_FALSE(Stored("V"));
  SaveDataFacade::Save();
  EXPECT_EQ(Stored("V"), "");
}

TEST_F(SaveDataListTest, AMissingKeyStaysMissingWhileTheListIsEmpty) {
  SaveDataList<int> list("M", &ParseInt);
  EXPECT_EQ(list.Count(), 0);
  SaveDataFacade::Save();
  EXPECT_FALSE(Stored("M"));
  EXPECT_THROW(list.RemoveAt(0), std::out_of_range);
}

using IntDict = SaveDataDictionary<int, int>;
using TextDict = SaveDataDictionary<std::string, std::string>;

TEST_F(SaveDataListTest, DictionaryStoredFormAndRebuild) {
  {
    IntDict losses("LeLo", "AnSyHeSu", &ParseInt, &ParseInt);
    losses.Add(3, 1);
    losses.Add(7, 2);
    SaveDataFacade::Save();
    EXPECT_EQ(Stored("AnSyHeSu_LeLo"), "3:1;7:2;");
    losses.Set(3, 5);  // a new value moves the pair to the end
    EXPECT_THROW(losses.Add(7, 9), std::invalid_argument);
    EXPECT_FALSE(losses.Remove(42));
    SaveDataFacade::Save();
    EXPECT_EQ(Stored("AnSyHeSu_LeLo"), "7:2;3:5;");
  }
  Restart();
  Frame();
  IntDict again("LeLo", "AnSyHeSu", &ParseInt, &ParseInt);
  EXPECT_EQ(again.Count(), 2);
  EXPECT_EQ(again[3], 5);
  EXPECT_THROW(again[4], std::out_of_range);
  again.Delete();
  EXPECT_EQ(again.Count(), 0);
  EXPECT_FALSE(Stored("AnSyHeSu_LeLo"));
}

TEST_F(SaveDataListTest, DictionaryKeysAndValuesWithSeparatorsComeBackWhole) {
  {
    TextDict dict("T", &ParseText, &ParseText);
    dict.Add("5", "a:b");
    dict.Add("k:1;x", "v;2\\");
    dict.Add("", "");
    SaveDataFacade::Save();
    EXPECT_EQ(Stored("T").value().substr(0, 6), "5:a:b;");
  }
  Restart();
  Frame();
  TextDict dict("T", &ParseText, &ParseText);
  EXPECT_EQ(dict.Count(), 3);
  EXPECT_EQ(dict["5"], "a:b");
  EXPECT_EQ(dict["k:1;x"], "v;2\\");
  EXPECT_TRUE(dict.ContainsKey(""));
}

// A key with a backslash reads as it stands from the plain form and is
// written in it; a key holding the key/value separator is escaped, in the
// escaped form.
TEST_F(SaveDataListTest, DictionaryKeysWithBackslashesKeepThePlainForm) {
  PreferenceStore::SetString("O", "a\\b:1;c\\:x:y;");
  PreferenceStore::Flush();
  Restart();
  Frame();
  {
    TextDict old("O", &ParseText, &ParseText);
    EXPECT_EQ(old.Count(), 2);
    EXPECT_EQ(old["a\\b"], "1");
    EXPECT_EQ(old["c\\"], "x:y");
    TextDict plain("Q", &ParseText, &ParseText);
    plain.Add("a\\b", "1");
    TextDict escaped("R", &ParseText, &ParseText);
    escaped.Add("k:1", "v");
    escaped.Add("e\\", "");
    Restart();
  }
  DropUnflushed();
  Frame();
  EXPECT_EQ(Stored("Q"), "a\\b:1;");
  EXPECT_EQ(Stored("R"), "k\\\\:1:v;e\\\\\\\\:;\\");
  TextDict escaped("R", &ParseText, &ParseText);
  EXPECT_EQ(escaped.Count(), 2);
  EXPECT_EQ(escaped["k:1"], "v");
  EXPECT_EQ(escaped["e\\"], "");
}

TEST_F(SaveDataListTest, DamagedDictionaryTextIsReportedNotFatal) {
  PreferenceStore::SetString("D", "nokey;x:1;4:1;4:2;");
  SaveDataFacade::Load();
  engine::LogCapture log;
  IntDict dict("D", &ParseInt, &ParseInt);
  // Two bad pairs give the empty pair (0,0) once; the second 4 is dropped.
  EXPECT_EQ(dict.Count(), 2);
  EXPECT_EQ(dict[4], 1);
  EXPECT_TRUE(log.Contains("Failed to parse item 0: nokey"));
  EXPECT_TRUE(log.Contains("Failed to parse item 1: x:1"));
}

TEST_F(SaveDataListTest, PositionalOperationsTouchOnlyThePairList) {
  IntDict dict("P", &ParseInt, &ParseInt);
  dict.Add(1, 1);
  dict.Insert(0, {2, 2});
  EXPECT_EQ(dict.Count(), 1);
  EXPECT_FALSE(dict.ContainsKey(2));
  SaveDataFacade::Save();
  EXPECT_EQ(Stored("P"), "2:2;1:1;");
}

}  // namespace
