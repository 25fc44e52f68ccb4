/*
 * Simulates audio voices by moving play positions forward in time, without producing samples.
 * Play, Pause and Stop change a voice's flags, and Advance moves the playing ones by elapsed time
 * and pitch, looping or ending them. Calls with an unknown voice id do nothing or return a neutral
 * value.
 */
#include "engine/audio/SilentAudioBackend.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioClip.h"

namespace engine {

int SilentAudioBackend::CreateVoice() {
  // Ids count up from 1 and are not reused after DestroyVoice, so a stale id finds no voice.
  const int id = _nextId++;
  _voices[id] = Voice{};
  return id;
}

void SilentAudioBackend::SetClip(int voice, const AudioClip* clip) {
  auto it = _voices.find(voice);
  if (it == _voices.end()) return;
  // Clip id 0 stands for no clip; Play will not start such a voice.
  it->second.clipId = clip ? clip->GetInstanceID() : 0;
  it->second.length = clip ? clip->length() : 0;
  it->second.offset = 0;
}

void SilentAudioBackend::Play(int voice) {
  auto it = _voices.find(voice);
  if (it == _voices.end()) return;
  Voice& v = it->second;
  // A voice placed at its end starts over, while a paused one resumes from where it was.
  if (!v.paused && !v.playing && v.offset >= v.length) v.offset = 0;
  v.playing = v.clipId != 0 && v.length > 0;
  v.paused = false;
}

void SilentAudioBackend::Pause(int voice) {
  auto it = _voices.find(voice);
  if (it == _voices.end() || !it->second.playing) return;
  it->second.playing = false;
  it->second.paused = true;
}

void SilentAudioBackend::Stop(int voice) {
  auto it = _voices.find(voice);
  if (it == _voices.end()) return;
  it->second.playing = false;
  it->second.paused = false;
  it->second.offset = 0;
}

void SilentAudioBackend::Apply(int voice, const VoiceMix& mix) {
  auto it = _voices.find(voice);
  if (it == _voices.end()) return;
  it->second.pitch = mix.pitch;
  it->second.loop = mix.loop;
}

bool SilentAudioBackend::IsPlaying(int voice) const {
  auto it = _voices.find(voice);
  return it != _voices.end() && it->second.playing;
}

bool SilentAudioBackend::IsPaused(int voice) const {
  auto it = _voices.find(voice);
  return it != _voices.end() && it->second.paused;
}

double SilentAudioBackend::Offset(int voice) const {
  auto it = _voices.find(voice);
  return it == _voices.end() ? 0.0 : it->second.offset;
}

void SilentAudioBackend::SetOffset(int voice, double seconds) {
  auto it = _voices.find(voice);
  if (it == _voices.end()) return;
  it->second.offset = std::clamp(seconds, 0.0, it->second.length);
}

void SilentAudioBackend::ForgetClip(int64_t clipId) {
  for (auto& [id, v] : _voices) {
    if (v.clipId != clipId) continue;
    // The voice keeps its id but loses everything else, including pitch and loop, until SetClip
    // and Apply set them again.
    v = Voice{};
  }
}

void SilentAudioBackend::Advance(double seconds) {
  for (auto& [id, v] : _voices) {
    if (!v.playing) continue;
    v.offset += seconds * v.pitch;
    if (v.offset < v.length) continue;
    if (v.loop && v.length > 0) {
      // The remainder keeps the overshoot, even across several laps: with length 2, a position of
      // 2.4 becomes 0.4, and 5.0 becomes 1.0.
      v.offset = std::fmod(v.offset, v.length);
    } else {
      v.playing = false;
      v.offset = 0;
    }
  }
}

}  // namespace engine
