// Scrolling lists over a small pool of views: how many views they keep,
// which elements have views as the content scrolls, the content's size, and
// that each view the owner filled is cleared exactly once.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "ListTestTypes.h"
#include "engine/content/Content.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Paths.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Text.h"
#include "engine/testing/EngineTest.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace list_test {
namespace {

using ::testing::ElementsAre;
using engine::GameObject;
using engine::Vector2;
using engine::ui::RectTransform;
using VeltoEngine::ScrollingPooledListBase;
using VeltoEngine::VerticalScrollingPooledList;

struct ListSetup {
  float elementSize = 100;
  float spacing = 10;
  float viewport = 300;
  int allocPadding = 1;
  int count = 20;
  int poolSize = 10;
  ScrollingPooledListBase::ListPadding padding{};
};

class ScrollingPooledListTest : public engine::testing::EngineTest {
 protected:
  // A vertical list of `setup` on a canvas, built and populated.
  template <typename ListT = VerticalScrollingPooledList>
  ListT* MakeList(const ListSetup& setup) {
    GameObject* canvas = GameObject::Create("Canvas");
    RectTransform::Ensure(canvas)->SetSizeDelta(Vector2{800, 600});
    canvas->AddComponent<engine::ui::Canvas>();

    GameObject* prefab = GameObject::Create("Row");
    RectTransform::Ensure(prefab)->SetSizeDelta(Vector2{setup.elementSize, setup.elementSize});
    prefab->SetActive(false);

    GameObject* go = GameObject::Create("List");
    go->transform()->SetParent(canvas->transform(), false);
    auto* rect = RectTransform::Ensure(go);
    rect->SetSizeDelta(Vector2{setup.viewport, setup.viewport});
    go->SetActive(false);
    _owner = go->AddComponent<ListOwner>();
    _owner->count = setup.count;
    auto* list = go->AddComponent<ListT>();
    list->_owner = go;
    list->_listElementUIPrefab = prefab;
    list->_listElementUIPoolSize = setup.poolSize;
    list->_listElementSpacing = setup.spacing;
    list->_listElementAllocPadding = setup.allocPadding;
    list->_listPadding = setup.padding;
    go->SetActive(true);
    return list;
  }

  static std::vector<int> Indices(const ScrollingPooledListBase* list) {
    std::vector<int> indices;
    list->ForEachActiveElement([&](GameObject*, int idx) { indices.push_back(idx); });
    std::sort(indices.begin(), indices.end());
    return indices;
  }

  static void ScrollTo(ScrollingPooledListBase* list, float offset) {
    list->_pContent()->SetAnchoredPosition(Vector2{0, offset});
  }

