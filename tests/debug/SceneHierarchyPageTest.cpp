// The scene-hierarchy and object-inspection pages, driven through the
// recording GUI backend: presses rebuild the page's own button list while it
// is being drawn (the sanitizer build checks that this is safe).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "debug/hierarchy/VeltoDebugMenu_SceneHierarchy.h"
#include "debug/hierarchy/VeltoDebugMenu_SystemObject.h"
#include "engine/core/Behaviour.h"
#include "engine/scene/Scene.h"
#include "tests/debug/DebugPageFixture.h"

namespace debugmenu_test {

// Element type of _parts. It gives the page a list whose elements have members of their own, so an
// inspected path can run through both an index and a name, as in _parts[0]._label.
struct DiPart {
  ENGINE_STRUCT(DiPart)
  std::string _label;
  int32_t _weight = 0;
};

// A component with members of each shape the inspection page walks.
class DiInspected : public engine::Behaviour {
  ENGINE_TYPE(DiInspected, engine::Behaviour)
 public:
  // The starting values here are what the table in AComponentIsInspectedMemberByMember expects to
  // read back: 7, [10, 20], fork and, for the unset _partner, null. Change them together.
  int32_t _speed = 7;
  std::vector<int32_t> _numbers{10, 20};
  std::vector<DiPart> _parts{{"fork", 3}};
  engine::Ref<engine::GameObject> _partner;
  // Has no entry in the registration below, so it is not in AllFields and the expected button list
  // has no place for it.
  int32_t _hidden = 0;
};

// DiOther and DiThird add nothing to Behaviour; they give the forklift further component buttons,
// so the order of the buttons can be checked.
class DiOther : public engine::Behaviour {
  ENGINE_TYPE(DiOther, engine::Behaviour)
};
class DiThird : public engine::Behaviour {
  ENGINE_TYPE(DiThird, engine::Behaviour)
};

ENGINE_REGISTER_STRUCT(DiPart) {
  t.Field("_label", &DiPart::_label);
  t.Field("_weight", &DiPart::_weight);
}
ENGINE_REGISTER_TYPE(DiInspected) {
  t.Field("_speed", &DiInspected::_speed);
  t.Field("_numbers", &DiInspected::_numbers);
  t.Field("_parts", &DiInspected::_parts);
  t.Field("_partner", &DiInspected::_partner);
  // A member the registry lists but cannot read (no getter).
  engine::FieldInfo opaque;
  // With a type but nothing to read through, the page can still title the member as int32 while
  // its value comes out as null with a note.
  opaque.name = "_opaque";
  opaque.type = &engine::TypeDesc::Of<int32_t>();
  opaque.declaringType = &t.Info();
  opaque.isProperty = true;
  t.Info().fields.push_back(opaque);
}
ENGINE_REGISTER_TYPE(DiOther) {}
ENGINE_REGISTER_TYPE(DiThird) {}

namespace {

using engine::GameObject;

class SceneHierarchyPageTest : public DebugPageTest {
 protected:
  void SetUp() override {
    DebugPageTest::SetUp();
    hierarchy = RootPage<VeltoDebugMenu_SceneHierarchy>();
    // A fatal failure in SetUp keeps the test body from running, so the tests can use hierarchy
    // without a null check.
    ASSERT_NE(hierarchy, nullptr) << "the manager builds the hierarchy page through its builder";
  }

  void Open(const std::shared_ptr<VeltoDebugMenu>& page) {
    manager->NavigateTo(page);
    Frame();
  }
  VeltoDebugMenu* Top() const {
    return manager->_pNavigationStack().empty() ? nullptr : manager->_pNavigationStack().back().get();
  }
  // The forklift of the edge cases: three children and four components.
  GameObject* Forklift() {
    GameObject* root = GameObject::Create("Root");
    GameObject* child = GameObject::Create("Child");
    child->transform()->SetParent(root->transform());
    GameObject* forklift = GameObject::Create("Forklift");
    forklift->transform()->SetParent(child->transform());
    // Mast, Fork, Cab is not alphabetical, so a page that sorted children the way it sorts root
    // objects would fail the order check.
    for (const char* name : {"Mast", "Fork", "Cab"}) GameObject::Create(name)->transform()->SetParent(forklift->transform());
    inspected = forklift->AddComponent<DiInspected>();
    forklift->AddComponent<DiOther>();
    forklift->AddComponent<DiThird>();
    return forklift;
  }
  void ShowObject(GameObject* object) {
    Open(hierarchy);
    hierarchy->SetCurrentObject(object->transform());
    Frame();
  }

