/*
 * Works out which range of element indices should have views and moves pooled views to match it.
 * Awake finds the owner, builds the missing UI parts and the pool, and measures the prefab;
 * OnEnable then does a full refresh. After that, Update polls the viewport size and the content
 * position each frame. The range is held as a first index and a target count, and a change in
 * either leads to Allocate, which returns views that left the range, then places and fills views
 * for indices that entered it.
 */
#include "shell/lists/ScrollingPooledListBase.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/core/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask2D.h"
#include "foundation/extensions/SceneExtensions.h"

using engine::GameObject;
using engine::Vector2;
using engine::ui::EAxis;
using engine::ui::EEdge;
using engine::ui::RectTransform;

ENGINE_REGISTER_STRUCT(VeltoEngine::ScrollingPooledListBase::ListPadding) {
  using P = VeltoEngine::ScrollingPooledListBase::ListPadding;
  t.Field("left", &P::left);
  t.Field("right", &P::right);
  t.Field("top", &P::top);
  t.Field("bottom", &P::bottom);
}

ENGINE_REGISTER_TYPE(VeltoEngine::ScrollingPooledListBase) {
  using L = VeltoEngine::ScrollingPooledListBase;
  t.Field("_owner", &L::_owner);
  t.Field("_listElementUIPrefab", &L::_listElementUIPrefab);
  t.Field("_listElementUIPoolSize", &L::_listElementUIPoolSize);
  t.Field("_listPadding", &L::_listPadding);
  t.Field("_listElementSpacing", &L::_listElementSpacing);
  t.Field("_listElementAllocPadding", &L::_listElementAllocPadding);
  t.Field("_maskSoftness", &L::_maskSoftness);
  t.Field("_setElementAnchoring", &L::_setElementAnchoring);
  t.Field("_scrollRectTrans", &L::_scrollRectTrans);
  t.Field("_contentTrans", &L::_contentTrans);
  t.Field("_scrollRect", &L::_scrollRect);
  t.Field("_listElementUIPool", &L::_listElementUIPool);
}
// The two concrete lists register no fields of their own; they choose the scroll axis, and the
// base derives its layout from that.
ENGINE_REGISTER_TYPE(VeltoEngine::HorizontalScrollingPooledList) {}
ENGINE_REGISTER_TYPE(VeltoEngine::VerticalScrollingPooledList) {}

