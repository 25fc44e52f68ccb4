/*
 * Keeps two lists of a stack's boxes: all of them, sorted once at Awake, and those marked for
 * pickup. A finger entering the stack picks a candidate, and MarkBoxForPickup decides whether it
 * is marked, allowing one mark per pass and a pause between marks. GetTopBox later hands marked
 * boxes to forklifts by colour and may remember one as the last, which CheckLastBox reports and
 * clears. The tutorial methods change a box's state directly and leave the marked list alone.
 */
#include "gameplay/warehouse/BoxStack.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "gameplay/GlobalDefines.h"
#include "gameplay/feedback/GameFeedback.h"
#include "gameplay/forklift/ForkLift.h"
#include "gameplay/level/GameController.h"
#include "gameplay/warehouse/Box.h"

ENGINE_REGISTER_TYPE(BoxStack) { t.Field("_stackMarker", &BoxStack::_stackMarker); }

namespace {
// An empty reference counts as height 0, so the sorts can handle one.
float Height(const engine::Ref<Box>& box) { return box ? box->transform()->position().y : 0.0f; }
}  // namespace

void BoxStack::Awake() {
  _boxes.clear();
  // Children wake after their parent, so they are asked for their own
  // active flag rather than their place in the active hierarchy.
  for (Box* box : GetComponentsInChildren<Box>(true))
    if (box->gameObject()->activeSelf()) _boxes.emplace_back(box);
  // The backward search in OnMouseEnter and the use of the front box by the tutorial methods both
  // rely on this lowest-first order.
  std::stable_sort(_boxes.begin(), _boxes.end(),
                   [](const engine::Ref<Box>& a, const engine::Ref<Box>& b) { return Height(a) < Height(b); });
}

// The finger entered the stack: mark the highest grounded box of the
// selected forklift's colour (of any colour between two paths).
void BoxStack::OnMouseEnter() {
  const ForkLift* selected = GameController::_pExists() ? GameController::_pInstance()->_pSelectedForkLift() : nullptr;
  for (size_t i = _boxes.size(); i-- > 0;) {
    Box* box = _boxes[i].Get();
    // A box that is already marked is not grounded, so a later pass moves on to the next one below
    // it.
    if (!box || box->_pState() != Box::EState::GROUNDED) continue;
    if (selected && box->_pColour() != selected->_pColor()) continue;
    engine::Log::Info(std::string(DEBUG_LOG_PREFIX) + "nextBox:" + box->GetName());
    MarkBoxForPickup(box);
    return;
  }
}

// Ends the pass, so the next entry can mark again once the cooldown has run out.
void BoxStack::OnMouseExit() { _hasMarkedBoxForPickup = false; }

void BoxStack::MarkBoxForPickup(Box* box) {
  const float now = static_cast<float>(engine::Time::realtimeSinceStartup());
  // After a mark at 10.0 s, a try at 10.4 s is refused and one at 10.5 s goes through.
  if (now - MARK_FOR_PICKUP_COOLDOWN < _markForPickupTime) return;
  if (!GameController::_pExists() ||
      GameController::_pInstance()->_pGameState() != GameController::EGameState::DRAW_PATH)
    return;
  // This is also true for an empty stack, which therefore marks nothing.
  const bool allMarked = std::all_of(_boxes.begin(), _boxes.end(), [this](const engine::Ref<Box>& b) {
    return std::find(_boxesMarkedForPickup.begin(), _boxesMarkedForPickup.end(), b) != _boxesMarkedForPickup.end();
  });
  if (allMarked || _hasMarkedBoxForPickup) return;
  const engine::Ref<Box> ref(box);
  if (std::find(_boxesMarkedForPickup.begin(), _boxesMarkedForPickup.end(), ref) == _boxesMarkedForPickup.end()) {
    _boxesMarkedForPickup.push_back(ref);
    // Highest first, so the scan from the front in GetTopBox meets the highest box of a colour
    // first.
    std::stable_sort(_boxesMarkedForPickup.begin(), _boxesMarkedForPickup.end(),
                     [](const engine::Ref<Box>& a, const engine::Ref<Box>& b) { return Height(a) > Height(b); });
    engine::Log::Info(std::string(DEBUG_LOG_PREFIX) + "_boxesMarkedForPickup: Enqueue " +
                      std::to_string(_boxesMarkedForPickup.size()));
    box->SwitchState(Box::EState::MARKED_PICKUP);
  }
  // Reached for a box already in the list too: it is not added twice, but the pass is used up and
  // the sound plays.
  _hasMarkedBoxForPickup = true;
  _markForPickupTime = now;
  if (GameSound::_pExists()) GameSound::PlayOneShotSFX(GameDefines::GlobalDefines::AUDIOGROUP_GUI_BOX_SELECT);
}

Box* BoxStack::GetTopBox(const ForkLift* forkLift) {
  // With no marks left, the remembered last box is returned until CheckLastBox clears it; after
  // that the result is null.
  if (_boxesMarkedForPickup.empty()) return _lastBoxInStack.Get();
  if (_boxesMarkedForPickup.size() == 1)
    if (engine::GameObject* marker = _stackMarker.Get()) marker->SetActive(false);
  for (size_t i = 0; i < _boxesMarkedForPickup.size(); ++i) {
    Box* box = _boxesMarkedForPickup[i].Get();
    if (!box || !forkLift || box->_pColour() != forkLift->_pColor()) continue;
    // The size is read before the erase and still counts the box being taken: with four in _boxes,
    // the one taken while three are marked is remembered. _boxes itself does not shrink on a
    // pickup.
    if (_boxesMarkedForPickup.size() + 1 == _boxes.size()) _lastBoxInStack = box;
    _boxesMarkedForPickup.erase(_boxesMarkedForPickup.begin() + static_cast<std::ptrdiff_t>(i));
    return box;
  }
  // No marked box has the forklift's colour, or no forklift was given; the marked list is
  // unchanged.
  return nullptr;
}

// Asking uses up the answer: after one true, further calls give false until GetTopBox remembers
// another box.
bool BoxStack::CheckLastBox() {
  if (!_lastBoxInStack) return false;
  _lastBoxInStack.Reset();
  return true;
}

// Takes the lowest box and skips the cooldown, the game state check and the marked list, so
// GetTopBox does not find it as a marked box.
void BoxStack::MarkBoxForFtue() {
  if (!_boxes.empty() && _boxes.front()) _boxes.front()->SwitchState(Box::EState::MARKED_PICKUP);
}

// Going back to grounded also stops the box's animation, restores its scale and lets OnMouseEnter
// choose it again.
void BoxStack::UnMarkBoxForFtue() {
  if (!_boxes.empty() && _boxes.front()) _boxes.front()->SwitchState(Box::EState::GROUNDED);
}
