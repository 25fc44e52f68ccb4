#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshPrimitives.h"
#include "engine/render/MeshRenderer.h"
#include "engine/testing/EngineTest.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderSystem.h"
#include "shell/fidelity/DeviceAnalyser.h"
#include "shell/fidelity/FidelityFacade.h"
#include "shell/fidelity/SSAO_GI_VIBRANCE.h"
#include "tests/engine/RenderGlSupport.h"

namespace {

using VeltoEngine::SSAO_GI_VIBRANCE;

// Stands in for the game's forklift: the effect looks for a registered
// type of this name.
class ForkLift : public engine::Behaviour {
  ENGINE_TYPE(ForkLift, engine::Behaviour)
};
ENGINE_REGISTER_TYPE(ForkLift) {}

class AmbientOcclusionEffectTest : public engine::testing::EngineTest {
 protected:
  SSAO_GI_VIBRANCE* AddTo(engine::Camera* camera) { return camera->gameObject()->AddComponent<SSAO_GI_VIBRANCE>(); }
  engine::Camera* MakeCamera() { return engine::GameObject::Create("Main Camera")->AddComponent<engine::Camera>(); }
};

TEST_F(AmbientOcclusionEffectTest, DefaultsReachTheShaderEveryFrame) {
  engine::Camera* camera = MakeCamera();
  SSAO_GI_VIBRANCE* effect = AddTo(camera);
  ASSERT_NE(effect->material.Get(), nullptr);
  EXPECT_TRUE(effect->isInit);
  EXPECT_EQ(camera->depthTextureMode(), engine::EDepthTextureMode::DEPTH);
  effect->OnRenderImage(nullptr, nullptr);
  engine::Material* m = effect->material.Get();
  EXPECT_FLOAT_EQ(m->GetFloat("intensity"), 0.718f * 0.9301f);
  EXPECT_NEAR(m->GetFloat("intensity"), 0.6678118f, 1e-6);
  EXPECT_FLOAT_EQ(m->GetFloat("spread"), 0.0081f);
  EXPECT_FLOAT_EQ(m->GetFloat("cutoff"), 0.226f);
  EXPECT_FLOAT_EQ(m->GetFloat("threshold"), 0.182f);
  EXPECT_EQ(m->GetVector("offset"), engine::Vector4(0.006f, 0.01f, 0, 0));
  EXPECT_FLOAT_EQ(m->GetFloat("vignetteAmount"), 0.0f);
}

TEST_F(AmbientOcclusionEffectTest, VignetteFollowsForkliftsAtEnablingAndDisablingDropsTheMaterial) {
  engine::GameObject* forklift = engine::GameObject::Create("Forklift");
  forklift->AddComponent<ForkLift>();
  SSAO_GI_VIBRANCE* effect = AddTo(MakeCamera());
  StepFrame();
  effect->OnRenderImage(nullptr, nullptr);
  EXPECT_FLOAT_EQ(effect->material->GetFloat("vignetteAmount"), 1.0f);

  engine::Material* first = effect->material.Get();
  engine::DestroyImmediate(forklift);
  effect->SetEnabled(false);
  EXPECT_FALSE(engine::IsPresent(first));
  EXPECT_FALSE(effect->isInit);
  effect->SetEnabled(true);
  ASSERT_NE(effect->material.Get(), nullptr);
  EXPECT_NE(effect->material.Get(), first);
  EXPECT_FLOAT_EQ(effect->vignette, 0.0f) << "recomputed at enabling";
}

// The effect on a real window: a box on a floor, seen from above at an
// angle, drawn with and without the effect.
class AmbientOcclusionScreenshotTest : public engine::testing::GlWindowTest {
 protected:
  engine::Camera* Scene() {
    auto* camera = engine::GameObject::Create("Main Camera")->AddComponent<engine::Camera>();
    camera->SetClearFlags(engine::ECameraClearFlags::SOLID_COLOR);
    camera->SetBackgroundColor(engine::Color(0.5f, 0.5f, 0.5f, 1));
    camera->transform()->SetPosition({0, 5, -5});
    camera->transform()->LookAt({0, 0, 0});
    engine::GameObject* floor = engine::CreatePrimitive(engine::EPrimitiveType::PLANE);
    floor->transform()->SetLocalScale({4, 1, 4});
    engine::GameObject* box = engine::CreatePrimitive(engine::EPrimitiveType::CUBE);
    box->transform()->SetPosition({0, 0.5f, 0});
    for (engine::GameObject* go : {floor, box}) {
      auto* r = go->GetComponent<engine::MeshRenderer>();
      r->SetSharedMaterial(engine::Material::Create("Unlit/Color"));
      r->sharedMaterial()->SetColor(engine::Color(0.8f, 0.8f, 0.8f, 1));
    }
    return camera;
  }
  static int Brightness(const engine::Image& image, int x, int y) {
    const uint8_t* p = image.At(x, y);
    return p[0] + p[1] + p[2];
  }
  // The floor just in front of the box's base: the crease. The floor is a
  // flat colour, so without the effect it is one value across the screen.
  static int DarkestBelowCentre(const engine::Image& image) {
    int darkest = 1000;
    for (int y = HEIGHT / 4; y < HEIGHT / 2; ++y) darkest = std::min(darkest, Brightness(image, WIDTH / 2, y));
    return darkest;
  }
};

TEST_F(AmbientOcclusionScreenshotTest, CreasesAndCornersAreDarkerWithTheEffect) {
  engine::GameObject::Create("Forklift")->AddComponent<ForkLift>();
  engine::Camera* camera = Scene();
  const engine::Image plain = RenderFrame();
  camera->gameObject()->AddComponent<SSAO_GI_VIBRANCE>();
  StepFrame();
  const engine::Image shaded = RenderFrame();

  const int corners[][2] = {{2, 2}, {WIDTH - 3, 2}, {2, HEIGHT - 3}, {WIDTH - 3, HEIGHT - 3}};
  for (const auto& c : corners) {
    SCOPED_TRACE(testing::Message() << c[0] << "," << c[1]);
    EXPECT_LT(Brightness(shaded, c[0], c[1]), Brightness(plain, c[0], c[1]) * 0.8);
  }
  EXPECT_LT(DarkestBelowCentre(shaded), DarkestBelowCentre(plain) - 30) << "the crease at the box's base";
  const int x = WIDTH / 2, y = HEIGHT / 2 + 4;  // the box's top face, open to the sky
  EXPECT_NEAR(Brightness(shaded, x, y), Brightness(plain, x, y), 12);

  // Switched off and on again: plain frames while off, shaded ones after.
  auto* effect = camera->gameObject()->GetComponent<SSAO_GI_VIBRANCE>();
  effect->SetEnabled(false);
  const engine::Image off = RenderFrame();
  EXPECT_EQ(Brightness(off, 2, 2), Brightness(plain, 2, 2));
  effect->SetEnabled(true);
  RenderFrame();
  const engine::Image again = RenderFrame();
  EXPECT_EQ(Brightness(again, 2, 2), Brightness(shaded, 2, 2));
}

TEST_F(AmbientOcclusionScreenshotTest, WithoutForkliftsTheCornersKeepTheirLevel) {
  engine::Camera* camera = Scene();
  const engine::Image plain = RenderFrame();
  camera->gameObject()->AddComponent<SSAO_GI_VIBRANCE>();
  StepFrame();
  const engine::Image shaded = RenderFrame();
  EXPECT_NEAR(Brightness(shaded, 2, 2), Brightness(plain, 2, 2), 6);
  EXPECT_LT(DarkestBelowCentre(shaded), DarkestBelowCentre(plain) - 30);
}

// A box in front of a wall, seen straight on: the wall is far enough behind
// the box that nothing on it is in the box's shade. Box and wall are flat
// greys of their own, so a pixel's colour in the plain frame says which it
// belongs to.
class AmbientOcclusionSilhouetteTest : public AmbientOcclusionScreenshotTest {
 protected:
  static constexpr int WALL = 3 * 204;  // brightness of 0.8 grey
  engine::Camera* WallScene(float gap) {
    auto* camera = engine::GameObject::Create("Main Camera")->AddComponent<engine::Camera>();
    camera->SetClearFlags(engine::ECameraClearFlags::SOLID_COLOR);
    camera->SetBackgroundColor(engine::Color(0.5f, 0.5f, 0.5f, 1));
    camera->transform()->SetPosition({0, 0, -8});
    camera->transform()->LookAt({0, 0, 0});
    engine::GameObject* wall = engine::CreatePrimitive(engine::EPrimitiveType::QUAD);
    wall->transform()->SetPosition({0, 0, 0.5f + gap});
    wall->transform()->SetLocalScale({40, 40, 1});
    engine::GameObject* box = engine::CreatePrimitive(engine::EPrimitiveType::CUBE);
    box->transform()->SetPosition({0, 0, 0});
    box->transform()->SetEulerAngles({20, 35, 0});
    const std::pair<engine::GameObject*, float> greys[] = {{wall, 0.8f}, {box, 0.4f}};
    for (const auto& [go, grey] : greys) {
      auto* r = go->GetComponent<engine::MeshRenderer>();
      r->SetSharedMaterial(engine::Material::Create("Unlit/Color"));
      r->sharedMaterial()->SetColor(engine::Color(grey, grey, grey, 1));
    }
    return camera;
  }
  // The wall pixels within `reach` pixels of the box's outline (in the plain
  // frame), and the darkest of them in `shaded`.
  static int DarkestWallNearTheOutline(const engine::Image& plain, const engine::Image& shaded, int reach,
                                       int& count) {
    int darkest = 1000;
    count = 0;
    for (int y = reach; y < HEIGHT - reach; ++y)
      for (int x = reach; x < WIDTH - reach; ++x) {
        if (Brightness(plain, x, y) != WALL) continue;
        bool nearBox = false;
        for (int dy = -reach; dy <= reach && !nearBox; dy += 2)
          for (int dx = -reach; dx <= reach && !nearBox; dx += 2)
            nearBox = Brightness(plain, x + dx, y + dy) < WALL - 100;
        if (!nearBox) continue;
        ++count;
        darkest = std::min(darkest, Brightness(shaded, x, y));
      }
    return darkest;
  }
};

TEST_F(AmbientOcclusionSilhouetteTest, AnOutlineAgainstAFarWallGetsNoHalo) {
  engine::Camera* camera = WallScene(2.0f);
  const engine::Image plain = RenderFrame();
  camera->gameObject()->AddComponent<SSAO_GI_VIBRANCE>();
  StepFrame();
  const engine::Image shaded = RenderFrame();
  int count = 0;
  const int darkest = DarkestWallNearTheOutline(plain, shaded, 12, count);
  ASSERT_GT(count, 200) << "the wall shows around the box";
  EXPECT_GE(darkest, WALL - 6) << "a dark rim on the wall around the box";
  // The box's own faces, convex edges and all, keep their grey.
  const int x = WIDTH / 2, y = HEIGHT / 2;
  EXPECT_NEAR(Brightness(shaded, x, y), Brightness(plain, x, y), 6);
}

TEST_F(AmbientOcclusionSilhouetteTest, ABoxAgainstTheWallShadesTheWallWhereTheyMeet) {
  // The box's back corner touches the wall: the wall darkens around it.
  engine::Camera* camera = WallScene(-0.2f);
  const engine::Image plain = RenderFrame();
  camera->gameObject()->AddComponent<SSAO_GI_VIBRANCE>();
  StepFrame();
  const engine::Image shaded = RenderFrame();
  int count = 0;
  const int darkest = DarkestWallNearTheOutline(plain, shaded, 6, count);
  ASSERT_GT(count, 100);
  EXPECT_LT(darkest, WALL - 40);
}

// On this machine's software renderer the device score puts the device in
// the lowest class, the facade switches to the quality level without
// ambient occlusion, and the camera draws as if the effect were not there.
TEST_F(AmbientOcclusionScreenshotTest, ASoftwareRendererIsScoredLowAndItsQualityLevelSwitchesTheEffectOff) {
  const std::string renderer = engine::RenderSystem::Backend().deviceInfo().name;
  if (!VeltoEngine::DeviceAnalyser::IsSoftwareRenderer(renderer))
    GTEST_SKIP() << "the display draws with " << renderer << ", not a software renderer";
  engine::Camera* camera = Scene();
  const engine::Image plain = RenderFrame();
  auto* effect = camera->gameObject()->AddComponent<SSAO_GI_VIBRANCE>();
  StepFrame();
  ASSERT_EQ(camera->activePostEffect(), effect) << "the effect draws at the starting quality level";

  auto* facade = engine::GameObject::Create("Fidelity")->AddComponent<VeltoEngine::FidelityFacade>();
  facade->_lowFidelityQuality = "Low";
  facade->OnStartInitialising();
  EXPECT_LE(facade->_pDeviceScore(), 250) << renderer;
  EXPECT_TRUE(facade->_pIsLowFidelity());
  EXPECT_EQ(engine::QualitySettings::current().name, "Low");
  EXPECT_EQ(camera->activePostEffect(), nullptr);
  EXPECT_TRUE(effect->isActiveAndEnabled()) << "the component itself stays";
  const engine::Image low = RenderFrame();
  EXPECT_EQ(low.rgba, plain.rgba) << "the frame is drawn as without the effect";
}

}  // namespace
