/*
 * Presses a button either by raising its click event directly or by feeding a made-up touch
 * through OverridableInput. The second way only installs two overrides and returns; the tap plays
 * out as the touch is read later, and the overrides then remove themselves.
 */
#include "shell/input/SimulateButtonPress.h"

#include <memory>

#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "foundation/extensions/GeometryExtensions.h"
#include "shell/input/OverridableInput.h"

void SimulateButtonPress::SimulateButtonPressSuccess(engine::ui::Button* button) {
  if (button) button->onClick().Raise();
}

void SimulateButtonPress::SimulateButtonPressAttempt(engine::ui::Button* button) {
  VeltoEngine::OverridableInput* input = VeltoEngine::OverridableInput::_pInstance();
  if (!input) {
    engine::Log::Error(std::string(LOG_TAG) + "Cannot simulate button press without OverridableInput");
    return;
  }
  if (!button) return;
  auto* rt = button->gameObject()->GetComponent<engine::ui::RectTransform>();
  const engine::Rect rect = Extensions::GetScreenSpaceRect(rt, true);

  // The press owns its touch record and read count for as long as the
  // overrides that read them exist.
  struct Press {
    engine::Touch touch;
    int overrideCallCount = 0;
  };
  auto press = std::make_shared<Press>();
  press->touch.fingerId = 1;
  // The centre of the rectangle: x 100 and width 200 give 200, y 50 and height 80 give 90.
  press->touch.position = engine::Vector2{rect.x + rect.width / 2, rect.y + rect.height / 2};
  press->touch.rawPosition = engine::Vector2{0, 0};
  press->touch.deltaPosition = engine::Vector2{0, 0};
  press->touch.deltaTime = 0;
  press->touch.tapCount = 0;
  press->touch.phase = engine::ETouchPhase::BEGAN;
  press->touch.pressure = 0;
  press->touch.radius = 0;

  engine::Ref<VeltoEngine::OverridableInput> target(input);
  input->_pGetTouchCountOverride = [] { return 1; };
  input->_pGetTouchOverride = [press, target](int /*index*/) {
    const engine::Touch touch = press->touch;
    // The count is compared before it grows: the first read sees 0 and returns BEGAN, the second
    // sees 1 and returns ENDED.
    if (press->overrideCallCount++ == 1) {
      // The second read is the release; the device's touches come back.
      press->touch.phase = engine::ETouchPhase::ENDED;
      if (VeltoEngine::OverridableInput* live = target.Get()) {
        // Clearing the overrides here is sound because OverridableInput::GetTouch runs a copy,
        // which also keeps press alive for the return below.
        live->_pGetTouchCountOverride = nullptr;
        live->_pGetTouchOverride = nullptr;
      }
      return press->touch;
    }
    return touch;
  };
}
