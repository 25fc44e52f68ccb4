#pragma once

#include <memory>
#include <string>

namespace engine {
class AudioSource;
}

namespace VeltoEngine {

// Decides what a play request does when its group is already sounding in
// the pool: claim a new voice, or modify the existing one (restarting it or
// letting it continue). Behaviours are registered once by name; a request
// names the one it wants.
class SoundSpawnBehaviourBase {
 public:
  enum class CREATION_BEHAVIOUR { CREATE_NEW = 0, MODIFY_THEN_CREATE_IF_NONE_EXIST = 1, ALWAYS_MODIFY = 2 };

  static constexpr const char* NAME = "SoundSpawnBehaviourBase";

  virtual ~SoundSpawnBehaviourBase() = default;

  virtual std::string _pBehaviourName() const { return NAME; }
  virtual CREATION_BEHAVIOUR _pCreationBehaviour() const { return CREATION_BEHAVIOUR::CREATE_NEW; }
  // Whether a modified voice starts again from the beginning.
  virtual bool _pRetrigger() const { return true; }
  // The voice starts playing.
  virtual void OnSoundPlay(engine::AudioSource* /*source*/) {}
  // A modified voice continues without restarting.
  virtual void OnSoundContinue(engine::AudioSource* /*source*/) {}

  // Stores one instance under its name, replacing an earlier one.
  static void Register();
  // The behaviour registered under `name`, or empty. Shared, so a voice
  // keeps the behaviour of its request even when a later start registers
  // the behaviours again.
  static std::shared_ptr<SoundSpawnBehaviourBase> Find(const std::string& name);

 protected:
  static void Store(std::shared_ptr<SoundSpawnBehaviourBase> behaviour);
};

// Restarts the sounding voice of the group, or claims one when none sounds.
class SoundSpawnBehaviourRetrigger : public SoundSpawnBehaviourBase {
 public:
  static constexpr const char* NAME = "SoundSpawnBehaviourRetrigger";
  std::string _pBehaviourName() const override { return NAME; }
  CREATION_BEHAVIOUR _pCreationBehaviour() const override { return CREATION_BEHAVIOUR::MODIFY_THEN_CREATE_IF_NONE_EXIST; }
  static void Register();
};

// Makes the sounding voice of the group 0.1 louder instead of adding one.
class SoundSpawnBehaviourIncreaseExistingVolume : public SoundSpawnBehaviourBase {
 public:
  static constexpr const char* NAME = "SoundSpawnBehaviourIncreaseExistingVolume";
  std::string _pBehaviourName() const override { return NAME; }
  CREATION_BEHAVIOUR _pCreationBehaviour() const override { return CREATION_BEHAVIOUR::MODIFY_THEN_CREATE_IF_NONE_EXIST; }
  bool _pRetrigger() const override { return false; }
  void OnSoundContinue(engine::AudioSource* source) override;
  static void Register();
};

// Raises the pitch of the sounding voice of the group by 0.1 instead of
// adding one.
class SoundSpawnBehaviourIncreasePitch : public SoundSpawnBehaviourBase {
 public:
  static constexpr const char* NAME = "SoundSpawnBehaviourIncreasePitch";
  std::string _pBehaviourName() const override { return NAME; }
  CREATION_BEHAVIOUR _pCreationBehaviour() const override { return CREATION_BEHAVIOUR::MODIFY_THEN_CREATE_IF_NONE_EXIST; }
  bool _pRetrigger() const override { return false; }
  void OnSoundContinue(engine::AudioSource* source) override;
  static void Register();
};

// Registers the four behaviours above, in order.
class SoundSpawnBehaviourRegistrar {
 public:
  static void Register();
};

}  // namespace VeltoEngine