  ListOwner* _owner = nullptr;
};

TEST_F(ScrollingPooledListTest, KeepsViewsForTheWindowAndItsPadding) {
  auto* list = MakeList(ListSetup{});
  EXPECT_EQ(list->_pListElementSize(), 100.0f);
  EXPECT_EQ(list->_pActiveElementCountTarget(), 6);  // ceil(300 / 110) + 2 + 1
  EXPECT_THAT(Indices(list), ElementsAre(0, 1, 2, 3, 4, 5));

  ScrollTo(list, 230);
  StepFrame();
  EXPECT_EQ(list->_pActiveElementFirst(), 2);  // ceil(230 / 110) - 1
  EXPECT_THAT(Indices(list), ElementsAre(2, 3, 4, 5, 6, 7));

  _owner->heard.clear();
  ScrollTo(list, 340);
  StepFrame();
  EXPECT_EQ(list->_pActiveElementFirst(), 3);
  EXPECT_THAT(_owner->heard, ElementsAre("-2", "+8"));  // only the element that left and the one that came
  EXPECT_THAT(Indices(list), ElementsAre(3, 4, 5, 6, 7, 8));
  EXPECT_EQ(list->_pActiveElementUIs().size(), 6u);
}

TEST_F(ScrollingPooledListTest, ViewsArePlacedAlongTheContentAndRecycled) {
  auto* list = MakeList(ListSetup{});
  ScrollTo(list, 230);
  StepFrame();
  std::set<GameObject*> views;
  list->ForEachActiveElement([&](GameObject* view, int idx) {
    views.insert(view);
    EXPECT_TRUE(view->activeSelf());
    EXPECT_EQ(view->transform()->parent(), list->_pContent()->transform());
    auto* rect = view->GetComponent<RectTransform>();
    EXPECT_FLOAT_EQ(rect->rect().height, 100.0f);
    // The view's top edge sits at the element's position below the content's top.
    EXPECT_FLOAT_EQ(rect->anchoredPosition().y + rect->rect().height * (1 - rect->pivot().y),
                    list->GetElementPosition(idx));
  });
  EXPECT_EQ(views.size(), 6u);
  EXPECT_EQ(list->GetElementPosition(2), -220.0f);
  // Four copies stay in the pool, hidden.
  EXPECT_EQ(list->_pPool()->_pFreeCount(), 4);
  EXPECT_EQ(list->_pPool()->_pPoolSize(), 10);
}

TEST_F(ScrollingPooledListTest, FirstIndexFollowsTheScrollExactly) {
  struct Case {
    int allocPadding;
    float offset;
    int count;
    int first;
  };
  const Case cases[] = {
      {0, 1, 20, 1},       // element 0 already has no view
      {0, 0, 20, 0},
      {1, 230, 20, 2},
      {1, 5000, 20, 19},   // clamped to the last element
      {1, -300, 20, 0},    // pulled past the start
      {1, 230, 0, -1},     // an empty list
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.allocPadding) + " / " + std::to_string(c.offset) + " / " + std::to_string(c.count));
    ListSetup setup;
    setup.allocPadding = c.allocPadding;
    setup.count = c.count;
    auto* list = MakeList(setup);
    ScrollTo(list, c.offset);
    StepFrame();
    EXPECT_EQ(list->_pActiveElementFirst(), c.first);
    if (c.first >= 0) {
      EXPECT_EQ(Indices(list).front(), c.first);
    }
  }
}

TEST_F(ScrollingPooledListTest, ContentSizeCountsPaddingPitchAndElements) {
  ListSetup setup;
  setup.elementSize = 40;
  setup.spacing = 10;
  setup.count = 3;
  setup.padding = {0, 0, 5, 5};
  auto* list = MakeList(setup);
  EXPECT_FLOAT_EQ(list->_pContent()->rect().height, 150.0f);  // 50 * 3 + 5 - 10 + 5

  _owner->count = 0;
  list->OnElementCountChanged();
  EXPECT_FLOAT_EQ(list->_pContent()->rect().height, 0.0f);  // 5 - 10 + 5
  EXPECT_EQ(list->_pActiveElementFirst(), -1);
  EXPECT_TRUE(Indices(list).empty());
  EXPECT_EQ(_owner->shown, 0);
}

TEST_F(ScrollingPooledListTest, EveryFilledViewIsClearedOnceThroughScrollsCountChangesAndResets) {
  auto* list = MakeList(ListSetup{});
  for (float offset : {100.0f, 900.0f, 1500.0f, 20.0f, 700.0f}) {
    ScrollTo(list, offset);
    StepFrame();
  }
  _owner->count = 4;
  list->OnElementCountChanged();
  EXPECT_THAT(Indices(list), ElementsAre(3));  // scrolled past the end of four: the last one
  list->FullReset();
  _owner->count = 0;
  list->OnElementCountChanged();
  EXPECT_EQ(_owner->shown, 0);
  EXPECT_EQ(list->_pPool()->_pFreeCount(), 10);
  // Each element's "+" is matched by its "-", in order.
  std::vector<int> balance(20, 0);
  for (const std::string& entry : _owner->heard) {
    const int idx = std::stoi(entry.substr(1));
    balance[idx] += entry[0] == '+' ? 1 : -1;
    EXPECT_GE(balance[idx], 0);
    EXPECT_LE(balance[idx], 1);
  }
}

