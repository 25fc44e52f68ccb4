/*
 * Checks how a device's hardware facts become a score and how that score switches the visuals to
 * cheaper ones. The first tests call the analyser directly; later ones run the facade, which
 * scores the device when its initialisation starts, then sets the quality level and frame rate.
 * The material, object and resolution helpers run on a device that has not been scored, which
 * counts as low fidelity. The facts come from shared overrides, so they must be set before the
 * facade initialises. Helpers act once active, so objects whose fields matter are built inactive,
 * filled in, then switched on.
 */
#include <string>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/device/SystemInfo.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/Screen.h"
#include "engine/testing/EngineTest.h"
#include "shell/fidelity/DeviceAnalyser.h"
#include "shell/fidelity/FidelityFacade.h"
#include "shell/fidelity/LowFidelityComponents.h"
#include "shell/fidelity/LowFidelityMaterialLookUp.h"
#include "shell/startup/InitialisationProxy.h"

namespace {

using VeltoEngine::DeviceAnalyser;
using VeltoEngine::FidelityFacade;

// The member pointer selects the benchmark column that the value is measured against, so one
// function serves all three facts. In the processor cases each processor adds 125 points: 3 lies
// midway between 2 (250) and 4 (500) and gives 375. Memory has no single rate: 1250 gives 375,
// while 4000 gives 1333.3.
TEST(DeviceAnalyserTest, FactsScoreAlongTheBenchmarkRows) {
  struct Case {
    float value;
    int32_t DeviceAnalyser::Benchmark::*column;
    float score;
  };
  using B = DeviceAnalyser::Benchmark;
  const Case cases[] = {{1, &B::_numProcessors, 125},      {2, &B::_numProcessors, 250},
                        {3, &B::_numProcessors, 375},      {4, &B::_numProcessors, 500},
                        {6, &B::_numProcessors, 750},      {8, &B::_numProcessors, 1000},
                        {12, &B::_numProcessors, 1500},    {1250, &B::_systemMemory, 375},
                        {4000, &B::_systemMemory, 4000.0f / 3}, {768, &B::_graphicsMemory, 750},
                        {0, &B::_graphicsMemory, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_FLOAT_EQ(DeviceAnalyser::Score(c.value, c.column), c.score);
  }
}

TEST(DeviceAnalyserTest, ASoftwareRendererPlacesTheDeviceInTheLowestClass) {
  struct Case {
    const char* renderer;
    bool software;
  };
  // The radeonsi entry mentions LLVM although it names real hardware, so a match on LLVM alone
  // would put that device in the lowest class.
  const Case cases[] = {{"llvmpipe (LLVM 15.0.7, 256 bits)", true},
                        {"softpipe", true},
                        {"Software Rasterizer", true},
                        {"Google SwiftShader", true},
                        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
                        {"NVIDIA GeForce RTX 3060/PCIe/SSE2", false},
                        {"AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.7, DRM 3.49)", false},
                        {"", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.renderer);
    EXPECT_EQ(DeviceAnalyser::IsSoftwareRenderer(c.renderer), c.software);
    // A large desktop: 16 processors and 32 GB score far above the rows.
    DeviceAnalyser analyser;
    // Sixteen processors at 125 points each give the processor score of 2000. A software renderer
    // pulls the overall score down to 250 but leaves this one as computed.
    analyser.CalculateScores(16, 32000, 0, c.renderer);
    EXPECT_EQ(analyser._pIsSoftwareRenderer(), c.software);
    EXPECT_FLOAT_EQ(analyser._pProcessorScore(), 2000) << "the facts' own scores stay";
    if (c.software)
      EXPECT_FLOAT_EQ(analyser._pOverallScore(), 250);
    else
      EXPECT_GT(analyser._pOverallScore(), 4000);
  }
  // A device already below the lowest row keeps its lower score.
  DeviceAnalyser small;
  // The 250 for software renderers is an upper limit, not a fixed value: these facts score 125,
  // which is already below it, so the result stays 125.
  small.CalculateScores(1, 250, 64, "llvmpipe");
  EXPECT_FLOAT_EQ(small._pOverallScore(), 125);
}

class FidelityFacadeTest : public engine::testing::EngineTest {
 protected:
  // Index 2 is High, so a test starts at the top level and a switch to Low shows up as index 0.
  void SetUp() override {
    EngineTest::SetUp();
    engine::QualitySettings::SetLevels({{"Low"}, {"Medium"}, {"High"}}, 2);
  }
  // A fresh Overrides value is passed on each call, so facts set by an earlier call do not carry
  // over.
  void Device(int processors, int memory, int graphics) {
    engine::SystemInfo::Overrides o;
    o.processorCount = processors;
    o.systemMemorySize = memory;
    o.graphicsMemorySize = graphics;
    engine::SystemInfo::SetOverrides(o);
  }
  // Repeated calls reach the same object, so a test can set a field through one call and
  // initialise through the next.
  FidelityFacade* Facade() { return FidelityFacade::_pInstance(); }
};

TEST_F(FidelityFacadeTest, ScoreDecidesLowFidelityAndTheQualitySwitch) {
  struct Case {
    int processors, memory, graphics;
    bool force;
    int score;
    bool low;
    int quality;
  };
  // The last two rows share hardware and score and differ only in the force flag, which makes the
  // device low fidelity in spite of 1111. That score lies between the 1000 earned by 8 processors
  // and the 1333.3 earned by 4000 of memory.
  const Case cases[] = {{2, 500, 128, false, 250, true, 0},
                        {8, 4000, 1024, false, 1111, false, 2},
                        {8, 4000, 1024, true, 1111, true, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.score);
    // Starting from High means that index 0 can only come from the facade's switch, and index 2
    // shows that it left the level alone.
    engine::QualitySettings::SetQualityLevel(2);
    Device(c.processors, c.memory, c.graphics);
    auto* f = engine::GameObject::Create("Fidelity")->AddComponent<FidelityFacade>();
    f->_lowFidelityQuality = "Low";
    f->_isForceLowFidelity = c.force;
    f->_targetFrameRate = 60;
    EXPECT_TRUE(f->_pIsLowFidelity()) << "low until scored";
    f->OnStartInitialising();
    EXPECT_EQ(f->_pInitialisationState(), InitialisationState::FINISHED);
    EXPECT_EQ(f->_pDeviceScore(), c.score);
    EXPECT_EQ(f->_pIsLowFidelity(), c.low);
    EXPECT_EQ(engine::QualitySettings::GetQualityLevel(), c.quality);
    EXPECT_EQ(engine::Application::targetFrameRate(), 60);
    // The next case needs a facade that has not been scored, so the object and the engine state
    // are both replaced. The base class functions are called directly, which bypasses the
    // fixture's own SetUp; that is why the levels are set again below. The closing SetUp also
    // pairs with the TearDown that the test framework runs at the end.
    engine::DestroyImmediate(f->gameObject());
    engine::testing::EngineTest::TearDown();
    engine::testing::EngineTest::SetUp();
    engine::QualitySettings::SetLevels({{"Low"}, {"Medium"}, {"High"}}, 2);
  }
}

TEST_F(FidelityFacadeTest, QualityNamesAreFoundOrReported) {
  Device(2, 500, 128);
  auto* f = Facade();
  // No level has this name. The failure is not fatal: it is logged as an error and the level stays
  // at 2.
  f->_lowFidelityQuality = "Potato";
  f->_targetFrameRate = 45;
  f->OnStartInitialising();
  EXPECT_TRUE(log().Contains(engine::LogType::Error, "[FidelityFacade] Failed to find quality settings: Potato"));
  EXPECT_EQ(engine::QualitySettings::GetQualityLevel(), 2);
  EXPECT_EQ(engine::Application::targetFrameRate(), 45) << "the frame rate is set in every case";

  f->_lowFidelityQuality = "High";
  f->_isApplyFullLoFiQualitySettings = true;
  // Without this, messages from the first run would count in the check for an absent message.
  log().Clear();
  f->OnStartInitialising();
  EXPECT_FALSE(log().Contains("Changing quality")) << "already the current level";

  f->_lowFidelityQuality = "Medium";
  f->OnStartInitialising();
  EXPECT_TRUE(log().Contains(engine::LogType::Warning, "[FidelityFacade] Changing quality to 'Medium', including expensive changes"));
  EXPECT_EQ(engine::QualitySettings::GetQualityLevel(), 1);
}

TEST_F(FidelityFacadeTest, RunsAsAStartUpJobThroughAProxy) {
  Device(8, 4000, 1024);
  engine::GameObject* object = engine::GameObject::Create("Fidelity");
  // The object stays inactive until the proxy has its target, so the proxy never becomes active
  // without a script to run. From then on the stepped frames drive the facade, with no direct call
  // to OnStartInitialising.
  object->SetActive(false);
  auto* f = object->AddComponent<FidelityFacade>();
  auto* proxy = object->AddComponent<InitialisationProxy>();
  proxy->_targetScript = f;
  object->SetActive(true);
  StepFrames(3);
  EXPECT_EQ(f->_pInitialisationState(), InitialisationState::FINISHED);
  EXPECT_EQ(f->_pDeviceScore(), 1111);
}

TEST_F(FidelityFacadeTest, CamerasGetTheFarClipOnlyOnALowFidelityDevice) {
  Device(2, 500, 128);
  auto* camera = engine::GameObject::Create("Camera")->AddComponent<engine::Camera>();
  const float far = camera->farClipPlane();
  Facade()->_lowFidelityCameraFarClip = 40;
  Facade()->OnStartInitialising();
  Facade()->ApplyCameraSettings(camera);
  EXPECT_FLOAT_EQ(camera->farClipPlane(), 40);
  // A null camera must be accepted and ignored.
  Facade()->ApplyCameraSettings(nullptr);
  Facade()->_isForceLowFidelity = false;
  // The score of 250 is above the new threshold of 100, so the device stops being low fidelity
  // without being scored again. The comparison therefore happens when it is needed and is not
  // frozen at initialisation.
  Facade()->_lowFidelityThreshold = 100;
  camera->SetFarClipPlane(far);
  Facade()->ApplyCameraSettings(camera);
  EXPECT_FLOAT_EQ(camera->farClipPlane(), far);
}

TEST_F(FidelityFacadeTest, MaterialSwapRulesOverAHierarchy) {
  engine::Material* normal = engine::Material::Create("Unlit", "Normal");
  engine::Material* other = engine::Material::Create("Unlit", "Other");
  engine::Material* cheap = engine::Material::Create("Unlit", "Cheap");
  engine::Material* override = engine::Material::Create("Unlit", "Override");
  auto* table = VeltoEngine::LowFidelityMaterialLookUp::_pInstance();
  table->_rows = {{normal, cheap}};
  // The rows must be in place before this call. Afterwards a material without a row, or a null
  // one, looks up as null.
  table->Initialise();
  EXPECT_EQ(table->GetLowFidelityMaterial(normal), cheap);
  EXPECT_EQ(table->GetLowFidelityMaterial(other), nullptr);
  EXPECT_EQ(table->GetLowFidelityMaterial(nullptr), nullptr);

  struct Case {
    engine::Material* lowFi;
    engine::Material* specific;
    engine::Material* parentAfter;  // parent starts with `normal`
    engine::Material* childAfter;   // child starts with `other`
  };
  // A set lowFi material replaces whatever it applies to; a null one means that the table decides,
  // and a material without a row stays as it is. A set specific material limits the swap to
  // renderers that use it. In the second row only the child uses `other`, so it alone gets the
  // override; in the third only the parent uses `normal`, so it alone becomes `cheap`.
  const Case cases[] = {{override, nullptr, override, override},
                        {override, other, normal, override},
                        {nullptr, normal, cheap, other},
                        {nullptr, nullptr, cheap, other}};
  for (const Case& c : cases) {
    engine::GameObject* parent = engine::GameObject::Create("Parent");
    parent->SetActive(false);
    parent->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(normal);
    engine::GameObject* child = engine::GameObject::Create("Child");
    child->transform()->SetParent(parent->transform(), false);
    child->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(other);
    auto* swap = parent->AddComponent<VeltoEngine::LowFidelityMaterialSwap>();
    swap->_lowFiMaterial = c.lowFi;
    swap->_specificNormalMaterial = c.specific;
    swap->_affectChildren = true;
    parent->SetActive(true);  // created on a device not yet scored: low-fidelity
    EXPECT_EQ(parent->GetComponent<engine::MeshRenderer>()->sharedMaterial(), c.parentAfter);
    EXPECT_EQ(child->GetComponent<engine::MeshRenderer>()->sharedMaterial(), c.childAfter);
  }
}

TEST_F(FidelityFacadeTest, ObjectsAndComponentsSwitchOffAndTheResolutionDropsOnce) {
  FidelityFacade::_pInstance();
  engine::GameObject* hidden = engine::GameObject::Create("Fancy");
  // With no component list the whole object is switched off, and at once, because it is already
  // active when the component is added.
  hidden->AddComponent<VeltoEngine::DeactivateOnLowFidelity>();
  EXPECT_FALSE(hidden->activeSelf());

  engine::GameObject* keeper = engine::GameObject::Create("Keeper");
  keeper->SetActive(false);
  auto* renderer = keeper->AddComponent<engine::MeshRenderer>();
  // With a list, the listed components are disabled and the object itself stays active; null
  // entries are skipped. The list has to be filled while the object is inactive, or the component
  // would act on an empty list and hide the object.
  keeper->AddComponent<VeltoEngine::DeactivateOnLowFidelity>()->_components = {renderer, nullptr};
  keeper->SetActive(true);
  EXPECT_TRUE(keeper->activeSelf());
  EXPECT_FALSE(renderer->enabled());

  engine::GameObject* original = engine::GameObject::Create("Original");
  engine::GameObject* twin = engine::GameObject::Create("Twin");
  twin->SetActive(false);
  engine::GameObject* swapper = engine::GameObject::Create("Swapper");
  swapper->SetActive(false);
  auto* swap = swapper->AddComponent<VeltoEngine::SwapGameObjectOnLowFidelity>();
  swap->originalGO = original;
  swap->lowFiGO = twin;
  swapper->SetActive(true);
  EXPECT_FALSE(original->activeSelf());
  EXPECT_TRUE(twin->activeSelf());

  // The width and height both scale by 0.625, from 1920 x 1080 to 1200 x 675. The second pass adds
  // another component and must leave the size alone; scaling again would give a width of 750.
  engine::Screen::SetSizeFromWindow(1920, 1080);
  for (int i = 0; i < 2; ++i) {
    engine::GameObject::Create("Adjust")->AddComponent<VeltoEngine::VisualQualityAdjust>();
    EXPECT_EQ(engine::Screen::width(), 1200);
    EXPECT_EQ(engine::Screen::height(), 675);
  }
  EXPECT_TRUE(log().Contains(engine::LogType::Warning, "Reduced fill rate for low spec device."));
}

}  // namespace

namespace {

// The shipped fidelity job (content/templates/FidelityFacade), found by the
// singleton through its type name, scores the device at start-up.
TEST_F(FidelityFacadeTest, TheShippedFacadeRunsAsAStartUpJob) {
  // The facts are set before the singleton is first requested, so the start-up scoring sees this
  // device.
  Device(2, 500, 128);
  FidelityFacade* f = FidelityFacade::_pInstance();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->_lowFidelityQuality, "Low");
  StepFrames(3);
  EXPECT_EQ(f->_pInitialisationState(), InitialisationState::FINISHED);
  EXPECT_TRUE(f->_pIsLowFidelity());
  EXPECT_EQ(engine::QualitySettings::GetQualityLevel(), 0);
  EXPECT_EQ(engine::Application::targetFrameRate(), 60);
  EXPECT_EQ(log().Count(engine::LogType::Error), 0u);
}

}  // namespace
