/*
 * Covers the settings around rendering: quality levels, screen size, colour conversion and
 * component fields set by name. Quality levels and screen size are static state, and the tests
 * count on finding the built-in values at their start. Quality files are written to the data
 * folder and loaded back, with a return value for success and the log for details. Bad input is
 * expected to leave the earlier state standing and to log what was wrong.
 */
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/reflect/TypeInfo.h"
#include "engine/render/Camera.h"
#include "engine/render/ColorSpace.h"
#include "engine/render/FollowCamera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/Screen.h"
#include "engine/testing/EngineTest.h"

namespace {

using namespace engine;

class RenderQualityScreenTest : public engine::testing::EngineTest {
 protected:
  // The temporary stream closes at the end of its statement, so the text is on disk before the
  // path is returned. Writing to the same name again replaces the old content.
  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = (dataFolder() / name).string();
    std::ofstream(path) << text;
    return path;
  }
};

TEST_F(RenderQualityScreenTest, QualityLevelsSwitchByIndexAndRefuseUnknownOnes) {
  EXPECT_EQ(QualitySettings::names(), (std::vector<std::string>{"Low", "Medium", "High"}));
  // Index 2 is "High", the last of the built-in levels.
  EXPECT_EQ(QualitySettings::GetQualityLevel(), 2);
  std::vector<int> raised;
  QualitySettings::levelChanged().Add([&](int i) { raised.push_back(i); });
  std::vector<bool> expensive;
  // The handler receives the new level and the flag passed as second argument to SetQualityLevel,
  // here false.
  QualitySettings::SetApplyHandler([&](const QualityLevel&, bool e) { expensive.push_back(e); });
  QualitySettings::SetQualityLevel(0, false);
  EXPECT_EQ(QualitySettings::GetQualityLevel(), 0);
  EXPECT_EQ(QualitySettings::current().name, "Low");
  // Three is one past the last index and -1 one before the first. Each is refused with a warning,
  // and neither the event nor the handler fires, so both lists still hold one entry.
  QualitySettings::SetQualityLevel(3);
  QualitySettings::SetQualityLevel(-1);
  EXPECT_EQ(QualitySettings::GetQualityLevel(), 0);
  EXPECT_EQ(log().Count(LogType::Warning), 2u);
  EXPECT_EQ(raised, (std::vector<int>{0}));
  EXPECT_EQ(expensive, (std::vector<bool>{false}));
  EXPECT_EQ(QualitySettings::IndexOf("Medium"), 1);
  // An unknown name gives -1, which SetQualityLevel would refuse in turn.
  EXPECT_EQ(QualitySettings::IndexOf("Ultra"), -1);
}

TEST_F(RenderQualityScreenTest, QualityTableLoadsFromAFileAndBadFilesLeaveItAlone) {
  // The new table replaces the built-in one as a whole, and "default" picks the level that is
  // current after loading.
  const std::string good = Write("q.json", R"({"levels": [
      {"name": "Fastest", "vSyncCount": 0},
      {"name": "Fancy", "antiAliasing": 8, "shadowDistance": 80.5}], "default": 0})");
  ASSERT_TRUE(QualitySettings::LoadFromFile(good));
  EXPECT_EQ(QualitySettings::names(), (std::vector<std::string>{"Fastest", "Fancy"}));
  EXPECT_EQ(QualitySettings::GetQualityLevel(), 0);
  EXPECT_EQ(QualitySettings::levels()[0].vSyncCount, 0);
  EXPECT_EQ(QualitySettings::levels()[1].antiAliasing, 8);
  EXPECT_FLOAT_EQ(QualitySettings::levels()[1].shadowDistance, 80.5f);

  struct Bad {
    const char* text;
    const char* error;
  };
  // In turn: text that does not parse, a level without a name, and a table without levels.
  const std::vector<Bad> bad = {
      {"{not json", "expected an object"},
      {R"({"levels": [{"antiAliasing": 2}]})", "without a \"name\""},
      {R"({"levels": []})", "no levels"},
  };
  for (const Bad& b : bad) {
    log().Clear();
    const std::string path = Write("bad.json", b.text);
    EXPECT_FALSE(QualitySettings::LoadFromFile(path)) << b.text;
    // The message must name the file as well as the reason, so that a bad table can be found.
    EXPECT_TRUE(log().Contains(LogType::Error, path)) << b.text;
    EXPECT_TRUE(log().Contains(LogType::Error, b.error)) << b.text;
    // Two levels means the table from the good file is still in use.
    EXPECT_EQ(QualitySettings::names().size(), 2u);
  }
  EXPECT_FALSE(QualitySettings::LoadFromFile((dataFolder() / "none.json").string()));

  // A field of the wrong type keeps its default and names the field.
  log().Clear();
  // A bad field is milder than a bad file: loading succeeds, the one-level table takes over, and
  // vSyncCount stays at its default of 1.
  ASSERT_TRUE(QualitySettings::LoadFromFile(Write("typed.json", R"({"levels": [{"name": "A", "vSyncCount": "x"}]})")));
  EXPECT_EQ(QualitySettings::levels()[0].vSyncCount, 1);
  EXPECT_TRUE(log().Contains(LogType::Error, "\"vSyncCount\" of \"A\""));
}

