/*
 * Keeps a shader together with a list of named values and stamps each change with a fresh version
 * number. The typed setters go through Slot, which finds or adds the property and moves the
 * version, while the getters go through Find and give a default when the name is absent. Texture
 * offset and scale share one vector property whose name derives from the texture's. The two
 * default materials sit in static slots, created on demand and emptied by the static reset.
 */
#include "engine/render/Material.h"

#include "engine/core/Log.h"
#include "engine/core/StaticReset.h"

namespace engine {

ENGINE_REGISTER_TYPE(Material) {}

namespace {
// "_MainTex" becomes "_MainTex_ST", the vector holding scale in x, y and offset in z, w.
std::string StName(std::string_view textureName) { return std::string(textureName) + "_ST"; }

Ref<Material>& DefaultSlot() {
  static Ref<Material> slot;
  return slot;
}
Ref<Material>& DefaultUnlitSlot() {
  static Ref<Material> slot;
  return slot;
}

// One counter serves all materials, so two of them cannot show the same number. The first value is
// 1, leaving 0 for a version that was never set.
uint64_t NextMaterialVersion() {
  static uint64_t next = 0;
  return ++next;
}
}  // namespace

ENGINE_STATIC_RESET("Material.Default", [] {
  DefaultSlot().Reset();
  DefaultUnlitSlot().Reset();
});

void Material::Touch() { _version = NextMaterialVersion(); }

Material* Material::Create(Shader* shader, std::string name) {
  Material* m = ObjectTable::Create<Material>();
  m->SetName(std::move(name));
  m->SetShader(shader);
  m->SetColor(Color::White());
  m->SetVector("_MainTex_ST", Vector4(1, 1, 0, 0));
  return m;
}

Material* Material::Create(std::string_view shaderName, std::string name) {
  Shader* shader = Shader::Find(shaderName);
  // Only warns: the null shader goes on to SetShader, which puts "Standard" in its place.
  if (!shader) Log::Warning("[Material] No shader \"" + std::string(shaderName) + "\"; using \"Standard\"");
  return Create(shader, std::move(name));
}

Material* Material::CreateCopy(const Material& source, std::string name) {
  Material* m = ObjectTable::Create<Material>();
  m->SetName(name.empty() ? source.GetName() : std::move(name));
  m->_shader = source._shader;
  // Copies the raw setting, not the resolved queue, so a copy of a material at -1 keeps following
  // its shader.
  m->_renderQueue = source._renderQueue;
  m->_properties = source._properties;
  // Takes a number of its own; sharing the source's version would make the two materials look
  // identical to the renderer.
  m->Touch();
  return m;
}

Material* Material::Default() {
  // Created again on the next call after the static reset has emptied the slot.
  if (!DefaultSlot()) DefaultSlot() = Create(Shader::Find("Standard"), "Default-Material");
  return DefaultSlot().Get();
}

Material* Material::DefaultUnlit() {
  if (!DefaultUnlitSlot()) DefaultUnlitSlot() = Create(Shader::Find("Unlit/Color"), "Default-Line");
  return DefaultUnlitSlot().Get();
}

void Material::SetShader(Shader* shader) {
  _shader = shader ? shader : Shader::Find("Standard");
  Touch();
}

int Material::renderQueue() const {
  if (_renderQueue >= 0) return _renderQueue;
  const Shader* s = shader();
  // The shader can still be null here if the lookup of "Standard" found nothing, hence the fixed
  // queue.
  return s ? s->renderQueue() : 2000;
}

void Material::SetRenderQueue(int queue) {
  _renderQueue = queue;
  Touch();
}

const MaterialProperty* Material::Find(std::string_view name) const {
  for (const MaterialProperty& p : _properties)
    if (p.name == name) return &p;
  return nullptr;
}

// Moves the version before the caller writes, so setting an equal value counts as a change too. A
// new property starts as float 0 and takes the type of whatever is assigned. Use the reference at
// once: adding another property may move the list.
MaterialProperty& Material::Slot(std::string_view name) {
  Touch();
  for (MaterialProperty& p : _properties)
    if (p.name == name) return p;
  _properties.push_back({std::string(name), 0.0f});
  return _properties.back();
}

void Material::SetFloat(std::string_view name, float value) { Slot(name).value = value; }

float Material::GetFloat(std::string_view name) const {
  const MaterialProperty* p = Find(name);
  if (!p) return 0.0f;
  if (const float* f = std::get_if<float>(&p->value)) return *f;
  // A vector read as a float gives its x, so (3, 1, 0, 0) reads as 3. GetVector does the reverse,
  // turning 0.5 into (0.5, 0, 0, 0); matrices and textures read as zero in both.
  if (const Vector4* v = std::get_if<Vector4>(&p->value)) return v->x;
  return 0.0f;
}

void Material::SetVector(std::string_view name, const Vector4& value) { Slot(name).value = value; }

Vector4 Material::GetVector(std::string_view name) const {
  const MaterialProperty* p = Find(name);
  if (!p) return Vector4(0);
  if (const Vector4* v = std::get_if<Vector4>(&p->value)) return *v;
  if (const float* f = std::get_if<float>(&p->value)) return Vector4(*f, 0, 0, 0);
  return Vector4(0);
}

Color Material::GetColor(std::string_view name) const {
  const Vector4 v = GetVector(name);
  return {v.x, v.y, v.z, v.w};
}

void Material::SetMatrix(std::string_view name, const Matrix4x4& value) { Slot(name).value = value; }

void Material::SetTexture(std::string_view name, Texture* texture) { Slot(name).value = Ref<Texture>(texture); }

void Material::CollectAssetReferences(std::vector<ObjectHandle>& out) const {
  out.push_back(_shader.Handle());
  for (const MaterialProperty& p : _properties)
    if (const Ref<Texture>* texture = std::get_if<Ref<Texture>>(&p.value)) out.push_back(texture->Handle());
}

// A property of another type gives nullptr, the same as a missing one.
Texture* Material::GetTexture(std::string_view name) const {
  const MaterialProperty* p = Find(name);
  if (!p) return nullptr;
  if (const Ref<Texture>* t = std::get_if<Ref<Texture>>(&p->value)) return t->Get();
  return nullptr;
}

void Material::SetTextureOffset(std::string_view textureName, const Vector2& offset) {
  // Starts from scale 1 and offset 0 when nothing is stored, so offset (0.5, 0.25) alone yields
  // (1, 1, 0.5, 0.25) and not a zero scale.
  Vector4 st = HasProperty(StName(textureName)) ? GetVector(StName(textureName)) : Vector4(1, 1, 0, 0);
  st.z = offset.x;
  st.w = offset.y;
  SetVector(StName(textureName), st);
}

Vector2 Material::GetTextureOffset(std::string_view textureName) const {
  if (!HasProperty(StName(textureName))) return Vector2(0);
  const Vector4 st = GetVector(StName(textureName));
  return {st.z, st.w};
}

void Material::SetTextureScale(std::string_view textureName, const Vector2& scale) {
  // Reads the stored vector first so that an offset set earlier survives the new scale.
  Vector4 st = HasProperty(StName(textureName)) ? GetVector(StName(textureName)) : Vector4(1, 1, 0, 0);
  st.x = scale.x;
  st.y = scale.y;
  SetVector(StName(textureName), st);
}

Vector2 Material::GetTextureScale(std::string_view textureName) const {
  // A missing property means unscaled, so the answer is 1 here, where the offset getter gives 0.
  if (!HasProperty(StName(textureName))) return Vector2(1);
  const Vector4 st = GetVector(StName(textureName));
  return {st.x, st.y};
}

}  // namespace engine
