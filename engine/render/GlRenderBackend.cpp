/*
 * Keeps GPU copies of engine objects in maps keyed by instance ID and draws with them, skipping
 * OpenGL calls that would repeat what is already bound. BeginFrame resets what is remembered, and
 * BeginCamera picks the target and viewport for the Clear and Draw calls after it. Draw finds the
 * program and the mesh buffers, building or uploading them when new or changed, then sends state,
 * camera, material and object values in that order. The fields of Impl mirror the context, so a
 * binding changed without updating them makes later calls skip work they need.
 */
#include "engine/render/GlRenderBackend.h"

#include <epoxy/gl.h>

#include <unordered_map>
#include <variant>

#include "engine/core/Log.h"
#include "engine/render/GlProgram.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"

namespace engine {

namespace {
struct GpuMesh {
  GLuint vao = 0, vbo = 0, ebo = 0;
  uint64_t version = 0;
  GLsizei count = 0;
  GLenum mode = GL_TRIANGLES;
  bool hasNormals = false, hasColors = false, hasUV = false;
};

struct GpuTexture {
  GLuint id = 0;
  uint64_t version = 0;
};

struct GpuTarget {
  GLuint fbo = 0, color = 0, depth = 0;
  int width = 0, height = 0;
  bool hasDepth = false;
  uint64_t version = 0;
};

// Uploads bind on a unit of their own so they never disturb the units a
// draw has set up.
constexpr GLenum UPLOAD_UNIT = GL_TEXTURE0 + 15;

// Works on the texture bound to the active unit, so callers bind first. Neither filter uses
// mipmaps, since just level 0 is uploaded; OpenGL's default minifying filter expects the other
// levels and would treat the texture as incomplete.
void ApplySampling(const Texture& t) {
  const GLint wrap = t.wrapMode() == ETextureWrapMode::REPEAT ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  const GLint filter = t.filterMode() == EFilterMode::POINT ? GL_NEAREST : GL_LINEAR;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
}
}  // namespace

// lastGpuMesh, lastProgram and program may point into these maps. An unordered_map keeps its
// elements in place as it grows, so such a pointer breaks when its element is erased, which is why
// Release clears them.
struct GlRenderBackend::Impl {
  std::unordered_map<int64_t, GpuMesh> meshes;
  std::unordered_map<int64_t, GpuTexture> textures;
  std::unordered_map<int64_t, GpuTarget> targets;
  std::unordered_map<int64_t, GlProgram> programs;
  GLuint emptyVao = 0;
  GLuint whiteTexture = 0;
  GlProgram copyProgram;

  // What is bound now, to skip repeated calls.
  const GlProgram* program = nullptr;
  const Material* material = nullptr;
  uint64_t materialVersion = 0;
  GLuint vao = 0;
  ShaderState renderState;
  bool renderStateKnown = false;
  CameraRenderState camera;
  // Counts camera changes. A program starts at 0 and the first BeginCamera or Blit makes this 1,
  // so a newly built program is behind and gets its camera uniforms on first use.
  uint64_t cameraGeneration = 0;
  GLuint framebuffer = 0;
  // The last draw's look-ups: runs of one mesh or one material skip them.
  const Mesh* lastMesh = nullptr;
  uint64_t lastMeshVersion = 0;
  GpuMesh* lastGpuMesh = nullptr;
  const Material* lastMaterial = nullptr;
  uint64_t lastMaterialVersion = 0;
  GlProgram* lastProgram = nullptr;
  ShaderState lastState;
  bool constantAttributesSet = false;

  void ForgetLookups() {
    lastMesh = nullptr;
    lastGpuMesh = nullptr;
    lastMaterial = nullptr;
    lastProgram = nullptr;
  }

  // The early return relies on `framebuffer`, so code that binds by itself must restore the old
  // binding, as Target and ReadPixels do, or set the field too, as BeginFrame does.
  void BindFramebuffer(GLuint fbo) {
    if (fbo == framebuffer) return;
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    framebuffer = fbo;
  }

