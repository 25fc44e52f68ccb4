#pragma once

#include <string>
#include <vector>

#include "../engine/AudioTestSupport.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/GameObject.h"
#include "engine/testing/EngineTest.h"
#include "shell/sound/SoundFacade.h"

namespace soundtest {

inline VeltoEngine::SoundFacadeSoundEffectInfo Effect(const std::string& name, engine::AudioClip* clip,
                                                      int priority = 0, const std::string& mixerGroup = "SFXGUI") {
  VeltoEngine::SoundFacadeSoundEffectInfo info;
  info.soundGroupName = name;
  info.mixer = mixerGroup;
  info.poolPriority = priority;
  if (clip) info.SetClips({clip});
  return info;
}

inline VeltoEngine::SoundFacadeMusicInfo Music(const std::string& name, engine::AudioClip* clip) {
  VeltoEngine::SoundFacadeMusicInfo info;
  info.musicGroupName = name;
  if (clip) info.SetClips({clip});
  return info;
}

// A sound facade on the game's mixer, started by hand, with the output
// either silent (voices still keep time) or the loopback device.
class SoundFacadeTest : public engine::testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    if (UseLoopback()) {
      ASSERT_TRUE(engine::AudioEngine::OpenLoopback(audiotest::RATE, 2));
    } else {
      engine::AudioEngine::UseSilentOutput();
    }
    mixer = audiotest::GameMixer();
  }
  virtual bool UseLoopback() const { return false; }

  // A facade object whose fields the test fills before Start().
  VeltoEngine::SoundFacade* Make() {
    facade = engine::GameObject::Create("SoundFacade")->AddComponent<VeltoEngine::SoundFacade>();
    facade->SetMixer(mixer);
    return facade;
  }
  // Runs frames until the start-up queue has run the facade's start step.
  VeltoEngine::SoundFacade* Start() {
    if (!facade) Make();
    for (int i = 0; i < 4 && !facade->_pInitialised(); ++i) StepFrame();
    EXPECT_TRUE(facade->_pInitialised());
    EXPECT_EQ(facade->_pInitialisationState(), InitialisationState::FINISHED);
    return facade;
  }
  float Db(const char* parameter) const {
    float value = 999;
    mixer->GetFloat(parameter, value);
    return value;
  }

  engine::AudioMixer* mixer = nullptr;
  VeltoEngine::SoundFacade* facade = nullptr;
};

}  // namespace soundtest
