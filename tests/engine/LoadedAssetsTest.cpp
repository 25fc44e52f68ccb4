/*
 * Checks what LoadedAssets reports about assets in memory, and which of them UnloadUnused lets go.
 * The fixture writes five short WAV files into the test's data folder and points the content path
 * there, so AudioClip::Load can find them by bare name. The first test compares listings, sizes,
 * type names and counts; the second holds clips and shaders in different ways, unloads, and sees
 * through references which ones survived.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/WavFile.h"
#include "engine/content/LoadedAssets.h"
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Paths.h"
#include "engine/reflect/TypeInfo.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"
#include "engine/testing/EngineTest.h"

namespace loaded_assets_test {

using engine::AudioClip;
using engine::EAssetKind;
using engine::LoadedAssets;
using engine::Ref;

// A record that holds clips two levels down, as content data can.
struct LaPlaylist {
  ENGINE_STRUCT(LaPlaylist)
  std::vector<Ref<AudioClip>> _clips;
};

// A component that names a clip through registered fields only.
class LaJukebox : public engine::Behaviour {
  ENGINE_TYPE(LaJukebox, engine::Behaviour)
 public:
  Ref<AudioClip> _direct;
  std::vector<LaPlaylist> _playlists;
};

// Registering the fields lets a search for references get from the jukebox through its list of
// records to the clips, without knowing either type.
ENGINE_REGISTER_STRUCT(LaPlaylist) { t.Field("_clips", &LaPlaylist::_clips); }
ENGINE_REGISTER_TYPE(LaJukebox) {
  t.Field("_direct", &LaJukebox::_direct);
  t.Field("_playlists", &LaJukebox::_playlists);
}

class LoadedAssetsTest : public engine::testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    const auto sounds = dataFolder() / "content" / "sounds";
    std::filesystem::create_directories(sounds);
    for (const char* name : {"a", "b", "c", "d", "e"}) {
      engine::PcmData pcm;
      pcm.channels = 1;
      pcm.sampleRate = 8000;
      // 800 mono samples at 8000 Hz make a tenth of a second. The size test relies on this count:
      // 800 floats of 4 bytes are 3200 bytes once decoded.
      pcm.samples.assign(800, 0.25f);
      const std::vector<uint8_t> bytes = engine::EncodeWav16(pcm);
      // The stream is a temporary, so the file is flushed and closed at the end of this statement,
      // before anything loads it.
      std::ofstream(sounds / (std::string(name) + ".wav"), std::ios::binary)
          .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    engine::Paths::SetContentPath((dataFolder() / "content").string());
  }

  // Compares addresses, so an asset with the same name does not count as a match.
  static bool Listed(EAssetKind kind, const engine::Object* o) {
    const auto all = LoadedAssets::OfKind(kind);
    return std::find(all.begin(), all.end(), o) != all.end();
  }
};

TEST_F(LoadedAssetsTest, EveryKindIsListedWithItsMemorySize) {
  engine::Texture2D* texture = engine::Texture2D::Create(16, 8, "T");
  engine::RenderTexture* target = engine::RenderTexture::Create(32, 32, true, "RT");
  engine::Mesh* mesh = engine::Mesh::Create("M");
  mesh->SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  mesh->SetIndices({0, 1, 2});
  engine::Material* material = engine::Material::Create("Standard", "Mat");
  AudioClip* clip = AudioClip::Load("a");
  ASSERT_NE(clip, nullptr);

  // The exact sizes follow from the calls above: 16 x 8 pixels of 4 bytes are 512, and three
  // vertices of 12 bytes plus three indices of 4 bytes are 48.
  struct Case {
    EAssetKind kind;
    const engine::Object* asset;
    int64_t bytes;  // -1: only more than nothing
  } cases[] = {
      {EAssetKind::TEXTURE, texture, 16 * 8 * 4},
      {EAssetKind::TEXTURE, target, 32 * 32 * 8},  // colour and depth, 4 bytes each
      {EAssetKind::MESH, mesh, 3 * 12 + 3 * 4},
      {EAssetKind::AUDIO_CLIP, clip, 800 * 4},  // decoded float samples
      {EAssetKind::MATERIAL, material, -1},
      {EAssetKind::SHADER, material->shader(), -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asset->GetName());
    EXPECT_TRUE(Listed(c.kind, c.asset));
    if (c.bytes >= 0)
      EXPECT_EQ(LoadedAssets::MemorySize(c.asset), c.bytes);
    else
      EXPECT_GT(LoadedAssets::MemorySize(c.asset), 0);
  }
  EXPECT_FALSE(Listed(EAssetKind::MESH, texture)) << "each asset is listed under its own kind only";
  EXPECT_EQ(LoadedAssets::TextureTypeName(*texture), "Texture2D");
  EXPECT_EQ(LoadedAssets::TextureTypeName(*target), "RenderTexture");
  EXPECT_EQ(LoadedAssets::TextureFormatName(*texture), "RGBA32");
  EXPECT_EQ(LoadedAssets::TextureFormatName(*target), "ARGB32");
  EXPECT_STREQ(LoadedAssets::AudioLoadTypeName(*clip), "DecompressOnLoad");

  // Counts are taken first and compared as differences, so objects that already exist do not
  // matter.
  const int objects = LoadedAssets::CountSceneObjects();
  const int all = LoadedAssets::CountAll();
  engine::GameObject::Create("one more");
  EXPECT_EQ(LoadedAssets::CountSceneObjects(), objects + 1);
  EXPECT_EQ(LoadedAssets::CountAll(), all + 2) << "the object and its transform";
}

TEST_F(LoadedAssetsTest, UnloadingKeepsWhatIsUsedAndReleasesTheRest) {
  AudioClip* playing = AudioClip::Load("a");
  AudioClip* direct = AudioClip::Load("b");
  AudioClip* nested = AudioClip::Load("c");
  AudioClip* unused = AudioClip::Load("d");
  AudioClip* made = AudioClip::Create("made", std::vector<float>(100, 0.f), 1, 8000);
  engine::GameObject* holder = engine::GameObject::Create("holder");
  holder->AddComponent<engine::AudioSource>()->SetClip(playing);
  auto* jukebox = holder->AddComponent<LaJukebox>();
  jukebox->_direct = direct;
  jukebox->_playlists.resize(2);
  // Only the second record is filled; the search has to go past an empty one to reach this clip.
  jukebox->_playlists[1]._clips = {Ref<AudioClip>(nested)};
  // A shader no material uses is released; one a material uses stays.
  engine::Shader::Register("Test/Unused", engine::Shader::BLIT_VERTEX_SOURCE, "void main() {}");
  engine::Shader* lonely = engine::Shader::Find("Test/Unused");
  engine::Material* material = engine::Material::Create("Unlit/Color", "kept");

  // These references outlive the unload and then read absent for what was released, where the raw
  // pointers would dangle. They do not keep an asset loaded themselves: the clip "d" is released
  // although refs[3] points to it.
  const Ref<AudioClip> refs[] = {playing, direct, nested, unused, made};
  const Ref<engine::Shader> lonelyRef(lonely);
  const Ref<engine::Shader> usedShader(material->shader());
  const int before = LoadedAssets::CountAll();
  const int released = LoadedAssets::UnloadUnused();

  // The two are the clip "d" and the shader no material uses.
  EXPECT_EQ(released, 2);
  EXPECT_EQ(LoadedAssets::CountAll(), before - 2);
  EXPECT_TRUE(refs[0]) << "an audio source's clip";
  EXPECT_TRUE(refs[1]) << "a registered reference field";
  EXPECT_TRUE(refs[2]) << "a reference inside a list of records";
  EXPECT_FALSE(refs[3]) << "loaded by name and used by nothing";
  EXPECT_TRUE(refs[4]) << "made by code: its maker owns it";
  EXPECT_FALSE(lonelyRef);
  EXPECT_TRUE(usedShader);

  AudioClip* again = AudioClip::Load("d");
  ASSERT_NE(again, nullptr) << "a released sound loads again";
  EXPECT_NE(engine::Shader::Find("Test/Unused"), nullptr) << "a released shader is made again";
  // The local pointer and the result of Find do not count as use, so the reloaded clip and the
  // shader made again are both released.
  EXPECT_EQ(LoadedAssets::UnloadUnused(), 2) << "both are unused again";
}

}  // namespace loaded_assets_test