  // Sends the whole set when one of the four settings differs. renderStateKnown is false after
  // BeginFrame and after a depth Clear, when the context may no longer match renderState.
  void ApplyState(const ShaderState& s) {
    if (renderStateKnown && s.blend == renderState.blend && s.zWrite == renderState.zWrite &&
        s.zTest == renderState.zTest && s.cull == renderState.cull)
      return;
    if (s.blend == EBlendMode::OPAQUE) {
      glDisable(GL_BLEND);
    } else {
      glEnable(GL_BLEND);
      // Both modes scale the source by its alpha. With source 0.8, alpha 0.25 and 0.4 already in
      // the target, additive gives 0.2 + 0.4 = 0.6 and the other mode 0.2 + 0.75 * 0.4 = 0.5.
      glBlendFunc(GL_SRC_ALPHA, s.blend == EBlendMode::ADDITIVE ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
    }
    glDepthMask(s.zWrite ? GL_TRUE : GL_FALSE);
    if (s.zTest) {
      glEnable(GL_DEPTH_TEST);
      glDepthFunc(GL_LEQUAL);
    } else {
      glDisable(GL_DEPTH_TEST);
    }
    if (s.cull == ECullMode::OFF) {
      glDisable(GL_CULL_FACE);
    } else {
      glEnable(GL_CULL_FACE);
      glCullFace(s.cull == ECullMode::BACK ? GL_BACK : GL_FRONT);
    }
    renderState = s;
    renderStateKnown = true;
  }

  // The program of a shader, built on first use; nullptr when it fails.
  GlProgram* ProgramFor(Shader* shader) {
    if (!shader || !shader->isSupported()) return nullptr;
    auto it = programs.find(shader->GetInstanceID());
    if (it == programs.end()) {
      std::string error;
      GlProgram p = GlProgram::Build(shader->vertexSource(), shader->fragmentSource(), error);
      if (p.failed) shader->MarkUnsupported(error);
      // A failed program is stored too, so a broken shader is compiled once and not again on each
      // draw.
      it = programs.emplace(shader->GetInstanceID(), std::move(p)).first;
    }
    return it->second.failed ? nullptr : &it->second;
  }

  // Uniform values belong to a program, so a switch forgets the material and the next SendMaterial
  // sends it afresh. Camera values need no reset here, as each program remembers the generation it
  // last received.
  void UseProgram(const GlProgram* p) {
    if (p == program) return;
    glUseProgram(p->id);
    program = p;
    material = nullptr;
  }

  // Returns the texture's OpenGL name, uploading first when the version moved. A null texture, an
  // unknown texture type or an empty size gives the white texture, so the sampler reads plain
  // white. An upload changes the active unit, so callers select their own unit afterwards.
  GLuint TextureId(Texture* texture) {
    if (auto* rt = dynamic_cast<RenderTexture*>(texture)) return Target(*rt).color;
    auto* t2 = dynamic_cast<Texture2D*>(texture);
    if (!t2 || t2->width() <= 0 || t2->height() <= 0) return whiteTexture;
    GpuTexture& g = textures[t2->GetInstanceID()];
    if (g.id && g.version == t2->version()) return g.id;
    if (!g.id) glGenTextures(1, &g.id);
    glActiveTexture(UPLOAD_UNIT);
    glBindTexture(GL_TEXTURE_2D, g.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t2->width(), t2->height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 t2->image().rgba.data());
    ApplySampling(*t2);
    g.version = t2->version();
    return g.id;
  }

  // Returns the GPU side of a render texture, allocating again when its version or size moved. The
  // framebuffer and texture names are reused, so the old contents are lost but the names stay
  // valid. It binds g.fbo directly and ends by binding the previous framebuffer, so a caller's
  // target is not disturbed.
  GpuTarget& Target(RenderTexture& rt) {
    GpuTarget& g = targets[rt.GetInstanceID()];
    if (g.fbo && g.version == rt.version() && g.width == rt.width() && g.height == rt.height()) return g;
    if (!g.fbo) {
      glGenFramebuffers(1, &g.fbo);
      glGenTextures(1, &g.color);
    }
    const GLuint previous = framebuffer;
    glActiveTexture(UPLOAD_UNIT);
    glBindTexture(GL_TEXTURE_2D, g.color);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, rt.width(), rt.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    ApplySampling(rt);
    if (rt.hasDepth()) {
      if (!g.depth) glGenTextures(1, &g.depth);
      glBindTexture(GL_TEXTURE_2D, g.depth);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, rt.width(), rt.height(), 0, GL_DEPTH_COMPONENT,
                   GL_UNSIGNED_INT, nullptr);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, g.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, g.color, 0);
    // Attaching 0 detaches a depth texture left from an earlier allocation when the target no
    // longer has depth.
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, rt.hasDepth() ? g.depth : 0, 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
      Log::Error("[Render] Off-screen target " + rt.GetName() + " is incomplete");
    glBindFramebuffer(GL_FRAMEBUFFER, previous);
    g.width = rt.width();
    g.height = rt.height();
    g.hasDepth = rt.hasDepth();
    g.version = rt.version();
    return g;
  }

