#include "gameplay/feedback/GameFeedback.h"

#include "engine/core/StaticReset.h"

namespace {
GameSound::Backend sBackend;
std::function<void(eHapticType)> sVibrate;
}  // namespace

ENGINE_STATIC_RESET("GameFeedback", [] {
  sBackend = {};
  sVibrate = {};
});

void GameSound::Install(Backend backend) { sBackend = std::move(backend); }
bool GameSound::_pExists() { return static_cast<bool>(sBackend.play); }

GameSound::VoiceId GameSound::PlayOneShotSFX(const std::string& group, engine::Transform* follow, float delay) {
  return sBackend.play ? sBackend.play(group, follow, delay, false) : 0;
}
GameSound::VoiceId GameSound::PlayLoopingSFX(const std::string& group, engine::Transform* follow) {
  return sBackend.play ? sBackend.play(group, follow, 0.0f, true) : 0;
}
void GameSound::Stop(VoiceId voice) {
  if (voice != 0 && sBackend.stop) sBackend.stop(voice);
}
void GameSound::Resume(VoiceId voice) {
  if (voice != 0 && sBackend.resume) sBackend.resume(voice);
}
bool GameSound::IsHeld(VoiceId voice) { return voice != 0 && (!sBackend.isLive || sBackend.isLive(voice)); }
void GameSound::PlayMusic(const std::string& group, float crossFadeSeconds) {
  if (sBackend.playMusic) sBackend.playMusic(group, crossFadeSeconds);
}
void GameSound::FadeOutMusic(float seconds) {
  if (sBackend.fadeOutMusic) sBackend.fadeOutMusic(seconds);
}
void GameSound::SetListenerFollow(engine::Transform* listener) {
  if (sBackend.setListenerFollow) sBackend.setListenerFollow(listener);
}

void GameHaptics::Install(std::function<void(eHapticType)> vibrate) { sVibrate = std::move(vibrate); }
void GameHaptics::DoHaptic(eHapticType type) {
  if (sVibrate) sVibrate(type);
}
