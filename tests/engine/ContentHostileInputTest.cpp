/*
 * Gives the loader nesting, file chains and names of extreme size, and checks that each is refused
 * with a logged error while content within the limits still loads. The tests build the text with
 * loops or Nested, write it under the content root, load it and search the captured log with
 * AnyErrorHas. The limits are tried separately: nesting inside one file, files reached through
 * files, and object levels added up over files or copies. The last test leaves content files aside
 * and checks how Log shortens long text.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "ContentTestSupport.h"
#include "engine/animation/AnimationClip.h"
#include "engine/animation/AnimatorController.h"
#include "engine/audio/AudioMixer.h"
#include "engine/content/LoadDepth.h"
#include "engine/content/Resources.h"
#include "engine/core/Log.h"
#include "engine/render/QualitySettings.h"

namespace content_test {
namespace {

using engine::GameObject;
using engine::LoadDepth;
using engine::LogType;
using engine::Resources;
using engine::SceneManager;

// Content written to break the loader: nesting far past any real file,
// chains of files naming each other, huge names. The loader must refuse
// them with a message, never run the stack out.
class ContentHostileInputTest : public ContentTest {
 protected:
  // Wraps inner in that many pairs of brackets: Nested(2) gives [[1]]. The strings are built by
  // count, without recursion, so the test itself can make 100,000 levels.
  static std::string Nested(int levels, const std::string& inner = "1") {
    return std::string(levels, '[') + inner + std::string(levels, ']');
  }
  // True when a single error entry holds all of the parts, in any order. Parts found in two
  // different entries do not count, which ties a reason to the file it is about.
  bool AnyErrorHas(const std::vector<std::string>& parts) {
    for (const auto& entry : log().Entries()) {
      if (entry.type != LogType::Error) continue;
      bool all = true;
      for (const std::string& part : parts) all = all && entry.message.find(part) != std::string::npos;
      if (all) return true;
    }
    return false;
  }
};

// Each case places the deep value where the reader expects something else or a plain list, and the
// error must name both the file and the limit of 512.
TEST_F(ContentHostileInputTest, DeeplyNestedFilesOfEveryKindAreRefusedWithoutRecursion) {
  // 100,000 levels: far past what a recursive walk survives.
  const std::string deep = Nested(100000);
  struct Case {
    const char* name;
    const char* file;
    std::string text;
    std::function<void()> load;
  };
  const std::vector<Case> cases = {
      {"scene", "scenes/Deep.scene.json", "{\"objects\": [{\"name\": \"A\", \"tag\": " + deep + "}]}",
       [] { SceneManager::LoadScene("Deep"); }},
      {"template", "templates/Deep.template.json", "{\"name\": \"T\", \"layer\": " + deep + "}",
       [] { EXPECT_EQ(Resources::LoadTemplate("Deep"), nullptr); }},
      {"asset", "assets/Deep.asset.json", "{\"type\": \"CtAsset\", \"fields\": {\"_names\": " + deep + "}}",
       [] { EXPECT_EQ(Resources::LoadAsset("Deep"), nullptr); }},
      {"build list", "scenes/build.json", "{\"scenes\": " + deep + "}", [] { engine::Content::Initialise(); }},
  };
  // Puts a harmless scene Deep in place first; the scene case then overwrites its file with the
  // deep text.
  WriteScenes({{"Deep", "{\"objects\": []}"}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Has to come before the load, which reads the file by name, and before the log is cleared for
    // this case.
    Write(c.file, c.text);
    log().Clear();
    c.load();
    EXPECT_TRUE(AnyErrorHas({c.file, "nested more than 512 levels deep"}));
  }
}

// The readers of other content files (mixers, animation clips, animator
// controllers, the quality table) parse within the loader's nesting limit
// too: a hostile file is refused, named in the error, before it is walked.
TEST_F(ContentHostileInputTest, DeeplyNestedFilesOfTheOtherReadersAreRefused) {
  const std::string deep = Nested(100000);
  struct Case {
    const char* name;
    const char* file;
    std::string text;
    // Answers yes or no, so readers that return a pointer and the quality table, which returns a
    // bool, fit in one table.
    std::function<bool()> loaded;
  };
  const std::vector<Case> cases = {
      {"audio mixer", "assets/Deep.mixer.json", "{\"name\": \"M\", \"groups\": [], \"extra\": " + deep + "}",
       [] { return engine::AudioMixer::Load("Deep") != nullptr; }},
      {"animation clip", "assets/Deep.anim.json", "{\"name\": \"C\", \"curves\": [], \"extra\": " + deep + "}",
       [] { return engine::AnimationClip::Load("Deep") != nullptr; }},
      {"animator controller", "assets/Deep.controller.json",
       "{\"name\": \"A\", \"layers\": [], \"extra\": " + deep + "}",
       [] { return engine::AnimatorController::Load("Deep") != nullptr; }},
      {"quality table", "quality.json", "{\"levels\": [{\"name\": \"Q\"}], \"extra\": " + deep + "}",
       [this] { return engine::QualitySettings::LoadFromFile((_root / "quality.json").string()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Write(c.file, c.text);
    log().Clear();
    EXPECT_FALSE(c.loaded());
    EXPECT_TRUE(AnyErrorHas({c.file, "nested more than 512 levels deep"}));
  }
  // Each reader still takes the same file without the hostile part.
  EXPECT_NE(engine::QualitySettings::names(), (std::vector<std::string>{"Q"}));
  // The check above shows that the refused table did not replace the names in use. This overwrites
  // the same file without the deep part, so the difference in outcome comes from the nesting
  // alone.
  Write("quality.json", "{\"levels\": [{\"name\": \"Q\"}]}");
  EXPECT_TRUE(engine::QualitySettings::LoadFromFile((_root / "quality.json").string()));
}

TEST_F(ContentHostileInputTest, NestingWithinTheFileLimitIsQuotedShortAndRefusedByTheLoader) {
  // Deep enough that the loader's own limits, not the file's, refuse it.
  std::string children = "{\"name\": \"Leaf\"}";
  // Each round adds an object and an array, so 100 rounds make about 200 levels of JSON, well
  // under 512, but 101 objects inside one another.
  for (int i = 0; i < 100; ++i) children = "{\"name\": \"N\", \"children\": [" + children + "]}";
  // B stands after the deep tree, and its _v3 adds 400 levels to the 6 around it: 406, still
  // within the file limit. Both refusals therefore come from later steps than parsing.
  WriteScenes({{"Deep", "{\"objects\": [" + children + ", {\"name\": \"B\", \"components\": [{\"type\": \"CtEverything\", "
                        "\"fields\": {\"_v3\": " + Nested(400) + ", \"_int32\": 7}}]}]}"}});
  ASSERT_NE(SceneManager::LoadScene("Deep"), nullptr);
  EXPECT_TRUE(AnyErrorHas({"scenes/Deep.scene.json", "objects are nested too deeply"}));
  EXPECT_TRUE(AnyErrorHas({"field '_v3'", "expected Vector3, got [[[[[["}));
  // Quoting _v3 whole would take 801 characters, so staying below 400 proves the value is cut.
  for (const auto& entry : log().Entries()) EXPECT_LT(entry.message.size(), 400u) << entry.message;
  GameObject* b = Root(SceneManager::GetActiveScene(), "B");
  ASSERT_NE(b, nullptr);
  // _int32 follows the refused _v3 in the same component, and B follows the refused tree, yet 7
  // arrives.
  EXPECT_EQ(b->GetComponent<CtEverything>()->_int32, 7);
}

// T0 names T1, T1 names T2 and so on, likewise for the assets. With 5000 links the limit is met
// long before the chain runs out of files.
TEST_F(ContentHostileInputTest, ChainsOfFilesNamingEachOtherStopAtTheFileLimit) {
  const int chain = 5000;
  for (int i = 0; i < chain; ++i) {
    const std::string next = std::to_string(i + 1);
    Write("templates/T" + std::to_string(i) + ".template.json", "{\"template\": \"T" + next + "\"}");
    Write("assets/A" + std::to_string(i) + ".asset.json",
          "{\"type\": \"CtAsset\", \"fields\": {\"_next\": {\"asset\": \"A" + next + "\"}}}");
  }
  struct Case {
    const char* name;
    std::function<engine::Object*()> load;
    // Counting starts at 0, so files 0 to MAX_FILES - 1 use up the limit and the file numbered
    // MAX_FILES is the first one refused.
    std::string refused;  // the file that is one too deep
  };
  const std::vector<Case> cases = {
      {"templates", [] { return Resources::LoadTemplate("T0"); },
       "templates/T" + std::to_string(LoadDepth::MAX_FILES) + ".template.json"},
      {"assets", [] { return Resources::LoadAsset("A0"); },
       "assets/A" + std::to_string(LoadDepth::MAX_FILES) + ".asset.json"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log().Clear();
    EXPECT_NE(c.load(), nullptr) << "the start of the chain still loads";
    // The message spells out 32 while the file name is built from MAX_FILES, so a new limit has to
    // be changed here as well.
    EXPECT_TRUE(AnyErrorHas({c.refused, "reached through more than 32 files"}));
  }
  // The count is back to zero afterwards: a short chain loads whole.
  log().Clear();
  Write("assets/Short0.asset.json", R"({"type": "CtAsset", "fields": {"_next": {"asset": "Short1"}}})");
  Write("assets/Short1.asset.json", R"({"type": "CtAsset"})");
  auto* first = Resources::Load<CtAsset>("Short0");
  ASSERT_NE(first, nullptr);
  // Were the depth count left raised by the refused chains, this second file could be refused too
  // and the reference would be empty.
  EXPECT_NE(first->_next.Get(), nullptr);
  EXPECT_EQ(ErrorCount(), 0u);
}

TEST_F(ContentHostileInputTest, ObjectLevelsCountAcrossTemplateFiles) {
  // Each template nests 20 objects and names the next template at its leaf:
  // no single file is too deep, the chain of them is.
  for (int i = 0; i < 10; ++i) {
    std::string leaf = "{\"name\": \"Leaf\", \"template\": \"L" + std::to_string(i + 1) + "\"}";
    // Twenty rounds put the leaf under 20 objects. Ten such templates in a row come to about 200
    // levels.
    for (int level = 0; level < 20; ++level) leaf = "{\"name\": \"N\", \"children\": [" + leaf + "]}";
    Write("templates/L" + std::to_string(i) + ".template.json", leaf);
  }
  // L9 names L10, so this file closes the chain. Eleven files are below the limit of 32, which
  // leaves the object levels as the reason for the refusal.
  Write("templates/L10.template.json", "{\"name\": \"End\"}");
  EXPECT_NE(Resources::LoadTemplate("L0"), nullptr);
  EXPECT_TRUE(AnyErrorHas({"objects are nested too deeply"}));
}

TEST_F(ContentHostileInputTest, CopiesOfEarlierTemplatesCannotPileUpLevels) {
  // Each template nests 60 objects and copies the one before at its leaf.
  // Loaded one by one, each copy comes from the cache, not from inside the
  // load: only the copy's own depth can stop the pile-up.
  const int count = 8;
  // P0 ends in a plain leaf; P1 copies P0, P2 copies P1 and so on. Unlimited, eight of them would
  // reach about 480 levels.
  for (int i = 0; i < count; ++i) {
    std::string leaf = i == 0 ? "{\"name\": \"Leaf\"}" : "{\"name\": \"Leaf\", \"template\": \"P" + std::to_string(i - 1) + "\"}";
    for (int level = 0; level < 60; ++level) leaf = "{\"name\": \"N\", \"children\": [" + leaf + "]}";
    Write("templates/P" + std::to_string(i) + ".template.json", leaf);
  }
  int deepest = 0;
  // The order matters: going up from P0, the template that each one copies has already been loaded
  // by an earlier round.
  for (int i = 0; i < count; ++i) {
    GameObject* root = Resources::LoadTemplate("P" + std::to_string(i));
    ASSERT_NE(root, nullptr);
    int levels = 0;
    // Every wrapping object has a single child, so following the first child down measures the
    // full depth. The root counts as level 1.
    for (engine::Transform* t = root->transform(); t; t = t->childCount() > 0 ? t->GetChild(0) : nullptr) ++levels;
    deepest = std::max(deepest, levels);
  }
  EXPECT_LE(deepest, LoadDepth::MAX_LEVELS + 1);
  EXPECT_TRUE(AnyErrorHas({"a copy of template 'P", "would nest objects too deeply"}));
}

TEST_F(ContentHostileInputTest, HugeNamesAndKeysAreQuotedCutShort) {
  // 1 << 20 is 1048576, the byte count expected in the shortened quote below. The name serves as
  // an object key, a template name and a top-level key.
  const std::string huge(1 << 20, 'k');
  WriteScenes({{"Huge", "{\"objects\": [{\"name\": \"A\", \"" + huge + "\": 1, \"template\": \"" + huge + "\"}], \"" +
                            huge + "\": 2}"}});
  ASSERT_NE(SceneManager::LoadScene("Huge"), nullptr);
  EXPECT_TRUE(AnyErrorHas({"unknown key 'kkkk", "... (1048576 bytes)'"}));
  EXPECT_EQ(Resources::LoadText(huge), nullptr);
  // Comes after LoadText, so its message is measured too. The substr keeps the output short if a
  // check fails.
  for (const auto& entry : log().Entries()) EXPECT_LT(entry.message.size(), 400u) << entry.message.substr(0, 200);
}

TEST_F(ContentHostileInputTest, AFolderInPlaceOfAFileAndAnEmptyNameSayWhatIsWrong) {
  WriteScenes({{"Room", "{\"objects\": []}"}});
  // The file must go first, because a folder cannot be created under a name that a file still
  // holds.
  std::filesystem::remove(_root / "scenes/Room.scene.json");
  std::filesystem::create_directory(_root / "scenes/Room.scene.json");
  log().Clear();
  SceneManager::LoadScene("Room");
  EXPECT_TRUE(AnyErrorHas({"scenes/Room.scene.json", "this is a folder, not a file"}));

  struct Case {
    const char* name;
    std::function<engine::Object*()> load;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"template", [] { return Resources::LoadTemplate(""); }, "[Resources] LoadTemplate: refused the name '' (a resource name cannot be empty)"},
      {"asset", [] { return Resources::LoadAsset(""); }, "[Resources] LoadAsset: refused the name '' (a resource name cannot be empty)"},
      {"text", [] { return Resources::LoadText(""); }, "[Resources] LoadText: refused the name '' (a resource name cannot be empty)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log().Clear();
    EXPECT_EQ(c.load(), nullptr);
    EXPECT_TRUE(log().Contains(LogType::Error, c.message));
  }
}

// Uses plain TEST with its own capture, as it needs no content folder.
TEST(LogTest, OverlongMessagesKeepTheirStartAndEnd) {
  engine::LogCapture capture;
  // Keeps the 10 MB message off stderr. Echo is turned on again before the first ASSERT, so a
  // failure there cannot leave it off.
  engine::Log::SetEchoToStderr(false);
  engine::Log::Error("[Store] key '" + std::string(10 << 20, 'x') + "' is bad");
  engine::Log::Error("short message");
  engine::Log::SetEchoToStderr(true);
  ASSERT_EQ(capture.Entries().size(), 2u);
  const std::string& cut = capture.Entries()[0].message;
  // The extra 60 leaves room for the note about the bytes left out.
  EXPECT_LE(cut.size(), engine::Log::MAX_MESSAGE_LENGTH + 60);
  // With 0 as its second argument rfind tries only the start of the string, which makes this a
  // prefix test.
  EXPECT_EQ(cut.rfind("[Store] key 'xxx", 0), 0u);
  EXPECT_NE(cut.find("bytes left out"), std::string::npos);
  // The last 9 characters are the closing x, the quote and the words after it, so the end of the
  // message survives the cut.
  EXPECT_EQ(cut.substr(cut.size() - 9), "x' is bad");
  EXPECT_EQ(capture.Entries()[1].message, "short message");
  EXPECT_EQ(engine::Log::Excerpt("abc", 80), "abc");
  // The limit of 10 covers the quoted text only; the dots and the full length of 100 are added to
  // it.
  EXPECT_EQ(engine::Log::Excerpt(std::string(100, 'a'), 10), "aaaaaaaaaa... (100 bytes)");
  // Never cut inside a character: "é" is two bytes.
  EXPECT_EQ(engine::Log::Excerpt("aaaaaaaaa\xc3\xa9zz", 10), "aaaaaaaaa... (13 bytes)");
}

}  // namespace
}  // namespace content_test