  // Uploads into one vertex buffer laid out in blocks: positions, then normals, colours and UVs
  // where present. An optional array counts as present when it has exactly one entry per vertex.
  // With 4 vertices, normals and UVs but no colours, positions start at byte 0, normals at 48 and
  // UVs at 96, for 128 bytes in all.
  GpuMesh& MeshFor(const Mesh& mesh) {
    GpuMesh& g = meshes[mesh.GetInstanceID()];
    if (g.vao && g.version == mesh.version()) return g;
    if (!g.vao) {
      glGenVertexArrays(1, &g.vao);
      glGenBuffers(1, &g.vbo);
      glGenBuffers(1, &g.ebo);
    }
    // The vertex array object records the attribute pointers and the index buffer binding, so it
    // must be bound before the calls below; Draw then has to bind just this one object.
    glBindVertexArray(g.vao);
    vao = g.vao;
    const size_t n = mesh.vertices().size();
    g.hasNormals = mesh.normals().size() == n && n > 0;
    g.hasColors = mesh.colors().size() == n && n > 0;
    g.hasUV = mesh.uv().size() == n && n > 0;
    const size_t posBytes = n * sizeof(Vector3);
    const size_t norBytes = g.hasNormals ? n * sizeof(Vector3) : 0;
    const size_t colBytes = g.hasColors ? n * sizeof(Color) : 0;
    const size_t uvBytes = g.hasUV ? n * sizeof(Vector2) : 0;
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(posBytes + norBytes + colBytes + uvBytes), nullptr,
                 GL_DYNAMIC_DRAW);
    size_t offset = 0;
    auto attribute = [&](GLuint index, bool present, GLint components, const void* data, size_t bytes) {
      if (!present) {
        // An earlier upload may have enabled this input; left on, it would read from a stale
        // offset instead of the constant Draw sets.
        glDisableVertexAttribArray(index);
        return;
      }
      glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(bytes), data);
      glEnableVertexAttribArray(index);
      glVertexAttribPointer(index, components, GL_FLOAT, GL_FALSE, 0, reinterpret_cast<const void*>(offset));
      offset += bytes;
    };
    attribute(0, n > 0, 3, mesh.vertices().data(), posBytes);
    attribute(1, g.hasNormals, 3, mesh.normals().data(), norBytes);
    attribute(2, g.hasColors, 4, mesh.colors().data(), colBytes);
    attribute(3, g.hasUV, 2, mesh.uv().data(), uvBytes);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices().size() * sizeof(uint32_t)),
                 mesh.indices().data(), GL_DYNAMIC_DRAW);
    g.count = static_cast<GLsizei>(mesh.indices().size());
    g.mode = mesh.topology() == EMeshTopology::LINES ? GL_LINES : GL_TRIANGLES;
    g.version = mesh.version();
    return g;
  }

  // Uniforms keep their values while other programs run, so a program needs each camera generation
  // just once. The program must already be in use, as glUniform writes to the current one.
  void SendCamera(GlProgram& p) {
    if (p.cameraGeneration == cameraGeneration) return;
    p.cameraGeneration = cameraGeneration;
    if (p.matrixVP >= 0) glUniformMatrix4fv(p.matrixVP, 1, GL_FALSE, &camera.viewProjection[0][0]);
    if (p.matrixV >= 0) glUniformMatrix4fv(p.matrixV, 1, GL_FALSE, &camera.view[0][0]);
    if (p.matrixP >= 0) glUniformMatrix4fv(p.matrixP, 1, GL_FALSE, &camera.projection[0][0]);
    if (p.cameraPos >= 0) glUniform3fv(p.cameraPos, 1, &camera.position[0]);
    if (p.lightDir >= 0) glUniform3fv(p.lightDir, 1, &camera.lightDirection[0]);
    if (p.lightColor >= 0) glUniform4f(p.lightColor, camera.lightColor.r, camera.lightColor.g, camera.lightColor.b, 1);
    if (p.ambient >= 0)
      glUniform4f(p.ambient, camera.ambientColor.r, camera.ambientColor.g, camera.ambientColor.b, 1);
    // A near clip of 0.3 and a far clip of 1000 give (1, 0.3, 1000, 0.001).
    if (p.projectionParams >= 0)
      glUniform4f(p.projectionParams, 1.0f, camera.nearClip, camera.farClip, 1.0f / camera.farClip);
  }

  // Sends a material's properties; texture units from `firstUnit` on.
  void SendMaterial(const GlProgram& p, const Material& m, GLint firstUnit) {
    if (&m == material && m.version() == materialVersion) return;
    material = &m;
    materialVersion = m.version();
    GLint unit = firstUnit;
    // With firstUnit 0, unit 0 is kept for _MainTex and starts out white, which stays when the
    // material sets no such texture. Textures _Mask, _MainTex and _Detail then land on units 1, 0
    // and 2.
    if (p.mainTex >= 0 && firstUnit == 0) {
      glActiveTexture(GL_TEXTURE0);
      glBindTexture(GL_TEXTURE_2D, whiteTexture);
      glUniform1i(p.mainTex, 0);
      unit = 1;
    }
    for (const MaterialProperty& prop : m.properties()) {
      const GlProgram::Uniform* u = p.Find(prop.name);
      if (!u || u->location < 0) continue;
      // glUniform fails when the call does not match the type declared in GLSL, so the value is
      // fitted to the type: 2.7 becomes 2 for an int and (2.7, 0, 0, 0) for a vec4.
      if (const float* f = std::get_if<float>(&prop.value)) {
        if (u->type == GL_FLOAT_VEC4)
          glUniform4f(u->location, *f, 0, 0, 0);
        else if (u->type == GL_INT || u->type == GL_BOOL)
          glUniform1i(u->location, static_cast<GLint>(*f));
        else
          glUniform1f(u->location, *f);
      } else if (const Vector4* v = std::get_if<Vector4>(&prop.value)) {
        switch (u->type) {
          case GL_FLOAT: glUniform1f(u->location, v->x); break;
          case GL_FLOAT_VEC2: glUniform2f(u->location, v->x, v->y); break;
          case GL_FLOAT_VEC3: glUniform3f(u->location, v->x, v->y, v->z); break;
          default: glUniform4f(u->location, v->x, v->y, v->z, v->w); break;
        }
      } else if (const Matrix4x4* mat = std::get_if<Matrix4x4>(&prop.value)) {
        glUniformMatrix4fv(u->location, 1, GL_FALSE, &(*mat)[0][0]);
      } else if (const Ref<Texture>* tex = std::get_if<Ref<Texture>>(&prop.value)) {
        if (u->type != GL_SAMPLER_2D) continue;
        const GLint slot = prop.name == "_MainTex" && firstUnit == 0 ? 0 : unit++;
        // The look-up comes before glActiveTexture because an upload inside it switches to the
        // upload unit; the other way round, the bind below would land there.
        const GLuint id = tex->Get() ? TextureId(tex->Get()) : whiteTexture;
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(slot));
        glBindTexture(GL_TEXTURE_2D, id);
        glUniform1i(u->location, slot);
      }
    }
    glActiveTexture(GL_TEXTURE0);
  }

  void DestroyAll() {
    for (auto& [id, g] : meshes) {
      glDeleteVertexArrays(1, &g.vao);
      glDeleteBuffers(1, &g.vbo);
      glDeleteBuffers(1, &g.ebo);
    }
    for (auto& [id, g] : textures) glDeleteTextures(1, &g.id);
    for (auto& [id, g] : targets) {
      glDeleteFramebuffers(1, &g.fbo);
      glDeleteTextures(1, &g.color);
      if (g.depth) glDeleteTextures(1, &g.depth);
    }
    for (auto& [id, p] : programs) p.Destroy();
    copyProgram.Destroy();
    meshes.clear();
    textures.clear();
    targets.clear();
    programs.clear();
    if (emptyVao) glDeleteVertexArrays(1, &emptyVao);
    if (whiteTexture) glDeleteTextures(1, &whiteTexture);
    emptyVao = whiteTexture = 0;
  }
};

