/*
 * Feeds the content loader scenes, build lists, assets and templates with mistakes in them and
 * checks two things: the error that gets logged and what still loads. The first test runs a table
 * of object lists through one loop, which clears the log, loads the scene, looks for one error
 * holding the expected parts and then calls the case's own check. The second breaks whole files
 * and contrasts their empty, flagged scenes with a good one. The last starts without a build list.
 * The log is shared state, so it is cleared between loads to keep old errors from satisfying later
 * checks.
 */
#include <functional>
#include <string>
#include <vector>

#include "ContentTestSupport.h"
#include "engine/content/Resources.h"

namespace content_test {
namespace {

using engine::GameObject;
using engine::Scene;
using engine::SceneManager;

class ContentBadInputTest : public ContentTest {};

// One broken piece in an otherwise good scene: the error names the file and
// the place, and everything else in the file still loads.
struct BadSceneCase {
  const char* name;
  // A JSON array as text. The loop hands it to LoadObjects, so a case does not spell out the scene
  // around it.
  std::string objects;                           // the scene's object list
  // Needs at least one part: the loop reads the front one to decide whether the scene file must be
  // named as well.
  std::vector<std::string> messageParts;         // all in one error message
  // Runs last, after the message checks, on the scene that was just loaded.
  std::function<void(Scene*)> check;             // what still loaded
};

// Takes the first root object of that name and returns its CtEverything. Children are not
// searched, and no match gives null. The checks use the result without testing it, so a case that
// calls this must put the component on a root object.
CtEverything* Everything(Scene* scene, const char* object = "A") {
  for (GameObject* go : scene->GetRootGameObjects())
    if (go->GetName() == object) return go->GetComponent<CtEverything>();
  return nullptr;
}

// Many cases put a good field beside the bad one, so a loader that gave up at the first error
// would fail their check. The numbers sit past real limits: 4294967296 is 2^32, too big for 32
// bits even unsigned, and 1e39 is above the largest float, about 3.4e38.
TEST_F(ContentBadInputTest, EachBrokenPieceIsReportedAndTheRestLoads) {
  // This template lists itself as its own child. It is written once, ahead of the loop, for the
  // case whose object names the template Loop.
  Write("templates/Loop.template.json", R"({"children": [{"template": "Loop"}]})");
  const std::vector<BadSceneCase> cases = {
      {"unknown component type",
       R"([{"name": "A", "components": [{"type": "Nope"}, {"type": "CtEverything", "fields": {"_int32": 1}}]}])",
       {"object 'A'", "components[0]", "unknown component type 'Nope'"},
       [](Scene* s) { EXPECT_EQ(Everything(s)->_int32, 1); }},
      {"unknown field",
       R"([{"name": "A", "components": [{"type": "CtEverything", "fields": {"_nope": 1, "_int32": 2}}]}])",
       {"object 'A'", "component 'CtEverything'", "field '_nope'", "unknown field"},
       [](Scene* s) { EXPECT_EQ(Everything(s)->_int32, 2); }},
      {"wrong type keeps the default",
       R"([{"name": "A", "components": [{"type": "CtEverything", "fields": {"_int32": "ten", "_float": 2}}]}])",
       {"field '_int32'", "expected int32", "\"ten\""},
       [](Scene* s) {
         // The text "ten" leaves the field at 0, while the float beside it accepts the whole
         // number 2.
         EXPECT_EQ(Everything(s)->_int32, 0);
         EXPECT_EQ(Everything(s)->_float, 2.0f);
       }},
      {"fraction for an integer",
       R"([{"name": "A", "components": [{"type": "CtEverything", "fields": {"_int64": 1.5, "_int32": 3}}]}])",
       {"field '_int64'", "expected int64"},
       [](Scene* s) { EXPECT_EQ(Everything(s)->_int32, 3); }},
      {"integer out of range",
       R"([{"name": "A", "components": [{"type": "CtEverything", "fields": {"_int32": 4294967296}}]}])",
       {"field '_int32'", "out of range"},
       [](Scene* s) { EXPECT_EQ(Everything(s)->_int32, 0); }},
      {"missing id",
       R"([{"name": "A", "components": [{"type": "CtEverything", "fields": {"_other": {"ref": 99}, "_int32": 4}}]}])",
       {"field '_other'", "no object or component with id 99"},
       [](Scene* s) {
         // No entry carries id 99, so the reference reads as empty; _int32, listed after it, still
         // becomes 4.
         EXPECT_FALSE(Everything(s)->_other);
         EXPECT_EQ(Everything(s)->_int32, 4);
       }},
      {"reference of the wrong class",
       R"([{"id": 1, "name": "A", "components": [{"type": "CtEverything", "fields": {"_probe": {"ref": 1}}}]}])",
       {"field '_probe'", "does not fit Ref<CtProbe>"},
       [](Scene* s) { EXPECT_FALSE(Everything(s)->_probe); }},
      {"missing asset",
       R"([{"name": "A", "components": [{"type": "CtEverything", "fields": {"_asset": "Gone"}}]}])",
       {"field '_asset'", "no data asset named 'Gone'"},
       [](Scene* s) { EXPECT_FALSE(Everything(s)->_asset); }},
      {"unknown enum member",
       R"([{"name": "A", "components": [{"type": "CtEverything", "fields": {"_colour": "PINK"}}]}])",
       {"field '_colour'", "one of BLUE, RED, GREEN"},
       [](Scene* s) { EXPECT_EQ(Everything(s)->_colour, CtColour::BLUE); }},
      {"bad list element",
       R"([{"name": "A", "components": [{"type": "CtEverything",
           "fields": {"_objectives": [{"_count": 1}, {"_count": "x"}, {"_count": 3}]}}]}])",
       {"field '_objectives[1]._count'"},
       [](Scene* s) {
         // Fatal, so the indexing below cannot run past a shorter list. It leaves only this
         // lambda; the loop still goes on to the next case.
         ASSERT_EQ(Everything(s)->_objectives.size(), 3u);
         // The element with the bad count keeps its place with the default 0. If it were dropped,
         // the 3 would move down to index 1.
         EXPECT_EQ(Everything(s)->_objectives[1]._count, 0);
         EXPECT_EQ(Everything(s)->_objectives[2]._count, 3);
       }},
      {"bad vector",
       R"([{"name": "A", "components": [{"type": "CtEverything", "fields": {"_v3": [1, 2], "_v2": {"x": 1, "y": 2}}}]}])",
       {"field '_v3'", "expected Vector3"},
       [](Scene* s) { EXPECT_EQ(Everything(s)->_v2, (engine::Vector2{1, 2})); }},
      {"vector component past the float range",
       R"([{"name": "A", "components": [{"type": "CtEverything", "fields": {"_v3": [1, 1e39, 0], "_int32": 5}}]}])",
       {"field '_v3'", "the number 1e+39 is out of range for Vector3"},
       [](Scene* s) {
         // The vector is refused as a whole: the 1 in front would fit a float, yet it is not kept
         // and all three components stay 0.
         EXPECT_EQ(Everything(s)->_v3, (engine::Vector3{0, 0, 0}));
         EXPECT_EQ(Everything(s)->_int32, 5);
       }},
      {"position past the float range",
       R"([{"name": "A", "transform": {"position": {"x": -1e39, "y": 0, "z": 0}, "scale": [2, 2, 2]}}])",
       {"object 'A', transform", "field 'position'", "out of range"},
       [](Scene* s) {
         // One bad component, x, is enough to refuse the position, but the scale from the same
         // transform is still applied.
         EXPECT_EQ(s->GetRootGameObjects()[0]->transform()->localPosition(), (engine::Vector3{0, 0, 0}));
         EXPECT_EQ(s->GetRootGameObjects()[0]->transform()->localScale(), (engine::Vector3{2, 2, 2}));
       }},
      {"euler rotation past the float range",
       R"([{"name": "A", "transform": {"rotation": [0, 1e300, 0]}}])",
       {"field 'rotation'", "out of range for Quaternion"},
       [](Scene* s) { EXPECT_EQ(s->rootCount(), 1); }},
      {"physics value refused by its property",
       R"([{"name": "A", "components": [{"type": "BoxCollider", "fields": {"size": [-1, 1, 1]}}]}])",
       {"object 'A'", "component 'BoxCollider'", "field 'size'", "[-1,1,1] was refused", "negative or non-finite"},
       [](Scene* s) { EXPECT_EQ(s->rootCount(), 1); }},
      {"zero rotation",
       R"([{"name": "A", "transform": {"rotation": [0, 0, 0, 0], "position": [1, 1, 1]}}])",
       {"object 'A', transform", "field 'rotation'"},
       [](Scene* s) {
         // The refused rotation comes before the position in the text, so this shows that reading
         // the transform goes on after an error.
         EXPECT_EQ(s->GetRootGameObjects()[0]->transform()->localPosition(), (engine::Vector3{1, 1, 1}));
       }},
      {"read-only property",
       R"([{"name": "A", "components": [{"type": "CtEverything", "fields": {"_pReadOnlyText": "x", "_text": "t"}}]}])",
       {"field '_pReadOnlyText'", "read-only"},
       [](Scene* s) { EXPECT_EQ(Everything(s)->_text, "t"); }},
      {"duplicate id",
       R"([{"id": 1, "name": "A"}, {"id": 1, "name": "B"},
           {"name": "C", "components": [{"type": "CtEverything", "fields": {"_other": {"ref": 1}}}]}])",
       {"object 'B'", "id 1 is used twice"},
       [](Scene* s) { EXPECT_EQ(Everything(s, "C")->_other->GetName(), "A"); }},
      {"layer out of range",
       R"([{"name": "A", "layer": 32, "tag": "T"}])",
       {"object 'A'", "\"layer\""},
       [](Scene* s) { EXPECT_EQ(s->GetRootGameObjects()[0]->tag(), "T"); }},
      {"unknown key in a nested object",
       R"([{"name": "Root", "children": [{"name": "Child", "colour": "red"}]}])",
       {"object 'Root/Child'", "unknown key 'colour'"},
       [](Scene* s) { EXPECT_NE(s->GetRootGameObjects()[0]->transform()->Find("Child"), nullptr); }},
      {"a component that is not one",
       R"([{"name": "A", "components": [{"type": "CtAsset"}, {"type": "CtProbe"}]}])",
       {"'CtAsset' is not a component type"},
       [](Scene* s) { EXPECT_NE(s->GetRootGameObjects()[0]->GetComponent<CtProbe>(), nullptr); }},
      {"missing template",
       R"([{"name": "A", "template": "Gone"}, {"name": "B"}])",
       {"object 'A'", "no template named 'Gone'"},
       [](Scene* s) { EXPECT_EQ(s->rootCount(), 2); }},
      {"template that contains itself",
       R"([{"name": "A", "template": "Loop"}])",
       {"templates/Loop.template.json", "contains a copy of itself"},
       [](Scene* s) { EXPECT_EQ(s->rootCount(), 1); }},
      {"entry that is not an object",
       R"([7, {"name": "B"}])",
       {"an object entry must be a JSON object"},
       [](Scene* s) { EXPECT_EQ(s->rootCount(), 1); }},
  };
  for (const BadSceneCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this, an error left by the previous case could match this one's parts.
    log().Clear();
    Scene* scene = LoadObjects(c.objects, "Bad");
    // Ends the whole test, not just this case, because the lines below use the scene without a
    // null check.
    ASSERT_NE(scene, nullptr);
    bool found = false;
    for (const auto& entry : log().Entries()) {
      if (entry.type != engine::LogType::Error) continue;
      // The prefix must stand at position 0; a message that has it further in does not count.
      bool all = entry.message.find("[Content] ") == 0;
      // The parts may come in any order, but all must be in this one entry; parts spread over two
      // errors do not add up.
      for (const std::string& part : c.messageParts) all = all && entry.message.find(part) != std::string::npos;
      // One matching entry is enough, so a case may log further errors without failing.
      found = found || all;
    }
    // Only the template that contains itself has a first part starting with templates/. Its error
    // names the template file, so the scene's file name is not demanded there. Changing the order
    // of that case's parts would switch this check on.
    if (c.messageParts.front().find("templates/") != 0) {
      EXPECT_TRUE(log().Contains(engine::LogType::Error, "scenes/Bad.scene.json"));
    }
    EXPECT_TRUE(found) << "no error with all of the expected parts";
    // Errors in some pieces leave the scene readable: it loads without them.
    EXPECT_FALSE(scene->isUnreadable());
    c.check(scene);
  }
}

