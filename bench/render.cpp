// Frame time of 500 lit boxes drawn through the engine (a camera, mesh
// renderers, one shared material) against a minimal OpenGL loop that draws
// the same mesh with the same shader and the same matrices, in the same
// window. Both end each frame by showing it and waiting for the GPU. Run
// under tools/with-xvfb.sh (llvmpipe) for the goal figure.
#include <benchmark/benchmark.h>

#include "bench/support/BenchGoal.h"
#include "bench/support/BenchWindow.h"
#include <epoxy/gl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Image.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshPrimitives.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/ScreenCapture.h"
#include "engine/render/Shader.h"
#include "engine/window/Display.h"

namespace {

using namespace engine;

constexpr double GOAL_RATIO = 1.5;
constexpr int BOXES = 500;
constexpr int WIDTH = 1280;
constexpr int HEIGHT = 720;
// One measurement covers this many frames, so the printed times are divided by it.
constexpr int FRAMES_PER_RUN = 20;
const char* const GOAL = "render_frame";

// Shared by both sides. The matrices are copied once when the scene is built, so a box moved later
// would appear in the engine's picture only.
struct Scene {
  Camera* camera = nullptr;
  Material* material = nullptr;
  std::vector<Matrix4x4> models;
  // The last frame of each side, to check that both drew the same picture.
  Image engineFrame;
  Image plainFrame;
};

Scene& TheScene() {
  static Scene scene;
  return scene;
}

void BuildScene() {
  Scene& s = TheScene();
  GameObject* camGo = GameObject::Create("Main Camera");
  camGo->SetTag("MainCamera");
  s.camera = camGo->AddComponent<Camera>();
  s.camera->SetClearFlags(ECameraClearFlags::SOLID_COLOR);
  s.camera->SetBackgroundColor(Color(0.1f, 0.1f, 0.2f, 1));
  s.material = Material::Create("Standard", "Crate");
  s.material->SetColor(Color(0.8f, 0.5f, 0.2f, 1));
  for (int i = 0; i < BOXES; ++i) {
    GameObject* box = CreatePrimitive(EPrimitiveType::CUBE);
    // Gives 25 columns by 20 rows, centred on x = 0 and y = 0. Box 30 is in column 5, row 1, at x
    // = -11.2 and y = -11.05.
    const int col = i % 25, row = i / 25;
    box->transform()->SetPosition({(col - 12) * 1.6f, (row - 9.5f) * 1.3f, 40.0f});
    // The operators run from left to right: box 30 gets 210 % 90 = 30 and 390 % 360 = 30 degrees.
    // The varied angles give each side many different normals to light.
    box->transform()->SetEulerAngles({static_cast<float>(i * 7 % 90), static_cast<float>(i * 13 % 360), 0});
    box->GetComponent<MeshRenderer>()->SetSharedMaterial(s.material);
    // Read after position and rotation are set, as the minimal loop draws from this copy.
    s.models.push_back(box->transform()->localToWorldMatrix());
  }
}

// The engine's frames; the seconds they took. The last, untimed, frame is kept.
double EngineFrames(int frames) {
  const double seconds = bench::SecondsOf([frames] {
    for (int i = 0; i < frames; ++i) {
      Runtime::Get().RunFrame();
      // GL calls may return before the drawing is done; waiting here charges each frame with its
      // own GPU work.
      glFinish();
    }
  });
  // The hook lives for one extra frame and is removed by its token, so no timed frame pays for
  // reading the pixels back.
  const StageHookToken grab = Runtime::Get().AddStageHook(
      FrameStage::Render, "bench.grab", [] { TheScene().engineFrame = ScreenCapture::CaptureScreenshotAsImage(); },
      RenderSystem::SCREENSHOT_ORDER);
  Runtime::Get().RunFrame();
  Runtime::Get().RemoveStageHook(grab);
  return seconds;
}

// Share of pixels that differ by more than a little between the two frames.
double DifferentPixels(const Image& a, const Image& b) {
  // A missing picture or a different size counts as wholly different, so the comparison in main
  // fails. It also keeps the loop's indices valid for both images.
  if (a.IsEmpty() || a.width != b.width || a.height != b.height) return 1.0;
  size_t differ = 0;
  // Four bytes make a pixel, and alpha is ignored. A channel of 100 against 108 still passes,
  // while 109 counts.
  for (size_t i = 0; i + 3 < a.rgba.size(); i += 4)
    for (size_t c = 0; c < 3; ++c)
      if (std::abs(int{a.rgba[i + c]} - int{b.rgba[i + c]}) > 8) {
        // Leaves the channel loop, so a pixel is counted once even if all three channels differ.
        ++differ;
        break;
      }
  return static_cast<double>(differ) / (static_cast<double>(a.rgba.size()) / 4.0);
}

// The same drawing with nothing but OpenGL calls: one program, one vertex
// array, matrices made once (set-up not timed); the seconds of the frames.
double MinimalGlFrames(int frames) {
  Scene& s = TheScene();
  const Shader* shader = Shader::Find("Standard");
  auto compile = [](GLenum kind, const std::string& source) {
    GLuint id = glCreateShader(kind);
    const char* text = source.c_str();
    glShaderSource(id, 1, &text, nullptr);
    glCompileShader(id);
    return id;
  };
  const GLuint program = glCreateProgram();
  const GLuint vs = compile(GL_VERTEX_SHADER, shader->vertexSource());
  const GLuint fs = compile(GL_FRAGMENT_SHADER, shader->fragmentSource());
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  // Attribute locations take effect at linking, so they are bound before glLinkProgram. The
  // numbers must match those given to attribute() below.
  glBindAttribLocation(program, 0, "aPosition");
  glBindAttribLocation(program, 1, "aNormal");
  glBindAttribLocation(program, 2, "aColor");
  glBindAttribLocation(program, 3, "aUV");
  glLinkProgram(program);

  const Mesh* box = MeshPrimitives::Shared(EPrimitiveType::CUBE);
  GLuint vao = 0, buffers[4] = {};
  glGenVertexArrays(1, &vao);
  // Bound first, because the vertex array records the attribute set-up and the index buffer that
  // follow.
  glBindVertexArray(vao);
  glGenBuffers(4, buffers);
  // glVertexAttribPointer remembers the buffer bound at that moment. Stride 0 means tightly packed
  // values, and the null pointer is an offset of zero into the buffer.
  auto attribute = [&](GLuint index, GLuint buffer, GLint size, const void* data, size_t bytes) {
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), data, GL_STATIC_DRAW);
    glEnableVertexAttribArray(index);
    glVertexAttribPointer(index, size, GL_FLOAT, GL_FALSE, 0, nullptr);
  };
  attribute(0, buffers[0], 3, box->vertices().data(), box->vertices().size() * sizeof(Vector3));
  attribute(1, buffers[1], 3, box->normals().data(), box->normals().size() * sizeof(Vector3));
  // Attribute 3 takes the third buffer because attribute 2, the colour, has none.
  attribute(3, buffers[2], 2, box->uv().data(), box->uv().size() * sizeof(Vector2));
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[3]);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(box->indices().size() * sizeof(uint32_t)),
               box->indices().data(), GL_STATIC_DRAW);
  const GLsizei count = static_cast<GLsizei>(box->indices().size());
  GLuint white = 0;
  glGenTextures(1, &white);
  glBindTexture(GL_TEXTURE_2D, white);
  const uint8_t pixel[4] = {255, 255, 255, 255};
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
  // The default filter expects mipmaps, and this texture has a single level. Without this line it
  // would be incomplete and not sampled as white.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);

  // The inverse transpose keeps normals perpendicular to their surfaces under any scaling. The
  // boxes do not move, so it is computed once per run.
  std::vector<glm::mat3> normals;
  for (const Matrix4x4& m : s.models) normals.push_back(glm::transpose(glm::inverse(glm::mat3(m))));
  const CameraRenderState cam = s.camera->BuildRenderState();
  const Color c = s.material->color();

  // glUniform calls write to the program in use, so this precedes them all.
  glUseProgram(program);
  const GLint model = glGetUniformLocation(program, "_ObjectToWorld");
  const GLint normal = glGetUniformLocation(program, "_NormalMatrix");
  glUniformMatrix4fv(glGetUniformLocation(program, "_MatrixVP"), 1, GL_FALSE, &cam.viewProjection[0][0]);
  glUniform3fv(glGetUniformLocation(program, "_LightDir"), 1, &cam.lightDirection[0]);
  glUniform4f(glGetUniformLocation(program, "_LightColor"), cam.lightColor.r, cam.lightColor.g, cam.lightColor.b, 1);
  glUniform4f(glGetUniformLocation(program, "_AmbientColor"), cam.ambientColor.r, cam.ambientColor.g,
              cam.ambientColor.b, 1);
  glUniform4f(glGetUniformLocation(program, "_Color"), c.r, c.g, c.b, c.a);
  // A scale of 1 and an offset of 0 leave the texture coordinates as they are.
  glUniform4f(glGetUniformLocation(program, "_MainTex_ST"), 1, 1, 0, 0);
  glUniform1i(glGetUniformLocation(program, "_MainTex"), 0);
  // No array is enabled for attribute 2, so every vertex reads this constant white.
  glVertexAttrib4f(2, 1, 1, 1, 1);
  // Engine frames run in the same context between these runs, so the state this loop depends on is
  // set afresh and not assumed.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glViewport(0, 0, WIDTH, HEIGHT);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_TRUE);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  // Clockwise triangles count as front faces, the reverse of OpenGL's default; with culling on,
  // the wrong choice would show the boxes' far sides.
  glFrontFace(GL_CW);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, white);
  const Color bg = s.camera->backgroundColor();

  const double seconds = bench::SecondsOf([&] {
    for (int f = 0; f < frames; ++f) {
      glClearColor(bg.r, bg.g, bg.b, 1);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      for (size_t i = 0; i < s.models.size(); ++i) {
        glUniformMatrix4fv(model, 1, GL_FALSE, &s.models[i][0][0]);
        glUniformMatrix3fv(normal, 1, GL_FALSE, &normals[i][0][0]);
        // The null pointer is an offset into the index buffer recorded by the vertex array.
        glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT, nullptr);
      }
      Display::Present();
      glFinish();
    }
  });
  // One more frame outside the timing, with the clear colour still set from the loop. It is
  // captured before Present, because the back buffer's content is undefined after a swap.
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  for (size_t i = 0; i < s.models.size(); ++i) {
    glUniformMatrix4fv(model, 1, GL_FALSE, &s.models[i][0][0]);
    glUniformMatrix3fv(normal, 1, GL_FALSE, &normals[i][0][0]);
    glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT, nullptr);
  }
  s.plainFrame = ScreenCapture::CaptureScreenshotAsImage();
  Display::Present();

  // Everything is created anew in each run, so it is released here and does not pile up over the
  // pairs.
  glDeleteTextures(1, &white);
  glDeleteBuffers(4, buffers);
  glDeleteVertexArrays(1, &vao);
  glDeleteShader(vs);
  glDeleteShader(fs);
  glDeleteProgram(program);
  // A program in use is only marked for deletion; it goes, with its attached shaders, once it is
  // no longer current.
  glUseProgram(0);
  glBindVertexArray(0);
  return seconds;
}