  std::shared_ptr<VeltoDebugMenu_SceneHierarchy> hierarchy;
  // Set by Forklift() and null until then. The game object owns the component, so the pointer is
  // dead once the forklift is destroyed.
  DiInspected* inspected = nullptr;
};


using Texts = std::vector<std::string>;

TEST_F(SceneHierarchyPageTest, TheRootListHoldsTheLoadedScenesRootsByNameWhateverTheCase) {
  GameObject::Create("beta");
  GameObject::Create("gamma");
  GameObject* alpha = GameObject::Create("Alpha");
  GameObject::Create("Child")->transform()->SetParent(alpha->transform());
  engine::Scene detached(-1, "Detached", -1);  // never loaded: its objects are not listed
  GameObject::Create("Unlisted", &detached);
  GameObject* gone = GameObject::Create("Gone");
  Open(hierarchy);
  // Sorted without regard to case: plain byte order would put DebugMenu and Gone before beta.
  // DebugMenu is a root object that this test did not create. Child is absent because it has a
  // parent.
  EXPECT_EQ(ButtonTexts(), (Texts{"...", "Alpha", "beta", "DebugMenu", "gamma", "Gone"}));

  engine::DestroyImmediate(gone);
  Frame();
  Go("Alpha");  // rebuilds the list from the press
  Go("^");
  EXPECT_EQ(ButtonTexts(), (Texts{"...", "Alpha", "beta", "DebugMenu", "gamma"}))
      << "a root entry whose object is gone has no button";
  EXPECT_EQ(Top(), hierarchy.get()) << "\"^\" on a top-level object stays on the page";
  EXPECT_EQ(hierarchy->_pDebugMenuName(), "SCENE HIERARCHY");
}

TEST_F(SceneHierarchyPageTest, ALongListDrawsTheRowsInViewAndScrollsToTheRest) {
  // The leading zero makes name order equal to number order, so Obj 59 is the last row. With
  // DebugMenu and "..." there are 62 rows, well over the 40 allowed below.
  for (int i = 0; i < 60; ++i) GameObject::Create("Obj " + std::string(i < 10 ? "0" : "") + std::to_string(i));
  Open(hierarchy);
  const Texts first = ButtonTexts();
  EXPECT_EQ(first.front(), "...");
  EXPECT_LT(first.size(), 40u) << "rows below the button area are not drawn";
  EXPECT_EQ(std::find(first.begin(), first.end(), "Obj 59"), first.end());

  recorder->ScrollTo(0, engine::Vector2(0, 10000));  // the button view, to its end
  Frame();
  const Texts last = ButtonTexts();
  EXPECT_NE(std::find(last.begin(), last.end(), "Obj 59"), last.end());
  // Rows above the view are skipped too, so the first row has to be gone at the end of the scroll.
  EXPECT_EQ(std::find(last.begin(), last.end(), "..."), last.end());
  Go("Obj 59");
  EXPECT_EQ(hierarchy->_pDebugMenuName(), "SCENE HIERARCHY: /Obj 59");
}

TEST_F(SceneHierarchyPageTest, AnObjectShowsItsToggleParentChildrenAndComponentsInOrder) {
  GameObject* forklift = Forklift();
  Open(hierarchy);
  Go("Root");
  Go("Child");
  Go("Forklift");
  EXPECT_EQ(ButtonTexts(), (Texts{"...", "[ON]", "^", "Mast", "Fork", "Cab", "# Transform", "# DiInspected",
                                  "# DiOther", "# DiThird"}));
  EXPECT_EQ(hierarchy->_pDebugMenuName(), "SCENE HIERARCHY: /Root/Child/Forklift");
  EXPECT_EQ(hierarchy->_pCurrObj(), forklift->transform());

  // The toggle shows and flips the object's own flag, whatever its parents.
  forklift->transform()->parent()->gameObject()->SetActive(false);
  // The press needs a button reading [ON] although the parent is now inactive, so the label has to
  // come from activeSelf rather than from the state inherited from above.
  Go("[ON]");
  EXPECT_FALSE(forklift->activeSelf());
  Frame();
  EXPECT_EQ(ButtonTexts()[1], "[OFF]");
  Go("^");
  EXPECT_EQ(hierarchy->_pDebugMenuName(), "SCENE HIERARCHY: /Root/Child");
}

TEST_F(SceneHierarchyPageTest, APageWithAFixedRootStartsThereAndLeavesAboveIt) {
  GameObject* forklift = Forklift();
  auto fixed = std::make_shared<VeltoDebugMenu_SceneHierarchy>("FORKLIFT", forklift);
  manager->NavigateTo(hierarchy);
  Open(fixed);
  // The title keeps the full path from the scene root, even though browsing starts at the
  // forklift.
  EXPECT_EQ(fixed->_pDebugMenuName(), "FORKLIFT: /Root/Child/Forklift");
  Go("Mast");
  // From Mast the first press climbs to the forklift, the fixed root. The second does not go on to
  // Child but takes the page off the stack.
  Go("^");
  EXPECT_EQ(Top(), fixed.get());
  Go("^");
  EXPECT_EQ(Top(), hierarchy.get()) << "\"^\" on the fixed root closes the page";
}

TEST_F(SceneHierarchyPageTest, AnObjectDestroyedWhileShownSendsThePageBackToTheRoots) {
  GameObject* forklift = Forklift();
  ShowObject(forklift);
  // The forklift's parent is Child and its grandparent Root, so this destroys the whole chain, the
  // forklift's children included, while the page is showing it.
  engine::DestroyImmediate(forklift->transform()->parent()->parent()->gameObject());
  Frame();
  Frame();
  EXPECT_EQ(ButtonTexts(), (Texts{"...", "DebugMenu"}));
  EXPECT_EQ(hierarchy->_pDebugMenuName(), "SCENE HIERARCHY");
  // The path has to come from text kept while the objects were alive, since none of them is left
  // to walk.
  EXPECT_EQ(hierarchy->_pDebugText(), "\"/Root/Child/Forklift\" no longer exists; showing the root objects.");
  Go("DebugMenu");
  EXPECT_EQ(hierarchy->_pDebugText(), "") << "the note goes with the next object";
}

TEST_F(SceneHierarchyPageTest, AComponentIsInspectedMemberByMember) {
  ShowObject(Forklift());
  Go("# DiInspected");
  auto component = hierarchy->_pComponentMenu();
  ASSERT_EQ(Top(), component.get());
  EXPECT_EQ(component->_pDebugMenuName(), "/Root/Child/Forklift/DiInspected (DiInspected)");
  Texts expected{"...", "Refresh Info"};
  for (const engine::FieldInfo* f : DiInspected::StaticType().AllFields()) expected.push_back(f->name);
  EXPECT_EQ(ButtonTexts(), expected) << "every registered member, the bases' first";
  EXPECT_EQ(component->_pDebugText(), "Forklift (DiInspected)");

  struct Case {
    std::vector<std::string> presses;
    std::string title;
    Texts buttons;
    std::string info;
  } cases[] = {
      {{"_numbers"}, "/Root/Child/Forklift/DiInspected._numbers (List<int32>)",
       {"...", "Refresh Info", "<--", "Element 0", "Element 1"}, "[10, 20]"},
      {{"_numbers", "Element 1"}, "/Root/Child/Forklift/DiInspected._numbers[1] (int32)",
       {"...", "Refresh Info", "<--"}, "20"},
      {{"_speed"}, "/Root/Child/Forklift/DiInspected._speed (int32)", {"...", "Refresh Info", "<--"}, "7"},
      {{"_parts", "Element 0", "_label"}, "/Root/Child/Forklift/DiInspected._parts[0]._label (string)",
       {"...", "Refresh Info", "<--"}, "fork"},
      {{"_partner"}, "/Root/Child/Forklift/DiInspected._partner (Ref<GameObject>)",
       {"...", "Refresh Info", "<--"}, "null"},
      {{"_opaque"}, "/Root/Child/Forklift/DiInspected._opaque (int32)", {"...", "Refresh Info", "<--"},
       "null\n\r(the type registry cannot read the member '_opaque' (int32))"},
  };
  // Each case starts at the component itself and ends there. For _parts, Element 0, _label the
  // path grows to _parts[0]._label, and three "<--" presses bring the depth back to 1, ready for
  // the next case.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    for (const std::string& press : c.presses) Go(press);
    Frame();
    EXPECT_EQ(component->_pDebugMenuName(), c.title);
    EXPECT_EQ(ButtonTexts(), c.buttons);
    EXPECT_EQ(component->_pDebugText(), c.info);
    for (size_t i = 0; i < c.presses.size(); ++i) Go("<--");
    EXPECT_EQ(component->_pStackDepth(), 1u);
  }
}

TEST_F(SceneHierarchyPageTest, InspectionSurvivesShrinkingListsAndDestroyedObjects) {
  GameObject* forklift = Forklift();
  ShowObject(forklift);
  Go("# DiInspected");
  auto component = hierarchy->_pComponentMenu();
  Go("_numbers");
  inspected->_numbers.resize(1);  // after the element buttons were built
  // The button was built for two elements and the list now has one, so the path asks for index 1
  // of a list of size 1. The read must end in a note, not past the vector's end.
  Go("Element 1");
  Frame();
  EXPECT_EQ(component->_pDebugText(), "null\n\r(element 1 is past the end (1 elements))");
  EXPECT_EQ(ButtonTexts(), (Texts{"...", "Refresh Info", "<--"}));

  // The same path again pushes nothing; "<--" on an empty stack does nothing.
  const size_t depth = component->_pStackDepth();
  component->SetTarget(component->_pCurrentPath(), nullptr, VeltoEngine::InspectPath());
  EXPECT_EQ(component->_pStackDepth(), depth);

  // The inspected pointer dangles from here on; the checks below go through the page instead.
  engine::DestroyImmediate(forklift);
  Frame();
  Frame();
  EXPECT_EQ(component->_pDebugText(), "null\n\r(the inspected object no longer exists)");
  EXPECT_EQ(ButtonTexts(), (Texts{"...", "Refresh Info", "<--"}));
  Go("Refresh Info");
  // Reset empties the stack, so the step back that follows has nothing to pop: the depth stays 0
  // instead of wrapping below zero, the title is empty and the text is null.
  component->Reset();
  component->SetTargetPrevious();
  EXPECT_EQ(component->_pStackDepth(), 0u);
  EXPECT_EQ(component->_pDebugMenuName(), "");
  EXPECT_EQ(component->GetInfoText(), "null");
}

}  // namespace
}  // namespace debugmenu_test
