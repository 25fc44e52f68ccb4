// Crashes a player can watch: after a forklift crash or an explosion, the
// forklifts and their robots are thrown at a speed the eye can follow,
// tumble, and come to rest on the floor inside the level's bounds. Measured
// on the real physics of shipped levels played from their failure solutions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "HandDrawing.h"
#include "engine/physics/Rigidbody.h"
#include "gameplay/hazards/RagdollController.h"
#include "gameplay/level/LevelBounds.h"

namespace {

using gameflow::EGameState;

float Length(const engine::Vector3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

class CrashOnScreenTest : public handdrawing::HandDrawingTest {
 protected:
  // Every body of every forklift and of its robot.
  static std::vector<engine::Rigidbody*> Bodies() {
    std::vector<engine::Rigidbody*> bodies;
    for (ForkLift* forkLift : engine::FindObjectsOfType<ForkLift>()) {
      if (auto* body = forkLift->GetComponent<engine::Rigidbody>()) bodies.push_back(body);
      if (RagdollController* robot = forkLift->_ragdollController.Get())
        for (engine::Rigidbody* limb : robot->GetComponentsInChildren<engine::Rigidbody>(true)) bodies.push_back(limb);
    }
    return bodies;
  }
};

// Thrown at most 20 units a second (a third of a unit a frame), every thrown
// forklift visibly tipped over (not just slid), and at rest within five
// seconds, inside the level's bounds and above the floor.
TEST_F(CrashOnScreenTest, CrashedForkliftsAndRobotsTumbleAndComeToRestOnTheFloor) {
  constexpr float MOST_SPEED = 20.0f;
  constexpr float AT_REST = 0.05f;
  constexpr float THROWN = 1.0f;
  constexpr float VISIBLE_TILT_DEGREES = 10.0f;
  const struct {
    int level;
    const char* file;
    const char* cause;
  } cases[] = {
      {2, "ZerkLevel2.fail-forklift-crash.json", "FORKLIFT_CRASH"},
      {5, "ZerkLevel5.fail-explosive.json", "EXPLOSIVE"},
      {12, "ZerkLevel12.fail-explosive.json", "EXPLOSIVE"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    TearDown();
    SetUp();
    std::string error;
    const std::optional<Solution> solution =
        Solution::Load(std::filesystem::path(engine::Paths::ContentPath()) / "levels" / c.file, error);
    ASSERT_TRUE(solution) << error;
    StartLevel(c.level);
    // The play area: between the level's bounds.
    float minX = std::numeric_limits<float>::max(), maxX = -minX, minZ = minX, maxZ = -minX;
    for (LevelBounds* bound : engine::FindObjectsOfType<LevelBounds>()) {
      const engine::Vector3 p = bound->transform()->position();
      minX = std::min(minX, p.x), maxX = std::max(maxX, p.x), minZ = std::min(minZ, p.z), maxZ = std::max(maxZ, p.z);
    }
    ASSERT_LT(minX, maxX);
    ASSERT_LT(minZ, maxZ);

    DrawPaths(*solution);
    ASSERT_TRUE(StepUntil([] { return Controller()->_pGameState() == EGameState::GAME_OVER; }));
    ASSERT_STREQ(LevelEndCauseText(Controller()->_pGameOverCause()), c.cause);

    const std::vector<engine::Rigidbody*> bodies = Bodies();
    ASSERT_FALSE(bodies.empty());
    // Each forklift's own body: its fastest speed and its largest tilt.
    struct Watched {
      engine::Rigidbody* body;
      float fastest = 0;
      float tiltDegrees = 0;
    };
    std::vector<Watched> forkLifts;
    for (ForkLift* forkLift : engine::FindObjectsOfType<ForkLift>())
      if (auto* body = forkLift->GetComponent<engine::Rigidbody>()) forkLifts.push_back({body});
    float fastest = 0;
    float fastestAtEnd = 0;
    const int frames = static_cast<int>(5.0 / GameDriver::FRAME_SECONDS);
    for (int frame = 0; frame < frames; ++frame) {
      _driver->StepFrame();
      for (const engine::Rigidbody* body : bodies) {
        const float speed = body->isKinematic() ? 0.0f : Length(body->velocity());
        fastest = std::max(fastest, speed);
        if (frame == frames - 1) fastestAtEnd = std::max(fastestAtEnd, speed);
      }
      for (Watched& w : forkLifts) {
        w.fastest = std::max(w.fastest, w.body->isKinematic() ? 0.0f : Length(w.body->velocity()));
        const engine::Vector3 up = w.body->transform()->rotation() * engine::Vector3(0, 1, 0);
        const float tilt = std::acos(std::clamp(up.y / Length(up), -1.0f, 1.0f)) * 180.0f / 3.14159265f;
        w.tiltDegrees = std::max(w.tiltDegrees, tilt);
      }
    }
    EXPECT_GT(fastest, THROWN) << "something was thrown";
    int thrownForkLifts = 0;
    for (const Watched& w : forkLifts) {
      if (w.fastest <= THROWN) continue;
      ++thrownForkLifts;
      EXPECT_GT(w.tiltDegrees, VISIBLE_TILT_DEGREES) << w.body->gameObject()->GetName() << " slid without tumbling";
    }
    EXPECT_GT(thrownForkLifts, 0) << "a forklift was thrown";
    EXPECT_LE(fastest, MOST_SPEED);
    EXPECT_LT(fastestAtEnd, AT_REST);
    for (const engine::Rigidbody* body : bodies) {
      const engine::Vector3 p = body->position();
      EXPECT_TRUE(p.x > minX && p.x < maxX && p.z > minZ && p.z < maxZ)
          << body->gameObject()->GetName() << " at " << p.x << ", " << p.z;
      EXPECT_GT(p.y, -0.5f) << body->gameObject()->GetName() << " fell through the floor";
    }
  }
}

}  // namespace
