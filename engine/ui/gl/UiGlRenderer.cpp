/*
 * Turns a UiDrawList into GL draw calls: its vertices and indices are uploaded whole, then its
 * commands are drawn in list order, so later ones cover earlier ones. Draw first asks Impl::Ready,
 * which builds the program, buffers and white texture when the current context differs from the
 * remembered one; SavedState then brackets the pass. Font atlases and images become textures
 * inside the command loop, through AtlasTexture and ImageTexture, and stay cached in Impl. The GL
 * names held in Impl have meaning only in the context stored beside them.
 */
#include "engine/ui/gl/UiGlRenderer.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/render/GlShaderBuild.h"
#include "engine/render/Texture.h"
#include "engine/ui/Font.h"
#include "engine/ui/UiDrawList.h"

namespace engine::ui::gl {

namespace {

// Maps 0..uScreen to clip space -1..1 without a flip: on an 800 x 600 screen (0, 0) goes to (-1,
// -1), the bottom left, and (400, 300) to the centre. The y axis therefore points up, as it does
// for glViewport and glScissor.
constexpr const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Mode 0: plain colour; 1: font coverage in the red channel; 2: RGBA image.
constexpr const char* kFragmentShader = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
uniform int uMode;
out vec4 fragColor;
void main() {
  if (uMode == 1) {
    fragColor = vec4(vColor.rgb, vColor.a * texture(uTexture, vUv).r);
  } else if (uMode == 2) {
    fragColor = vColor * texture(uTexture, vUv);
  } else {
    fragColor = vColor;
  }
}
)";

// The GL state the UI pass changes, put back afterwards.
struct SavedState {
  // The boxes are x, y, width, height, in the order GL returns them; texture0 is the 2D binding of
  // unit 0, the unit the pass draws with.
  GLint program, vao, arrayBuffer, activeTexture, texture0, viewport[4], scissorBox[4];
  GLint blendSrcRgb, blendDstRgb, blendSrcAlpha, blendDstAlpha;
  GLboolean blend, depthTest, cullFace, scissorTest, srgb;

  // The active unit is read before switching to unit 0, because the texture binding query answers
  // for whichever unit is active. The element buffer is not read: its binding belongs to the
  // vertex array object and comes back with it.
  void Save() {
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vao);
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &arrayBuffer);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &activeTexture);
    glActiveTexture(GL_TEXTURE0);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture0);
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetIntegerv(GL_SCISSOR_BOX, scissorBox);
    glGetIntegerv(GL_BLEND_SRC_RGB, &blendSrcRgb);
    glGetIntegerv(GL_BLEND_DST_RGB, &blendDstRgb);
    glGetIntegerv(GL_BLEND_SRC_ALPHA, &blendSrcAlpha);
    glGetIntegerv(GL_BLEND_DST_ALPHA, &blendDstAlpha);
    blend = glIsEnabled(GL_BLEND);
    depthTest = glIsEnabled(GL_DEPTH_TEST);
    cullFace = glIsEnabled(GL_CULL_FACE);
    scissorTest = glIsEnabled(GL_SCISSOR_TEST);
    srgb = glIsEnabled(GL_FRAMEBUFFER_SRGB);
  }

  static void Toggle(GLenum cap, GLboolean on) {
    if (on) glEnable(cap);
    else glDisable(cap);
  }

  void Restore() const {
    glUseProgram(static_cast<GLuint>(program));
    glBindVertexArray(static_cast<GLuint>(vao));
    glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(arrayBuffer));
    // The texture has to be rebound while unit 0 is active; only after that can the caller's own
    // unit be selected again.
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture0));
    glActiveTexture(static_cast<GLenum>(activeTexture));
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    glScissor(scissorBox[0], scissorBox[1], scissorBox[2], scissorBox[3]);
    glBlendFuncSeparate(static_cast<GLenum>(blendSrcRgb), static_cast<GLenum>(blendDstRgb),
                        static_cast<GLenum>(blendSrcAlpha), static_cast<GLenum>(blendDstAlpha));
    Toggle(GL_BLEND, blend);
    Toggle(GL_DEPTH_TEST, depthTest);
    Toggle(GL_CULL_FACE, cullFace);
    Toggle(GL_SCISSOR_TEST, scissorTest);
    Toggle(GL_FRAMEBUFFER_SRGB, srgb);
  }
};

// A texture name with the Texture2D version last uploaded to it; id 0 means no texture has been
// made yet, whatever the version says.
struct GpuImage {
  GLuint id = 0;
  uint64_t version = 0;
};

}  // namespace

