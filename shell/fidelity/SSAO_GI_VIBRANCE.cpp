/*
 * Draws ambient occlusion over the camera's finished frame with two materials that live from Init
 * to OnDisable. Init runs from both OnEnable and Start: the first successful run creates the
 * materials, and later ones only refresh the vignette. Each frame then sets the parameters, draws
 * the occlusion into a temporary texture and combines that with the source. If a shader is
 * missing, the frame is still delivered, with less or none of the effect.
 */
#include "shell/fidelity/SSAO_GI_VIBRANCE.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/reflect/TypeInfo.h"
#include "engine/render/Camera.h"
#include "engine/render/AmbientOcclusionShader.h"
#include "engine/render/Graphics.h"
#include "engine/render/Material.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Shader.h"

namespace VeltoEngine {

ENGINE_REGISTER_TYPE(SSAO_GI_VIBRANCE) {
  t.Field("intensity", &SSAO_GI_VIBRANCE::intensity);
  t.Field("spread", &SSAO_GI_VIBRANCE::spread);
  t.Field("offset", &SSAO_GI_VIBRANCE::offset);
  t.Field("cutoff", &SSAO_GI_VIBRANCE::cutoff);
  t.Field("threshold", &SSAO_GI_VIBRANCE::threshold);
  t.Field("vignette", &SSAO_GI_VIBRANCE::vignette);
  t.Field("shader", &SSAO_GI_VIBRANCE::shader);
}

namespace {
// Walks every Behaviour that is found, so it belongs in Init and not in the per-frame path. If no
// type is registered under the name, the walk is skipped.
bool AnyForkliftExists() {
  const engine::TypeInfo* forklift = engine::TypeRegistry::Get().Find(SSAO_GI_VIBRANCE::VIGNETTE_TYPE_NAME);
  if (!forklift) return false;
  for (engine::Behaviour* b : engine::FindObjectsOfType<engine::Behaviour>())
    if (const engine::TypeInfo* type = b->GetTypeInfo(); type && type->IsSubclassOf(forklift)) return true;
  return false;
}
}  // namespace

void SSAO_GI_VIBRANCE::Init() {
  // Stands before the isInit check on purpose: the call from Start can then notice a forklift that
  // was created after OnEnable. It also overwrites any value set in the field before.
  vignette = AnyForkliftExists() ? 1.0f : 0.0f;
  if (isInit) return;
  engine::Shader* found = engine::Shader::Find(SHADER_NAME);
  if (engine::Camera* cam = camera()) cam->SetDepthTextureMode(engine::EDepthTextureMode::DEPTH);
  // isInit stays false here, so the next Init tries again; until then OnRenderImage copies the
  // frame unchanged.
  if (!found) {
    engine::Log::Error(std::string("[SSAO_GI_VIBRANCE] Init: no shader named ") + SHADER_NAME);
    return;
  }
  material = engine::Material::Create(found, SHADER_NAME);
  // A missing occlusion shader does not stop set-up. The main material still draws, without an
  // occlusion texture, and the shader is not sought again until the component has been disabled
  // and enabled.
  if (engine::Shader* pass = engine::Shader::Find(engine::AMBIENT_OCCLUSION_PASS_SHADER_NAME))
    _occlusionMaterial = engine::Material::Create(pass, engine::AMBIENT_OCCLUSION_PASS_SHADER_NAME);
  else
    engine::Log::Error(std::string("[SSAO_GI_VIBRANCE] Init: no shader named ") +
                       engine::AMBIENT_OCCLUSION_PASS_SHADER_NAME);
  isInit = true;
}

void SSAO_GI_VIBRANCE::OnEnable() { Init(); }
void SSAO_GI_VIBRANCE::Start() { Init(); }

engine::Material* SSAO_GI_VIBRANCE::occlusionMaterial() const { return _occlusionMaterial.Get(); }

bool SSAO_GI_VIBRANCE::WantsFrame() const { return engine::QualitySettings::current().ambientOcclusion; }

void SSAO_GI_VIBRANCE::OnDisable() {
  if (engine::Material* m = material.Get()) engine::DestroyImmediate(m);
  material.Reset();
  if (engine::Material* m = _occlusionMaterial.Get()) engine::DestroyImmediate(m);
  _occlusionMaterial.Reset();
  // Without this, enabling again would return early from Init and leave both materials empty.
  isInit = false;
}

void SSAO_GI_VIBRANCE::OnRenderImage(engine::RenderTexture* source, engine::RenderTexture* destination) {
  engine::Material* m = material.Get();
  // The destination must be written even without the effect, or the frame would not reach it.
  if (!m) {
    engine::Graphics::Blit(source, destination);
    return;
  }
  // The default intensity gives 0.718 * 0.9301, about 0.668.
  m->SetFloat(INTENSITY, intensity * INTENSITY_SCALE);
  m->SetFloat(SPREAD, spread);
  m->SetFloat(CUTOUT, cutoff);
  m->SetFloat(THRESHOLD, threshold);
  m->SetVector(OFFSET, engine::Vector4(offset.x, offset.y, 0, 0));
  m->SetFloat(VIGNETTE, vignette);
  engine::Material* pass = _occlusionMaterial.Get();
  // Without a source there is no size for the half-size texture, and without the pass nothing can
  // fill it. The texture slot is cleared so that no earlier texture is used.
  if (!source || !pass) {
    m->SetTexture(engine::AMBIENT_OCCLUSION_TEXTURE, nullptr);
    engine::Graphics::Blit(source, destination, m);
    return;
  }
  // The occlusion pass reads the same parameters.
  pass->SetFloat(SPREAD, spread);
  pass->SetFloat(CUTOUT, cutoff);
  pass->SetFloat(THRESHOLD, threshold);
  pass->SetVector(OFFSET, engine::Vector4(offset.x, offset.y, 0, 0));
  // Adding 1 rounds odd sizes up: a width of 1919 gives 960, and a width of 1 gives 1 where plain
  // halving would give 0.
  engine::RenderTexture* occlusion =
      engine::RenderTexture::GetTemporary((source->width() + 1) / 2, (source->height() + 1) / 2, false);
  // Intensity and vignette are not set on this pass; only the final draw receives them.
  engine::Graphics::Blit(source, occlusion, pass);
  m->SetTexture(engine::AMBIENT_OCCLUSION_TEXTURE, occlusion);
  engine::Graphics::Blit(source, destination, m);
  // Unbound before the release, so the material does not keep pointing at a texture that has been
  // given back.
  m->SetTexture(engine::AMBIENT_OCCLUSION_TEXTURE, nullptr);
  engine::RenderTexture::ReleaseTemporary(occlusion);
}

}  // namespace VeltoEngine