TEST_F(ContentBadInputTest, BrokenFilesAreReportedByNameAndLoadingGoesOn) {
  // Broken stops after a comma and never closes its brackets, NoList is valid JSON without the
  // objects list, and Good is the control.
  WriteScenes({{"Broken", R"({"objects": [{"name": "A"},)"},
               {"NoList", R"({"things": []})"},
               {"Good", R"({"objects": [{"name": "G"}]})"}});
  // Counted from 0, entry 2 has no file, 4 repeats 3, 5 is a number and 6 climbs out of the
  // folder.
  Write("scenes/build.json", R"({"scenes": ["Broken", "NoList", "Missing", "Good", "Good", 7, "../x"]})");
  engine::Content::Initialise();
  EXPECT_TRUE(log().Contains(engine::LogType::Error, "scenes/build.json: scenes[2]: no scene file scenes/Missing"));
  EXPECT_TRUE(log().Contains(engine::LogType::Error, "scenes/build.json: scenes[4]: scene 'Good' is listed twice"));
  EXPECT_TRUE(log().Contains(engine::LogType::Error, "scenes/build.json: scenes[5]"));
  EXPECT_TRUE(log().Contains(engine::LogType::Error, "scenes/build.json: scenes[6]"));
  // Entries 0 to 3 remain. Missing is reported but keeps its place, while the repeated name, the
  // number and the path are left out.
  EXPECT_EQ(SceneManager::BuildScenes(), (std::vector<std::string>{"Broken", "NoList", "Missing", "Good"}));

  log().Clear();
  Scene* broken = SceneManager::LoadScene("Broken");
  ASSERT_NE(broken, nullptr);
  EXPECT_EQ(broken->rootCount(), 0);
  EXPECT_TRUE(log().Contains(engine::LogType::Error, "[Content] scenes/Broken.scene.json: malformed JSON"));
  // The flag tells a scene that could not be read from one that is merely empty, since rootCount
  // is 0 for both.
  EXPECT_TRUE(broken->isUnreadable());
  // Calls straight through the returned pointer, so an unreadable scene has to come back as an
  // object and not as null.
  EXPECT_TRUE(SceneManager::LoadScene("NoList")->isUnreadable());
  EXPECT_TRUE(log().Contains(engine::LogType::Error, "scenes/NoList.scene.json: expected {\"objects\""));
  EXPECT_TRUE(SceneManager::LoadScene("Missing")->isUnreadable());
  EXPECT_TRUE(log().Contains(engine::LogType::Error, "scenes/Missing.scene.json: the scene file is missing"));
  Scene* good = SceneManager::LoadScene("Good");
  EXPECT_EQ(good->rootCount(), 1);
  // The flag belongs to the one scene: three unreadable loads before it do not mark this one.
  EXPECT_FALSE(good->isUnreadable());

  // The same reading for text that came from elsewhere (a bundle's entry).
  EXPECT_TRUE(engine::Content::IsReadableScene(R"({"objects": []})", "scenes/X.scene.json"));
  // Four ways to be unreadable: no text, text cut off, an object without the list, and an array at
  // the top level.
  for (const char* text : {"", R"({"objects": [)", R"({"things": []})", "[1, 2]"}) {
    log().Clear();
    // The test writes no file of this name; the second argument supplies the name the error is
    // expected to carry.
    EXPECT_FALSE(engine::Content::IsReadableScene(text, "scenes/X.scene.json")) << text;
    EXPECT_TRUE(log().Contains(engine::LogType::Error, "scenes/X.scene.json")) << text;
  }

  log().Clear();
  // The three assets fail at different stages: Bad is cut off, Untyped parses but names an unknown
  // type, and Wrong has a known type with one bad field. Only Wrong yields an object.
  Write("assets/Bad.asset.json", R"({"type": "CtAsset", "fields": {"_threshold": })");
  Write("assets/Untyped.asset.json", R"({"type": "NoSuchAsset"})");
  Write("assets/Wrong.asset.json", R"({"type": "CtAsset", "fields": {"_threshold": "high", "_names": ["a"]}})");
  Write("templates/Bad.template.json", "[1, 2");
  EXPECT_EQ(engine::Resources::Load<CtAsset>("Bad"), nullptr);
  EXPECT_TRUE(log().Contains(engine::LogType::Error, "[Content] assets/Bad.asset.json: malformed JSON"));
  EXPECT_EQ(engine::Resources::Load<CtAsset>("Untyped"), nullptr);
  EXPECT_TRUE(log().Contains(engine::LogType::Error, "assets/Untyped.asset.json: unknown data asset type 'NoSuchAsset'"));
  auto* wrong = engine::Resources::Load<CtAsset>("Wrong");
  ASSERT_NE(wrong, nullptr);
  EXPECT_EQ(wrong->_threshold, 0.0f);
  EXPECT_EQ(wrong->_names, (std::vector<std::string>{"a"}));
  EXPECT_TRUE(log().Contains(engine::LogType::Error, "assets/Wrong.asset.json: field '_threshold': expected float"));
  // An asset and a template share the name Bad. Asking for a GameObject leads to the template, as
  // the path in the error shows.
  EXPECT_EQ(engine::Resources::Load<GameObject>("Bad"), nullptr);
  EXPECT_TRUE(log().Contains(engine::LogType::Error, "[Content] templates/Bad.template.json: malformed JSON"));
}

// Nothing writes scenes/build.json before Initialise, which must then log an error and leave the
// list empty.
TEST_F(ContentBadInputTest, AMissingBuildListIsReported) {
  engine::Content::Initialise();
  EXPECT_TRUE(log().Contains(engine::LogType::Error, "scenes/build.json: the build's scene list is missing"));
  EXPECT_TRUE(SceneManager::BuildScenes().empty());
}

}  // namespace
}  // namespace content_test
