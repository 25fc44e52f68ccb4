// The window-frame benchmark's baseline: a minimal SDL2 + OpenGL 3.3 program
// that opens a window of the given size and draws the meshes of a dump
// (bench/support/MeshDump.h) with one lit colour shader, for the given number
// of frames, then writes each frame's seconds (from one frame's start to the
// next's, swap included) to a file. It prints how many pixels of its last
// frame the meshes covered, so a run that drew nothing shows.
//   window_frame_minimal MESH_DUMP FRAMES WIDTH HEIGHT SECONDS_OUT
#include <SDL.h>
#include <epoxy/gl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/support/MeshDump.h"

namespace {

// Normals go through the upper 3x3 of uModel, so translation leaves them alone. Their direction
// holds under rotation and uniform scale, and the fragment shader restores their length.
const char* const VERTEX = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
uniform mat4 uViewProjection;
uniform mat4 uModel;
out vec3 vNormal;
void main() {
  gl_Position = uViewProjection * (uModel * vec4(aPosition, 1.0));
  vNormal = mat3(uModel) * aNormal;
}
)";

// A surface facing the light gets 0.4 + 0.6 * 1 = 1.0 of its colour. One turned away is clamped to
// diffuse 0 and keeps 0.4, so it still differs from a black background.
const char* const FRAGMENT = R"(#version 330 core
in vec3 vNormal;
uniform vec4 uColour;
out vec4 fragColor;
void main() {
  float diffuse = max(dot(normalize(vNormal), normalize(vec3(0.3, 0.8, -0.5))), 0.0);
  fragColor = vec4(uColour.rgb * (0.4 + 0.6 * diffuse), uColour.a);
}
)";

// Answers 0 on failure, which GL never uses as a shader name, so the caller can test the result
// directly.
GLuint Compile(GLenum kind, const char* source) {
  const GLuint shader = glCreateShader(kind);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  return ok ? shader : 0;
}

// `count` is the number of indices, as glDrawElements expects, not of triangles or vertices.
struct GpuMesh {
  GLuint vao = 0, vbo = 0, ebo = 0;
  GLsizei count = 0;
};