namespace VeltoEngine {

namespace {

// A new child at local 0, no rotation, scale 1.
GameObject* MakeChild(engine::Transform* parent, const char* name) {
  GameObject* child = GameObject::Create(name);
  child->transform()->SetParent(parent, false);
  child->transform()->SetLocalPosition(engine::Vector3{0, 0, 0});
  child->transform()->SetLocalRotation(engine::Quaternion{1, 0, 0, 0});
  child->transform()->SetLocalScale(engine::Vector3{1, 1, 1});
  return child;
}

RectTransform* MakeChildRect(engine::Transform* parent, const char* name) {
  return RectTransform::Ensure(MakeChild(parent, name));
}

}  // namespace

// The order matters: BuildPool throws without the content transform, and the pool must be ready
// before views are requested. Until _hasActiveList is set at the end, Allocate returns at once, so
// setting the element size here creates no views.
void ScrollingPooledListBase::Awake() {
  FindOwner();
  BuildScrollStructure();
  BuildPool();
  // The pool built here is set to manual initialisation, so it has to be started by hand; a
  // supplied pool that is already running is left alone.
  if (PrefabPool* pool = _listElementUIPool.Get(); pool && !pool->_pIsInitialised()) pool->Initialize();
  // The prefab's length along the scroll axis becomes the size of every element. Without it the
  // size stays 0, and the size checks further down keep the list empty.
  if (GameObject* prefab = _listElementUIPrefab.Get()) {
    if (auto* rect = prefab->GetComponent<RectTransform>())
      SetElementSize(IsVertical() ? rect->rect().height : rect->rect().width);
  }
  _activeElementUIs.clear();
  _hasActiveList = true;
}

// The reference may name a game object, whose first component implementing IOwner is taken, or an
// object that implements IOwner itself. _ownerObject records whichever it was, so that Owner() can
// notice its destruction.
void ScrollingPooledListBase::FindOwner() {
  _ownerInt = nullptr;
  _ownerObject.Reset();
  engine::Object* owner = _owner.Get();
  if (auto* go = dynamic_cast<GameObject*>(owner)) {
    for (engine::Component* component : go->components()) {
      if (auto* found = dynamic_cast<IOwner*>(component)) {
        _ownerInt = found;
        _ownerObject = component;
        return;
      }
    }
  } else if (auto* found = dynamic_cast<IOwner*>(owner)) {
    _ownerInt = found;
    _ownerObject = owner;
  }
}

ScrollingPooledListBase::IOwner* ScrollingPooledListBase::Owner() const { return _ownerObject ? _ownerInt : nullptr; }

int ScrollingPooledListBase::ElementCount() const {
  IOwner* owner = Owner();
  // A negative count from the owner is treated as an empty list.
  return owner ? std::max(0, owner->_pElementCount()) : 0;
}

// Each part is built only when the scene did not supply it, and later parts hang on earlier ones:
// content under the viewport, the scroll component on the viewport.
void ScrollingPooledListBase::BuildScrollStructure() {
  if (!_scrollRectTrans) {
    RectTransform* viewport = MakeChildRect(transform(), "ScrollRect");
    viewport->SetPivot(VECTOR2_CENTRE);
    // Anchors at opposite corners with zero offsets make the viewport fill the list's own
    // rectangle and follow its size.
    viewport->SetAnchors(VECTOR2_BOTTOM_LEFT, VECTOR2_TOP_RIGHT);
    viewport->SetOffsetMin(Vector2{0, 0});
    viewport->SetOffsetMax(Vector2{0, 0});
    _scrollRectTrans = viewport;
  }
  if (!_contentTrans) {
    RectTransform* content = MakeChildRect(_scrollRectTrans->transform(), "Content");
    if (IsVertical()) {
      // Content is pinned to the edge where the list starts and pivots there, so a longer list
      // grows away from element 0 and the anchored position measures the scrolled distance.
      content->SetPivot(VECTOR2_TOP);
      content->SetAnchors(VECTOR2_TOP_LEFT, VECTOR2_TOP_RIGHT);
    } else {
      content->SetPivot(VECTOR2_LEFT);
      content->SetAnchors(VECTOR2_BOTTOM_LEFT, VECTOR2_TOP_LEFT);
    }
    content->SetOffsetMin(Vector2{0, 0});
    content->SetOffsetMax(Vector2{0, 0});
    content->gameObject()->AddComponent<engine::ui::Image>()->SetColor(engine::Color{0, 0, 0, 0});
    _contentTrans = content;
  }
  if (!_scrollRect) {
    auto* scroll = _scrollRectTrans->gameObject()->AddComponent<engine::ui::ScrollRect>();
    scroll->SetVertical(IsVertical());
    scroll->SetHorizontal(!IsVertical());
    _scrollRect = scroll;
  }
  _scrollRect->SetViewport(_scrollRectTrans.Get());
  _scrollRect->SetContent(_contentTrans.Get());
  auto* mask = Extensions::EnsureComponent<engine::ui::RectMask2D>(_scrollRectTrans->gameObject());
  if (_maskSoftness > 0) {
    const auto softness = static_cast<float>(_maskSoftness);
    // Softness applies along the scroll axis only, so the side edges stay sharp. A value of 0
    // leaves the mask's softness as it is.
    mask->SetSoftness(IsVertical() ? Vector2{0, softness} : Vector2{softness, 0});
  }
}

// A pool supplied by the scene is used as configured; the settings and show or hide handlers below
// apply only to one built here.
void ScrollingPooledListBase::BuildPool() {
  if (_listElementUIPool) return;
  if (!_contentTrans) throw std::logic_error("Must create UI structure first");
  auto* pool = MakeChild(transform(), "ElementPool")->AddComponent<PrefabPool>();
  pool->_initType = EInitializeType::MANUAL;
  pool->_prefabs = {PrefabPool::PrefabInfo{_listElementUIPrefab, _listElementUIPoolSize}};
  pool->_instanceName = "Element";
  // Views live directly under the content, because PlaceView measures their inset from the
  // content's edge.
  pool->_instanceContainerOverride = _contentTrans->transform();
  // The pool's own state switching is turned off since ShowView and HideView take over that job.
  pool->_isEnableDefaultInstanceStateSetting = false;
  pool->_isShuffleInstances = false;
  pool->_isCreateOffline = false;
  pool->_onInstantiateFailed = PrefabPool::EInstantiateFailedPolicy::FAIL;
  pool->_pOnSetInstanceStateAllocated().Add(this, [](GameObject* view) { ShowView(view); });
  pool->_pOnSetInstanceStateFree().Add(this, [](GameObject* view) { HideView(view); });
  _listElementUIPool = pool;
}

// A view with a canvas is shown by enabling the canvas while the object's active state is left
// alone; others are activated. HideView must make the same choice, or a hidden view would not come
// back.
void ScrollingPooledListBase::ShowView(GameObject* view) {
  if (!engine::IsPresent(view)) return;
  if (auto* canvas = view->GetComponent<engine::ui::Canvas>()) canvas->SetEnabled(true);
  else view->SetActive(true);
}

void ScrollingPooledListBase::HideView(GameObject* view) {
  if (!engine::IsPresent(view)) return;
  if (auto* canvas = view->GetComponent<engine::ui::Canvas>()) canvas->SetEnabled(false);
  else view->SetActive(false);
}

void ScrollingPooledListBase::OnEnable() { FullRefresh(); }

// The closing Allocate is needed because the steps before it allocate only when their value
// changed. If the count grows from 3 to 5 at the top of the list, neither the first index nor the
// target moves.
void ScrollingPooledListBase::FullRefresh() {
  UpdateViewportSize();
  UpdateContentSize();
  UpdateFirstIndex();
  UpdateCountTarget();
  Allocate();
}

// Allocate never refills a view it keeps, so this is the way to show new data under unchanged
// indices.
void ScrollingPooledListBase::FullReset() {
  for (ActiveElementUI& slot : _activeElementUIs) TakeDown(slot);
  _activeElementUIs.clear();
  FullRefresh();
}

// The target count depends on viewport and element size alone, so it is not recomputed here.
void ScrollingPooledListBase::OnElementCountChanged() {
  UpdateContentSize();
  UpdateFirstIndex();
  Allocate();
}

void ScrollingPooledListBase::Update() {
  UpdateViewportSize();
  UpdateFirstIndex();
}

void ScrollingPooledListBase::UpdateViewportSize() {
  if (!_scrollRectTrans) return;
  const engine::Rect rect = _scrollRectTrans->rect();
  const float size = IsVertical() ? rect.height : rect.width;
  if (size == _viewportSize) return;
  _viewportSize = size;
  UpdateCountTarget();
}

void ScrollingPooledListBase::SetElementSize(float size) {
  if (size == _listElementSize) return;
  _listElementSize = size;
  UpdateContentSize();
  UpdateCountTarget();
}

void ScrollingPooledListBase::UpdateContentSize() {
  if (!Owner() || _listElementSize <= 0.0f || !_contentTrans) return;
  // N elements have N - 1 gaps, so one spacing is taken off. Ten elements of 50 with spacing 10
  // and padding 20 at both ends give 60 * 10 + 20 - 10 + 20 = 630.
  const float size = Pitch() * static_cast<float>(ElementCount()) + StartPadding() - _listElementSpacing + EndPadding();
  _contentTrans->SetSizeWithCurrentAnchors(_pScrollAxis(), size);
}

void ScrollingPooledListBase::UpdateFirstIndex() {
  if (!_contentTrans || Pitch() <= 0.0f) return;
  const Vector2 anchored = _contentTrans->anchoredPosition();
  // Scrolling forward moves vertical content up, which raises y, but horizontal content left,
  // which lowers x; the sign change makes v grow in both cases.
  const float v = IsVertical() ? anchored.y : -anchored.x;
  // With a pitch of 60, a scroll of 150 and an allocation padding of 1, this gives ceil(2.5) - 1 =
  // 2.
  int first = static_cast<int>(std::ceil(v / Pitch())) - _listElementAllocPadding;
  first = std::max(first, 0);
  // Holds the index inside a list that shrank or was scrolled past its end. An empty list gives
  // -1, which Allocate accepts.
  first = std::min(first, ElementCount() - 1);
  if (first == _activeElementFirst) return;
  _activeElementFirst = first;
  Allocate();
}

void ScrollingPooledListBase::UpdateCountTarget() {
  if (_listElementSize <= 0.0f || _viewportSize <= 0.0f) return;
  const int target =
      std::max(0, static_cast<int>(std::ceil(_viewportSize / Pitch())) + 2 * _listElementAllocPadding + 1);
  if (target == _activeElementCountTarget) return;
  _activeElementCountTarget = target;
  Allocate();
}

// The owner clears the view while it still belongs to the list, and only then does the pool get
// it. The slot is emptied but not erased, so callers can go on iterating over the vector.
void ScrollingPooledListBase::TakeDown(ActiveElementUI& slot) {
  if (!slot._go) return;
  if (IOwner* owner = Owner()) owner->UninitialiseElementUI(slot._go, slot._idx);
  GameObject* view = slot._go;
  slot = NULL_ACTIVE_ELEMENT_UI;
  if (PrefabPool* pool = _listElementUIPool.Get()) pool->ReturnToPool(view);
}

void ScrollingPooledListBase::Allocate() {
  IOwner* owner = Owner();
  if (!owner || !_hasActiveList) return;
  const int count = ElementCount();
  const int first = _activeElementFirst;
  // Inclusive end, cut at the last element. From first 2 with a target of 8, a list of 100 ends at
  // 9 and a list of 5 ends at 4; an empty list gives -1, so nothing is allocated.
  const int last = first + std::min(_activeElementCountTarget, count - first) - 1;

  int keptLow = -1;
  int keptHigh = -1;
  // Views are returned before new ones are taken, so a pool of fixed size can serve them again in
  // the same pass. Going from 2..9 to 4..11 frees 2 and 3, keeps 4..9 and leaves 10 and 11 to
  // fill.
  for (ActiveElementUI& slot : _activeElementUIs) {
    if (!slot._go) continue;
    if (slot._idx < first || slot._idx > last) {
      TakeDown(slot);
      continue;
    }
    keptLow = keptLow < 0 ? slot._idx : std::min(keptLow, slot._idx);
    keptHigh = std::max(keptHigh, slot._idx);
  }

  PrefabPool* pool = _listElementUIPool.Get();
  size_t freeSlot = 0;
  for (int i = std::max(first, 0); i <= last && pool; ++i) {
    if (keptLow >= 0 && i >= keptLow && i <= keptHigh) continue;
    if (pool->_pFreeCount() == 0 && !pool->_pCanGrow()) break;  // the pool is spent; later allocations retry
    GameObject* view = pool->AllocateFromPool();
    if (!view) continue;
    PlaceView(view, i);
    owner->InitialiseElementUI(view, i);
    while (freeSlot < _activeElementUIs.size() && _activeElementUIs[freeSlot]._go) ++freeSlot;
    // Emptied slots are filled before the vector grows, so slot order is not index order: in the
    // example above, 10 and 11 land ahead of 4.
    if (freeSlot < _activeElementUIs.size()) _activeElementUIs[freeSlot] = ActiveElementUI{view, i};
    else _activeElementUIs.push_back(ActiveElementUI{view, i});
  }

  // Walks backwards so that an erase does not shift the slots still to be checked.
  for (size_t i = _activeElementUIs.size(); i-- > 0;) {
    if (!_activeElementUIs[i]._go) _activeElementUIs.erase(_activeElementUIs.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

void ScrollingPooledListBase::PlaceView(GameObject* view, int elementIdx) const {
  auto* rect = RectTransform::Ensure(view);
  // These anchors stretch the view across the list. When switched off, the prefab's own anchoring
  // across the list is kept.
  if (_setElementAnchoring) {
    if (IsVertical()) {
      rect->SetAnchors(VECTOR2_TOP_LEFT, VECTOR2_TOP_RIGHT);
      rect->SetOffsetMin(Vector2{static_cast<float>(_listPadding.left), 0});
      rect->SetOffsetMax(Vector2{static_cast<float>(_listPadding.right), 0});
    } else {
      rect->SetAnchors(VECTOR2_BOTTOM_LEFT, VECTOR2_TOP_LEFT);
      rect->SetOffsetMin(Vector2{0, static_cast<float>(_listPadding.bottom)});
      rect->SetOffsetMax(Vector2{0, static_cast<float>(_listPadding.top)});
    }
  }
  // With pitch 60 and start padding 20, element 3 begins at 60 * 3 + 20 = 200. The size passed
  // next excludes the spacing, which leaves the gap.
  const float inset = Pitch() * static_cast<float>(elementIdx) + StartPadding();
  rect->SetInsetAndSizeFromParentEdge(IsVertical() ? EEdge::TOP : EEdge::LEFT, inset, _listElementSize);
}

// Must stay in step with the inset in PlaceView. Vertical lists count downwards, so an inset of
// 200 is returned as -200.
float ScrollingPooledListBase::GetElementPosition(int elementIdx) const {
  const float position = Pitch() * static_cast<float>(elementIdx) + StartPadding();
  return IsVertical() ? -position : position;
}

// Visits views in slot order, which need not follow the element index.
void ScrollingPooledListBase::ForEachActiveElement(const std::function<void(GameObject*, int)>& action) const {
  for (const ActiveElementUI& slot : _activeElementUIs) action(slot._go, slot._idx);
}

}  // namespace VeltoEngine
