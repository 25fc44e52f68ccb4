/*
 * Keeps the table of spawn behaviours that play requests look up by name. Each class's Register
 * makes one shared instance and hands it to Store, which keys it by the instance's own name. Find
 * reads the same table, so registration has to come before the first lookup.
 */
#include "shell/sound/SoundSpawnBehaviours.h"

#include <map>

#include "engine/audio/AudioSource.h"
#include "engine/core/StaticReset.h"

namespace VeltoEngine {

namespace {
std::map<std::string, std::shared_ptr<SoundSpawnBehaviourBase>>& AllBehaviours() {
  static std::map<std::string, std::shared_ptr<SoundSpawnBehaviourBase>> behaviours;
  return behaviours;
}
}  // namespace

// Clearing drops only the table's share; a behaviour still held elsewhere lives on until its last
// holder lets go.
ENGINE_STATIC_RESET("VeltoEngine.SoundSpawnBehaviours", [] { AllBehaviours().clear(); });

void SoundSpawnBehaviourBase::Store(std::shared_ptr<SoundSpawnBehaviourBase> behaviour) {
  const std::string name = behaviour->_pBehaviourName();
  AllBehaviours()[name] = std::move(behaviour);
}

std::shared_ptr<SoundSpawnBehaviourBase> SoundSpawnBehaviourBase::Find(const std::string& name) {
  auto& all = AllBehaviours();
  // Unlike the index operator, find adds no empty entry for an unknown name.
  auto it = all.find(name);
  return it == all.end() ? nullptr : it->second;
}

void SoundSpawnBehaviourBase::Register() { Store(std::make_shared<SoundSpawnBehaviourBase>()); }
void SoundSpawnBehaviourRetrigger::Register() { Store(std::make_shared<SoundSpawnBehaviourRetrigger>()); }
void SoundSpawnBehaviourIncreaseExistingVolume::Register() {
  Store(std::make_shared<SoundSpawnBehaviourIncreaseExistingVolume>());
}
void SoundSpawnBehaviourIncreasePitch::Register() { Store(std::make_shared<SoundSpawnBehaviourIncreasePitch>()); }

void SoundSpawnBehaviourIncreaseExistingVolume::OnSoundContinue(engine::AudioSource* source) {
  // The step builds on the source's current value, so repeats add up: 0.5 becomes 0.6, then 0.7.
  if (engine::IsPresent(source)) source->SetVolume(source->volume() + 0.1f);
}

void SoundSpawnBehaviourIncreasePitch::OnSoundContinue(engine::AudioSource* source) {
  if (engine::IsPresent(source)) source->SetPitch(source->pitch() + 0.1f);
}

void SoundSpawnBehaviourRegistrar::Register() {
  SoundSpawnBehaviourBase::Register();
  SoundSpawnBehaviourRetrigger::Register();
  SoundSpawnBehaviourIncreaseExistingVolume::Register();
  SoundSpawnBehaviourIncreasePitch::Register();
}

}  // namespace VeltoEngine
