#pragma once

#include <memory>
#include <string>
#include <vector>

#include "debug/menu/VeltoDebugMenu.h"
#include "debug/menu/VeltoDebugMenuButton.h"
#include "debug/menu/VeltoDebugMenuManager.h"
#include "engine/core/GameObject.h"
#include "engine/gui/GuiSystem.h"
#include "engine/gui/RecordingGuiBackend.h"
#include "engine/render/Screen.h"
#include "engine/testing/EngineTest.h"

namespace debugmenu_test {

using engine::gui::EGuiCall;
using engine::gui::GuiCall;
using engine::gui::RecordingGuiBackend;

// A headless screen of 1280 x 768 with the recording GUI backend, and a
// manager whose button area is 1280 x 288 (the grid the layout examples use).
class DebugMenuTest : public engine::testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::Screen::SetResolution(1280, 768, false);
    auto backend = std::make_unique<RecordingGuiBackend>();
    recorder = backend.get();
    engine::gui::GuiSystem::SetBackend(std::move(backend));
  }

  // A manager on a new object, initialised (as at its first frame).
  VeltoDebugMenuManager* MakeManager(const std::string& name = "DebugMenu") {
    VeltoDebugMenuManager* m = engine::GameObject::Create(name)->AddComponent<VeltoDebugMenuManager>();
    if (!m) return nullptr;
    m->_titleArea = engine::Vector4{0, 0, 1, 0.125f};
    m->_infoDisplayArea = engine::Vector4{0, 0.125f, 1, 0.5f};
    m->_buttonArea = engine::Vector4{0, 0.625f, 1, 0.375f};
    m->_launchInputsEnabled = false;
    if (VeltoDebugMenuManager::_pInstance() == m) m->Initialise();
    return m;
  }

  // One frame, which draws the open page.
  void Frame() { StepFrame(); }
  // Presses the first button with this text in the last pass, then runs the
  // frame in which the press lands.
  bool Press(const std::string& text) {
    const GuiCall* label = ButtonLabel(text);
    if (!label) return false;
    recorder->ClickAt(engine::Vector2(label->rect.x + label->rect.width / 2, label->rect.y + label->rect.height / 2));
    Frame();
    return true;
  }

  // The label of a page button (drawn over a button of the same rectangle).
  const GuiCall* ButtonLabel(const std::string& text) const {
    for (const GuiCall* label : recorder->Find(EGuiCall::LABEL, text))
      for (const GuiCall& c : recorder->calls())
        if (c.kind == EGuiCall::BUTTON && c.rect == label->rect) return label;
    return nullptr;
  }

  // The texts of the page buttons drawn in the last pass, in order.
  std::vector<std::string> ButtonTexts() const {
    std::vector<std::string> out;
    const auto& calls = recorder->calls();
    for (size_t i = 0; i + 1 < calls.size(); ++i)
      if (calls[i].kind == EGuiCall::BUTTON && calls[i].state.enabled && calls[i + 1].kind == EGuiCall::LABEL &&
          calls[i + 1].rect == calls[i].rect)
        out.push_back(calls[i + 1].text);
    return out;
  }

  // Disabled, dimmed, empty buttons: the grid's placeholder cells.
  size_t PlaceholderCount() const {
    size_t n = 0;
    for (const GuiCall& c : recorder->calls())
      if (c.kind == EGuiCall::BUTTON && !c.state.enabled && c.text.empty() && c.state.color.a == 0.5f) ++n;
    return n;
  }

  size_t LabelCount(const std::string& text) const { return recorder->Find(EGuiCall::LABEL, text).size(); }

  RecordingGuiBackend* recorder = nullptr;
};

}  // namespace debugmenu_test
