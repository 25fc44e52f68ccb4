#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Object.h"

namespace engine {

class AudioClip;
class Texture;

// The kinds of asset the engine holds in memory, in report order.
enum class EAssetKind { TEXTURE, SHADER, AUDIO_CLIP, MESH, MATERIAL };

// A census of the assets in memory: every live texture, shader, audio clip,
// mesh and material, whether a scene uses it or not, with its memory size
// and the facts that tell equal assets apart; and the release of the
// assets nothing uses.
class LoadedAssets {
 public:
  static constexpr EAssetKind KINDS[] = {EAssetKind::TEXTURE, EAssetKind::SHADER, EAssetKind::AUDIO_CLIP,
                                         EAssetKind::MESH, EAssetKind::MATERIAL};

  // "Texture", "Shader", "AudioClip", "Mesh", "Material".
  static const char* KindName(EAssetKind kind);
  // "GameObject": the scene-object type.
  static const char* SceneObjectTypeName() { return "GameObject"; }

  // Every live asset of the kind, in the object table's order.
  static std::vector<Object*> OfKind(EAssetKind kind);
  // Bytes the asset holds in memory: pixels, vertex and index data, decoded
  // samples (a streamed clip holds none), and for materials and shaders
  // their properties and sources.
  static int64_t MemorySize(const Object* asset);

  // Live scene objects, in a scene or not (templates included).
  static int CountSceneObjects();
  // Live objects of every type.
  static int CountAll();

  // The texture's class ("Texture2D", "RenderTexture").
  static std::string TextureTypeName(const Texture& texture);
  // The pixel format: "RGBA32" for in-memory images; a render target's
  // colour format "ARGB32".
  static std::string TextureFormatName(const Texture& texture);
  // "Streaming" for a clip decoded while it plays, else "DecompressOnLoad".
  static const char* AudioLoadTypeName(const AudioClip& clip);

  // Releases, at once, every asset that the engine can load again by name
  // (sounds loaded by name, registered shaders) and that no live object
  // uses: no registered reference field of any other live object (inside
  // structs and lists too) and no CollectAssetReferences answer names it.
  // Assets made by code are never released: their makers own them.
  // Returns how many were released.
  static int UnloadUnused();
};

}  // namespace engine
