#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/core/Object.h"
#include "engine/math/Math.h"
#include "engine/reflect/TypeInfo.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"

namespace engine {

// One named shader input held by a material.
struct MaterialProperty {
  std::string name;
  std::variant<float, Vector4, Matrix4x4, Ref<Texture>> value;
};

// A shader with its inputs. Renderers share a material unless they ask for
// their own copy (Renderer::material()).
class Material final : public Object {
  ENGINE_TYPE(Material, Object)

 public:
  Material() { Touch(); }

  // A new material owned by the engine; a missing shader falls back to
  // "Standard". The colour starts white, the texture offset 0 and scale 1.
  static Material* Create(Shader* shader, std::string name = "Material");
  static Material* Create(std::string_view shaderName, std::string name = "Material");
  // A copy of every property (same name unless given).
  static Material* CreateCopy(const Material& source, std::string name = "");
  // The shared white "Standard" material of new primitives.
  static Material* Default();
  // The shared white "Unlit/Color" material (lines without a material).
  static Material* DefaultUnlit();

  Shader* shader() const { return _shader.Get(); }
  void SetShader(Shader* shader);
  int renderQueue() const;
  void SetRenderQueue(int queue);  // -1: the shader's
  int passCount() const { return 1; }

  // "_Color".
  Color color() const { return GetColor("_Color"); }
  void SetColor(const Color& c) { SetColor("_Color", c); }
  // "_MainTex" and its offset and scale ("_MainTex_ST").
  Texture* mainTexture() const { return GetTexture("_MainTex"); }
  void SetMainTexture(Texture* texture) { SetTexture("_MainTex", texture); }
  Vector2 mainTextureOffset() const { return GetTextureOffset("_MainTex"); }
  void SetMainTextureOffset(const Vector2& offset) { SetTextureOffset("_MainTex", offset); }
  Vector2 mainTextureScale() const { return GetTextureScale("_MainTex"); }
  void SetMainTextureScale(const Vector2& scale) { SetTextureScale("_MainTex", scale); }

  void SetFloat(std::string_view name, float value);
  float GetFloat(std::string_view name) const;  // 0 when absent
  void SetInt(std::string_view name, int value) { SetFloat(name, static_cast<float>(value)); }
  void SetVector(std::string_view name, const Vector4& value);
  Vector4 GetVector(std::string_view name) const;
  void SetColor(std::string_view name, const Color& c) { SetVector(name, Vector4(c.r, c.g, c.b, c.a)); }
  Color GetColor(std::string_view name) const;
  void SetMatrix(std::string_view name, const Matrix4x4& value);
  void SetTexture(std::string_view name, Texture* texture);
  Texture* GetTexture(std::string_view name) const;
  void SetTextureOffset(std::string_view textureName, const Vector2& offset);
  Vector2 GetTextureOffset(std::string_view textureName) const;
  void SetTextureScale(std::string_view textureName, const Vector2& scale);
  Vector2 GetTextureScale(std::string_view textureName) const;
  bool HasProperty(std::string_view name) const { return Find(name) != nullptr; }

  // The shader and every texture property.
  void CollectAssetReferences(std::vector<ObjectHandle>& out) const override;

  const std::vector<MaterialProperty>& properties() const { return _properties; }
  // Moves with every change, to a number no other material has had, so the
  // renderer can tell a changed or a different material from the last one.
  uint64_t version() const { return _version; }

 private:
  const MaterialProperty* Find(std::string_view name) const;
  MaterialProperty& Slot(std::string_view name);
  void Touch();

  Ref<Shader> _shader;
  int _renderQueue = -1;
  std::vector<MaterialProperty> _properties;
  uint64_t _version = 0;
};

}  // namespace engine
