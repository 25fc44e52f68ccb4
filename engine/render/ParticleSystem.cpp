/*
 * Emits, moves and draws particles held in one array. Simulate does a step in fixed order:
 * emission from the rate and the bursts, then motion and ageing, then removal of the expired;
 * Update calls it with the frame's game time. Play, Stop and Pause steer it through the _playing,
 * _emitting and _paused flags. Positions stay in the simulation space, and ToWorld converts them
 * when CollectDrawItems rebuilds its mesh of camera-facing squares.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/StaticReset.h"
#include "engine/core/Time.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Texture.h"

namespace engine {

ENGINE_REGISTER_ENUM(EParticleSimulationSpace,
                     {{"LOCAL", EParticleSimulationSpace::LOCAL}, {"WORLD", EParticleSimulationSpace::WORLD}});

ENGINE_REGISTER_STRUCT(ParticleBurst) {
  t.Field("time", &ParticleBurst::time);
  t.Field("count", &ParticleBurst::count);
}

ENGINE_REGISTER_TYPE(ParticleSystem) {
  t.Field("duration", &ParticleSystem::duration);
  t.Field("loop", &ParticleSystem::loop);
  t.Field("playOnAwake", &ParticleSystem::playOnAwake);
  t.Field("startLifetime", &ParticleSystem::startLifetime);
  t.Field("startSpeed", &ParticleSystem::startSpeed);
  t.Field("startSize", &ParticleSystem::startSize);
  t.Field("startColor", &ParticleSystem::startColor);
  t.Field("gravityModifier", &ParticleSystem::gravityModifier);
  t.Field("maxParticles", &ParticleSystem::maxParticles);
  t.Field("simulationSpace", &ParticleSystem::simulationSpace);
  t.Field("emissionRate", &ParticleSystem::emissionRate);
  t.Field("bursts", &ParticleSystem::bursts);
  t.Field("shapeAngle", &ParticleSystem::shapeAngle);
  t.Field("shapeRadius", &ParticleSystem::shapeRadius);
  t.Field("fadeOut", &ParticleSystem::fadeOut);
}

namespace {
constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;

Ref<Material>& DefaultParticleMaterial() {
  static Ref<Material> slot;
  return slot;
}

// A soft white disc, so particles read as round puffs.
Material* ParticleMaterial() {
  Ref<Material>& slot = DefaultParticleMaterial();
  if (slot) return slot.Get();
  constexpr int SIZE = 32;
  Texture2D* disc = Texture2D::Create(SIZE, SIZE, "Default-Particle");
  for (int y = 0; y < SIZE; ++y)
    for (int x = 0; x < SIZE; ++x) {
      const float dx = (static_cast<float>(x) + 0.5f) / SIZE * 2 - 1;
      const float dy = (static_cast<float>(y) + 0.5f) / SIZE * 2 - 1;
      const float r = std::sqrt(dx * dx + dy * dy);
      // Alpha is 1 up to r = 2/3 and falls to 0 at the rim; r = 0.8 gives 0.6.
      const float a = std::clamp((1.0f - r) * 3.0f, 0.0f, 1.0f);
      disc->SetPixel(x, y, Color(1, 1, 1, a));
    }
  disc->SetWrapMode(ETextureWrapMode::CLAMP);
  disc->Apply();
  Material* m = Material::Create(Shader::Find("Particles/Unlit"), "Default-ParticleSystem");
  m->SetMainTexture(disc);
  slot = m;
  return m;
}
}  // namespace

ENGINE_STATIC_RESET("ParticleSystem.Material", [] { DefaultParticleMaterial().Reset(); });

ParticleSystem::~ParticleSystem() {
  if (Mesh* m = _quads.Get()) ObjectTable::Get().Release(m);
}

void ParticleSystem::Start() {
  // OnEnable starts nothing until this is set, so the automatic first start happens here; a system
  // already playing is not restarted.
  _started = true;
  if (playOnAwake && !_playing) Play();
}

void ParticleSystem::OnEnable() {
  Renderer::OnEnable();
  if (_started && playOnAwake && !_playing) Play();
}

void ParticleSystem::Update() { Simulate(Time::deltaTime()); }

void ParticleSystem::Play() {
  // The seed is taken once, at the first Play or Emit, so a later change of randomSeed has no
  // effect and a restart continues the random sequence.
  if (!_seeded) {
    _random.seed(randomSeed);
    _seeded = true;
  }
  if (_paused) {
    _paused = false;
    return;
  }
  if (_playing && _emitting) return;
  _playing = true;
  _emitting = true;
  _time = 0;
  _emitCarry = 0;
  // FireBursts leaves out its lower bound, so starting from -1 is what lets a burst at time 0
  // fire.
  FireBursts(-1.0f, 0.0f);
}

void ParticleSystem::Stop(bool clear) {
  _emitting = false;
  _paused = false;
  if (clear) Clear();
  // With particles still alive the system stays playing; Simulate ends it once the last one has
  // gone.
  if (_particles.empty()) _playing = false;
}

void ParticleSystem::Pause() {
  if (_playing) _paused = true;
}

void ParticleSystem::Clear() { _particles.clear(); }

void ParticleSystem::Emit(int count) {
  if (!_seeded) {
    _random.seed(randomSeed);
    _seeded = true;
  }
  for (int i = 0; i < count; ++i) EmitOne();
}

void ParticleSystem::EmitOne() {
  if (static_cast<int>(_particles.size()) >= std::max(0, maxParticles)) return;
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  // A direction inside the cone (uniform over its cap) and a point on the disc.
  const float cosMax = std::cos(std::clamp(shapeAngle, 0.0f, 180.0f) * kDegToRad);
  // An even spread of the cosine gives an even spread over the cap, where an even spread of the
  // angle would crowd the axis. At 25 degrees cosT lies between about 0.906 and 1.
  const float cosT = 1.0f - unit(_random) * (1.0f - cosMax);
  const float sinT = std::sqrt(std::max(0.0f, 1.0f - cosT * cosT));
  const float phi = unit(_random) * 6.2831853f;
  const Vector3 dir(sinT * std::cos(phi), sinT * std::sin(phi), cosT);
  // The root evens out the disc: a quarter of the draws fall within half the radius, which holds a
  // quarter of the area.
  const float r = shapeRadius * std::sqrt(unit(_random));
  const float phi2 = unit(_random) * 6.2831853f;
  const Vector3 offset(r * std::cos(phi2), r * std::sin(phi2), 0.0f);

  Particle p;
  p.position = offset;
  p.velocity = dir * startSpeed;
  if (simulationSpace == EParticleSimulationSpace::WORLD) {
    // World particles take the object's pose once, at birth, and then no longer follow it; local
    // ones move with the object.
    p.position = transform()->TransformPoint(offset);
    p.velocity = transform()->TransformDirection(dir) * startSpeed;
  }
  // Kept above 0 because the fade divides by the lifetime.
  p.lifetime = std::max(startLifetime, 1e-4f);
  p.size = startSize;
  p.color = startColor;
  _particles.push_back(p);
}

void ParticleSystem::FireBursts(float from, float to) {
  for (const ParticleBurst& b : bursts)
    if (b.time > from && b.time <= to) Emit(b.count);
}

void ParticleSystem::Simulate(float seconds) {
  // Written this way round, the test also turns away NaN.
  if (!(seconds > 0) || _paused) return;
  // Emission for this step.
  if (_playing && _emitting) {
    const float before = _time;
    _time += seconds;
    _emitCarry += emissionRate * seconds;
    // The fraction carries over: at 10 per second and steps of 0.016 s the carry grows by 0.16,
    // and the seventh step, at 1.12, emits one and leaves 0.12.
    const int whole = static_cast<int>(std::floor(_emitCarry));
    _emitCarry -= static_cast<float>(whole);
    Emit(whole);
    const float cycle = std::max(duration, 1e-3f);
    if (_time >= cycle) {
      // With a cycle of 5 s, a step from 4.9 to 5.1 fires the bursts after 4.9 up to 5, then wraps
      // to 0.1 and fires those up to 0.1. A longer step goes round the loop once per cycle passed.
      FireBursts(before, cycle);
      if (loop) {
        while (_time >= cycle) {
          _time -= cycle;
          FireBursts(-1.0f, std::min(_time, cycle));
        }
      } else {
        _time = cycle;
        _emitting = false;
      }
    } else {
      FireBursts(before, _time);
    }
  }
  // Motion and ageing.
  Vector3 gravity(0, -GRAVITY * gravityModifier, 0);
  // Local velocities are in the object's axes, so gravity is turned into them and still pulls down
  // in the world.
  if (simulationSpace == EParticleSimulationSpace::LOCAL) gravity = transform()->InverseTransformDirection(gravity);
  for (Particle& p : _particles) {
    p.age += seconds;
    p.velocity += gravity * seconds;
    p.position += p.velocity * seconds;
  }
  _particles.erase(std::remove_if(_particles.begin(), _particles.end(),
                                  [](const Particle& p) { return p.age >= p.lifetime; }),
                   _particles.end());
  if (_playing && !_emitting && _particles.empty()) _playing = false;
}

Vector3 ParticleSystem::ToWorld(const Vector3& p) const {
  return simulationSpace == EParticleSimulationSpace::WORLD ? p : transform()->TransformPoint(p);
}

std::vector<Vector3> ParticleSystem::WorldPositions() const {
  std::vector<Vector3> out;
  out.reserve(_particles.size());
  for (const Particle& p : _particles) out.push_back(ToWorld(p.position));
  return out;
}

Bounds ParticleSystem::bounds() const {
  Bounds b(transform()->position(), Vec3::Zero);
  float maxSize = 0;
  for (const Particle& p : _particles) {
    b.Encapsulate(ToWorld(p.position));
    maxSize = std::max(maxSize, p.size);
  }
  b.extents += Vector3(maxSize * 0.5f);
  return b;
}

void ParticleSystem::CollectDrawItems(RenderContext& context) {
  if (_particles.empty() || !context.IsVisible(bounds())) return;
  if (!_quads) _quads = Mesh::Create("Particles");
  const CameraRenderState& cam = context.camera();
  std::vector<Vector3> vertices;
  std::vector<Color> colors;
  std::vector<Vector2> uv;
  std::vector<Vector3> normals;
  std::vector<uint32_t> indices;
  const size_t n = _particles.size();
  vertices.reserve(n * 4);
  colors.reserve(n * 4);
  uv.reserve(n * 4);
  normals.reserve(n * 4);
  indices.reserve(n * 6);
  for (const Particle& p : _particles) {
    const Vector3 c = ToWorld(p.position);
    const Vector3 r = cam.right * (p.size * 0.5f);
    const Vector3 u = cam.up * (p.size * 0.5f);
    Color col = p.color;
    if (fadeOut) col.a *= std::clamp(1.0f - p.age / p.lifetime, 0.0f, 1.0f);
    // Taken before the insert: the third particle starts at 8 and uses 8, 9, 10 and 8, 10, 11.
    const uint32_t base = static_cast<uint32_t>(vertices.size());
    vertices.insert(vertices.end(), {c - r - u, c - r + u, c + r + u, c + r - u});
    uv.insert(uv.end(), {Vector2(0, 0), Vector2(0, 1), Vector2(1, 1), Vector2(1, 0)});
    colors.insert(colors.end(), {col, col, col, col});
    normals.insert(normals.end(), 4, -cam.forward);
    // Bottom-left, top-left, top-right, bottom-right: clockwise as seen.
    indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  }
  Mesh& mesh = *_quads.Get();
  mesh.Clear();
  // Vertices must be set before the rest, since Mesh refuses attribute arrays of another length
  // and indices past the end.
  mesh.SetVertices(std::move(vertices));
  mesh.SetNormals(std::move(normals));
  mesh.SetColors(std::move(colors));
  mesh.SetUVs(std::move(uv));
  mesh.SetIndices(std::move(indices));
  const Material* m = materialCount() == 0 || !sharedMaterial() ? ParticleMaterial() : MaterialOrDefault(0);
  // The vertices are already in world space, hence the identity matrix.
  context.Add(&mesh, m, Matrix4x4(1.0f));
}

}  // namespace engine