GlRenderBackend::GlRenderBackend() : _impl(std::make_unique<Impl>()) {
  Impl& s = *_impl;
  // Core OpenGL draws only with a vertex array object bound, even when no vertex data is read, as
  // in Blit.
  glGenVertexArrays(1, &s.emptyVao);
  glGenTextures(1, &s.whiteTexture);
  glBindTexture(GL_TEXTURE_2D, s.whiteTexture);
  const uint8_t white[4] = {255, 255, 255, 255};
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  // Front faces wind clockwise: the left-handed world maps to clip space
  // without a mirror.
  glFrontFace(GL_CW);
  if (Shader* copy = Shader::Find("Hidden/BlitCopy")) {
    std::string error;
    s.copyProgram = GlProgram::Build(copy->vertexSource(), copy->fragmentSource(), error);
    if (s.copyProgram.failed) Log::Error("[Render] The copy shader failed: " + error);
  }
}

GlRenderBackend::~GlRenderBackend() { _impl->DestroyAll(); }

std::string GlRenderBackend::deviceDescription() const {
  auto text = [](GLenum e) {
    // glGetString can return null, for example with no current context; that reads "?" here and an
    // empty string in deviceInfo.
    const GLubyte* s = glGetString(e);
    return s ? std::string(reinterpret_cast<const char*>(s)) : std::string("?");
  };
  return "OpenGL " + text(GL_VERSION) + ", " + text(GL_RENDERER) + " (" + text(GL_VENDOR) + ")";
}