TEST_F(RenderQualityScreenTest, AmbientOcclusionIsOffOnlyAtTheLowestBuiltInLevelAndReadsFromAFile) {
  ASSERT_EQ(QualitySettings::names(), (std::vector<std::string>{"Low", "Medium", "High"}));
  EXPECT_FALSE(QualitySettings::levels()[0].ambientOcclusion);
  EXPECT_TRUE(QualitySettings::levels()[1].ambientOcclusion);
  EXPECT_TRUE(QualitySettings::levels()[2].ambientOcclusion);

  // The three levels cover an explicit value, a missing field and a value of the wrong type; the
  // last two both end up with the default, true.
  ASSERT_TRUE(QualitySettings::LoadFromFile(Write("ao.json", R"({"levels": [
      {"name": "Plain", "ambientOcclusion": false}, {"name": "Shaded"},
      {"name": "Typo", "ambientOcclusion": "no"}]})")));
  EXPECT_FALSE(QualitySettings::levels()[0].ambientOcclusion);
  EXPECT_TRUE(QualitySettings::levels()[1].ambientOcclusion) << "on unless a level says otherwise";
  EXPECT_TRUE(QualitySettings::levels()[2].ambientOcclusion);
  EXPECT_TRUE(log().Contains(LogType::Error, "\"ambientOcclusion\" of \"Typo\""));
}

TEST_F(RenderQualityScreenTest, HeadlessResolutionChangesAtOnceAndRefusesNonsense) {
  EXPECT_EQ(Screen::width(), Screen::DEFAULT_WIDTH);
  EXPECT_EQ(Screen::height(), Screen::DEFAULT_HEIGHT);
  // No frame is stepped before the checks, so without a window the change must apply within the
  // call.
  Screen::SetResolution(1200, 675, true);
  EXPECT_EQ(Screen::width(), 1200);
  EXPECT_EQ(Screen::height(), 675);
  EXPECT_TRUE(Screen::fullScreen());
  // One bad side refuses the whole request, so the valid 100 is not taken over either. Each call
  // logs one warning.
  Screen::SetResolution(0, 100, false);
  Screen::SetResolution(100, -1, false);
  EXPECT_EQ(Screen::width(), 1200);
  EXPECT_EQ(log().Count(LogType::Warning), 2u);
  // Without a window the safe area is the whole screen.
  EXPECT_EQ(Screen::safeArea(), (Rect{0, 0, 1200, 675}));
  Screen::SetSizeFromWindow(0, 0);  // a minimised window keeps the last size
  EXPECT_EQ(Screen::width(), 1200);
}

