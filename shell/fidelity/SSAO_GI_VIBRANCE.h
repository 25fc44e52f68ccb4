#pragma once

#include "engine/math/Math.h"
#include "engine/render/PostEffect.h"

namespace engine {
class Material;
class Shader;
}  // namespace engine

namespace VeltoEngine {

// The camera's ambient-occlusion image effect: after the camera renders,
// the frame is drawn once more through a material of the shader
// "Hidden/SSAO_GI_VIBRANCE", which reads the camera's depth texture, with
// six parameters set every frame. The occlusion that material darkens by is
// drawn first at half the frame's size through a second material (the
// engine's occlusion pass), which costs a quarter of the pixels. At a
// quality level without ambient occlusion the camera skips the effect. The vignette is on when a forklift exists
// in the loaded scenes at the last enabling or first frame (found by its
// registered type name, so this layer needs no gameplay code).
class SSAO_GI_VIBRANCE final : public engine::PostEffect {
  ENGINE_TYPE(SSAO_GI_VIBRANCE, engine::PostEffect)

 public:
  static constexpr const char* SHADER_NAME = "Hidden/SSAO_GI_VIBRANCE";
  static constexpr const char* INTENSITY = "intensity";
  static constexpr const char* SPREAD = "spread";
  static constexpr const char* CUTOUT = "cutoff";
  static constexpr const char* THRESHOLD = "threshold";
  static constexpr const char* OFFSET = "offset";
  static constexpr const char* VIGNETTE = "vignetteAmount";
  // The registered type whose presence turns the vignette on.
  static constexpr const char* VIGNETTE_TYPE_NAME = "ForkLift";
  static constexpr float INTENSITY_SCALE = 0.9301f;

  float intensity = 0.718f;
  float spread = 0.0081f;
  engine::Vector2 offset{0.006f, 0.01f};
  float cutoff = 0.226f;
  float threshold = 0.182f;
  float vignette = 0;
  engine::Ref<engine::Shader> shader;
  engine::Ref<engine::Material> material;
  bool isInit = false;

  // The half-size occlusion pass's material; made and destroyed with `material`.
  engine::Material* occlusionMaterial() const;

  bool WantsFrame() const override;
  void OnEnable() override;
  void Start() override;
  void OnDisable() override;
  void OnRenderImage(engine::RenderTexture* source, engine::RenderTexture* destination) override;

 private:
  void Init();

  engine::Ref<engine::Material> _occlusionMaterial;
};

}  // namespace VeltoEngine