GraphicsDeviceInfo GlRenderBackend::deviceInfo() const {
  auto text = [](GLenum e) {
    const GLubyte* s = glGetString(e);
    return s ? std::string(reinterpret_cast<const char*>(s)) : std::string();
  };
  GraphicsDeviceInfo info;
  info.name = text(GL_RENDERER);
  info.vendor = text(GL_VENDOR);
  info.version = text(GL_VERSION);
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &info.maxTextureSize);
  glGetIntegerv(GL_MAX_DRAW_BUFFERS, &info.maxDrawBuffers);
  info.shadingLanguageVersion = text(GL_SHADING_LANGUAGE_VERSION);
  return info;
}

void GlRenderBackend::BeginFrame(int screenWidth, int screenHeight) {
  Impl& s = *_impl;
  // Other code draws with OpenGL between frames (overlays, tools): forget
  // what was bound and set the state this backend relies on again.
  s.program = nullptr;
  s.material = nullptr;
  s.vao = 0;
  s.renderStateKnown = false;
  s.framebuffer = 0;
  s.constantAttributesSet = false;
  s.ForgetLookups();
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glFrontFace(GL_CW);
  // glClear obeys the scissor box and the depth mask, so both are opened up first; a box left from
  // the last camera would limit the clear to its viewport.
  glDisable(GL_SCISSOR_TEST);
  glViewport(0, 0, screenWidth, screenHeight);
  glDepthMask(GL_TRUE);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void GlRenderBackend::BeginCamera(const CameraRenderState& camera) {
  Impl& s = *_impl;
  s.camera = camera;
  ++s.cameraGeneration;
  s.BindFramebuffer(camera.target ? s.Target(*camera.target).fbo : 0);
  const RectInt& v = camera.viewport;
  glViewport(v.x, v.y, v.width, v.height);
  // The scissor box keeps Clear inside this camera's viewport, which glViewport alone does not do.
  glScissor(v.x, v.y, v.width, v.height);
  glEnable(GL_SCISSOR_TEST);
}

void GlRenderBackend::Clear(bool colour, bool depth, const Color& c) {
  if (!colour && !depth) return;
  Impl& s = *_impl;
  GLbitfield mask = 0;
  if (colour) {
    glClearColor(c.r, c.g, c.b, c.a);
    mask |= GL_COLOR_BUFFER_BIT;
  }
  if (depth) {
    // With depth writes masked off, glClear would leave the depth buffer as it was. The mask may
    // now differ from renderState, so the next ApplyState has to send everything.
    glDepthMask(GL_TRUE);
    s.renderStateKnown = false;
    mask |= GL_DEPTH_BUFFER_BIT;
  }
  glClear(mask);
}

void GlRenderBackend::Draw(const DrawItem& item) {
  Impl& s = *_impl;
  if (!item.mesh || !item.material || item.mesh->indices().empty()) return;
  if (item.material != s.lastMaterial || item.material->version() != s.lastMaterialVersion) {
    Shader* shader = item.material->shader();
    s.lastProgram = s.ProgramFor(shader);
    if (shader) s.lastState = shader->state();
    s.lastMaterial = item.material;
    s.lastMaterialVersion = item.material->version();
  }
  GlProgram* program = s.lastProgram;
  if (!program) return;
  if (item.mesh != s.lastMesh || item.mesh->version() != s.lastMeshVersion) {
    s.lastGpuMesh = &s.MeshFor(*item.mesh);
    s.lastMesh = item.mesh;
    s.lastMeshVersion = item.mesh->version();
  }
  GpuMesh& mesh = *s.lastGpuMesh;
  // The program has to be in use before uniforms go out, and UseProgram may clear `material`,
  // which SendMaterial then tests.
  s.UseProgram(program);
  s.ApplyState(s.lastState);
  s.SendCamera(*program);
  s.SendMaterial(*program, *item.material, 0);
  if (program->objectToWorld >= 0) glUniformMatrix4fv(program->objectToWorld, 1, GL_FALSE, &item.model[0][0]);
  if (program->normalMatrix >= 0) {
    // The inverse transpose keeps normals perpendicular under uneven scale. Scaling x by 2 turns
    // the tangent (1, -1, 0) into (2, -1, 0) and the normal (1, 1, 0) into (0.5, 1, 0), whose dot
    // product is still 0; the model matrix itself would give (2, 1, 0) and tilt it.
    const glm::mat3 normal = glm::transpose(glm::inverse(glm::mat3(item.model)));
    glUniformMatrix3fv(program->normalMatrix, 1, GL_FALSE, &normal[0][0]);
  }
  if (s.vao != mesh.vao) {
    glBindVertexArray(mesh.vao);
    s.vao = mesh.vao;
  }
  // Attributes a mesh lacks read these constants (context state, set once
  // per frame).
  if (!s.constantAttributesSet && (!mesh.hasNormals || !mesh.hasColors || !mesh.hasUV)) {
    glVertexAttrib3f(1, 0, 1, 0);
    glVertexAttrib4f(2, 1, 1, 1, 1);
    glVertexAttrib2f(3, 0, 0);
    s.constantAttributesSet = true;
  }
  glDrawElements(mesh.mode, mesh.count, GL_UNSIGNED_INT, nullptr);
}

// Draws one triangle with the source's colour on unit 0 and its depth on unit 1. A material whose
// shader builds supplies the program; otherwise the copy program is used and no camera or material
// values are sent. With no source, the white texture takes both places, and for a source without
// depth it takes the second.
void GlRenderBackend::Blit(RenderTexture* source, RenderTexture* destination, const RectInt& viewport,
                           const Material* material, const CameraRenderState& camera) {
  Impl& s = *_impl;
  GlProgram* program = material ? s.ProgramFor(material->shader()) : nullptr;
  const bool ownInputs = program != nullptr;
  if (!program) program = s.copyProgram.failed ? nullptr : &s.copyProgram;
  if (!program) return;
  GLuint sourceColor = s.whiteTexture, sourceDepth = s.whiteTexture;
  int sw = 1, sh = 1;
  if (source) {
    GpuTarget& src = s.Target(*source);
    sourceColor = src.color;
    if (src.depth) sourceDepth = src.depth;
    sw = src.width;
    sh = src.height;
  }
  s.BindFramebuffer(destination ? s.Target(*destination).fbo : 0);
  glViewport(viewport.x, viewport.y, viewport.width, viewport.height);
  glScissor(viewport.x, viewport.y, viewport.width, viewport.height);
  glEnable(GL_SCISSOR_TEST);
  ShaderState blit;
  blit.zTest = false;
  blit.zWrite = false;
  blit.cull = ECullMode::OFF;
  s.ApplyState(blit);
  s.UseProgram(program);
  s.camera = camera;
  ++s.cameraGeneration;
  if (ownInputs) {
    s.SendCamera(*program);
    s.SendMaterial(*program, *material, 2);
    s.material = nullptr;  // units 0 and 1 are the blit's own
  }
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, sourceDepth);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, sourceColor);
  // Set after the material's values, so the source takes the place of a _MainTex the material has.
  if (program->mainTex >= 0) glUniform1i(program->mainTex, 0);
  if (program->depthTex >= 0) glUniform1i(program->depthTex, 1);
  // A 200 by 100 source gives (0.005, 0.01, 200, 100).
  if (program->mainTexTexelSize >= 0)
    glUniform4f(program->mainTexTexelSize, 1.0f / static_cast<float>(sw), 1.0f / static_cast<float>(sh),
                static_cast<float>(sw), static_cast<float>(sh));
  if (program->mainTexST >= 0) glUniform4f(program->mainTexST, 1, 1, 0, 0);
  glBindVertexArray(s.emptyVao);
  s.vao = s.emptyVao;
  // No vertex buffer feeds this draw, so the vertex stage has to make its three positions itself.
  glDrawArrays(GL_TRIANGLES, 0, 3);
}