struct UiGlRenderer::Impl {
  // The context the names below were made in; null until the first Ready that finds a current
  // context.
  SDL_GLContext context = nullptr;
  GLuint program = 0, vao = 0, vbo = 0, ebo = 0, white = 0;
  GLint screenLocation = -1, modeLocation = -1, textureLocation = -1;
  // Keeps the outcome of Create for this context, so a shader that does not build is logged once
  // and not rebuilt on every Draw.
  bool failed = false;
  std::unordered_map<uint64_t, GLuint> atlases;
  std::unordered_map<int64_t, GpuImage> images;

  bool Ready() {
    SDL_GLContext current = SDL_GL_GetCurrentContext();
    if (!current) return false;
    if (current != context) {
      // A new context: what the old one held went with it.
      Forget();
      context = current;
      failed = !Create();
    }
    return !failed;
  }

  bool Create() {
    // The shaders place their inputs themselves (layout locations).
    std::string error;
    program = BuildGlProgram(kVertexShader, kFragmentShader, {}, error);
    if (!program) {
      Log::Error("[UiGlRenderer] Shader program does not build: " + error);
      return false;
    }
    screenLocation = glGetUniformLocation(program, "uScreen");
    modeLocation = glGetUniformLocation(program, "uMode");
    textureLocation = glGetUniformLocation(program, "uTexture");
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vbo);
    glGenBuffers(1, &ebo);
    // The vertex array object records the element buffer binding and, for each attribute, the
    // buffer bound to GL_ARRAY_BUFFER when its pointer is set. Both buffers must therefore be
    // bound before the pointer calls, and Draw then needs only to bind the vertex array to get the
    // layout back.
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(offsetof(UiVertex, position)));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(offsetof(UiVertex, uv)));
    // GL_TRUE normalises the colour bytes, so 255 reaches the shader as 1.0 and 51 as 0.2.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(UiVertex), reinterpret_cast<void*>(offsetof(UiVertex, color)));
    glBindVertexArray(0);
    const uint8_t whitePixel[4] = {255, 255, 255, 255};
    glGenTextures(1, &white);
    glBindTexture(GL_TEXTURE_2D, white);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, whitePixel);
    // The default minifying filter expects mipmaps; with level 0 alone the texture would be
    // incomplete, so a filter without mipmaps is set here and on the other textures.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    return true;
  }

  // Drops the names without deleting them. After a context change the same numbers may belong to
  // unrelated objects of the new context, which glDelete calls would destroy.
  void Forget() {
    program = vao = vbo = ebo = white = 0;
    atlases.clear();
    images.clear();
  }

  void Destroy() {
    if (!context || SDL_GL_GetCurrentContext() != context) return;  // the context took them with it
    for (auto& [id, tex] : atlases) glDeleteTextures(1, &tex);
    for (auto& [id, img] : images) glDeleteTextures(1, &img.id);
    if (white) glDeleteTextures(1, &white);
    if (ebo) glDeleteBuffers(1, &ebo);
    if (vbo) glDeleteBuffers(1, &vbo);
    if (vao) glDeleteVertexArrays(1, &vao);
    if (program) glDeleteProgram(program);
    Forget();
  }

  // Uploads an atlas once per id; later calls return the cached name without reading the pixels
  // again. A first call leaves the new texture bound, which Draw allows for by binding its texture
  // afterwards.
  GLuint AtlasTexture(const FontAtlas& atlas) {
    auto it = atlases.find(atlas.id());
    if (it != atlases.end()) return it->second;
    GLuint tex = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    // Coverage rows are one byte per pixel with no padding. Under the default alignment of 4, GL
    // would step 8 bytes per row for an atlas 5 pixels wide and skew the glyphs.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, atlas.width(), atlas.height(), 0, GL_RED, GL_UNSIGNED_BYTE,
                 atlas.pixels().data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    atlases.emplace(atlas.id(), tex);
    return tex;
  }

  GLuint ImageTexture(const Texture2D& texture) {
    // operator[] adds an empty entry for a texture not met before; its id of 0 forces the first
    // upload even if the texture's version is also 0. A later version is uploaded into the same GL
    // name, so nothing has to be deleted.
    GpuImage& img = images[texture.GetInstanceID()];
    if (img.id && img.version == texture.version()) return img.id;
    if (!img.id) glGenTextures(1, &img.id);
    glBindTexture(GL_TEXTURE_2D, img.id);
    const Image& pixels = texture.image();
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, pixels.width, pixels.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 pixels.rgba.data());
    // The filter is read only along with an upload, so it takes effect when the version changes.
    const GLint filter = texture.filterMode() == EFilterMode::POINT ? GL_NEAREST : GL_LINEAR;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    img.version = texture.version();
    return img.id;
  }
};

