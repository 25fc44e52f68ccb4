// The authoring-rule check over a build's levels: small made-up levels that
// each break one rule are named with that rule, the shipped levels pass,
// and the bounds-against-start test agrees with the physics engine's own
// trigger report.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/content/Content.h"
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Paths.h"
#include "engine/testing/EngineTest.h"
#include "gameplay/level/ColliderBoxes.h"
#include "runner/LevelRulesCheck.h"

namespace {

namespace fs = std::filesystem;

// Where a bounds wall stands next to a forklift at the origin facing +z
// (its collider spans x -0.7..0.7, y 0..1, z -1.1..0.7).
struct Wall {
  const char* name;
  // The wall's centre, since its collider is given no offset of its own: y 2 with a height of 4
  // stands on the ground and reaches up to 4.
  engine::Vector3 position;
  float yaw;  // degrees
  engine::Vector3 size;
  // The one expected answer for the rule check, the physics trigger and the direct box test.
  bool overlapsStart;
};

// The order matters: entry 0 is the harmless wall of a default level and entry 1 the overlapping
// one of the broken-rule test. The nose is at z 0.7; the first wall begins at z 2.5, the second at
// 0.5. For the turned blocks measure along the diagonal: the forklift's corner lies 0.99 out, and
// the block's near face at 1.8 * 1.414 - 1 = 1.55 (clear) or 1.3 * 1.414 - 1 = 0.84 (overlapping).
const Wall WALLS[] = {
    {"a wall beyond the forklift's nose", {0, 2, 3}, 0, {20, 4, 1}, false},
    {"a wall across the forklift's nose", {0, 2, 1}, 0, {20, 4, 1}, true},
    // Turned a quarter right: the enclosing axis-aligned boxes meet, the walls do not.
    {"a turned block off the forklift's corner", {1.8f, 2, 1.8f}, 45, {2, 4, 2}, false},
    {"a turned block on the forklift's corner", {1.3f, 2, 1.3f}, 45, {2, 4, 2}, true},
};

std::string Vec(const engine::Vector3& v) {
  return "[" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + "]";
}

// Writes a wall as a scene object with a trigger collider. The agreement test builds its physics
// wall from the same Wall values, so both sides judge one geometry.
std::string BoundsObject(const Wall& wall) {
  return R"({"name": "Bounds", "transform": {"position": )" + Vec(wall.position) + R"(, "rotation": [0, )" +
         std::to_string(wall.yaw) + R"(, 0]}, "components": [{"type": "BoxCollider", "fields": {"isTrigger": true, "size": )" +
         Vec(wall.size) + R"(}}, {"type": "LevelBounds"}]})";
}

// A two-forklift level: red at the origin facing +z, blue six units behind.
struct LevelParts {
  // The objective's colour and the forklift's are separate so that a case can make them disagree,
  // or change both together and leave the mismatch rule unbroken.
  std::string secondColour = "BLUE";          // the second objective's
  std::string secondForkLiftColour = "BLUE";  // the second forklift's
  // Used for the blue forklift alone; the red one always has the sound template, so a bad name
  // here concerns one object.
  std::string forkLiftTemplate = "ForkLift";
  int secondRequired = 1;
  bool ground = true;
  std::string bounds = BoundsObject(WALLS[0]);
};

// Builds the scene text from the parts. The ids tie each objective to its own forklift, line and
// conveyor: 100, 110 and 120 for red, 200, 210 and 220 for blue. The object array is left open
// until the return, so that the ground can still be appended.
std::string LevelScene(const LevelParts& parts) {
  std::string objects = R"([
    {"name": "Main Camera", "tag": "MainCamera", "transform": {"position": [0, 20, -20], "rotation": [45, 0, 0]},
     "components": [{"type": "Camera"}]},
    {"name": "ForkLiftRed", "template": "ForkLift", "components": [{"type": "ForkLift", "id": 100, "fields": {"_colour": "RED"}}]},
    {"name": "PathRed", "components": [{"type": "LineRenderer"}, {"type": "LineDrawer", "id": 110}]},
    {"name": "ConveyorRed", "template": "Conveyor", "transform": {"position": [6, 0, 0]}, "components": [{"type": "Conveyor", "id": 120}]},
    {"name": "ForkLiftBlue", "template": ")" + parts.forkLiftTemplate + R"(", "transform": {"position": [0, 0, -6]},
     "components": [{"type": "ForkLift", "id": 200, "fields": {"_colour": ")" + parts.secondForkLiftColour + R"("}}]},
    {"name": "PathBlue", "components": [{"type": "LineRenderer"}, {"type": "LineDrawer", "id": 210}]},
    {"name": "ConveyorBlue", "template": "Conveyor", "transform": {"position": [6, 0, -6]}, "components": [{"type": "Conveyor", "id": 220}]},
    )" + parts.bounds + R"(,
    {"name": "GameController", "components": [{"type": "GameController", "fields": {"_levelData": [
      {"_boxColour": "RED", "_requiredBoxes": 1, "_forkLift": {"ref": 100}, "_lineDrawer": {"ref": 110}, "_conveyor": {"ref": 120}},
      {"_boxColour": ")" + parts.secondColour + R"(", "_requiredBoxes": )" + std::to_string(parts.secondRequired) +
                        R"(, "_forkLift": {"ref": 200}, "_lineDrawer": {"ref": 210}, "_conveyor": {"ref": 220}}]}}]})";
  // The box is one unit high and centred at -0.5, which puts its top at y 0, where the forklifts
  // stand.
  if (parts.ground)
    objects += R"(, {"name": "Ground", "tag": "Ground", "layer": 8, "components": [{"type": "BoxCollider", "fields": {"size": [50, 1, 50], "center": [0, -0.5, 0]}}]})";
  return "{\"objects\": " + objects + "]}";
}

// The title scene's level sequencer with `ratingRows` rating rows and
// pickup pauses for the levels up to `pickupLevels`.
std::string TitleScene(int ratingRows, int pickupLevels) {
  std::string rows;
  for (int i = 0; i < ratingRows; ++i) rows += std::string(i ? ", " : "") + R"({"_badScore": 12, "_goodScore": 7})";
  // The pause table is indexed by level number, so it opens with an entry for level 0 and holds
  // pickupLevels + 1 values; the rating rows have no such extra entry. For one level this gives
  // [0, 1.25], which leaves level 2 without a pause.
  std::string pauses = "0";
  for (int i = 0; i < pickupLevels; ++i) pauses += ", 1.25";
  return R"({"objects": [{"name": "LevelController", "components": [
    {"type": "LevelController", "fields": {"_ratingSystem": {"ref": 21}, "_levelPickupCooldownMultiplier": [)" +
         pauses + R"(]}},
    {"type": "LevelRatingSystem", "id": 21, "fields": {"_levelRatingRangesData": [)" + rows + "]}}]}]}";
}

// The rest of a made-up build: its list, its title scene and other scene files.
struct Build {
  std::string list = R"(["Boot", "FrontEnd", "ZerkLevel1", "ZerkLevel2"])";
  std::string title = TitleScene(2, 2);
  std::vector<std::pair<std::string, std::string>> extraScenes;  // name, text
  // The number of levels the check should report. It follows the list and not the files: an
  // unlisted ZerkLevel3 beside it still leaves 2.
  int levels = 2;
};

class LevelRulesCheckTest : public engine::testing::EngineTest {
 protected:
  // A build of two levels: a sound first one and `second` after it.
  std::vector<LevelRulesCheck::Finding> CheckBuildWith(const std::string& second, const Build& build = Build()) {
    const fs::path root = dataFolder() / "content";
    // Scene files of an earlier call must go, or an extra level from one case would be found in
    // the next. The templates and assets do not vary, so they are copied once and kept.
    fs::remove_all(root / "scenes");
    fs::create_directories(root / "scenes");
    for (const char* folder : {"templates", "assets"})
      if (!fs::exists(root / folder))
        fs::copy(fs::path(engine::Paths::ContentPath()) / folder, root / folder, fs::copy_options::recursive);
    // Each stream is a temporary that closes at the end of its statement, so the files are
    // complete before the content is initialised.
    std::ofstream(root / "scenes" / "build.json") << R"({"scenes": )" + build.list + "}";
    std::ofstream(root / "scenes" / "FrontEnd.scene.json") << build.title;
    std::ofstream(root / "scenes" / "ZerkLevel1.scene.json") << LevelScene({});
    std::ofstream(root / "scenes" / "ZerkLevel2.scene.json") << second;
    for (const auto& [name, text] : build.extraScenes) std::ofstream(root / "scenes" / (name + ".scene.json")) << text;
    // This comes after the copying, which still reads from the content path in force before. On a
    // later call that path may already be this folder, and the existence test above keeps it from
    // being copied onto itself.
    engine::Paths::SetContentPath(root.string());
    engine::Content::Initialise();
    int levels = 0;
    std::vector<LevelRulesCheck::Finding> findings = LevelRulesCheck::CheckBuildLevels(levels);
    // A non-fatal check, so the findings are still returned and the caller's own expectations run
    // too.
    EXPECT_EQ(levels, build.levels);
    return findings;
  }
};

TEST_F(LevelRulesCheckTest, EachBrokenRuleIsNamedWithItsLevel) {
  LevelParts duplicate;
  // Both colours turn red: changing the objective alone would also break the rule that it must
  // match its forklift.
  duplicate.secondColour = "RED";
  duplicate.secondForkLiftColour = "RED";
  LevelParts zero;
  zero.secondRequired = 0;
  LevelParts groundless;
  groundless.ground = false;
  LevelParts overlapping;
  overlapping.bounds = BoundsObject(WALLS[1]);
  LevelParts otherColour;
  // Only the objective changes here, so the forklift stays BLUE and the two disagree.
  otherColour.secondColour = "GREEN";
  LevelParts unknownTemplate;
  unknownTemplate.forkLiftTemplate = "ForkLiftt";
  LevelParts unknownColour;
  unknownColour.secondForkLiftColour = "MAUVE";
  unknownColour.secondColour = "MAUVE";
  const struct {
    LevelParts parts;
    const char* rule;
  } cases[] = {
      {duplicate, "_levelData[1] repeats the colour of _levelData[0]"},
      {zero, "_levelData[1] asks for no boxes"},
      {groundless, "no ground"},
      {overlapping, "level bounds 'Bounds' overlap the start of forklift 'ForkLiftRed'"},
      {otherColour, "_levelData[1] asks for GREEN boxes but forklift 'ForkLiftBlue' is BLUE"},
      {unknownTemplate, "ForkLiftt"},
      {unknownColour, "MAUVE"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rule);
    const std::vector<LevelRulesCheck::Finding> findings = CheckBuildWith(LevelScene(c.parts));
    ASSERT_FALSE(findings.empty());
    // The first level is sound in each case, so a finding that names it would be a false alarm.
    for (const LevelRulesCheck::Finding& finding : findings) EXPECT_EQ(finding.level, "ZerkLevel2") << finding.rule;
    // Only the first finding has to name the rule; one fault may bring further findings with it.
    EXPECT_NE(findings[0].rule.find(c.rule), std::string::npos) << findings[0].rule;
  }
  // The counterpart to the cases: the same build with no part changed gives no findings, so those
  // above come from the changed part.
  EXPECT_TRUE(CheckBuildWith(LevelScene({})).empty());
  // A scene text that breaks off must be reported against its own level, and the level still
  // counts towards the two that the helper expects.
  const std::vector<LevelRulesCheck::Finding> unreadable = CheckBuildWith("{\"objects\": [");
  ASSERT_FALSE(unreadable.empty());
  for (const LevelRulesCheck::Finding& finding : unreadable) EXPECT_EQ(finding.level, "ZerkLevel2") << finding.rule;
}

// Faults of the build as a whole: the list, the scene files beside it and
// the title's per-level tables, each named with the level it leaves out.
TEST_F(LevelRulesCheckTest, TheListTheSceneFilesAndTheSequencerTablesCoverEveryLevel) {
  Build gap;
  gap.list = R"(["Boot", "FrontEnd", "ZerkLevel1", "ZerkLevel3"])";
  // ZerkLevel3 gets a file, so its listing is not at fault for lack of one; what is wrong is the
  // jump from 1 to 3. The helper still writes ZerkLevel2, which now lies unlisted beside it.
  gap.extraScenes = {{"ZerkLevel3", LevelScene({})}};
  Build unlisted;
  unlisted.extraScenes = {{"ZerkLevel3", LevelScene({})}};
  Build noRatingRow;
  // One rating row covers level 1 and leaves level 2 without.
  noRatingRow.title = TitleScene(1, 2);
  Build noPickupPause;
  noPickupPause.title = TitleScene(2, 1);
  Build noSequencer;
  // With no sequencer there are no tables to compare with the levels, so the fault is expected
  // against the title scene itself.
  noSequencer.title = R"({"objects": [{"name": "Title"}]})";
  const struct {
    Build build;
    const char* level;
    const char* rule;
  } cases[] = {
      {gap, "scenes/build.json", "'ZerkLevel3' stands where ZerkLevel2 belongs"},
      {unlisted, "ZerkLevel3", "is not in the build's scene list"},
      {noRatingRow, "ZerkLevel2", "no rating row"},
      {noPickupPause, "ZerkLevel2", "no pickup pause"},
      {noSequencer, "FrontEnd", "no LevelController"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rule);
    // The title's sequencer outlives its scene: each build starts afresh.
    TearDown();
    SetUp();
    const std::vector<LevelRulesCheck::Finding> findings = CheckBuildWith(LevelScene({}), c.build);
    // Searches through the findings instead of taking the first, because a build fault can bring
    // others: the gap case also leaves a ZerkLevel2 file outside the list.
    const bool named = std::any_of(findings.begin(), findings.end(), [&](const LevelRulesCheck::Finding& f) {
      return f.level == c.level && f.rule.find(c.rule) != std::string::npos;
    });
    EXPECT_TRUE(named);
    if (!named)
      for (const LevelRulesCheck::Finding& finding : findings) ADD_FAILURE() << finding.level << ": " << finding.rule;
  }
}

TEST_F(LevelRulesCheckTest, TheShippedLevelsKeepTheRules) {
  int levels = 0;
  const std::vector<LevelRulesCheck::Finding> findings = LevelRulesCheck::CheckBuildLevels(levels);
  // Guards against an empty pass: a check that found no levels would have no findings either.
  EXPECT_GE(levels, 5);
  for (const LevelRulesCheck::Finding& finding : findings) ADD_FAILURE() << finding.level << ": " << finding.rule;
}

// Each wall placement as a made-up level and as bare physics objects: the
// check flags the start exactly where the engine reports the forklift inside
// the trigger.
class TriggerWitness : public engine::Behaviour {
 public:
  // Counts entries instead of keeping a flag; the test asks only whether there was at least one.
  int entered = 0;
  void OnTriggerEnter(engine::Collider*) override { ++entered; }
};

TEST_F(LevelRulesCheckTest, TheBoundsTestAgreesWithThePhysicsTriggers) {
  for (const Wall& wall : WALLS) {
    SCOPED_TRACE(wall.name);
    LevelParts parts;
    parts.bounds = BoundsObject(wall);
    // The rest of the made-up build is sound, so a finding of any kind can only come from this
    // wall.
    EXPECT_EQ(!CheckBuildWith(LevelScene(parts)).empty(), wall.overlapsStart);

    // Starts an empty world, so that nothing from the level check can touch the trigger below.
    TearDown();
    SetUp();
    engine::GameObject* edge = engine::GameObject::Create("Bounds");
    edge->transform()->SetPosition(wall.position);
    edge->transform()->SetRotation(engine::EulerDegrees({0, wall.yaw, 0}));
    auto* edgeCollider = edge->AddComponent<engine::BoxCollider>();
    edgeCollider->SetSize(wall.size);
    edgeCollider->SetIsTrigger(true);
    auto* witness = edge->AddComponent<TriggerWitness>();
    engine::GameObject* forkLift = engine::GameObject::Create("ForkLift");
    auto* body = forkLift->AddComponent<engine::Rigidbody>();
    // There is no ground in this bare scene; without gravity the forklift stays at its start pose
    // while the frames run.
    body->SetUseGravity(false);
    auto* forkLiftCollider = forkLift->AddComponent<engine::BoxCollider>();
    // Half of each size around the centre gives the span stated for Wall: x ±0.7, y 0.5 ± 0.5, and
    // z -0.2 ± 0.9, which is -1.1 to 0.7.
    forkLiftCollider->SetSize({1.4f, 1.0f, 1.8f});
    forkLiftCollider->SetCenter({0, 0.5f, -0.2f});
    // Triggers are reported while the simulation steps, so a few frames have to run before the
    // count means anything.
    StepFrames(3, 0.02);
    EXPECT_EQ(witness->entered > 0, wall.overlapsStart);
    // Puts the box test directly to the same two colliders. If the level check disagrees with the
    // physics, this tells whether the geometry or the reading of the scene is the cause.
    EXPECT_EQ(ColliderBox::Overlap(ColliderBox::Of(*edgeCollider), ColliderBox::Of(*forkLiftCollider)),
              wall.overlapsStart);
    // Clears the bare objects away before the next wall's level is checked.
    TearDown();
    SetUp();
  }
}

}  // namespace