// Copies a rectangle of a target, or of the back buffer when source is null, as 4 bytes per pixel.
// OpenGL counts from the lower left corner, so the first row returned is the bottom one. A width
// or height of 0 or less returns the image as constructed, with no read.
Image GlRenderBackend::ReadPixels(RenderTexture* source, const RectInt& rect) {
  Impl& s = *_impl;
  Image image;
  if (rect.width <= 0 || rect.height <= 0) return image;
  const GLuint previous = s.framebuffer;
  if (source) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, s.Target(*source).fbo);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
  } else {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
  }
  image.width = rect.width;
  image.height = rect.height;
  image.rgba.resize(static_cast<size_t>(rect.width) * static_cast<size_t>(rect.height) * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(rect.x, rect.y, rect.width, rect.height, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
  // GL_FRAMEBUFFER sets the read and draw bindings together, so both agree with the `framebuffer`
  // field again.
  glBindFramebuffer(GL_FRAMEBUFFER, previous);
  return image;
}

void GlRenderBackend::EndFrame() {
  Impl& s = *_impl;
  s.BindFramebuffer(0);
  s.material = nullptr;
}

// The ID does not say what kind of object it names, so all four maps are searched; an ID without
// an entry, such as a material's, still clears the remembered pointers at the end.
void GlRenderBackend::Release(int64_t id) {
  Impl& s = *_impl;
  if (auto it = s.meshes.find(id); it != s.meshes.end()) {
    // Deleting the bound vertex array makes OpenGL fall back to 0, and its name may be handed out
    // again; a stale value here would make Draw skip a bind it needs.
    if (s.vao == it->second.vao) s.vao = 0;
    glDeleteVertexArrays(1, &it->second.vao);
    glDeleteBuffers(1, &it->second.vbo);
    glDeleteBuffers(1, &it->second.ebo);
    s.meshes.erase(it);
  }
  if (auto it = s.textures.find(id); it != s.textures.end()) {
    glDeleteTextures(1, &it->second.id);
    s.textures.erase(it);
  }
  if (auto it = s.targets.find(id); it != s.targets.end()) {
    if (s.framebuffer == it->second.fbo) s.BindFramebuffer(0);
    glDeleteFramebuffers(1, &it->second.fbo);
    glDeleteTextures(1, &it->second.color);
    if (it->second.depth) glDeleteTextures(1, &it->second.depth);
    s.targets.erase(it);
  }
  if (auto it = s.programs.find(id); it != s.programs.end()) {
    if (s.program == &it->second) s.program = nullptr;
    it->second.Destroy();
    s.programs.erase(it);
  }
  // A freed material or mesh may be followed by another at the same address.
  s.material = nullptr;
  s.ForgetLookups();
}

}  // namespace engine
