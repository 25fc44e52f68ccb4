#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/math/Math.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "shell/pools/PrefabPool.h"

namespace VeltoEngine {

// A scroll list of any length that keeps views only for the elements near
// the visible window. Its owner tells how many elements there are and fills
// or clears a view for an element index; the list lays equally sized views
// along one axis, takes them from a template-copy pool and gives them back
// as they scroll out. It builds its own viewport, content, scroll component,
// mask and pool when these are not given.
class ScrollingPooledListBase : public engine::Behaviour {
  ENGINE_TYPE(ScrollingPooledListBase, engine::Behaviour)

 public:
  static constexpr const char* LOG_TAG = "[ScrollingPooledListBase] ";

  class IOwner {
   public:
    virtual ~IOwner() = default;
    virtual int _pElementCount() const = 0;
    virtual void InitialiseElementUI(engine::GameObject* elementUI, int elementIdx) = 0;
    virtual void UninitialiseElementUI(engine::GameObject* elementUI, int elementIdx) = 0;
  };

  struct ActiveElementUI {
    engine::GameObject* _go = nullptr;
    int _idx = -1;
  };
  static constexpr ActiveElementUI NULL_ACTIVE_ELEMENT_UI{nullptr, -1};

  // Left, right, top and bottom padding in UI units.
  struct ListPadding {
    ENGINE_STRUCT(ListPadding)
    int32_t left = 0;
    int32_t right = 0;
    int32_t top = 0;
    int32_t bottom = 0;
  };

  inline static const engine::Vector2 VECTOR2_CENTRE{0.5f, 0.5f};
  inline static const engine::Vector2 VECTOR2_BOTTOM_LEFT{0.0f, 0.0f};
  inline static const engine::Vector2 VECTOR2_LEFT{0.0f, 0.5f};
  inline static const engine::Vector2 VECTOR2_TOP_LEFT{0.0f, 1.0f};
  inline static const engine::Vector2 VECTOR2_TOP{0.5f, 1.0f};
  inline static const engine::Vector2 VECTOR2_TOP_RIGHT{1.0f, 1.0f};

  void ManualRefresh() { FullRefresh(); }
  // Takes every view down, then refreshes fully.
  void FullReset();
  // The owner calls this after its element count changed.
  void OnElementCountChanged();
  void ForEachActiveElement(const std::function<void(engine::GameObject*, int)>& action) const;
  // Element i's start edge within the content along the axis (negative downwards).
  float GetElementPosition(int elementIdx) const;

  engine::ui::ScrollRect* _pScrollRect() const { return _scrollRect.Get(); }
  float _pListElementSize() const { return _listElementSize; }
  virtual engine::ui::EAxis _pScrollAxis() const = 0;

  int _pActiveElementFirst() const { return _activeElementFirst; }
  int _pActiveElementCountTarget() const { return _activeElementCountTarget; }
  const std::vector<ActiveElementUI>& _pActiveElementUIs() const { return _activeElementUIs; }
  engine::ui::RectTransform* _pContent() const { return _contentTrans.Get(); }
  PrefabPool* _pPool() const { return _listElementUIPool.Get(); }

  // Set in the scene.
  engine::Ref<engine::Object> _owner;
  engine::Ref<engine::GameObject> _listElementUIPrefab;
  int32_t _listElementUIPoolSize = 0;
  ListPadding _listPadding;
  float _listElementSpacing = 0.0f;
  int32_t _listElementAllocPadding = 0;
  int32_t _maskSoftness = 0;
  bool _setElementAnchoring = true;
  engine::Ref<engine::ui::RectTransform> _scrollRectTrans;
  engine::Ref<engine::ui::RectTransform> _contentTrans;
  engine::Ref<engine::ui::ScrollRect> _scrollRect;
  engine::Ref<PrefabPool> _listElementUIPool;

 protected:
  void Awake() override;
  void OnEnable() override;
  void Update() override;

 private:
  bool IsVertical() const { return _pScrollAxis() == engine::ui::EAxis::VERTICAL; }
  float StartPadding() const { return static_cast<float>(IsVertical() ? _listPadding.top : _listPadding.left); }
  float EndPadding() const { return static_cast<float>(IsVertical() ? _listPadding.bottom : _listPadding.right); }
  float Pitch() const { return _listElementSize + _listElementSpacing; }
  IOwner* Owner() const;
  int ElementCount() const;

  void FindOwner();
  void BuildScrollStructure();
  void BuildPool();
  void FullRefresh();
  void UpdateViewportSize();
  void SetElementSize(float size);
  void UpdateContentSize();
  void UpdateFirstIndex();
  void UpdateCountTarget();
  void Allocate();
  void TakeDown(ActiveElementUI& slot);
  void PlaceView(engine::GameObject* view, int elementIdx) const;
  static void ShowView(engine::GameObject* view);
  static void HideView(engine::GameObject* view);

  IOwner* _ownerInt = nullptr;
  engine::Ref<engine::Object> _ownerObject;
  std::vector<ActiveElementUI> _activeElementUIs;
  bool _hasActiveList = false;
  float _viewportSize = 0.0f;
  float _listElementSize = 0.0f;
  int _activeElementFirst = 0;
  int _activeElementCountTarget = 0;
};

class HorizontalScrollingPooledList : public ScrollingPooledListBase {
  ENGINE_TYPE(HorizontalScrollingPooledList, ScrollingPooledListBase)

 public:
  static constexpr const char* LOG_TAG = "[HorizontalScrollingPooledList] ";
  engine::ui::EAxis _pScrollAxis() const override { return engine::ui::EAxis::HORIZONTAL; }
};

class VerticalScrollingPooledList : public ScrollingPooledListBase {
  ENGINE_TYPE(VerticalScrollingPooledList, ScrollingPooledListBase)

 public:
  static constexpr const char* LOG_TAG = "[VerticalScrollingPooledList] ";
  engine::ui::EAxis _pScrollAxis() const override { return engine::ui::EAxis::VERTICAL; }
};

}  // namespace VeltoEngine
