/*
 * Tests lines and particles by their numbers rather than by pixels. A line's points pass through
 * WorldPositions into BuildStrip, which fills a mesh that faces the viewer, and StepFrame draws
 * it; draw counts and a recording backend show what reached the device. Particle systems are
 * mostly driven by hand through Play, Emit and Simulate, so that elapsed time and particle counts
 * are known exactly. Their settings have to be made before those calls, because emission uses the
 * values it finds.
 */
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Mesh.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSystem.h"
#include "engine/testing/EngineTest.h"

namespace {

using namespace engine;

class RenderLineParticleTest : public engine::testing::EngineTest {};

TEST_F(RenderLineParticleTest, LinePointsAreWorldOrLocalToTheObject) {
  GameObject* go = GameObject::Create("Ring");
  go->transform()->SetPosition({10, 0, 0});
  go->transform()->SetEulerAngles({0, 90, 0});
  go->transform()->SetLocalScale({2, 2, 2});
  auto* line = go->AddComponent<LineRenderer>();
  EXPECT_EQ(line->positionCount(), 0);  // no points until given some
  line->SetPositions({{0, 0, 1}, {1, 0.1f, 0}});
  // Points are in world space by default, so the object's position, turn and scale have no effect
  // yet.
  EXPECT_EQ(line->WorldPositions()[0], Vector3(0, 0, 1));
  line->SetUseWorldSpace(false);
  const std::vector<Vector3> world = line->WorldPositions();
  // Scale comes first, then turn, then position: (0, 0, 1) becomes (0, 0, 2), then (2, 0, 0), then
  // (12, 0, 0).
  EXPECT_NEAR(world[0].x, 12.0f, 1e-5f);  // local +z turned to +x, doubled
  // The second point goes from (1, 0.1, 0) to (2, 0.2, 0), turns to (0, 0.2, -2) and ends at (10,
  // 0.2, -2).
  EXPECT_NEAR(world[1].y, 0.2f, 1e-5f);
  EXPECT_NEAR(world[1].z, -2.0f, 1e-5f);

  line->SetLoop(true);
  EXPECT_EQ(line->WorldPositions().size(), 2u);  // a loop needs three points
  // Growing the count adds a point at zero. With three points the loop can close, and
  // WorldPositions repeats the first point at the end, giving four.
  line->SetPositionCount(3);
  EXPECT_EQ(line->GetPosition(2), Vector3(0));
  EXPECT_EQ(line->WorldPositions().size(), 4u);
  EXPECT_EQ(line->WorldPositions().back(), line->WorldPositions().front());

  // Three points have indices 0 to 2. Writing to 3 logs a warning, and reading at -1 gives the
  // zero vector.
  line->SetPosition(3, {1, 1, 1});
  EXPECT_TRUE(log().Contains(LogType::Warning, "position 3 is out of range"));
  EXPECT_EQ(line->GetPosition(-1), Vector3(0));
}

TEST_F(RenderLineParticleTest, LineStripFacesTheViewerWithWidthsAlongItsLength) {
  auto* line = GameObject::Create("Path")->AddComponent<LineRenderer>();
  line->SetPositions({{-5, 0, 10}, {0, 0, 10}, {5, 0, 10}});
  line->SetStartWidth(1.0f);
  line->SetEndWidth(3.0f);
  line->SetWidthMultiplier(0.5f);
  line->SetStartColor(Color::Red());
  line->SetEndColor(Color::Blue());
  Mesh* strip = Mesh::Create("strip");
  const Vector3 eye(0, 0, 0);
  line->BuildStrip(*strip, eye, Vec3::Forward, false, Vec3::Up);
  // Each point becomes two vertices, one on each side of the line: 3 points give 6 vertices, and 2
  // segments of 2 triangles give 12 indices.
  ASSERT_EQ(strip->vertexCount(), 6);
  const auto& v = strip->vertices();
  // Width runs evenly from 1 to 3 along the line and is then multiplied by 0.5: 1 gives 0.5, the
  // middle 2 gives 1.0 and 3 gives 1.5.
  EXPECT_NEAR(glm::length(v[0] - v[1]), 0.5f, 1e-5f);  // start width x multiplier
  EXPECT_NEAR(glm::length(v[2] - v[3]), 1.0f, 1e-5f);  // half way
  EXPECT_NEAR(glm::length(v[4] - v[5]), 1.5f, 1e-5f);
  EXPECT_NEAR(v[0].z, 10.0f, 1e-5f);  // widened across the view, not along it
  EXPECT_EQ(strip->colors()[0], Color::Red());
  EXPECT_EQ(strip->colors()[5], Color::Blue());
  const auto& idx = strip->indices();
  ASSERT_EQ(idx.size(), 12u);
  for (size_t t = 0; t < idx.size(); t += 3) {
    // The cross product follows the winding order, so a positive dot product with the direction to
    // the eye means that the triangle's front is towards the viewer.
    const Vector3 n = glm::cross(v[idx[t + 1]] - v[idx[t]], v[idx[t + 2]] - v[idx[t]]);
    EXPECT_GT(glm::dot(n, eye - v[idx[t]]), 0.0f) << "triangle " << t / 3 << " faces away";
  }
}

TEST_F(RenderLineParticleTest, LinesAreDrawnOnlyWithTwoPointsInView) {
  GameObject::Create("Camera")->AddComponent<Camera>();
  auto* line = GameObject::Create("Path")->AddComponent<LineRenderer>();
  // One point makes no segment, so there is nothing to draw.
  line->SetPositions({{0, 0, 10}});
  StepFrame();
  EXPECT_EQ(RenderSystem::LastFrameStats().drawCalls, 0);
  line->SetPositions({{0, 0, 10}, {1, 0, 10}});
  StepFrame();
  EXPECT_EQ(RenderSystem::LastFrameStats().drawCalls, 1);
  // The camera sits at the origin and looks along +z, so these points are behind it.
  line->SetPositions({{0, 0, -10}, {1, 0, -10}});
  StepFrame();
  EXPECT_EQ(RenderSystem::LastFrameStats().drawCalls, 0);
}

// Keeps the meshes drawn in the last frame, as a device would see them.
class MeshKeepingBackend final : public IRenderBackend {
 public:
  const char* name() const override { return "mesh-keeping"; }
  bool isNull() const override { return false; }
  std::string deviceDescription() const override { return name(); }
  GraphicsDeviceInfo deviceInfo() const override { return {}; }
  // Clearing here limits the list to the meshes of the current frame.
  void BeginFrame(int, int) override { drawn->clear(); }
  void BeginCamera(const CameraRenderState&) override {}
  void Clear(bool, bool, const Color&) override {}
  // Keeps the pointer and not a copy, so a test can tell whether the same mesh object was drawn
  // again.
  void Draw(const DrawItem& item) override { drawn->push_back(item.mesh); }
  void Blit(RenderTexture*, RenderTexture*, const RectInt&, const Material*, const CameraRenderState&) override {}
  Image ReadPixels(RenderTexture*, const RectInt&) override { return {}; }
  void EndFrame() override {}
  void Release(int64_t) override {}
  // Shared, so that the test can go on reading the list once RenderSystem owns the backend.
  std::shared_ptr<std::vector<const Mesh*>> drawn = std::make_shared<std::vector<const Mesh*>>();
};

// The strip a line draws is kept between frames; whatever shapes it (its
// points, widths, colours, the object when local, the viewer) must still
// show in the very next frame.
TEST_F(RenderLineParticleTest, KeptStripFollowsEveryChangeToTheLineOrTheViewer) {
  auto backend = std::make_unique<MeshKeepingBackend>();
  // Taken before the move below, which leaves `backend` empty.
  const auto drawn = backend->drawn;
  RenderSystem::SetBackend(std::move(backend));
  // A failed ASSERT returns from the test early; the destructor takes this backend out in that
  // case too, so later tests do not inherit it.
  struct NullBackendAfter {
    ~NullBackendAfter() { RenderSystem::SetBackend(nullptr); }
  } restore;
  Camera* camera = GameObject::Create("Camera")->AddComponent<Camera>();
  GameObject* go = GameObject::Create("Path");
  auto* line = go->AddComponent<LineRenderer>();
  line->SetPositions({{-2, 0, 10}, {0, 1, 10}, {2, 0, 10}});

  // Runs one frame and returns the mesh it drew, or null when the frame drew none or more than
  // one.
  const auto drawnStrip = [&]() -> const Mesh* {
    StepFrame();
    return drawn->size() == 1 ? drawn->front() : nullptr;
  };
  const Mesh* strip = drawnStrip();
  ASSERT_NE(strip, nullptr);
  // The version changes when the mesh is rebuilt, so an equal version after another frame means
  // that the kept strip was reused.
  const uint64_t built = strip->version();
  EXPECT_EQ(drawnStrip(), strip);
  EXPECT_EQ(strip->version(), built) << "an unchanged line was rebuilt";

  struct Change {
    const char* what;
    std::function<void()> apply;
  };
  // The changes add up, and their order matters: moving the object shapes the strip only once the
  // points are local, and the loop has enough points to close.
  const std::vector<Change> changes = {
      {"a point moved", [&] { line->SetPosition(1, {0, 2, 10}); }},
      {"a point added", [&] { line->SetPositions({{-2, 0, 10}, {0, 2, 10}, {2, 0, 10}, {3, 1, 10}}); }},
      {"start width", [&] { line->SetStartWidth(0.25f); }},
      {"end width", [&] { line->SetEndWidth(2.0f); }},
      {"width multiplier", [&] { line->SetWidthMultiplier(3.0f); }},
      {"start colour", [&] { line->SetStartColor(Color::Red()); }},
      {"end colour", [&] { line->SetEndColor(Color::Green()); }},
      {"closed into a loop", [&] { line->SetLoop(true); }},
      {"local points", [&] { line->SetUseWorldSpace(false); }},
      {"the object moved with local points", [&] { go->transform()->SetPosition({0.5f, 0, 0}); }},
      {"the viewer moved", [&] { camera->transform()->SetPosition({1, 3, -2}); }},
      {"the viewer turned", [&] { camera->transform()->SetEulerAngles({5, 10, 0}); }},
  };
  for (const Change& change : changes) {
    change.apply();
    const Mesh* now = drawnStrip();
    ASSERT_NE(now, nullptr) << change.what;
    // A new strip built from the camera's present view is the reference. The same inputs go
    // through the same code, so the results can be compared exactly.
    const CameraRenderState view = camera->BuildRenderState();
    Mesh* expected = Mesh::Create("expected");
    line->BuildStrip(*expected, view.position, view.forward, view.orthographic, view.up);
    EXPECT_EQ(now->vertices(), expected->vertices()) << change.what;
    EXPECT_EQ(now->colors(), expected->colors()) << change.what;
    EXPECT_EQ(now->indices(), expected->indices()) << change.what;
  }
}

class ParticleTest : public RenderLineParticleTest {
 protected:
  // Turns off everything that emits by itself, so the only particles are those a test asks for.
  ParticleSystem* MakeSystem() {
    GameObject* go = GameObject::Create("Sparks");
    auto* ps = go->AddComponent<ParticleSystem>();
    ps->playOnAwake = false;
    ps->emissionRate = 0;
    ps->loop = false;
    return ps;
  }
};

TEST_F(ParticleTest, BurstLeavesTheConeAtTheStartSpeedFromTheDisc) {
  ParticleSystem* ps = MakeSystem();
  // Turning by -90 degrees about x takes the local +z axis, along which particles leave, to world
  // +y.
  ps->transform()->SetEulerAngles({-90, 0, 0});  // emit upwards
  ps->transform()->SetPosition({0, 1, 0});
  ps->startSpeed = 4;
  ps->shapeAngle = 20;
  ps->shapeRadius = 0.5f;
  ps->startColor = Color(0, 1, 1, 1);
  // In world space the stored positions include the object's place, which is why y is checked
  // against 1 and not 0.
  ps->simulationSpace = EParticleSimulationSpace::WORLD;
  ps->Emit(200);
  ASSERT_EQ(ps->particleCount(), 200);
  for (const Particle& p : ps->particles()) {
    EXPECT_NEAR(glm::length(p.velocity), 4.0f, 1e-4f);
    // Rounding can push the dot product slightly past 1, where acos returns NaN; the clamp
    // prevents that.
    const float angle = std::acos(std::clamp(glm::dot(glm::normalize(p.velocity), Vec3::Up), -1.0f, 1.0f));
    EXPECT_LE(angle, 20.0f * 3.14159265f / 180.0f + 1e-4f);
    EXPECT_NEAR(p.position.y, 1.0f, 1e-5f);
    // The disc lies across the direction of emission, here the xz plane, so the distance from its
    // centre is measured in x and z.
    EXPECT_LE(std::hypot(p.position.x, p.position.z), 0.5f + 1e-5f);
    EXPECT_EQ(p.color, Color(0, 1, 1, 1));
  }
}

TEST_F(ParticleTest, ParticlesFallWithGravityAndDieAtTheirLifetime) {
  ParticleSystem* ps = MakeSystem();
  ps->startSpeed = 0;
  ps->shapeRadius = 0;
  ps->gravityModifier = 2;
  ps->startLifetime = 1.0f;
  ps->Emit(3);
  ps->Simulate(0.5f);
  // Starting from rest, the speed after half a second is GRAVITY * 2 * 0.5, which is GRAVITY
  // itself, pointing down.
  for (const Particle& p : ps->particles()) EXPECT_NEAR(p.velocity.y, -ParticleSystem::GRAVITY, 1e-4f);
  // The age is now 0.99, just under the lifetime of 1; the next step takes it to 1.01 and the
  // particles die.
  ps->Simulate(0.49f);
  EXPECT_EQ(ps->particleCount(), 3);
  ps->Simulate(0.02f);
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_TRUE(ps->isStopped());
}

TEST_F(ParticleTest, EmissionRateBurstsAndTheCap) {
  ParticleSystem* ps = MakeSystem();
  // The particles outlive the whole test, so the count can only grow and shows everything emitted.
  ps->startLifetime = 100;
  ps->duration = 2;
  ps->emissionRate = 10;
  // Each burst is a time in seconds and a number of particles.
  ps->bursts = {{0.0f, 5}, {1.5f, 7}};
  ps->Play();
  EXPECT_EQ(ps->particleCount(), 5);  // the burst at 0 fires on play
  // Ten steps of 0.1 make one second, which adds 10 particles at a rate of 10 per second.
  for (int i = 0; i < 10; ++i) ps->Simulate(0.1f);
  EXPECT_EQ(ps->particleCount(), 5 + 10);
  for (int i = 0; i < 10; ++i) ps->Simulate(0.1f);
  // The second second adds 10 more and passes the burst at 1.5, so the total is 5 + 20 + 7 = 32.
  EXPECT_EQ(ps->particleCount(), 5 + 20 + 7);
  EXPECT_FALSE(ps->isEmitting());  // one cycle only
  // The duration of 2 is over and the system does not loop, so more time adds nothing.
  ps->Simulate(1.0f);
  EXPECT_EQ(ps->particleCount(), 32);

  ParticleSystem* capped = MakeSystem();
  // Emit asks for 20, but particles beyond the cap are not created.
  capped->maxParticles = 8;
  capped->Emit(20);
  EXPECT_EQ(capped->particleCount(), 8);
}

TEST_F(ParticleTest, TheSameSeedRepeatsTheSameParticles) {
  // Every run uses a new system and sets the seed before emitting, so the seed is the only thing
  // that differs between runs.
  auto run = [&](uint32_t seed) {
    ParticleSystem* ps = MakeSystem();
    ps->randomSeed = seed;
    ps->Emit(10);
    ps->Simulate(0.3f);
    return ps->WorldPositions();
  };
  EXPECT_EQ(run(42), run(42));
  EXPECT_NE(run(42), run(43));
}

TEST_F(ParticleTest, PlayOnAwakeStartsAtTheFirstFrameSoSettingsMadeAfterAddingCount) {
  GameObject::Create("Camera")->AddComponent<Camera>();
  GameObject* go = GameObject::Create("Puff");
  // In front of the camera at the origin, so that the system can count as visible later.
  go->transform()->SetPosition({0, 0, 10});
  auto* ps = go->AddComponent<ParticleSystem>();
  ps->emissionRate = 0;
  ps->bursts = {{0.0f, 12}};
  EXPECT_FALSE(ps->isPlaying());
  // Play starts in this frame, after the rate and burst above were set, so exactly the 12
  // particles of the burst appear.
  StepFrame();
  EXPECT_TRUE(ps->isPlaying());
  EXPECT_EQ(ps->particleCount(), 12);
  StepFrame();
  EXPECT_TRUE(ps->isVisible());
  // The system counts as stopped at once, without waiting for its particles to reach their
  // lifetime.
  ps->Stop(true);
  EXPECT_TRUE(ps->isStopped());
}

}  // namespace
