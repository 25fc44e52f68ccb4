/*
 * Renders small scenes in a real OpenGL window and checks the pixels that come back. Each test
 * sets up cameras and unlit quads, calls RenderFrame to get the screen as an Image, and compares a
 * few chosen points with the expected colours. Materials and shaders are changed between two
 * RenderFrame calls, so several tests also show that the next frame picks up the change. The
 * fixture's base class opens the window and skips the test when there is no display.
 */
#include <epoxy/gl.h>

#include <string>

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/render/Material.h"
#include "engine/render/MeshPrimitives.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/PostEffect.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Texture.h"
#include "tests/engine/RenderGlSupport.h"

namespace {

using namespace engine;
using engine::testing::FindPixels;

// Inverts the frame's colour into red and marks drawn depth in green.
const char* const kInvertDepthFragment = R"(#version 330 core
in vec2 uv;
uniform sampler2D _MainTex;
uniform sampler2D _CameraDepthTexture;
uniform float strength;
out vec4 fragColor;
void main() {
  vec4 c = texture(_MainTex, uv);
  float depth = texture(_CameraDepthTexture, uv).r;
  fragColor = vec4((1.0 - c.r) * strength, depth < 0.999 ? 1.0 : 0.0, 0.0, 1.0);
}
)";

// Sends the camera's finished frame through one material. It is added to the camera's own object,
// and its material has to be set before the first frame is rendered.
class InvertEffect : public PostEffect {
 public:
  void OnRenderImage(RenderTexture* source, RenderTexture* destination) override {
    Graphics::Blit(source, destination, material);
  }
  // Read again on every frame, so a test can swap it between two frames.
  Material* material = nullptr;
};

class RenderGlTest : public engine::testing::GlWindowTest {
 protected:
  Camera* MakeCamera() {
    Camera* cam = GameObject::Create("Camera")->AddComponent<Camera>();
    // A solid black clear gives every pixel that no quad covers a known value.
    cam->SetClearFlags(ECameraClearFlags::SOLID_COLOR);
    cam->SetBackgroundColor(Color::Black());
    return cam;
  }
  // Makes a square centred on `at`. Each quad gets a new material, so setting its colour leaves
  // the others alone, and the shader is unlit so that the pixels show that colour directly.
  MeshRenderer* Quad(const Vector3& at, float size, const Color& colour) {
    GameObject* go = CreatePrimitive(EPrimitiveType::QUAD);
    go->transform()->SetPosition(at);
    go->transform()->SetLocalScale({size, size, 1});
    auto* r = go->GetComponent<MeshRenderer>();
    r->SetSharedMaterial(Material::Create("Unlit/Color"));
    r->sharedMaterial()->SetColor(colour);
    return r;
  }
};

TEST_F(RenderGlTest, PostEffectReadsTheFramesColourAndDepth) {
  // Registration comes before Material::Create, because a material asked for an unknown shader
  // name falls back to Standard.
  Shader::Register("Test/InvertDepth", Shader::BLIT_VERTEX_SOURCE, kInvertDepthFragment);
  Camera* cam = MakeCamera();
  Quad({0, 0, 5}, 2, Color::White());
  auto* effect = cam->gameObject()->AddComponent<InvertEffect>();
  effect->material = Material::Create("Test/InvertDepth");
  // The shader multiplies the inverted red by this value; at 0 red would be 0 everywhere and the
  // corner check would fail.
  effect->material->SetFloat("strength", 1.0f);

  const Image image = RenderFrame();
  const uint8_t* centre = image.At(WIDTH / 2, HEIGHT / 2);  // the white quad, near
  // White has red 1, so the shader writes (1 - 1) * 1 = 0. The quad's depth is under 0.999, so
  // green is 1, read back as 255.
  EXPECT_LT(centre[0], 10);
  EXPECT_GT(centre[1], 245);
  const uint8_t* corner = image.At(3, 3);  // the black background, no depth
  // Black has red 0, which gives (1 - 0) * 1 = 1, or 255. Depth there is still the cleared value
  // of 1, so green stays 0.
  EXPECT_GT(corner[0], 245);
  EXPECT_LT(corner[1], 10);

  // A shader that does not build: the effect copies the frame instead.
  Shader::Register("Test/Broken", Shader::BLIT_VERTEX_SOURCE, "#version 330 core\nvoid main() { nonsense; }");
  effect->material = Material::Create("Test/Broken");
  const Image copied = RenderFrame();
  // A plain copy keeps the centre white and the corner black, the opposite of the red values in
  // the first frame.
  EXPECT_TRUE(engine::testing::IsWhite(copied.At(WIDTH / 2, HEIGHT / 2)));
  EXPECT_LT(copied.At(3, 3)[0], 10);
  EXPECT_TRUE(log().Contains(LogType::Error, "[Shader] Test/Broken cannot be used"));
  EXPECT_FALSE(Shader::Find("Test/Broken")->isSupported());
}

