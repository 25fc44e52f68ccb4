#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "engine/render/Renderer.h"

namespace engine {

class Mesh;

enum class EParticleSimulationSpace { LOCAL, WORLD };

struct ParticleBurst {
  ENGINE_STRUCT(ParticleBurst)
  float time = 0;  // seconds into the cycle
  int count = 10;
};

struct Particle {
  Vector3 position{0, 0, 0};  // in the simulation space
  Vector3 velocity{0, 0, 0};
  float age = 0;
  float lifetime = 1;
  float size = 1;
  Color color = Color::White();
};

// A simple emitter: particles leave a cone around the object's +z with the
// start speed, live for the start lifetime, fall with the gravity modifier
// and are drawn as camera-facing squares that fade out. Emission runs in
// cycles of `duration` seconds (repeated when looping) at `emissionRate`
// particles per second plus the bursts. Game time drives it.
class ParticleSystem final : public Renderer {
  ENGINE_TYPE(ParticleSystem, Renderer)

 public:
  ParticleSystem() = default;
  ~ParticleSystem() override;

  // Main settings (as public fields: they are plain data).
  float duration = 5.0f;
  bool loop = true;
  // Starts at the first frame after creation, and again when re-enabled.
  bool playOnAwake = true;
  float startLifetime = 5.0f;
  float startSpeed = 5.0f;
  float startSize = 1.0f;
  Color startColor = Color::White();
  float gravityModifier = 0.0f;  // times the engine's gravity (9.81 down)
  int maxParticles = 1000;
  EParticleSimulationSpace simulationSpace = EParticleSimulationSpace::LOCAL;
  float emissionRate = 10.0f;
  std::vector<ParticleBurst> bursts;
  float shapeAngle = 25.0f;   // cone half-angle, degrees
  float shapeRadius = 1.0f;   // radius of the emitting disc
  bool fadeOut = true;        // alpha falls to 0 over each particle's life
  uint32_t randomSeed = 1;

  void Play();
  // Stops emitting; with `clear` the live particles go too.
  void Stop(bool clear = false);
  void Pause();
  void Clear();
  // Emits `count` particles now, whether playing or not.
  void Emit(int count);
  // Advances the simulation (Update does this with the frame's game time).
  void Simulate(float seconds);

  bool isPlaying() const { return _playing && !_paused; }
  bool isPaused() const { return _paused; }
  bool isStopped() const { return !_playing && _particles.empty(); }
  bool isEmitting() const { return _playing && _emitting; }
  int particleCount() const { return static_cast<int>(_particles.size()); }
  float time() const { return _time; }
  const std::vector<Particle>& particles() const { return _particles; }
  // Particle positions in world space.
  std::vector<Vector3> WorldPositions() const;

  Bounds bounds() const override;
  void CollectDrawItems(RenderContext& context) override;

  static constexpr float GRAVITY = 9.81f;

 protected:
  void Start() override;
  void OnEnable() override;
  void Update() override;

 private:
  void EmitOne();
  void FireBursts(float from, float to);
  Vector3 ToWorld(const Vector3& p) const;

  std::vector<Particle> _particles;
  bool _playing = false;
  bool _paused = false;
  bool _emitting = false;
  bool _started = false;
  float _time = 0;
  float _emitCarry = 0;
  std::mt19937 _random{1};
  bool _seeded = false;
  Ref<Mesh> _quads;
};

}  // namespace engine