UiGlRenderer::UiGlRenderer() : _impl(std::make_unique<Impl>()) {}

// Defined here because unique_ptr needs the complete Impl to delete it. The GL objects are deleted
// only if their own context is current at this point.
UiGlRenderer::~UiGlRenderer() { _impl->Destroy(); }

void UiGlRenderer::Draw(const UiDrawList& list, int framebufferWidth, int framebufferHeight) {
  // An empty list or a size of zero or less ends the call before any GL work; the screen size
  // checked next is a divisor in the shader and in the clip scale.
  if (list.commands.empty() || framebufferWidth <= 0 || framebufferHeight <= 0) return;
  if (list.screenWidth <= 0 || list.screenHeight <= 0) return;
  Impl& s = *_impl;
  if (!s.Ready()) return;

  SavedState saved;
  saved.Save();
  glUseProgram(s.program);
  glBindVertexArray(s.vao);
  glBindBuffer(GL_ARRAY_BUFFER, s.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.vertices.size() * sizeof(UiVertex)),
               list.vertices.data(), GL_STREAM_DRAW);
  // Has to come after glBindVertexArray, since this binding is stored in whichever vertex array is
  // bound.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, s.ebo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.indices.size() * sizeof(uint32_t)),
               list.indices.data(), GL_STREAM_DRAW);
  glViewport(0, 0, framebufferWidth, framebufferHeight);
  glUniform2f(s.screenLocation, static_cast<float>(list.screenWidth), static_cast<float>(list.screenHeight));
  glUniform1i(s.textureLocation, 0);
  glActiveTexture(GL_TEXTURE0);
  glEnable(GL_BLEND);
  // Alpha gets its own source factor so that an opaque target stays opaque: alpha 0.5 over 1.0
  // gives 0.5 + 1.0 * 0.5 = 1.0, where GL_SRC_ALPHA would give 0.75.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  // With this off, the colours from the shader are written as they are, without conversion to
  // sRGB.
  glDisable(GL_FRAMEBUFFER_SRGB);

  const float sx = static_cast<float>(framebufferWidth) / static_cast<float>(list.screenWidth);
  const float sy = static_cast<float>(framebufferHeight) / static_cast<float>(list.screenHeight);
  for (const UiDrawCommand& cmd : list.commands) {
    if (cmd.indexCount == 0) continue;
    GLint mode = 0;
    // A command whose font or image is missing, or whose image is empty, keeps these defaults and
    // is drawn in its plain vertex colour.
    GLuint texture = s.white;
    if (cmd.texture == EUiTexture::FONT && cmd.font) {
      texture = s.AtlasTexture(*cmd.font);
      mode = 1;
    } else if (cmd.texture == EUiTexture::IMAGE && cmd.image && !cmd.image->image().IsEmpty()) {
      texture = s.ImageTexture(*cmd.image);
      mode = 2;
    }
    glBindTexture(GL_TEXTURE_2D, texture);
    glUniform1i(s.modeLocation, mode);
    if (cmd.clipped) {
      glEnable(GL_SCISSOR_TEST);
      // Clip edges are scaled to pixels and rounded outwards, so a partly covered pixel is kept.
      // With sx = 1.5, x = 5 and width = 10 the edges 7.5 and 22.5 become 7 and 23, a box 16
      // pixels wide.
      const GLint x = static_cast<GLint>(std::floor(cmd.clip.x * sx));
      const GLint y = static_cast<GLint>(std::floor(cmd.clip.y * sy));
      const GLint x1 = static_cast<GLint>(std::ceil((cmd.clip.x + cmd.clip.width) * sx));
      const GLint y1 = static_cast<GLint>(std::ceil((cmd.clip.y + cmd.clip.height) * sy));
      // glScissor rejects negative sizes; an inverted clip becomes an empty box and draws nothing.
      glScissor(x, y, std::max(0, x1 - x), std::max(0, y1 - y));
    } else {
      glDisable(GL_SCISSOR_TEST);
    }
    // With an element buffer bound, the pointer argument is a byte offset into it: firstIndex 6
    // becomes 24.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(cmd.indexCount), GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(static_cast<uintptr_t>(cmd.firstIndex) * sizeof(uint32_t)));
  }
  glBindVertexArray(0);
  saved.Restore();
}

}  // namespace engine::ui::gl
