#pragma once

#include <string>
#include <vector>

#include "engine/core/Object.h"

namespace engine {
class AudioSource;
class Transform;
}  // namespace engine

namespace VeltoEngine {

class SoundFacadePooledElement;

// A fixed set of voices, made once: a stack of free voice indices and a
// packed list of the voices in use, in the order they were claimed. Claiming,
// returning and taking over move integers between the two arrays only.
// Invariant: every index is on exactly one of them, so
// (_unusedElementHead + 1) + (_usedElementHead + 1) == _poolSize.
class SoundFacadePool {
 public:
  // Makes `size` voices as children of `parent`, named
  // nameIdentifier + "SFXPool" + i.
  SoundFacadePool(int size, const std::string& nameIdentifier, engine::Transform* parent);

  // A free voice (the top of the free stack); when none is free, the voice
  // in use of the lowest priority strictly below `priority` (the longest in
  // use among equals), taken over; else nullptr.
  SoundFacadePooledElement* GetFreeElement(int priority);
  // Back onto the free stack; a voice not in use changes nothing.
  void ReturnToPool(SoundFacadePooledElement* elem);

  SoundFacadePooledElement* GetExistingElementByGroupName(const std::string& soundGroupName) const;
  SoundFacadePooledElement* FindActiveAudioElementByTransform(const engine::Transform* tf) const;
  engine::AudioSource* FindActiveAudioSourceByTag(const std::string& tagName) const;
  engine::AudioSource* FindActiveAudioSource(const std::string& clipName) const;
  // Appends the matching sources, in use order; with `shouldFlush` the list
  // is cleared first. Nothing happens while no voice is in use.
  void FindActiveAudioSourcesByTag(const std::string& tagName, std::vector<engine::AudioSource*>& targetArray,
                                   bool shouldFlush = true) const;
  void FindActiveAudioSources(const std::string& clipName, std::vector<engine::AudioSource*>& targetArray,
                              bool shouldFlush = true) const;

  void StopAll();
  void StopAllByGroupName(const std::string& groupName);
  void StopAllByTag(const std::string& tagName);
  void StopAllByClipName(const std::string& clipName);
  void StopAllByTransform(const engine::Transform* trackedTransform);

  // Per-frame and after-update steps of the voices in use. A voice that
  // completes leaves the list at once; the walk re-reads the list's end, so
  // callbacks may claim voices meanwhile.
  void UpdateUsedElements();
  void LateUpdateUsedElements();

  std::string ReportPools() const;

  int _pPoolSize() const { return _poolSize; }
  int _pUnusedElementHead() const { return _unusedElementHead; }
  int _pUsedElementHead() const { return _usedElementHead; }
  // The voice at a used-list position, or nullptr past its end.
  SoundFacadePooledElement* UsedAt(int position) const;
  SoundFacadePooledElement* ElementAt(int index) const;
  const std::vector<int>& _pUsedElements() const { return _usedElements; }
  const std::vector<int>& _pUnusedElements() const { return _unusedElements; }

 private:
  template <typename Match>
  void StopMatching(Match match);

  std::vector<engine::Ref<SoundFacadePooledElement>> _poolElements;
  std::vector<int> _unusedElements;
  std::vector<int> _usedElements;
  int _unusedElementHead = -1;
  int _usedElementHead = -1;
  int _poolSize = 0;
};

}  // namespace VeltoEngine
