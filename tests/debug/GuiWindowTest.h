#pragma once

#include <memory>

#include "engine/core/GameObject.h"
#include "engine/gui/GuiSystem.h"
#include "engine/gui/ImGuiBackend.h"
#include "engine/render/Camera.h"
#include "tests/engine/RenderGlSupport.h"

namespace debug_test {

// A real window (skipped without a display) with the Dear ImGui GUI backend
// and a camera that clears to black.
class GuiWindowTest : public engine::testing::GlWindowTest {
 protected:
  void SetUp() override {
    GlWindowTest::SetUp();
    if (IsSkipped()) return;
    engine::gui::GuiSystem::SetBackend(std::make_unique<engine::gui::ImGuiBackend>());
    camera = engine::GameObject::Create("Camera")->AddComponent<engine::Camera>();
    camera->SetClearFlags(engine::ECameraClearFlags::SOLID_COLOR);
    camera->SetBackgroundColor(engine::Color::Black());
  }
  void TearDown() override {
    engine::gui::GuiSystem::SetBackend(nullptr);
    GlWindowTest::TearDown();
  }
  engine::Camera* camera = nullptr;
};

}  // namespace debug_test
