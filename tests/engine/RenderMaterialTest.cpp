/*
 * Tests materials, shaders, textures and image files through the values they hold, without looking
 * at drawn pixels. A material refers to a shader found by name and keeps named inputs such as
 * colours, numbers and textures; a renderer may share it or own a copy. Images keep their bottom
 * row first in memory while PNG files store the top row first, so loading and saving both have to
 * flip the rows.
 */
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/render/Image.h"
#include "engine/render/Material.h"
#include "engine/render/MeshPrimitives.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"
#include "engine/testing/EngineTest.h"

namespace {

using namespace engine;

class RenderMaterialTest : public engine::testing::EngineTest {};

// A 2 x 2 RGBA PNG made outside this code: top row red, green; bottom row
// blue, white at half alpha.
const std::vector<uint8_t> kPng = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00,
    0x02, 0x00, 0x00, 0x00, 0x02, 0x08, 0x06, 0x00, 0x00, 0x00, 0x72, 0xb6, 0x0d, 0x24, 0x00, 0x00, 0x00, 0x13, 0x49,
    0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0xf0, 0x1f, 0x0c, 0x81, 0x34, 0x08, 0x34, 0x00, 0x00, 0x49,
    0x49, 0x09, 0x78, 0x28, 0xa0, 0xdb, 0x77, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

TEST_F(RenderMaterialTest, OwnMaterialIsACopyKeptPerRendererAndDestroyedWithIt) {
  Material* shared = Material::Create("Standard", "Crate");
  shared->SetColor(Color::Red());
  MeshRenderer* a = CreatePrimitive(EPrimitiveType::CUBE)->GetComponent<MeshRenderer>();
  MeshRenderer* b = CreatePrimitive(EPrimitiveType::CUBE)->GetComponent<MeshRenderer>();
  a->SetSharedMaterial(shared);
  b->SetSharedMaterial(shared);

  // The first call copies the shared material and puts the copy into the renderer; later calls
  // return that same copy, and sharedMaterial() then returns it too.
  Material* own = a->material();
  EXPECT_NE(own, shared);
  EXPECT_EQ(own->GetName(), "Crate (Instance)");
  EXPECT_EQ(own->color(), Color::Red());
  EXPECT_EQ(a->material(), own);
  EXPECT_EQ(a->sharedMaterial(), own);
  // Changing the copy must reach neither the shared material nor the other renderer.
  own->SetColor(Color::Blue());
  EXPECT_EQ(shared->color(), Color::Red());
  EXPECT_EQ(b->sharedMaterial(), shared);

  // The Ref turns false once its object is destroyed, so the check below need not touch the raw
  // pointer.
  const Ref<Material> ownRef(own);
  Destroy(a->gameObject());
  // Destroy is given a frame to take effect before the checks. The renderer's own copy goes with
  // it, while the shared material stays for other users.
  StepFrame();
  EXPECT_FALSE(ownRef);
  EXPECT_TRUE(shared->IsAlive());
}

TEST_F(RenderMaterialTest, ColourTextureOffsetAndScaleAreShaderInputs) {
  Material* m = Material::Create("Unlit/Color");
  EXPECT_EQ(m->color(), Color::White());
  EXPECT_EQ(m->mainTextureScale(), Vector2(1, 1));
  EXPECT_EQ(m->mainTextureOffset(), Vector2(0, 0));
  // The version grows when an input changes, which shows that the material was altered.
  const uint64_t v0 = m->version();
  m->SetMainTextureOffset({0.25f, -1.3f});
  m->SetMainTextureScale({2, 3});
  // One vector packs both settings, scale in x and y and offset in z and w. The offset of -1.3 is
  // kept as given and not wrapped into 0 to 1.
  EXPECT_EQ(m->GetVector("_MainTex_ST"), Vector4(2, 3, 0.25f, -1.3f));
  EXPECT_GT(m->version(), v0);
  m->SetColor("_Tint", Color(0.1f, 0.2f, 0.3f, 0.4f));
  EXPECT_EQ(m->GetColor("_Tint"), Color(0.1f, 0.2f, 0.3f, 0.4f));
  m->SetFloat("intensity", 0.5f);
  EXPECT_FLOAT_EQ(m->GetFloat("intensity"), 0.5f);
  // A missing number reads as 0, so HasProperty is what tells it apart from one set to 0.
  EXPECT_FLOAT_EQ(m->GetFloat("missing"), 0.0f);
  EXPECT_FALSE(m->HasProperty("missing"));

  Texture2D* tex = Texture2D::Create(4, 4);
  m->SetMainTexture(tex);
  EXPECT_EQ(m->mainTexture(), tex);
  // The copy takes over all the inputs set so far but points at the same texture; the texture
  // itself is not duplicated.
  Material* copy = Material::CreateCopy(*m, "Copy");
  EXPECT_EQ(copy->GetVector("_MainTex_ST"), Vector4(2, 3, 0.25f, -1.3f));
  EXPECT_EQ(copy->mainTexture(), tex);
  DestroyImmediate(tex);
  EXPECT_EQ(m->mainTexture(), nullptr);  // a destroyed texture reads as none
}

TEST_F(RenderMaterialTest, UnknownShaderNamesFindNothingAndMaterialsFallBackToStandard) {
  EXPECT_EQ(Shader::Find("No/Such"), nullptr);
  // Find returns null for an unknown name, but a material still gets a usable shader, and the log
  // says why it looks different.
  Material* m = Material::Create("No/Such");
  ASSERT_NE(m->shader(), nullptr);
  EXPECT_EQ(m->shader()->GetName(), "Standard");
  EXPECT_TRUE(log().Contains(LogType::Warning, "No shader \"No/Such\""));
  for (const char* name : {"Standard", "Unlit/Color", "Unlit/Transparent", "Particles/Unlit", "Hidden/BlitCopy",
                           "DebugDrawShader"})
    EXPECT_NE(Shader::Find(name), nullptr) << name;
  EXPECT_GE(Shader::Find("Unlit/Transparent")->renderQueue(), 2500);
}

TEST_F(RenderMaterialTest, RegisteredShadersAreFoundByNameAndReplacedInPlace) {
  Shader::Register("Test/Tint", Shader::BLIT_VERTEX_SOURCE, "void main() {}");
  Shader* s = Shader::Find("Test/Tint");
  ASSERT_NE(s, nullptr);
  Material* m = Material::Create(s);
  // Registering a name again changes the source inside the existing Shader object. Materials hold
  // a pointer to that object, so they see the new source without being made again.
  Shader::Register("Test/Tint", Shader::BLIT_VERTEX_SOURCE, "// new\nvoid main() {}");
  EXPECT_EQ(Shader::Find("Test/Tint"), s);
  EXPECT_EQ(m->shader()->fragmentSource(), "// new\nvoid main() {}");
}

TEST_F(RenderMaterialTest, TexturesDecodeImagesWithTheBottomRowFirst) {
  // The size given here is temporary: loading the 2 x 2 image resizes the texture.
  Texture2D* t = Texture2D::Create(1, 1, "Decoded");
  ASSERT_TRUE(t->LoadImage(kPng.data(), kPng.size()));
  ASSERT_EQ(t->width(), 2);
  ASSERT_EQ(t->height(), 2);
  EXPECT_EQ(t->GetPixel(0, 1), Color(1, 0, 0, 1));  // top left
  EXPECT_EQ(t->GetPixel(1, 1), Color(0, 1, 0, 1));
  EXPECT_EQ(t->GetPixel(0, 0), Color(0, 0, 1, 1));  // bottom left
  // Alpha is stored in 8 bits, so half is 128 / 255, about 0.502, and not exactly 0.5.
  EXPECT_NEAR(t->GetPixel(1, 0).a, 128.0f / 255.0f, 1e-6f);

  const std::vector<uint8_t> junk = {1, 2, 3, 4, 5};
  // Bytes that are no image make the load fail with an error in the log, and the texture keeps its
  // earlier size.
  EXPECT_FALSE(t->LoadImage(junk.data(), junk.size()));
  EXPECT_EQ(t->width(), 2);  // kept
  EXPECT_TRUE(log().Contains(LogType::Error, "[Image] Decoded"));
  // A missing file gives null, so callers of Load have to check the result.
  EXPECT_EQ(Texture2D::Load((dataFolder() / "missing.png").string()), nullptr);
}

TEST_F(RenderMaterialTest, SavedPngHasTheRightHeaderAndReadsBack) {
  Image image;
  image.width = 3;
  image.height = 2;
  // Four bytes per pixel, all zero: transparent black until single bytes are set.
  image.rgba.assign(3 * 2 * 4, 0);
  // Bytes 0 and 3 are the red and alpha of the first pixel.
  image.rgba[0] = 255;  // bottom-left red
  image.rgba[3] = 255;
  const std::string path = (dataFolder() / "out.png").string();
  ASSERT_TRUE(ImageFile::SavePng(image, path));

  std::ifstream in(path, std::ios::binary);
  // The extra brackets round the first iterator keep this line from being read as a function
  // declaration.
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The height ends at byte 23, so the reads below need at least 24 bytes.
  ASSERT_GT(bytes.size(), 24u);
  const std::vector<uint8_t> signature = {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a};
  EXPECT_TRUE(std::equal(signature.begin(), signature.end(), bytes.begin()));
  // IHDR: width and height, big-endian, at bytes 16 and 20.
  auto be32 = [&](size_t at) {
    // The first byte counts most: 0, 0, 0, 3 gives 3. Each byte is widened to 32 bits before the
    // shift so that its high bits are kept.
    return (uint32_t{bytes[at]} << 24) | (uint32_t{bytes[at + 1]} << 16) | (uint32_t{bytes[at + 2]} << 8) | bytes[at + 3];
  };
  EXPECT_EQ(be32(16), 3u);
  EXPECT_EQ(be32(20), 2u);

  const Image back = ImageFile::Load(path);
  ASSERT_EQ(back.width, 3);
  // Red is back in row 0 and absent from row 1, so saving and loading flip the rows in matching
  // ways; a flip in only one of them would put it in row 1.
  EXPECT_EQ(back.At(0, 0)[0], 255);
  EXPECT_EQ(back.At(0, 1)[0], 0);
  // An image without pixels is refused.
  EXPECT_FALSE(ImageFile::SavePng(Image{}, path));
  // Saving does not create missing folders; it returns false.
  EXPECT_FALSE(ImageFile::SavePng(image, (dataFolder() / "no-such-folder" / "x.png").string()));
}

}  // namespace
