/*
 * Reloads the active scene through its build index when R goes down; with no active scene the key
 * does nothing.
 */
#include "gameplay/prototype/Reset.h"

#include "engine/input/Input.h"
#include "engine/scene/SceneManager.h"

ENGINE_REGISTER_TYPE(Reset) {}

void Reset::Awake() {
  _tr = transform();
  curPos = transform()->position();
}

void Reset::Update() {
  if (!engine::Input::GetKeyDown(engine::EKeyCode::R)) return;
  if (engine::Scene* active = engine::SceneManager::GetActiveScene())
    engine::SceneManager::LoadScene(active->buildIndex());
}
