/*
 * Keeps one focused element among those of the active screens and moves it by direction. Screens
 * enter and leave in two steps: showing a screen applies its blocking at once and completing the
 * show adds its elements, while exiting removes the elements first and the blocking last. Each of
 * these steps ends by checking that the focus is still allowed and replacing it if not. Screens
 * and elements are held as plain pointers, so they must outlive their stay here.
 */
#include "shell/dpad/DpadUI.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"

namespace VeltoEngine {

namespace {

constexpr float kDegToRad = 3.14159265358979f / 180.0f;

float XMax(const engine::Rect& r) { return r.x + r.width; }
float YMax(const engine::Rect& r) { return r.y + r.height; }

// The gap from `from` to `to` along one axis: 0 when they overlap on it.
float Gap(float fromMin, float fromMax, float toMin, float toMax) {
  // The sign gives the side: from 0..10 to 15..20 the gap is 5, and the other way round it is -5.
  if (fromMax < toMin) return toMin - fromMax;
  if (fromMin > toMax) return toMax - fromMin;
  return 0;
}

}  // namespace

DpadUI::DpadUI(std::string instanceId) : _instanceId(std::move(instanceId)) {}

// The new focus is stored before any callback runs, so a callback asking for the same element
// returns at once. The old element and its screen hear first, then the new ones, then the event's
// listeners; either side may be null.
void DpadUI::SetFocusElementInt(IElement* newFocusElem) {
  if (newFocusElem == _focusElem) return;
  IElement* old = _focusElem;
  _focusElem = newFocusElem;
  if (old) {
    old->OnLostFocus();
    if (IScreen* screen = old->_pScreen()) screen->OnElementLostFocus(old);
  }
  if (newFocusElem) {
    newFocusElem->OnGainedFocus();
    if (IScreen* screen = newFocusElem->_pScreen()) screen->OnElementGainedFocus(newFocusElem);
  }
  _onFocusElementChanged.Raise(old, newFocusElem);
}

void DpadUI::ChangeFocus(const engine::Vector2& dir) {
  if (!_focusElem) {
    engine::Log::Warning(_pLogTag() + "Cannot change focus because no current focus");
    return;
  }
  IElement* best = FindBestLinkedElement(_focusElem, dir, CLOSE_ANGLE_MAX_DEFAULT * kDegToRad,
                                         ALLOW_ANGLE_MAX_DEFAULT * kDegToRad);
  // With nothing suitable in that direction the focus stays put; there is no wrapping round.
  if (best) SetFocusElementInt(best);
}

// Measures between edges, not centres, so large elements side by side count as near. Gaps of 3 and
// 4 give distance 5 and direction (0.6, 0.8).
DpadUI::Link DpadUI::LinkBetween(const engine::Rect& from, const engine::Rect& to) {
  const engine::Vector2 gap{Gap(from.x, XMax(from), to.x, XMax(to)), Gap(from.y, YMax(from), to.y, YMax(to))};
  Link link;
  link.distance = std::sqrt(gap.x * gap.x + gap.y * gap.y);
  if (link.distance != 0) {
    link.direction = gap / link.distance;
    return link;
  }
  // Touching or overlapping rectangles have no gap to take a direction from, so the line between
  // their centres is used and the distance stays 0.
  const engine::Vector2 centres{(to.x + to.width / 2) - (from.x + from.width / 2),
                                (to.y + to.height / 2) - (from.y + from.height / 2)};
  const float length = std::sqrt(centres.x * centres.x + centres.y * centres.y);
  if (length > 0) link.direction = centres / length;
  return link;
}

// Picks the nearest candidate inside the narrow angle, and looks to the wider allowed angle only
// if the narrow one holds none.
DpadUI::IElement* DpadUI::FindBestLinkedElement(IElement* from, engine::Vector2 inDir, float closeAngleMax,
                                                float allowAngleMax) const {
  if (!from) return nullptr;
  const float length = std::sqrt(inDir.x * inDir.x + inDir.y * inDir.y);
  if (length == 0) return nullptr;
  // Both directions need length 1 for their dot product to be the cosine of the angle between
  // them: 1 is straight ahead, 0.5 is 60 degrees off.
  inDir /= length;
  const float cosClose = std::cos(closeAngleMax);
  const float cosAllow = std::cos(allowAngleMax);
  const engine::Rect fromRect = from->_pRect();

  IElement* best = nullptr;
  bool bestClose = false;
  float bestDistance = 0;
  for (IElement* candidate : _activeElements) {
    if (candidate == from || !IsTargetable(candidate)) continue;
    const Link link = LinkBetween(fromRect, candidate->_pRect());
    const float d = link.direction.x * inDir.x + link.direction.y * inDir.y;
    if (d < cosAllow) continue;
    const bool close = d >= cosClose;
    // A candidate in the narrow angle beats a nearer one outside it. On equal distance the element
    // activated earlier stays chosen.
    const bool better = !best || (close && !bestClose) || (close == bestClose && link.distance < bestDistance);
    if (better) {
      best = candidate;
      bestClose = close;
      bestDistance = link.distance;
    }
  }
  return best;
}

// Finds the highest blocking depth, and within that screen depth the highest blocking element
// depth if one is given. The result does not depend on the order in which screens were shown.
void DpadUI::RecomputeBlocking() {
  _blockingScreenDepth.reset();
  _blockingElementDepth.reset();
  for (IScreen* screen : _activeScreens) {
    if (!screen) {
      engine::Log::Error(_pLogTag() + "Expected screen to have IScreen");
      continue;
    }
    const int depth = screen->_pDepth();
    if (screen->_pIsBlocking()) {
      if (!_blockingScreenDepth || depth > *_blockingScreenDepth) {
        _blockingScreenDepth = depth;
        // An element depth found on a lower screen means nothing at this new depth.
        _blockingElementDepth.reset();
      }
      continue;
    }
    int elementDepth = 0;
    if (!screen->GetBlockingElementDepth(elementDepth)) continue;
    // With screen depth 2 blocking, a screen at depth 3 blocking from element depth 10 takes over
    // as 3 and 10; one at depth 1 is passed over.
    const bool take = !_blockingScreenDepth ||
                      (depth >= *_blockingScreenDepth &&
                       (depth > *_blockingScreenDepth || !_blockingElementDepth || elementDepth > *_blockingElementDepth));
    if (take) {
      _blockingScreenDepth = depth;
      _blockingElementDepth = elementDepth;
    }
  }
}

bool DpadUI::IsTargetable(IElement* element) const {
  if (!element || !element->_pIsVisible()) return false;
  IScreen* screen = element->_pScreen();
  const int screenDepth = screen ? screen->_pDepth() : 0;
  if (_blockingScreenDepth && screenDepth < *_blockingScreenDepth) return false;
  // Element depth matters only on the blocking screen depth itself; higher screens are free of it.
  // It is set only together with the screen depth, so reading that value here is sound.
  if (_blockingElementDepth && screenDepth == *_blockingScreenDepth && element->_pDepth() < *_blockingElementDepth)
    return false;
  const engine::Rect rect = element->_pRect();
  const auto width = static_cast<float>(engine::Screen::width());
  const auto height = static_cast<float>(engine::Screen::height());
  const bool scrollsH = screen && screen->_pIsScrollingHorizontal();
  const bool scrollsV = screen && screen->_pIsScrollingVertical();
  // Fully outside the display means unreachable, unless the screen scrolls along that axis and
  // could bring the element into view. An element just touching the edge still counts as inside.
  if ((XMax(rect) < 0 || rect.x > width) && !scrollsH) return false;
  if ((YMax(rect) < 0 || rect.y > height) && !scrollsV) return false;
  return true;
}

bool DpadUI::IsActive(IElement* element) const {
  return element && std::find(_activeElements.begin(), _activeElements.end(), element) != _activeElements.end();
}

// A valid focus is left alone even when initFocus names another element, so a newly shown screen
// does not steal it unless its blocking rules the old one out.
void DpadUI::KeepValidFocus(IElement* initFocus) {
  if (IsActive(_focusElem) && IsTargetable(_focusElem)) return;
  if (IsActive(initFocus) && IsTargetable(initFocus)) {
    SetFocusElementInt(initFocus);
    return;
  }
  for (IElement* element : _activeElements) {
    if (IsTargetable(element)) {
      SetFocusElementInt(element);
      return;
    }
  }
  // Nothing can take the focus, so it is cleared; ChangeFocus then only warns until a later check
  // finds an element.
  SetFocusElementInt(nullptr);
}

void DpadUI::ActivateElement(IElement* element) {
  if (!element) return;
  if (!IsActive(element)) _activeElements.push_back(element);
  // Runs for elements already active too, as targeting and distances read the stored rectangle.
  element->RefreshRect();
}

void DpadUI::RemoveScreenElements(IScreen* screen) {
  std::erase_if(_activeElements, [screen](IElement* element) { return element->_pScreen() == screen; });
}

void DpadUI::OnShowScreen(IScreen* screen) {
  if (!screen) return;
  if (std::find(_activeScreens.begin(), _activeScreens.end(), screen) == _activeScreens.end())
    _activeScreens.push_back(screen);
  // A blocking screen takes effect before its own elements are added, so there may be no focus
  // until OnShowScreenComplete.
  RecomputeBlocking();
  KeepValidFocus();
}

void DpadUI::OnShowScreenComplete(IScreen* screen) {
  if (!screen) return;
  for (int i = 0; i < screen->_pElementCount(); ++i) ActivateElement(screen->GetElement(i));
  KeepValidFocus(screen->_pInitialFocusElement());
}

// The screen itself stays active and keeps blocking until OnExitScreenComplete, so screens below
// cannot take the focus yet.
void DpadUI::OnExitScreen(IScreen* screen) {
  RemoveScreenElements(screen);
  KeepValidFocus();
}

void DpadUI::OnExitScreenComplete(IScreen* screen) {
  std::erase(_activeScreens, screen);
  RecomputeBlocking();
  KeepValidFocus();
}

void DpadUI::OnScreenLayoutChanged(IScreen* screen, bool hasContentChanged,
                                   const std::vector<IElement*>* newElements) {
  if (!screen) return;
  if (hasContentChanged) {
    // A given list only adds elements; without one the screen's elements are dropped and read
    // again, which also removes those that no longer belong.
    if (newElements) {
      for (IElement* element : *newElements) ActivateElement(element);
    } else {
      RemoveScreenElements(screen);
      for (int i = 0; i < screen->_pElementCount(); ++i) ActivateElement(screen->GetElement(i));
    }
  }
  // Done before the focus check, which would otherwise judge visibility on the display by old
  // rectangles.
  for (int i = 0; i < screen->_pElementCount(); ++i) {
    if (IElement* element = screen->GetElement(i)) element->RefreshRect();
  }
  RecomputeBlocking();
  KeepValidFocus();
}

}  // namespace VeltoEngine
