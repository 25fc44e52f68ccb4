/*
 * Declares a focus tracker that knows the UI only through two interfaces, IScreen and IElement, so
 * a UI can take part by implementing both. Screens enter and leave through the OnShow and OnExit
 * calls, and report changed contents through OnScreenLayoutChanged. The tracker holds them as raw
 * pointers in its lists and in the focus field, so a screen or element has to leave the tracker
 * before it is destroyed. A focus change is offered to the outside through an event that carries
 * two elements.
 */
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/math/Math.h"
#include "engine/render/Screen.h"

namespace VeltoEngine {

// Keeps one focused UI element among the elements of the showing screens
// and moves the focus in a direction (a directional pad or stick) to the
// best-placed element, respecting screens and elements that block what lies
// beneath them.
class DpadUI {
 public:
  // Both defaults exceed a full turn (about 6.28) if read as radians, so they are degrees.
  // FindBestLinkedElement takes radians: convert before passing one in.
  static constexpr float CLOSE_ANGLE_MAX_DEFAULT = 10.0f;
  static constexpr float ALLOW_ANGLE_MAX_DEFAULT = 60.0f;

  class IElement;

  class IScreen {
   public:
    virtual ~IScreen() = default;
    virtual int _pElementCount() const = 0;
    virtual IElement* GetElement(int i) const = 0;
    virtual IElement* _pInitialFocusElement() const = 0;
    virtual int _pDepth() const = 0;
    virtual bool _pIsBlocking() const = 0;
    virtual bool _pIsScrollingHorizontal() const = 0;
    virtual bool _pIsScrollingVertical() const = 0;
    // Any int can be a real depth, so the answer is split: the result says whether there is one,
    // and `depth` carries it.
    virtual bool GetBlockingElementDepth(int& depth) const = 0;
    virtual void OnElementGainedFocus(IElement* element) = 0;
    virtual void OnElementLostFocus(IElement* element) = 0;
  };

  class IElement {
   public:
    virtual ~IElement() = default;
    virtual IScreen* _pScreen() const = 0;
    // In screen pixels.
    virtual engine::Rect _pRect() const = 0;
    virtual int _pDepth() const = 0;
    virtual bool _pIsVisible() const = 0;
    virtual void RefreshRect() = 0;
    virtual void OnGainedFocus() = 0;
    virtual void OnLostFocus() = 0;
  };

  using DOnFocusElementChanged = engine::Event<IElement*, IElement*>;

  explicit DpadUI(std::string instanceId);

  // Built anew on each call; an id of "main" gives "[DpadUI:main] ".
  std::string _pLogTag() const { return "[DpadUI:" + _instanceId + "] "; }

  void ChangeFocus(const engine::Vector2& dir);

  void OnShowScreen(IScreen* screen);
  void OnShowScreenComplete(IScreen* screen);
  void OnExitScreen(IScreen* screen);
  void OnExitScreenComplete(IScreen* screen);
  // `newElements` is a pointer so that passing no list (nullptr) can be told from passing an empty
  // one.
  void OnScreenLayoutChanged(IScreen* screen, bool hasContentChanged = false,
                             const std::vector<IElement*>* newElements = nullptr);

  // Null while nothing is focused, as at the start, so callers must check it.
  IElement* _pFocusElement() const { return _focusElem; }
  // Goes through SetFocusElementInt instead of writing the field, so keep outside focus changes on
  // that path.
  void _pFocusElement(IElement* element) { SetFocusElementInt(element); }
  int _pActiveScreenCount() const { return static_cast<int>(_activeScreens.size()); }
  DOnFocusElementChanged& _pOnFocusElementChanged() { return _onFocusElementChanged; }

  // The best element from `from` in `inDir` (angles in radians), or nullptr.
  IElement* FindBestLinkedElement(IElement* from, engine::Vector2 inDir, float closeAngleMax,
                                  float allowAngleMax) const;

 private:
  struct Link {
    engine::Vector2 direction{0, 0};
    float distance = 0;
  };
  // Static, so it can use neither the focus nor the active lists, only the two rectangles.
  static Link LinkBetween(const engine::Rect& from, const engine::Rect& to);

  void SetFocusElementInt(IElement* newFocusElem);
  void RecomputeBlocking();
  bool IsTargetable(IElement* element) const;
  bool IsActive(IElement* element) const;
  void KeepValidFocus(IElement* initFocus = nullptr);
  void ActivateElement(IElement* element);
  void RemoveScreenElements(IScreen* screen);

  std::string _instanceId;
  std::vector<IScreen*> _activeScreens;
  std::vector<IElement*> _activeElements;
  IElement* _focusElem = nullptr;
  // Empty means that no depth blocks. A plain int could not say so, since 0 and negative numbers
  // are possible depths.
  std::optional<int> _blockingScreenDepth;
  std::optional<int> _blockingElementDepth;
  DOnFocusElementChanged _onFocusElementChanged;
};

}  // namespace VeltoEngine
