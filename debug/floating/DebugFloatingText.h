#pragma once

#include <string>

#include "debug/floating/DebugRenderPrefabPool.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Transform.h"
#include "engine/gui/GuiSystem.h"
#include "engine/ui/Text.h"

// A text shown at a point of the world for one frame, facing the camera.
// The copy's transform sits at the point and turns with the camera; the
// text is drawn by the immediate-mode GUI at the point's place on screen
// (and written into the template's UI text label, when it has one).
class DebugFloatingText : public engine::Behaviour, public engine::gui::IGuiHandler {
  ENGINE_TYPE(DebugFloatingText, engine::Behaviour)

 public:
  static constexpr const char* LOG_TAG = "[DebugFloatingText] ";

  // Takes a copy from the pool for this frame; with a camera, the offset is
  // turned into world space by the camera's transform (direction and
  // scale, no translation).
  static void Draw(const engine::Vector3& position, const engine::Vector3& camSpaceOffset, const std::string& text,
                   const engine::Color& colour, engine::Transform* cameraTrans = nullptr);

  void SetText(const std::string& text);
  void SetColour(const engine::Color& colour);
  void SetCamera(engine::Transform* cameraTrans);
  void FaceCamera();

  const std::string& _pText() const { return _text; }
  const engine::Color& _pColour() const { return _colour; }
  engine::Transform* _pCamera() const { return _cameraTrans.Get(); }

  // Template data.
  engine::Ref<engine::ui::Text> _uiText;
  float _fontSize = 18;

 protected:
  void LateUpdate() override { FaceCamera(); }
  void OnGUI() override;

 private:
  // Reads as none once the camera is destroyed (the pool outlives scenes).
  engine::Ref<engine::Transform> _cameraTrans;
  std::string _text;
  engine::Color _colour = engine::Color::White();
};

// The pool of floating texts, made of the template "DebugFloatingText".
class DebugFloatingTextPool : public VeltoEngine::DebugRenderPrefabPool<DebugFloatingTextPool, DebugFloatingText> {
  ENGINE_TYPE(DebugFloatingTextPool, PrefabPool)

 public:
  static constexpr const char* LOG_TAG = "[DebugFloatingTextPool] ";
  static constexpr const char* PREFAB_NAME = "DebugFloatingText";

 protected:
  engine::GameObject* _pPrefab() override;
};
