// Runs the player on a one-object scene until it is asked to quit; the
// behaviour prints what the lifecycle gave it.
#include <cstdio>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Player.h"
#include "engine/scene/SceneManager.h"

namespace {
class Announcer : public engine::Behaviour {
 public:
  int updates = 0;
  void Update() override {
    if (++updates == 3) {
      std::printf("running\n");
      std::fflush(stdout);
    }
  }
  void OnApplicationQuit() override {
    std::printf("quit notification after %d updates\n", updates);
    std::fflush(stdout);
  }
};
}  // namespace

int main(int argc, char** argv) {
  engine::SceneManager::SetBuildScenes({"Only"});
  engine::SceneManager::SetSceneBuilder([](engine::Scene& scene, const std::string&) {
    engine::GameObject::Create("announcer", &scene)->AddComponent<Announcer>();
    return true;
  });
  return engine::Player::Run(engine::Player::ParseArguments(argc, argv));
}