TEST_F(RenderQualityScreenTest, HsvConversionMatchesKnownColours) {
  // Reference values as Python's colorsys.rgb_to_hsv gives them.
  struct Case {
    Color rgb;
    HSV hsv;
  };
  // Hue is a fraction of a full turn, so magenta at 300 degrees is 5/6; grey has no hue and
  // reports 0. In the last case the largest channel is blue and the spread is 0.8730598 - 0.0356 =
  // 0.8374598. Saturation is the spread over the largest, 0.959224, and hue is (4 + (0.4936998 -
  // 0.0356) / 0.8374598) / 6 = 0.757835.
  const std::vector<Case> cases = {
      {{1, 0, 0, 1}, {0, 1, 1}},          {{0, 1, 0, 1}, {1.0f / 3, 1, 1}},  {{0, 0, 1, 1}, {2.0f / 3, 1, 1}},
      {{0, 1, 1, 1}, {0.5f, 1, 1}},       {{0.5f, 0.5f, 0.5f, 1}, {0, 0, 0.5f}}, {{1, 0, 1, 1}, {5.0f / 6, 1, 1}},
      {{0.4936998f, 0.0356f, 0.8730598f, 1}, {0.757835f, 0.959224f, 0.8730598f}},
  };
  for (const Case& c : cases) {
    const HSV h = RGBToHSV(c.rgb);
    EXPECT_NEAR(h.h, c.hsv.h, 1e-4f);
    EXPECT_NEAR(h.s, c.hsv.s, 1e-4f);
    EXPECT_NEAR(h.v, c.hsv.v, 1e-4f);
    // The way back must give the colour it started from, grey included.
    EXPECT_TRUE(ApproximatelyEqual(HSVToRGB(h), c.rgb));
  }
  // Hue wraps round: 1.25 turns are the same as 0.25.
  EXPECT_TRUE(ApproximatelyEqual(HSVToRGB(1.25f, 1, 1), HSVToRGB(0.25f, 1, 1)));
  // A difference of 0.01 in one channel is already outside the tolerance.
  EXPECT_FALSE(ApproximatelyEqual(Color(0.5f, 0, 0), Color(0.51f, 0, 0)));
}

TEST_F(RenderQualityScreenTest, SceneFilesCanSetRenderingFieldsByName) {
  GameObject* go = GameObject::Create("Rig");
  auto* cam = go->AddComponent<Camera>();
  auto* line = go->AddComponent<LineRenderer>();
  auto* ps = go->AddComponent<ParticleSystem>();
  auto* follow = go->AddComponent<FollowCamera>();
  // FindField gives null for an unknown name, and the test on f then returns false without calling
  // Set. Otherwise the result is whether the field accepted the value.
  auto set = [](Object* o, const char* field, const Value& v) {
    const FieldInfo* f = o->GetTypeInfo()->FindField(field);
    return f && f->Set(o, v);
  };
  EXPECT_TRUE(set(cam, "fieldOfView", 45.0f));
  // Enum fields take the enumerator's name as text.
  EXPECT_TRUE(set(cam, "clearFlags", Value("SOLID_COLOR")));
  EXPECT_TRUE(set(cam, "backgroundColor", Color::Red()));
  EXPECT_FLOAT_EQ(cam->fieldOfView(), 45.0f);
  EXPECT_EQ(cam->clearFlags(), ECameraClearFlags::SOLID_COLOR);
  EXPECT_EQ(cam->backgroundColor(), Color::Red());
  // A list is set as a whole, so the line ends up with two points, and index 1 is the second.
  EXPECT_TRUE(set(line, "positions", std::vector<Vector3>{{0, 0, 0}, {1, 2, 3}}));
  EXPECT_TRUE(set(line, "widthMultiplier", 0.4f));
  EXPECT_EQ(line->GetPosition(1), Vector3(1, 2, 3));
  EXPECT_TRUE(set(ps, "simulationSpace", Value("WORLD")));
  EXPECT_TRUE(set(ps, "startColor", Color::Blue()));
  EXPECT_EQ(ps->simulationSpace, EParticleSimulationSpace::WORLD);
  EXPECT_TRUE(set(follow, "amplitudeGain", 5.0f));
  EXPECT_FLOAT_EQ(follow->amplitudeGain, 5.0f);
  EXPECT_FALSE(set(cam, "noSuchField", 1.0f));
}

}  // namespace
