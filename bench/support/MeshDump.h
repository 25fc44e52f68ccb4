#pragma once

// The meshes one frame of the game draws, written by the window-frame
// benchmark's game side and read by its minimal SDL2/OpenGL program, which
// draws them the same way every frame. Plain data and the standard library
// only, so that the minimal program links nothing of the engine.
//
// File: "WFM1", the camera's view-projection matrix (16 floats, column
// major), the clear colour (4 floats), the mesh count, each mesh (vertex
// count, index count, positions and normals as 3 floats per vertex, 32-bit
// indices), the instance count, each instance (mesh index, model matrix,
// colour).

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace bench {

struct DumpedMesh {
  std::vector<float> positions;  // x, y, z per vertex
  std::vector<float> normals;    // the same count
  std::vector<uint32_t> indices;
};

struct DumpedInstance {
  uint32_t mesh = 0;
  std::array<float, 16> model{};
  std::array<float, 4> colour{};
};

struct MeshDump {
  std::array<float, 16> viewProjection{};
  std::array<float, 4> clearColour{};
  std::vector<DumpedMesh> meshes;
  std::vector<DumpedInstance> instances;

  bool Write(const std::string& path) const {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite("WFM1", 1, 4, f) == 4;
    auto put = [&](const void* data, size_t bytes) { ok = ok && std::fwrite(data, 1, bytes, f) == bytes; };
    auto putCount = [&](size_t n) {
      const uint32_t v = static_cast<uint32_t>(n);
      put(&v, sizeof v);
    };
    put(viewProjection.data(), sizeof viewProjection);
    put(clearColour.data(), sizeof clearColour);
    putCount(meshes.size());
    for (const DumpedMesh& m : meshes) {
      putCount(m.positions.size() / 3);
      putCount(m.indices.size());
      put(m.positions.data(), m.positions.size() * sizeof(float));
      put(m.normals.data(), m.normals.size() * sizeof(float));
      put(m.indices.data(), m.indices.size() * sizeof(uint32_t));
    }
    putCount(instances.size());
    for (const DumpedInstance& i : instances) {
      put(&i.mesh, sizeof i.mesh);
      put(i.model.data(), sizeof i.model);
      put(i.colour.data(), sizeof i.colour);
    }
    return std::fclose(f) == 0 && ok;
  }

  // False for a missing, short or malformed file (counts are checked
  // against what is left of it, and indices against the vertex count).
  bool Read(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    std::fseek(f, 0, SEEK_END);
    const long size = std::ftell(f);
    std::fseek(f, 0, SEEK_SET);
    std::vector<unsigned char> bytes(size > 0 ? static_cast<size_t>(size) : 0);
    const bool readAll = std::fread(bytes.data(), 1, bytes.size(), f) == bytes.size();
    std::fclose(f);
    if (!readAll || bytes.size() < 4 || std::string(bytes.begin(), bytes.begin() + 4) != "WFM1") return false;
    size_t at = 4;
    auto get = [&](void* out, size_t n) {
      if (n > bytes.size() - at) return false;
      if (n > 0) std::copy(bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(at + n),
                           static_cast<unsigned char*>(out));
      at += n;
      return true;
    };
    auto getCount = [&](uint32_t& n, size_t unit) { return get(&n, sizeof n) && n <= (bytes.size() - at) / unit; };
    uint32_t meshCount = 0, instanceCount = 0;
    if (!get(viewProjection.data(), sizeof viewProjection) || !get(clearColour.data(), sizeof clearColour) ||
        !getCount(meshCount, 8))
      return false;
    meshes.assign(meshCount, {});
    for (DumpedMesh& m : meshes) {
      uint32_t vertices = 0, indices = 0;
      if (!getCount(vertices, 24) || !getCount(indices, 4)) return false;
      m.positions.resize(size_t{vertices} * 3);
      m.normals.resize(size_t{vertices} * 3);
      m.indices.resize(indices);
      if (!get(m.positions.data(), m.positions.size() * sizeof(float)) ||
          !get(m.normals.data(), m.normals.size() * sizeof(float)) ||
          !get(m.indices.data(), m.indices.size() * sizeof(uint32_t)))
        return false;
      for (uint32_t index : m.indices)
        if (index >= vertices) return false;
    }
    if (!getCount(instanceCount, 4 + 64 + 16)) return false;
    instances.assign(instanceCount, {});
    for (DumpedInstance& i : instances) {
      if (!get(&i.mesh, sizeof i.mesh) || !get(i.model.data(), sizeof i.model) || !get(i.colour.data(), sizeof i.colour))
        return false;
      if (i.mesh >= meshes.size()) return false;
    }
    return at == bytes.size();
  }
};

// Frame seconds, one a line.
inline bool WriteSeconds(const std::string& path, const std::vector<double>& seconds) {
  FILE* f = std::fopen(path.c_str(), "w");
  if (!f) return false;
  for (double s : seconds) std::fprintf(f, "%.9f\n", s);
  return std::fclose(f) == 0;
}

inline std::vector<double> ReadSeconds(const std::string& path) {
  std::vector<double> out;
  FILE* f = std::fopen(path.c_str(), "r");
  if (!f) return out;
  double s = 0;
  while (std::fscanf(f, "%lf", &s) == 1) out.push_back(s);
  std::fclose(f);
  return out;
}

}  // namespace bench
