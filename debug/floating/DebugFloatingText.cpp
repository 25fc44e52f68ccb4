/*
 * Puts a text at a world point by lending out pooled copies of a template. Draw takes a copy,
 * places it and hands it text, colour and camera; the copy then turns with that camera in
 * LateUpdate and paints itself in OnGUI. The pool collects its copies at the end of the frame, so
 * a text that should stay has to be drawn again each frame.
 */
#include "debug/floating/DebugFloatingText.h"

#include "engine/content/Resources.h"
#include "engine/gui/Gui.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"

ENGINE_REGISTER_TYPE(DebugFloatingText) {
  t.Field("_uiText", &DebugFloatingText::_uiText);
  t.Field("_fontSize", &DebugFloatingText::_fontSize);
}
ENGINE_REGISTER_TYPE(DebugFloatingTextPool) {}

engine::GameObject* DebugFloatingTextPool::_pPrefab() { return engine::Resources::LoadTemplate(PREFAB_NAME); }

void DebugFloatingText::Draw(const engine::Vector3& position, const engine::Vector3& camSpaceOffset,
                             const std::string& text, const engine::Color& colour, engine::Transform* cameraTrans) {
  DebugFloatingText* copy = DebugFloatingTextPool::_pInstance()->InstantiateTyped();
  // The pool may have no copy to give; the call then draws nothing.
  if (copy == nullptr) return;
  engine::Vector3 at = position;
  // Without a camera the offset is ignored, not applied along the world axes.
  if (cameraTrans != nullptr) at += cameraTrans->TransformVector(camSpaceOffset);
  copy->transform()->SetPosition(at);
  copy->SetText(text);
  copy->SetColour(colour);
  copy->SetCamera(cameraTrans);
}

void DebugFloatingText::SetText(const std::string& text) {
  _text = text;
  if (engine::ui::Text* label = _uiText.Get()) label->SetText(text);
}

void DebugFloatingText::SetColour(const engine::Color& colour) {
  _colour = colour;
  if (engine::ui::Text* label = _uiText.Get()) label->SetColor(colour);
}

void DebugFloatingText::SetCamera(engine::Transform* cameraTrans) {
  // A destroyed camera reads as null here, so passing null after its loss changes nothing.
  if (cameraTrans == _cameraTrans.Get()) return;
  _cameraTrans = cameraTrans;
  FaceCamera();
}

void DebugFloatingText::FaceCamera() {
  engine::Transform* camera = _cameraTrans.Get();
  if (camera == nullptr) return;
  // Takes the camera's own axes, not the direction from text to camera, so texts sharing a camera
  // stay parallel to each other and follow its roll.
  transform()->SetRotation(engine::LookRotation(camera->forward(), camera->up()));
}

void DebugFloatingText::OnGUI() {
  if (_text.empty()) return;
  engine::Transform* cameraTrans = _cameraTrans.Get();
  engine::Camera* camera = cameraTrans ? cameraTrans->GetComponent<engine::Camera>() : nullptr;
  // Reached when no camera was given, it was destroyed, or its object has no Camera component.
  if (camera == nullptr) camera = engine::Camera::main();
  if (camera == nullptr) return;
  const engine::Vector3 screen = camera->WorldToScreenPoint(transform()->position());
  if (screen.z <= 0) return;  // behind the camera
  engine::gui::GuiStyle style;
  style.font = "DejaVuSansMono";
  style.fontSize = _fontSize;
  style.normal.textColor = _colour;
  const engine::Vector2 size = style.CalcSize(_text);
  // Screen points count up from the bottom; the GUI counts down from the top.
  const float top = static_cast<float>(engine::Screen::height()) - screen.y;
  // Centres the text on the point: at x 400 and top 150, a 100 by 20 text starts at 350, 140.
  engine::gui::GUI::Label(engine::Rect{screen.x - size.x / 2, top - size.y / 2, size.x, size.y}, _text, &style);
}
