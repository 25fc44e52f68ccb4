/*
 * Checks debug texts that live for one frame: Draw takes a text from a shared pool and the pool's
 * checker takes it back when the frame is stepped. A caller that wants a lasting text draws it
 * again every frame. The tests read the pool's active count before and after StepFrame, and look
 * up the drawn objects to check where they stand and which way they face.
 */
#include <gtest/gtest.h>

#include "debug/floating/DebugFloatingText.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/testing/EngineTest.h"

namespace {

class FloatingTextTest : public engine::testing::EngineTest {
 protected:
  DebugFloatingTextPool* Pool() { return DebugFloatingTextPool::_pInstance(); }
};

TEST_F(FloatingTextTest, TextsLastTheFrameTheyAreDrawnIn) {
  DebugFloatingText::Draw({1, 2, 3}, {0, 1, 0}, "one", engine::Color(1, 0, 0, 1));
  DebugFloatingText::Draw({4, 5, 6}, {0, 1, 0}, "two", engine::Color(0, 1, 0, 1));
  EXPECT_EQ(Pool()->_pActiveCount(), 2);
  StepFrame();
  EXPECT_EQ(Pool()->_pActiveCount(), 0);
  StepFrame();
  EXPECT_EQ(Pool()->_pActiveCount(), 0);

  // Drawn every frame, it stays.
  for (int i = 0; i < 3; ++i) {
    DebugFloatingText::Draw({0, 0, 0}, {0, 0, 0}, "kept", engine::Color::White());
    EXPECT_EQ(Pool()->_pActiveCount(), 1);
    StepFrame();
  }
}

TEST_F(FloatingTextTest, CameraOffsetAndFacingAndACopyWithoutCamera) {
  engine::GameObject* cameraObject = engine::GameObject::Create("camera");
  cameraObject->AddComponent<engine::Camera>();
  engine::Transform* cam = cameraObject->transform();
  cam->SetRotation(engine::AngleAxisDegrees(90, {0, 1, 0}));  // looking along +X
  cam->SetLocalScale({2, 2, 2});

  // The offset is given in the camera's space. A turn about Y leaves (0, 1, 0) as it is and the
  // scale doubles it, so the text stands at (1, 0, 0) + (0, 2, 0) = (1, 2, 0).
  DebugFloatingText::Draw({1, 0, 0}, {0, 1, 0}, "faced", engine::Color::White(), cam);
  DebugFloatingText* text = nullptr;
  for (const auto& go : engine::FindObjectsOfType<DebugFloatingText>()) text = go;
  ASSERT_NE(text, nullptr);
  const engine::Vector3 p = text->transform()->position();
  EXPECT_NEAR(p.x, 1, 1e-4);
  EXPECT_NEAR(p.y, 2, 1e-4) << "the offset turned and scaled by the camera";
  EXPECT_NEAR(glm::dot(text->transform()->forward(), cam->forward()), 1, 1e-4);
  EXPECT_EQ(text->_pText(), "faced");
  StepFrame();

  // Without a camera: at the point, the offset unused, turning with none.
  DebugFloatingText::Draw({5, 5, 5}, {0, 9, 0}, "plain", engine::Color::White());
  ASSERT_EQ(Pool()->_pActiveCount(), 1);
  DebugFloatingText* plain = nullptr;
  // Pooled objects are used again, so the text is found by its content and not by its place in the
  // list.
  for (DebugFloatingText* t : engine::FindObjectsOfType<DebugFloatingText>())
    if (t->_pText() == "plain") plain = t;
  ASSERT_NE(plain, nullptr);
  EXPECT_NEAR(plain->transform()->position().y, 5, 1e-4);
  EXPECT_EQ(plain->_pCamera(), nullptr);
  StepFrame();

  // A destroyed camera reads as none (the pool outlives it).
  DebugFloatingText::Draw({0, 0, 0}, {0, 0, 0}, "c", engine::Color::White(), cam);
  DebugFloatingText* faced = nullptr;
  for (DebugFloatingText* t : engine::FindObjectsOfType<DebugFloatingText>())
    if (t->_pText() == "c") faced = t;
  ASSERT_NE(faced, nullptr);
  // The camera goes away between the draw and the frame that uses it. The text must notice this
  // itself, and it can still be read after the frame because the pool keeps the object.
  engine::DestroyImmediate(cameraObject);
  StepFrame();
  EXPECT_EQ(faced->_pCamera(), nullptr);
}

TEST_F(FloatingTextTest, ReEnablingThePoolRunsOneCheckerAgain) {
  DebugFloatingTextPool* pool = Pool();
  pool->SetEnabled(false);
  DebugFloatingText::Draw({0, 0, 0}, {0, 0, 0}, "a", engine::Color::White());
  StepFrames(2);
  EXPECT_EQ(pool->_pActiveCount(), 1) << "no checker while disabled";
  // Switching on, off and on again within one frame must leave the checker working: the overdue
  // "a" goes with the next frame, and "b" lasts its one frame as usual.
  pool->SetEnabled(true);
  pool->SetEnabled(false);
  pool->SetEnabled(true);
  StepFrame();
  EXPECT_EQ(pool->_pActiveCount(), 0);
  DebugFloatingText::Draw({0, 0, 0}, {0, 0, 0}, "b", engine::Color::White());
  StepFrame();
  EXPECT_EQ(pool->_pActiveCount(), 0);
}

}  // namespace
