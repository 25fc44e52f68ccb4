#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshPrimitives.h"
#include "engine/render/MeshRenderer.h"
#include "engine/testing/EngineTest.h"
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

}  // namespace
