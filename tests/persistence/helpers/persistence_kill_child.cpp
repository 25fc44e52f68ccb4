// Runs the player on a one-object scene that writes progress every frame:
// the level index and a named group's value through the save data, and a
// 64-bit preference. Each run goes on from the stored level index. The mode
// says how the run ends:
//   kill    pauses and resumes every third frame (each pause is an
//           app-close event that saves) until it is killed;
//   term    only writes, until a signal asks it to quit;
//   window  closes its window after 20 frames;
//   pause   minimises its window after 20 frames, then idles until killed.
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/core/Application.h"
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Player.h"
#include "engine/scene/SceneManager.h"
#include "engine/window/WindowEvents.h"
#include "persistence/prefs/PlayerPrefsUtils.h"
#include "persistence/savedata/SaveDataFacade.h"
#include "persistence/time/InternetTime.h"

namespace {

using VeltoEngine::SaveData::SaveDataFacade;

std::string sMode = "kill";

void Say(const char* what, int value) {
  std::printf("%s %d\n", what, value);
  std::fflush(stdout);
}

class ProgressWriter : public engine::Behaviour {
 public:
  int level = 0;
  int frames = 0;
  bool idle = false;

  void Awake() override { level = SaveDataFacade::GetInt("LEVEL_INDEX", 0); }

  void Update() override {
    if (idle) return;
    ++frames;
    ++level;
    SaveDataFacade::SetInt("LEVEL_INDEX", level);
    SaveDataFacade::FindOrCreateSaveDataGroup("G")->SetString("V", std::to_string(level));
    VeltoEngine::PlayerPrefsUtils::SetLong("P", level);
    Say("wrote", level);
    if (frames == 1) Say("running", level);
    if (sMode == "kill" && frames % 3 == 0) {
      engine::Application::SetPaused(true);
      Say("saved", level);
      engine::Application::SetPaused(false);
    } else if (sMode == "window" && frames == 20) {
      engine::DispatchWindowEvent({engine::EWindowEventKind::QUIT});
    } else if (sMode == "pause" && frames == 20) {
      engine::DispatchWindowEvent({engine::EWindowEventKind::MINIMISED});
      Say("paused", level);
      idle = true;
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--mode") == 0) sMode = argv[i + 1];
  // No time server is reachable from a test: the clock fails at once.
  VeltoEngine::InternetTime::SetDefaultTimeServerUrl("http://127.0.0.1:9/");
  engine::Application::SetTargetFrameRate(1000);
  engine::SceneManager::SetBuildScenes({"Progress"});
  engine::SceneManager::SetSceneBuilder([](engine::Scene& scene, const std::string&) {
    engine::GameObject::Create("writer", &scene)->AddComponent<ProgressWriter>();
    return true;
  });
  engine::PlayerOptions options;
  options.headless = true;
  return engine::Player::Run(options);
}
