/*
 * Hands out a fixed set of voices by moving their indices between a stack of free ones and an
 * ordered list of those in use. GetFreeElement claims a voice, the caller loads a sound into it,
 * and UpdateUsedElements lets it play until its completion callback brings it back through
 * ReturnToPool. Searches and stops walk the used list from its start, so the voice nearest the
 * start is found first. Stopping only silences a voice; it stays in the list until an update
 * completes it.
 */
#include "shell/sound/SoundFacadePool.h"

#include <algorithm>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "shell/sound/SoundFacadePooledElement.h"
#include "shell/sound/SoundFacadeSoundEffectInfo.h"

namespace VeltoEngine {

SoundFacadePool::SoundFacadePool(int size, const std::string& nameIdentifier, engine::Transform* parent)
    : _poolSize(std::max(size, 0)) {
  _poolElements.reserve(static_cast<size_t>(_poolSize));
  _unusedElements.assign(static_cast<size_t>(_poolSize), -1);
  _usedElements.assign(static_cast<size_t>(_poolSize), -1);
  for (int i = 0; i < _poolSize; ++i) {
    engine::GameObject* object = engine::GameObject::Create(nameIdentifier + "SFXPool" + std::to_string(i));
    if (engine::IsPresent(parent)) object->transform()->SetParent(parent, false);
    auto* element = object->AddComponent<SoundFacadePooledElement>();
    auto* source = object->AddComponent<engine::AudioSource>();
    source->SetPlayOnAwake(false);
    element->_pAudioSource(source);
    // The voice's fixed place in _poolElements. ReturnToPool relies on it to recognise its own
    // voices and to find them in the used list.
    element->_pPoolIndex(i);
    _poolElements.emplace_back(element);
    _unusedElements[static_cast<size_t>(i)] = i;
  }
  // The stack is full and its top is the last index: with 4 voices it holds 0, 1, 2, 3 and the
  // first claim gets voice 3.
  _unusedElementHead = _poolSize - 1;
  _usedElementHead = -1;
}

// Slots past either head hold -1, which gives nullptr here instead of reading outside the array.
// Callers therefore check the result.
SoundFacadePooledElement* SoundFacadePool::ElementAt(int index) const {
  return index >= 0 && index < _poolSize ? _poolElements[static_cast<size_t>(index)].Get() : nullptr;
}

SoundFacadePooledElement* SoundFacadePool::UsedAt(int position) const {
  return position >= 0 && position <= _usedElementHead ? ElementAt(_usedElements[static_cast<size_t>(position)]) : nullptr;
}

SoundFacadePooledElement* SoundFacadePool::GetFreeElement(int priority) {
  if (_unusedElementHead >= 0) {
    const int index = _unusedElements[static_cast<size_t>(_unusedElementHead)];
    _unusedElements[static_cast<size_t>(_unusedElementHead)] = -1;
    --_unusedElementHead;
    // Added at the end, which keeps the used list in order of claiming.
    _usedElements[static_cast<size_t>(++_usedElementHead)] = index;
    return ElementAt(index);
  }
  // Nothing free and nothing in use happens only in a pool of size 0.
  if (_usedElementHead < 0) return nullptr;
  SoundFacadePooledElement* chosen = nullptr;
  // Starting at the request's own priority means an equal voice is not taken over. For a request
  // of 5 with voices of 5, 3, 1 and 1 in use, the first voice of 1 is chosen.
  int lowest = priority;
  for (int i = 0; i <= _usedElementHead; ++i) {
    SoundFacadePooledElement* e = UsedAt(i);
    if (e && e->_pPriority() < lowest) {
      lowest = e->_pPriority();
      chosen = e;
    }
  }
  // A voice taken over keeps its place in the used list, so neither array changes. OnHijack
  // silences it and drops the old requester's callback before the caller loads the new sound.
  if (chosen) chosen->OnHijack();
  return chosen;
}

void SoundFacadePool::ReturnToPool(SoundFacadePooledElement* elem) {
  if (_usedElementHead < 0 || !elem) return;
  const int index = elem->_pPoolIndex();
  if (ElementAt(index) != elem) return;  // not a voice of this pool
  int found = -1;
  for (int i = 0; i <= _usedElementHead; ++i) {
    if (_usedElements[static_cast<size_t>(i)] == index) {
      found = i;
      break;
    }
  }
  // A voice that was already returned ends here. Without this its index would go onto the free
  // stack twice and two requests could share one voice.
  if (found < 0) return;
  // Closes the gap by shifting, not by swapping in the last entry, so the order of claiming
  // survives. Returning voice 2 from 3, 2, 1, -1 leaves 3, 1, -1, -1.
  for (int i = found; i < _poolSize - 1; ++i) _usedElements[static_cast<size_t>(i)] = _usedElements[static_cast<size_t>(i + 1)];
  _usedElements[static_cast<size_t>(_poolSize - 1)] = -1;
  --_usedElementHead;
  // The voice returned last is the first to be claimed again.
  _unusedElements[static_cast<size_t>(++_unusedElementHead)] = index;
}

// When several voices play the group, the one nearest the start of the list is returned, and that
// is the one a modifying request changes.
SoundFacadePooledElement* SoundFacadePool::GetExistingElementByGroupName(const std::string& soundGroupName) const {
  for (int i = 0; i <= _usedElementHead; ++i) {
    SoundFacadePooledElement* e = UsedAt(i);
    if (e && e->_pSoundEffectInfo() && e->_pSoundEffectInfo()->soundGroupName == soundGroupName) return e;
  }
  return nullptr;
}

SoundFacadePooledElement* SoundFacadePool::FindActiveAudioElementByTransform(const engine::Transform* tf) const {
  // A null or vanished target finds nothing.
  if (!engine::IsPresent(tf)) return nullptr;
  for (int i = 0; i <= _usedElementHead; ++i)
    if (SoundFacadePooledElement* e = UsedAt(i); e && e->_pTrackableTransform() == tf) return e;
  return nullptr;
}

namespace {
// A voice without a source or clip matches no name, not even an empty one.
bool ClipNamed(const SoundFacadePooledElement* e, const std::string& clipName) {
  const engine::AudioSource* s = e->_pAudioSource();
  return s && s->clip() && s->clip()->GetName() == clipName;
}
}  // namespace

engine::AudioSource* SoundFacadePool::FindActiveAudioSourceByTag(const std::string& tagName) const {
  for (int i = 0; i <= _usedElementHead; ++i)
    if (SoundFacadePooledElement* e = UsedAt(i); e && e->_pTag() == tagName) return e->_pAudioSource();
  return nullptr;
}

engine::AudioSource* SoundFacadePool::FindActiveAudioSource(const std::string& clipName) const {
  for (int i = 0; i <= _usedElementHead; ++i)
    if (SoundFacadePooledElement* e = UsedAt(i); e && ClipNamed(e, clipName)) return e->_pAudioSource();
  return nullptr;
}

void SoundFacadePool::FindActiveAudioSourcesByTag(const std::string& tagName, std::vector<engine::AudioSource*>& targetArray,
                                                  bool shouldFlush) const {
  if (_usedElementHead < 0) return;
  if (shouldFlush) targetArray.clear();
  for (int i = 0; i <= _usedElementHead; ++i)
    if (SoundFacadePooledElement* e = UsedAt(i); e && e->_pTag() == tagName) targetArray.push_back(e->_pAudioSource());
}

void SoundFacadePool::FindActiveAudioSources(const std::string& clipName, std::vector<engine::AudioSource*>& targetArray,
                                             bool shouldFlush) const {
  if (_usedElementHead < 0) return;
  if (shouldFlush) targetArray.clear();
  for (int i = 0; i <= _usedElementHead; ++i)
    if (SoundFacadePooledElement* e = UsedAt(i); e && ClipNamed(e, clipName)) targetArray.push_back(e->_pAudioSource());
}

template <typename Match>
void SoundFacadePool::StopMatching(Match match) {
  for (int i = 0; i <= _usedElementHead; ++i)
    if (SoundFacadePooledElement* e = UsedAt(i); e && match(e)) e->Stop();
}

void SoundFacadePool::StopAll() {
  StopMatching([](SoundFacadePooledElement*) { return true; });
}
void SoundFacadePool::StopAllByGroupName(const std::string& groupName) {
  StopMatching([&](SoundFacadePooledElement* e) {
    return e->_pSoundEffectInfo() && e->_pSoundEffectInfo()->soundGroupName == groupName;
  });
}
void SoundFacadePool::StopAllByTag(const std::string& tagName) {
  StopMatching([&](SoundFacadePooledElement* e) { return e->_pTag() == tagName; });
}
void SoundFacadePool::StopAllByClipName(const std::string& clipName) {
  StopMatching([&](SoundFacadePooledElement* e) { return ClipNamed(e, clipName); });
}
void SoundFacadePool::StopAllByTransform(const engine::Transform* trackedTransform) {
  StopMatching([&](SoundFacadePooledElement* e) { return e->_pTrackableTransform() == trackedTransform; });
}

void SoundFacadePool::UpdateUsedElements() {
  // A finished voice calls ReturnToPool from inside UpdateElement, so the head can drop during the
  // loop and must not be read just once beforehand.
  for (int i = 0; i <= _usedElementHead; ++i)
    if (SoundFacadePooledElement* e = UsedAt(i)) e->UpdateElement();
}

// Only moves voices to their targets; none is claimed or returned here.
void SoundFacadePool::LateUpdateUsedElements() {
  for (int i = 0; i <= _usedElementHead; ++i)
    if (SoundFacadePooledElement* e = UsedAt(i)) e->LateUpdateElement();
}

std::string SoundFacadePool::ReportPools() const {
  std::string report = "Unused Elements\n";
  // Lists the stack from the bottom, so the last name in this section is the voice to be claimed
  // next.
  for (int i = 0; i <= _unusedElementHead; ++i)
    if (SoundFacadePooledElement* e = ElementAt(_unusedElements[static_cast<size_t>(i)])) report += e->gameObject()->GetName() + "\n";
  report += "\n\nUsed Elements\n";
  for (int i = 0; i <= _usedElementHead; ++i)
    if (SoundFacadePooledElement* e = UsedAt(i)) report += e->gameObject()->GetName() + "\n";
  return report;
}

}  // namespace VeltoEngine
