#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cmath>
#include <string>

#include "GameFlowSupport.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "gameplay/frontend/ForkLiftFrontEnd.h"
#include "gameplay/frontend/FrontEndPath.h"
#include "gameplay/frontend/TitleScreenRobot.h"
#include "services/analytics/AnalyticsFacade.h"
#include "shell/startup/InitialisationFacade.h"

namespace {

using gameflow::EGameState;

class TitleScreenTest : public gameflow::GameFlowTest {
 protected:
  static float LogoAlpha() { return ScreenFrontEnd::_pInstance()->_logo_CanvasGroup->alpha(); }
  static engine::Transform* Find(const char* name) {
    engine::GameObject* object = engine::GameObject::Find(name);
    return object ? object->transform() : nullptr;
  }
  // Frames at 60 per second until `done`, or -1.
  int FramesUntil(const std::function<bool()>& done) {
    for (int frames = 0; frames < FRAME_LIMIT; ++frames) {
      if (done()) return frames;
      _driver->StepFrame();
    }
    return -1;
  }
};

// A loopback server that takes connections (the system completes them) and
// never answers: a network that has gone quiet.
class SilentServer {
 public:
  SilentServer() {
    _socket = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (_socket < 0 || bind(_socket, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(_socket, 8) != 0 ||
        getsockname(_socket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
      return;
    _port = ntohs(address.sin_port);
  }
  ~SilentServer() {
    if (_socket >= 0) close(_socket);
  }
  SilentServer(const SilentServer&) = delete;
  SilentServer& operator=(const SilentServer&) = delete;
  int port() const { return _port; }

 private:
  int _socket = -1;
  int _port = 0;
};

// Nothing on the way to the title waits on the network: with a clock server
// that never answers, the title shows, the start-up jobs (the analytics
// facade's among them) have finished and analytics is ready, while the
// clock's request is still out.
TEST_F(TitleScreenTest, TheTitleShowsWithoutWaitingForTheNetwork) {
  SilentServer server;
  ASSERT_GT(server.port(), 0);
  VeltoEngine::InternetTime::SetDefaultTimeServerUrl("http://127.0.0.1:" + std::to_string(server.port()) + "/");
  GameDriver::RunInitialisers();
  GameDriver::LoadFirstScene();
  const int frames = FramesUntil([] { return TitleShowing(); });
  ASSERT_GE(frames, 0) << "the title did not show";
  EXPECT_LT(frames, 120);
  EXPECT_TRUE(InitialisationFacade::_pInstance()->_pHasFinished());
  EXPECT_TRUE(VeltoEngine::Analytics::AnalyticsFacade::_pIsInitialized());
  EXPECT_FALSE(VeltoEngine::InternetTime::_pHasInternetTime());
}

// Each showing of the title plays the logo sequence: a fade over about a
// second, a bounce about 46 frames after, the end shortly after; the start
// button leaves for the level and Home brings the sequence back.
TEST_F(TitleScreenTest, TheLogoFadesInBouncesOnceAndReplaysOnEveryShowing) {
  StartGame();
  for (int showing = 0; showing < 2; ++showing) {
    SCOPED_TRACE(showing);
    ScreenFrontEnd* title = ScreenFrontEnd::_pInstance();
    EXPECT_LT(LogoAlpha(), 0.2f);
    const int fade = FramesUntil([] { return LogoAlpha() >= 0.999f; });
    EXPECT_GE(fade, 50);
    EXPECT_LE(fade, 62);
    EXPECT_FALSE(title->_pLogoMotionStarted());
    const int bounce = FramesUntil([title] { return title->_pLogoMotionStarted(); });
    EXPECT_GE(bounce, 43);
    EXPECT_LE(bounce, 49);
    const int end = FramesUntil([title] { return title->_pIsLogoSequenceDone(); });
    EXPECT_GE(end, 12);
    EXPECT_LE(end, 16);
    EXPECT_FLOAT_EQ(LogoAlpha(), 1.0f);
    if (showing == 0) {
      PressTitleStart();
      EXPECT_FALSE(title->_pIsShowing());
      EndLevel(EGameState::GAME_OVER);
      ASSERT_TRUE(Press(ScreenOverlayGameOver::_pInstance()->_homeButton));
      ASSERT_TRUE(StepUntil([] { return TitleShowing(); }));
    }
  }
}

// The scene around the logo moves: the camera rig turns clockwise, the
// forklift drives its closed path facing along it, the robot powers up and
// its ball bounces.
TEST_F(TitleScreenTest, TheCameraRigTurnsTheForkliftDrivesItsPathAndTheRobotPowersUp) {
  StartGame();
  engine::Transform* rig = Find("CameraRig");
  engine::Transform* ball = Find("Ball");
  ASSERT_TRUE(rig && ball);
  const ForkLiftFrontEnd* forkLift = engine::GameObject::Find("ForkLiftFrontEnd")->GetComponent<ForkLiftFrontEnd>();
  const FrontEndPath* path = engine::GameObject::Find("ForkLiftPath")->GetComponent<FrontEndPath>();
  const TitleScreenRobot* robot = engine::GameObject::Find("TitleScreenRobot")->GetComponent<TitleScreenRobot>();
  ASSERT_TRUE(forkLift && path && robot);
  EXPECT_TRUE(robot->_pRobotTurnedOn());

  const float startYaw = rig->eulerAngles().y;
  const engine::Vector3 forkStart = forkLift->transform()->position();
  float lowest = 1e9f, highest = -1e9f;
  for (int i = 0; i < 120; ++i) {
    _driver->StepFrame();
    lowest = std::min(lowest, ball->localPosition().y);
    highest = std::max(highest, ball->localPosition().y);
    const engine::Vector3 onPath = path->PositionAtDistance(forkLift->_pPathDistance());
    ASSERT_LT(glm::length(forkLift->transform()->position() - onPath), 1e-3f) << "frame " << i;
  }
  // 2 s at 20 degrees a second, clockwise seen from above.
  const float turned = std::fmod(startYaw - rig->eulerAngles().y + 720.0f, 360.0f);
  EXPECT_NEAR(turned, 40.0f, 2.0f);
  EXPECT_GT(glm::length(forkLift->transform()->position() - forkStart), 3.0f);
  EXPECT_GT(robot->_pSpinnerTurnSpeed(), 1.0f);
  EXPECT_LT(robot->_pSpinnerTurnSpeed(), 2.0f);
  EXPECT_GT(highest - lowest, 1.0f) << "the ball bounces";
}

// The forklift's path: a closed curve through its waypoints, the same
// position a whole length further on, and the closest point found.
TEST_F(TitleScreenTest, TheClosedPathPassesItsWaypointsAndWrapsAround) {
  engine::GameObject* object = engine::GameObject::Create("Path");
  FrontEndPath* path = object->AddComponent<FrontEndPath>();
  const std::vector<engine::Vector3> square{{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}};
  path->SetWaypoints(square);
  for (size_t i = 0; i < square.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_LT(glm::length(path->PositionAtUnit(static_cast<float>(i)) - square[i]), 1e-4f);
    EXPECT_NEAR(path->FindClosestUnit(square[i] + engine::Vector3{0.1f, 0, 0.1f}), static_cast<float>(i), 0.11f);
  }
  EXPECT_GT(path->_pLength(), 40.0f);
  EXPECT_LT(path->_pLength(), 48.0f);
  for (float d : {0.0f, 7.5f, 23.0f}) {
    SCOPED_TRACE(d);
    EXPECT_LT(glm::length(path->PositionAtDistance(d + path->_pLength()) - path->PositionAtDistance(d)), 1e-3f);
  }
  // Moving one unit of distance moves about one world unit.
  EXPECT_NEAR(glm::length(path->PositionAtDistance(5.0f) - path->PositionAtDistance(4.0f)), 1.0f, 0.05f);
}

}  // namespace
