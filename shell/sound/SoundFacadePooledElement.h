#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/math/Math.h"

namespace engine {
class AudioSource;
class Transform;
}  // namespace engine

namespace VeltoEngine {

struct SoundFacadeSoundEffectInfo;
class SoundSpawnBehaviourBase;

// One voice of a sound pool: a child object of the facade with its own audio
// source. It takes a request, waits out its delay (unscaled time), plays
// with its group's settings, follows a transform after each frame's updates
// and reports its end: first to the requester, then to its pool.
class SoundFacadePooledElement final : public engine::Behaviour {
  ENGINE_TYPE(SoundFacadePooledElement, engine::Behaviour)

 public:
  using DOnCompleted = std::function<void(SoundFacadePooledElement*)>;
  using DOnCompletedBespoke = std::function<void(const SoundFacadeSoundEffectInfo&)>;

  engine::AudioSource* _pAudioSource() const { return _audioSource.Get(); }
  void _pAudioSource(engine::AudioSource* source) { _audioSource = source; }
  const SoundFacadeSoundEffectInfo* _pSoundEffectInfo() const { return _soundEffectInfo; }
  int _pPriority() const;
  const std::string& _pTag() const { return _tag; }
  void _pTag(std::string tag) { _tag = std::move(tag); }
  engine::Transform* _pTrackableTransform() const { return _trackableTransform.Get(); }
  bool _pStartedPlaying() const { return _startedPlaying; }
  // Its place in its pool (set by the pool).
  int _pPoolIndex() const { return _poolIndex; }
  void _pPoolIndex(int index) { _poolIndex = index; }

  // Takes a request. A modified voice that continues keeps its start time
  // and playback and gets only the request's clip, callbacks, tag, place and
  // tracked transform; the record's settings are not applied to it.
  engine::AudioSource* LoadAudio(const SoundFacadeSoundEffectInfo& src, float delay, DOnCompleted onCompleted,
                                 DOnCompletedBespoke onCompletedBespoke, std::string tagName,
                                 std::shared_ptr<SoundSpawnBehaviourBase> behaviour, const engine::Vector3& position,
                                 engine::Transform* tf, bool isModified = false, bool isLoop = false);
  // Per-frame step: start when due, or complete once found not playing.
  void UpdateElement();
  // After-update step: follow the tracked transform while it lives.
  void LateUpdateElement();
  // Stops the voice; the next per-frame step completes it.
  void Stop();
  // A higher-priority request takes the voice: stopped, no callbacks.
  void OnHijack();

 private:
  void ApplySettings();

  engine::Ref<engine::AudioSource> _audioSource;
  const SoundFacadeSoundEffectInfo* _soundEffectInfo = nullptr;
  DOnCompleted _onCompleted;
  DOnCompletedBespoke _onCompletedBespoke;
  std::string _tag;
  double _startTime = 0;
  bool _startedPlaying = false;
  engine::Ref<engine::Transform> _trackableTransform;
  std::shared_ptr<SoundSpawnBehaviourBase> _spawnBehaviour;
  int _poolIndex = -1;
};

}  // namespace VeltoEngine