bench::Pairs gPairs;

// Each pair: a run of engine frames and a run of minimal OpenGL frames.
void BM_FramePairs(benchmark::State& state) {
  // The engine's side comes first as the measured one, and the minimal loop is the baseline it is
  // divided by.
  bench::RunPairs(state, gPairs, [] { return EngineFrames(FRAMES_PER_RUN); },
                  [] { return MinimalGlFrames(FRAMES_PER_RUN); });
}
BENCHMARK(BM_FramePairs)->UseManualTime()->Iterations(15)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (bench::ListGoalsIfAsked(argc, argv, {GOAL})) return 0;
  if (!bench::InitialiseInterleaved(argc, argv)) return 1;
  const std::string bound = bench::Figure("<= %.1f", GOAL_RATIO);

  // The window comes before the scene and all GL calls, which need its context.
  if (!bench::OpenBenchWindow("bench_render", WIDTH, HEIGHT)) {
    bench::PrintNotMeasured(GOAL, bound, "no display (run under tools/with-xvfb.sh)");
    return 0;
  }
  Log::SetEchoToStderr(false);
  BuildScene();
  Runtime::Get().RunFrame();  // first uploads and shader builds outside the timing

  bench::MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  Display::Close();

  if (gPairs.Empty()) {
    bench::PrintNotMeasured(GOAL, bound);
    return 0;
  }
  // A ratio is only worth something if both sides drew the same boxes.
  const double differ = DifferentPixels(TheScene().engineFrame, TheScene().plainFrame);
  // Of the 921,600 pixels in a 1280x720 picture, up to 9,216 may differ. Beyond that the goal is
  // reported as failed, whatever the times were.
  if (differ > 0.01) {
    bench::PrintGoal(GOAL, bench::Figure("not comparable, %.1f %% of the pixels differ", differ * 100.0), bound,
                     false);
    return 0;
  }
  std::printf("render frame, medians over %zu pairs: engine %.2f ms, minimal GL %.2f ms\n", gPairs.ratio.size(),
              bench::Median(gPairs.measured) * 1e3 / FRAMES_PER_RUN,
              bench::Median(gPairs.baseline) * 1e3 / FRAMES_PER_RUN);
  bench::PrintRatioGoal(GOAL, gPairs, GOAL_RATIO);
  return 0;
}