// Passes that change nothing (frames, a count change to the same count, a
// scroll within the same first element) leave every view where it is; the
// last row, where the window is cut short by the end of the list, most of all.
TEST_F(ScrollingPooledListTest, PassesThatChangeNothingKeepTheLastVisibleRow) {
  struct Case {
    const char* what;
    int count;
    float offset;
    float nudge;
  };
  for (const Case& c : {Case{"scrolled to the end", 20, 1900, 1905}, Case{"fewer elements than the window", 3, 0, 4},
                        Case{"one element", 1, 0, 2}}) {
    SCOPED_TRACE(c.what);
    ListSetup setup;
    setup.count = c.count;
    auto* list = MakeList(setup);
    ScrollTo(list, c.offset);
    StepFrame();
    const std::vector<int> before = Indices(list);
    ASSERT_FALSE(before.empty());
    ASSERT_EQ(before.back(), c.count - 1);
    std::vector<GameObject*> views;
    list->ForEachActiveElement([&](GameObject* view, int) { views.push_back(view); });

    _owner->heard.clear();
    for (int pass = 0; pass < 3; ++pass) {
      list->OnElementCountChanged();
      StepFrame();
    }
    ScrollTo(list, c.nudge);
    StepFrames(2);
    EXPECT_TRUE(_owner->heard.empty()) << ::testing::PrintToString(_owner->heard);
    EXPECT_EQ(Indices(list), before);
    std::vector<GameObject*> after;
    list->ForEachActiveElement([&](GameObject* view, int) { after.push_back(view); });
    EXPECT_EQ(after, views);
    engine::DestroyImmediate(list->gameObject()->transform()->parent()->gameObject());
  }
}

TEST_F(ScrollingPooledListTest, AnExhaustedPoolLeavesElementsWithoutViewsUntilOneIsFree) {
  ListSetup setup;
  setup.poolSize = 4;
  auto* list = MakeList(setup);
  EXPECT_EQ(list->_pActiveElementCountTarget(), 6);
  EXPECT_THAT(Indices(list), ElementsAre(0, 1, 2, 3));
  ScrollTo(list, 230);  // first 2: elements 2 and 3 keep theirs, 4 and 5 get the freed ones
  StepFrame();
  EXPECT_THAT(Indices(list), ElementsAre(2, 3, 4, 5));
}

TEST_F(ScrollingPooledListTest, AListWithoutAnOwnerStaysEmpty) {
  auto* list = MakeList(ListSetup{});
  engine::DestroyImmediate(_owner);
  list->ManualRefresh();
  ScrollTo(list, 400);
  StepFrame();
  // Allocation does nothing without an owner: the views stay as they were.
  EXPECT_THAT(Indices(list), ElementsAre(0, 1, 2, 3, 4, 5));

  // An owner given as a component (not its object) counts too; a missing one leaves the list empty.
  GameObject* go = GameObject::Create("Bare");
  RectTransform::Ensure(go)->SetSizeDelta(Vector2{300, 300});
  go->SetActive(false);
  auto* bare = go->AddComponent<VerticalScrollingPooledList>();
  GameObject* prefab = GameObject::Create("Row");
  RectTransform::Ensure(prefab)->SetSizeDelta(Vector2{100, 100});
  bare->_listElementUIPrefab = prefab;
  bare->_listElementUIPoolSize = 2;
  go->SetActive(true);
  EXPECT_TRUE(bare->_pActiveElementUIs().empty());
}

TEST_F(ScrollingPooledListTest, TheShippedDemoSceneScrollsAThousandItemsOverSixteenViews) {
  engine::Paths::SetContentPath({});
  engine::Content::Initialise();
  engine::SceneManager::SetBuildScenes({"PooledListDemo"});
  ASSERT_NE(engine::SceneManager::LoadScene("PooledListDemo"), nullptr);
  EXPECT_EQ(log().Count(engine::LogType::Error), 0u);
  auto* list = engine::FindObjectOfType<VerticalScrollingPooledList>();
  ASSERT_NE(list, nullptr);
  StepFrame();
  EXPECT_EQ(list->_pPool()->_pPoolSize(), 16);
  const float pitch = list->_pListElementSize() + 4;
  ScrollTo(list, pitch * 990);
  StepFrame();
  std::vector<std::string> labels;
  list->ForEachActiveElement([&](GameObject* view, int) {
    labels.push_back(view->GetComponentInChildren<engine::ui::Text>()->text());
  });
  std::sort(labels.begin(), labels.end());
  EXPECT_FALSE(labels.empty());
  EXPECT_EQ(labels.back(), "Item 999");
  EXPECT_EQ(Indices(list).back(), 999);  // the last element
}

}  // namespace
}  // namespace list_test