int Fail(const char* what) {
  std::fprintf(stderr, "window_frame_minimal: %s (%s)\n", what, SDL_GetError());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: %s MESH_DUMP FRAMES WIDTH HEIGHT SECONDS_OUT\n", argv[0]);
    return 2;
  }
  bench::MeshDump dump;
  if (!dump.Read(argv[1])) {
    std::fprintf(stderr, "window_frame_minimal: cannot read the mesh dump %s\n", argv[1]);
    return 2;
  }
  const int frames = std::atoi(argv[2]), width = std::atoi(argv[3]), height = std::atoi(argv[4]);
  // atoi gives 0 for text that is not a number, so such arguments are rejected here too. The size
  // limit also bounds the last frame's readback: 16384 * 16384 * 4 bytes is 1 GiB.
  if (frames <= 0 || frames > 1000000 || width <= 0 || height <= 0 || width > 16384 || height > 16384) {
    std::fprintf(stderr, "window_frame_minimal: bad frame count or size\n");
    return 2;
  }
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return Fail("no video");
  // SDL reads these attributes when it creates the window and context, so they must be set before
  // both.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_Window* window =
      SDL_CreateWindow("minimal", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height, SDL_WINDOW_OPENGL);
  if (!window) return Fail("no window");
  SDL_GLContext context = SDL_GL_CreateContext(window);
  if (!context) return Fail("no OpenGL 3.3 context");
  SDL_GL_SetSwapInterval(1);  // as the game's window at every quality level

  const GLuint program = glCreateProgram();
  const GLuint vs = Compile(GL_VERTEX_SHADER, VERTEX), fs = Compile(GL_FRAGMENT_SHADER, FRAGMENT);
  if (!vs || !fs) return Fail("the shaders do not compile");
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  // Locations exist only once the program is linked.
  const GLint viewProjection = glGetUniformLocation(program, "uViewProjection");
  const GLint model = glGetUniformLocation(program, "uModel");
  const GLint colour = glGetUniformLocation(program, "uColour");

  // Kept in dump order, because each instance names its mesh by index into this list.
  std::vector<GpuMesh> meshes;
  for (const bench::DumpedMesh& m : dump.meshes) {
    GpuMesh g;
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    glGenBuffers(1, &g.ebo);
    glBindVertexArray(g.vao);
    // One buffer holds all positions, then all normals. With 100 vertices, 300 floats take 1200
    // bytes, the buffer is 2400 and the normals start at byte 1200. The normals must hold as many
    // floats as the positions.
    const size_t positionBytes = m.positions.size() * sizeof(float);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(positionBytes * 2), nullptr, GL_STATIC_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(positionBytes), m.positions.data());
    glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(positionBytes), static_cast<GLsizeiptr>(positionBytes),
                    m.normals.data());
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 0, reinterpret_cast<const void*>(positionBytes));
    // Bound while the vertex array is bound, which records it, so drawing needs to bind only
    // `vao`.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.indices.size() * sizeof(uint32_t)),
                 m.indices.data(), GL_STATIC_DRAW);
    g.count = static_cast<GLsizei>(m.indices.size());
    meshes.push_back(g);
  }

  glEnable(GL_DEPTH_TEST);
  glFrontFace(GL_CW);
  std::vector<double> seconds;
  seconds.reserve(static_cast<size_t>(frames));
  // Taken after the uploads, so setup does not count towards the first frame.
  auto start = std::chrono::steady_clock::now();
  for (int frame = 0; frame < frames; ++frame) {
    SDL_Event event;
    // Events are drained and dropped: the run ends only after the requested number of frames.
    while (SDL_PollEvent(&event)) {
    }
    glViewport(0, 0, width, height);
    glClearColor(dump.clearColour[0], dump.clearColour[1], dump.clearColour[2], 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glUseProgram(program);
    glUniformMatrix4fv(viewProjection, 1, GL_FALSE, dump.viewProjection.data());
    for (const bench::DumpedInstance& i : dump.instances) {
      glUniformMatrix4fv(model, 1, GL_FALSE, i.model.data());
      glUniform4fv(colour, 1, i.colour.data());
      glBindVertexArray(meshes[i.mesh].vao);
      glDrawElements(GL_TRIANGLES, meshes[i.mesh].count, GL_UNSIGNED_INT, nullptr);
    }
    // Read before the swap, since the back buffer's contents are undefined afterwards. The
    // readback and count fall within the last frame's measured time.
    if (frame == frames - 1) {
      std::vector<unsigned char> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
      glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
      // The clear colour rounded to bytes as stored: 0.5 becomes 127.5 + 0.5 = 128.
      const int clear[3] = {static_cast<int>(dump.clearColour[0] * 255.0f + 0.5f),
                            static_cast<int>(dump.clearColour[1] * 255.0f + 0.5f),
                            static_cast<int>(dump.clearColour[2] * 255.0f + 0.5f)};
      size_t covered = 0;
      // A pixel counts once any channel is more than 2 away from the clear colour, which absorbs
      // rounding: against 128, values 126 to 130 are background. A mesh drawn in nearly the clear
      // colour is therefore not counted.
      for (size_t i = 0; i < pixels.size(); i += 4)
        if (std::abs(pixels[i] - clear[0]) > 2 || std::abs(pixels[i + 1] - clear[1]) > 2 ||
            std::abs(pixels[i + 2] - clear[2]) > 2)
          ++covered;
      std::printf("minimal: %zu meshes, %zu instances, %zu of %zu pixels covered\n", dump.meshes.size(),
                  dump.instances.size(), covered, pixels.size() / 4);
    }
    SDL_GL_SwapWindow(window);
    const auto now = std::chrono::steady_clock::now();
    seconds.push_back(std::chrono::duration<double>(now - start).count());
    // The same instant ends one frame and starts the next, so no time falls between samples.
    start = now;
  }
  // The context goes before its window; the meshes' buffers and the program go with it.
  SDL_GL_DeleteContext(context);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return bench::WriteSeconds(argv[5], seconds) ? 0 : 1;
}