TEST_F(RenderGlTest, TextureOffsetScrollsTheImageAndColourTintsIt) {
  MakeCamera();
  MeshRenderer* quad = Quad({0, 0, 5}, 4, Color::White());
  Texture2D* tex = Texture2D::Create(2, 1, "halves");
  tex->SetPixel(0, 0, Color::Red());
  tex->SetPixel(1, 0, Color::Green());
  // Point filtering keeps the two texels from blending, so each half of the quad is pure red or
  // pure green.
  tex->SetFilterMode(EFilterMode::POINT);
  tex->Apply();
  // material() gives the quad its own copy, and the changes below go to that copy.
  Material* m = quad->material();
  m->SetMainTexture(tex);
  // The quad spans x from -2 to 2, so x = -1 falls at u = 0.25 and x = 1 at u = 0.75, the middles
  // of the red and green texels.
  const Vector3 left = Camera::main()->WorldToScreenPoint({-1, 0, 5});
  const Vector3 right = Camera::main()->WorldToScreenPoint({1, 0, 5});
  auto pixel = [&](const Image& img, const Vector3& p) { return img.At(static_cast<int>(p.x), static_cast<int>(p.y)); };

  Image image = RenderFrame();
  EXPECT_TRUE(engine::testing::IsRed(pixel(image, left)));  // u grows along +x
  EXPECT_TRUE(engine::testing::IsGreen(pixel(image, right)));

  // The left point now reads u = 0.25 + 0.5 = 0.75, which is green. The right one reads 1.25,
  // which wraps round to 0.25, which is red.
  m->SetMainTextureOffset({0.5f, 0});
  image = RenderFrame();
  EXPECT_TRUE(engine::testing::IsGreen(pixel(image, left)));
  EXPECT_TRUE(engine::testing::IsRed(pixel(image, right)));

  m->SetColor(Color(0, 0, 1, 1));  // tint: green x blue = black
  image = RenderFrame();
  EXPECT_LT(pixel(image, left)[1], 10);
}

TEST_F(RenderGlTest, CamerasDrawIntoTheirViewportAndIntoTextures) {
  Camera* left = MakeCamera();
  // The rectangle is x, y, width and height as fractions of the screen: this camera covers pixels
  // 0 to 159 of 320, the next one the rest.
  left->SetRect({0, 0, 0.5f, 1});
  left->SetBackgroundColor(Color::Red());
  Camera* right = MakeCamera();
  right->SetRect({0.5f, 0, 0.5f, 1});
  right->SetBackgroundColor(Color::Blue());
  Camera* offscreen = MakeCamera();
  RenderTexture* target = RenderTexture::Create(64, 32);
  // With a target texture the camera leaves the screen alone; otherwise its green clear could
  // cover the red and blue halves.
  offscreen->SetTargetTexture(target);
  offscreen->SetBackgroundColor(Color::Green());

  const Image image = RenderFrame();
  EXPECT_TRUE(engine::testing::IsRed(image.At(10, 10)));
  EXPECT_TRUE(engine::testing::IsBlue(image.At(WIDTH - 10, HEIGHT - 10)));
  const Image texture = RenderSystem::Backend().ReadPixels(target, RectInt{0, 0, 64, 32});
  ASSERT_EQ(texture.width, 64);
  EXPECT_TRUE(engine::testing::IsGreen(texture.At(32, 16)));
}

TEST_F(RenderGlTest, OtherOpenGLCodeBetweenFramesDoesNotBreakTheNextFrame) {
  MakeCamera();
  Quad({0, 0, 5}, 2, Color::Red());
  // The first frame shows that the scene draws correctly, and leaves the renderer with state it
  // has already set once.
  EXPECT_TRUE(engine::testing::IsRed(RenderFrame().At(WIDTH / 2, HEIGHT / 2)));
  // An overlay drawn after the scene leaves its own state behind.
  glUseProgram(0);
  glBindVertexArray(0);
  glFrontFace(GL_CCW);
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_BLEND);
  // These factors turn every blended pixel black, so a frame that inherited the blending could not
  // show a red quad.
  glBlendFunc(GL_ZERO, GL_ZERO);
  // With unit 3 left active, a texture bound without choosing a unit first would land on the wrong
  // one.
  glActiveTexture(GL_TEXTURE3);
  EXPECT_TRUE(engine::testing::IsRed(RenderFrame().At(WIDTH / 2, HEIGHT / 2)));
}

}  // namespace
