/*
 * Lists, counts and sizes live objects by testing their class with dynamic_cast while walking the
 * object table, so assets need not be counted ahead of time. The release of unused assets works
 * like mark and sweep. One walk sets aside the assets that can be loaded again and gathers the
 * references held by everything else, both from registered fields and from the objects' own
 * answers. Then each asset set aside that no gathered handle names is destroyed.
 */
#include "engine/content/LoadedAssets.h"

#include <unordered_set>

#include "engine/audio/AudioClip.h"
#include "engine/core/GameObject.h"
#include "engine/core/Lifecycle.h"
#include "engine/reflect/TypeInfo.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"

namespace engine {

namespace {

// Subclasses count as their base kind: a RenderTexture is listed under TEXTURE. A null object is
// of no kind.
bool IsOfKind(const Object* o, EAssetKind kind) {
  switch (kind) {
    case EAssetKind::TEXTURE: return dynamic_cast<const Texture*>(o) != nullptr;
    case EAssetKind::SHADER: return dynamic_cast<const Shader*>(o) != nullptr;
    case EAssetKind::AUDIO_CLIP: return dynamic_cast<const AudioClip*>(o) != nullptr;
    case EAssetKind::MESH: return dynamic_cast<const Mesh*>(o) != nullptr;
    case EAssetKind::MATERIAL: return dynamic_cast<const Material*>(o) != nullptr;
  }
  return false;
}

// Packs both halves of a handle into one number: index 3, generation 2 gives 0x300000002. The
// generation is part of it so that an old handle to a reused slot does not pass for the object
// there now.
uint64_t Key(ObjectHandle h) { return (static_cast<uint64_t>(h.index) << 32) | h.generation; }

// What the engine can make again after releasing it.
bool IsReloadable(const Object* o) {
  if (const auto* clip = dynamic_cast<const AudioClip*>(o)) return clip->isLoadedByName();
  if (const auto* shader = dynamic_cast<const Shader*>(o)) {
    for (const std::string& name : Shader::RegisteredNames())
      if (name == shader->GetName()) return true;
  }
  return false;
}

// Adds the references held in a value of `type` at `address`.
void CollectFromValue(const TypeDesc& type, const void* address, std::vector<ObjectHandle>& out);

void CollectFromMembers(const TypeInfo& info, const void* owner, bool ownerIsObject, std::vector<ObjectHandle>& out) {
  for (const FieldInfo* field : info.AllFields()) {
    if (!field->IsField() || !field->type) continue;
    const void* at = nullptr;
    if (ownerIsObject) {
      at = field->Address(static_cast<const Object*>(owner));
    } else {
      // A struct's field address is worked out from the type that declares the field, which may be
      // a base, so the owner is moved to that base first. The const_cast only suits UpcastTo's
      // signature; the value is just read.
      void* base = info.UpcastTo(const_cast<void*>(owner), *field->declaringType);
      at = field->Address(base);
    }
    if (at) CollectFromValue(*field->type, at, out);
  }
}

void CollectFromValue(const TypeDesc& type, const void* address, std::vector<ObjectHandle>& out) {
  switch (type.kind) {
    case TypeKind::ObjectRef: out.push_back(type.refGet(address)); return;
    case TypeKind::List:
    case TypeKind::Array: {
      const TypeDesc& element = *type.element;
      // Lists of plain values, such as ten thousand floats, hold no references and are left
      // without visiting each element. Sequences pass, since a list of lists may still end in
      // references.
      if (!element.IsSequence() && element.kind != TypeKind::ObjectRef && element.kind != TypeKind::Struct) return;
      const size_t n = type.Count(address);
      for (size_t i = 0; i < n; ++i) CollectFromValue(element, type.At(address, i), out);
      return;
    }
    case TypeKind::Struct:
      if (const TypeInfo* info = type.Info()) CollectFromMembers(*info, address, false, out);
      return;
    default: return;
  }
}

}  // namespace

const char* LoadedAssets::KindName(EAssetKind kind) {
  switch (kind) {
    case EAssetKind::TEXTURE: return "Texture";
    case EAssetKind::SHADER: return "Shader";
    case EAssetKind::AUDIO_CLIP: return "AudioClip";
    case EAssetKind::MESH: return "Mesh";
    case EAssetKind::MATERIAL: return "Material";
  }
  return "";
}

std::vector<Object*> LoadedAssets::OfKind(EAssetKind kind) {
  std::vector<Object*> out;
  ObjectTable::Get().ForEachLive([&](Object* o) {
    if (IsOfKind(o, kind)) out.push_back(o);
  });
  return out;
}

int64_t LoadedAssets::MemorySize(const Object* asset) {
  if (const auto* texture = dynamic_cast<const Texture*>(asset)) return static_cast<int64_t>(texture->memorySize());
  if (const auto* mesh = dynamic_cast<const Mesh*>(asset)) return static_cast<int64_t>(mesh->memorySize());
  // Counts decoded samples: 1000 floats of 4 bytes make 4000 bytes.
  if (const auto* clip = dynamic_cast<const AudioClip*>(asset))
    return static_cast<int64_t>(clip->data().size() * sizeof(float));
  if (const auto* material = dynamic_cast<const Material*>(asset)) {
    int64_t bytes = sizeof(Material);
    for (const MaterialProperty& p : material->properties())
      bytes += static_cast<int64_t>(sizeof(MaterialProperty) + p.name.size());
    return bytes;
  }
  if (const auto* shader = dynamic_cast<const Shader*>(asset))
    return static_cast<int64_t>(sizeof(Shader) + shader->vertexSource().size() + shader->fragmentSource().size());
  return 0;
}

int LoadedAssets::CountSceneObjects() {
  int n = 0;
  ObjectTable::Get().ForEachLive([&](Object* o) {
    if (dynamic_cast<GameObject*>(o)) ++n;
  });
  return n;
}

int LoadedAssets::CountAll() { return static_cast<int>(ObjectTable::Get().LiveCount()); }

std::string LoadedAssets::TextureTypeName(const Texture& texture) {
  const TypeInfo* type = TypeOf(&texture);
  return type ? type->name : "Texture";
}

std::string LoadedAssets::TextureFormatName(const Texture& texture) {
  if (dynamic_cast<const RenderTexture*>(&texture)) return "ARGB32";
  if (dynamic_cast<const Texture2D*>(&texture)) return "RGBA32";
  return "";
}

const char* LoadedAssets::AudioLoadTypeName(const AudioClip& clip) {
  return clip.isStreamed() ? "Streaming" : "DecompressOnLoad";
}

int LoadedAssets::UnloadUnused() {
  std::vector<Object*> candidates;
  std::vector<ObjectHandle> references;
  ObjectTable::Get().ForEachLive([&](Object* o) {
    // A reloadable object is only a candidate, and its own references are not gathered, so one
    // candidate cannot keep itself or another alive.
    if (IsReloadable(o)) {
      candidates.push_back(o);
      return;
    }
    o->CollectAssetReferences(references);
    if (const TypeInfo* type = TypeOf(o)) CollectFromMembers(*type, o, true, references);
  });
  std::unordered_set<uint64_t> used;
  for (ObjectHandle h : references)
    if (h.IsSet()) used.insert(Key(h));
  int released = 0;
  // Destroying starts only after the walk has ended, so the table is not changed while it is being
  // visited.
  for (Object* o : candidates) {
    if (used.count(Key(o->Handle()))) continue;
    Lifecycle::Get().DestroyNow(o);
    ++released;
  }
  return released;
}

}  // namespace engine
