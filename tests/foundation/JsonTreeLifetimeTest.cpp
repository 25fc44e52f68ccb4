// Lifetimes of the nodes of a parsed tree: every node lives exactly as long
// as the references to it, whatever happens to the rest of its document, on
// one thread or across several. The sanitizer build turns a node freed too
// early, or never, into a failure here.

#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/testing/EngineTest.h"
#include "foundation/json/JsonData.h"
#include "foundation/json/JsonExtensions.h"
#include "foundation/json/JsonWriter.h"

namespace {

using VeltoEngine::JsonData;
using VeltoEngine::JsonPtr;

class JsonTreeLifetimeTest : public engine::testing::EngineTest {};

// A node written as JSON by a writer of its own (the shared document of
// Extensions::SafeToJson serves one thread only).
std::string Text(const JsonPtr& node) {
  VeltoEngine::JsonWriter writer;
  writer.WriteTreeLenient(node.get());
  return writer.TakeText();
}

// What the independent library makes of our node written back as text.
nlohmann::json AsOracle(const JsonPtr& node) { return nlohmann::json::parse(Text(node)); }

constexpr const char* DOCUMENT =
    R"({"name":"a long enough name to live outside the string","list":[1,2.5,"three",[4],{"five":5}],)"
    R"("nested":{"deep":{"deeper":[true,false,null]}},"last":-9000000000})";

TEST_F(JsonTreeLifetimeTest, SubtreesOutliveTheirDocumentAndTheDocumentDiesWithItsLastReference) {
  const nlohmann::json oracle = nlohmann::json::parse(DOCUMENT);
  JsonPtr root = Extensions::LoadJson(DOCUMENT);
  ASSERT_NE(root, nullptr);
  JsonPtr deeper = Extensions::JsonAtPath(root, "nested.deep.deeper");
  JsonPtr element = root->Get("list")->At(4);
  JsonPtr name = root->Get("name");
  std::weak_ptr<JsonData> rootWatch = root;
  std::weak_ptr<JsonData> listWatch = root->Get("list");

  root.reset();
  // Nodes nobody holds are gone at once, as any node would be ...
  EXPECT_TRUE(rootWatch.expired());
  EXPECT_TRUE(listWatch.expired());
  // ... and the ones still held are whole.
  EXPECT_EQ(AsOracle(deeper), oracle["nested"]["deep"]["deeper"]);
  EXPECT_EQ(AsOracle(element), oracle["list"][4]);
  EXPECT_EQ(name->GetString(), oracle["name"].get<std::string>());
}

TEST_F(JsonTreeLifetimeTest, ReplacedAndRemovedNodesGoWhileTheTreeStaysUsable) {
  JsonPtr root = Extensions::LoadJson(DOCUMENT);
  ASSERT_NE(root, nullptr);
  JsonPtr list = root->Get("list");
  std::weak_ptr<JsonData> replaced = list->At(0);
  std::weak_ptr<JsonData> removed = root->Get("nested");
  list->SetAt(0, JsonData::New(7));
  ASSERT_TRUE(root->Remove("nested"));
  EXPECT_TRUE(replaced.expired());
  EXPECT_TRUE(removed.expired());

  root->Set("again", list);  // one node, two parents
  list->Add(JsonData::New("added"));
  EXPECT_EQ(root->Get("again"), root->Get("list"));
  EXPECT_EQ(Extensions::SafeToJson(root),
            R"({"name":"a long enough name to live outside the string","list":[7,2.5,"three",[4],{"five":5},"added"],)"
            R"("last":-9000000000,"again":[7,2.5,"three",[4],{"five":5},"added"]})");
}

TEST_F(JsonTreeLifetimeTest, NodesMoveBetweenDocumentsAndAreReleasedOnOtherThreads) {
  JsonPtr target = Extensions::LoadJson(R"({"kept":[1]})");
  {
    JsonPtr source = Extensions::LoadJson(DOCUMENT);
    target->Set("moved", source->Get("nested"));
  }
  EXPECT_EQ(AsOracle(target->Get("moved")), nlohmann::json::parse(DOCUMENT)["nested"]);

  // Documents parsed on workers; their parts are dropped on several threads
  // at once, while the main thread drops the roots.
  constexpr int WORKERS = 4;
  std::vector<JsonPtr> roots(WORKERS);
  {
    std::vector<std::thread> parsers;
    for (size_t i = 0; i < WORKERS; ++i) parsers.emplace_back([&roots, i] { roots[i] = Extensions::LoadJson(DOCUMENT); });
    for (std::thread& t : parsers) t.join();
  }
  std::vector<std::pair<std::string, JsonPtr>> parts;  // key, node
  for (const JsonPtr& root : roots) {
    ASSERT_NE(root, nullptr);
    for (const JsonData::Entry& entry : root->Entries()) parts.emplace_back(entry.key, entry.value);
  }
  roots.clear();
  std::vector<std::string> texts(parts.size());
  {
    std::vector<std::thread> droppers;
    for (size_t i = 0; i < parts.size(); ++i)
      droppers.emplace_back([&parts, &texts, i] {
        texts[i] = Text(parts[i].second);
        parts[i].second.reset();
      });
    for (std::thread& t : droppers) t.join();
  }
  const nlohmann::json oracle = nlohmann::json::parse(DOCUMENT);
  ASSERT_EQ(parts.size(), WORKERS * oracle.size());
  for (size_t i = 0; i < parts.size(); ++i) EXPECT_EQ(nlohmann::json::parse(texts[i]), oracle[parts[i].first]) << i;
}

}  // namespace
