// The UI components as content files see them: registered types whose
// fields are set by name, enums by member name, references by object.

#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "engine/reflect/TypeInfo.h"
#include "engine/render/Camera.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"

namespace uitest {
namespace {

class UiTypesTest : public UiTest {
 protected:
  // Finds the field through the object's runtime type. An unknown field name and a value the field
  // refuses both give false, so a failed EXPECT_TRUE can mean either one.
  static bool Set(Object* target, const char* field, const Value& value) {
    const FieldInfo* f = target->GetTypeInfo()->FindField(field);
    return f && f->Set(target, value);
  }
};

TEST_F(UiTypesTest, FieldsAreSetByName) {
  // Looks types up by name only, without making an object, so a component missing from the
  // registry is named in the failure message.
  for (const char* name : {"RectTransform", "Canvas", "CanvasScaler", "CanvasGroup", "Image", "Text", "Button",
                           "ScrollRect", "RectMask2D", "EventSystem", "StandaloneInputModule", "VerticalLayoutGroup"})
    EXPECT_NE(TypeRegistry::Get().Find(name), nullptr) << name;

  Canvas* canvas = MakeCanvas("Canvas");
  Camera* camera = GameObject::Create("UICamera")->AddComponent<Camera>();
  // The value's kind follows the field: a number for an integer, a member name for an enum, and a
  // Ref wrapper for an object reference. The getters below then show that the field itself
  // changed.
  EXPECT_TRUE(Set(canvas, "sortingOrder", Value(7)));
  EXPECT_TRUE(Set(canvas, "renderMode", Value("SCREEN_SPACE_CAMERA")));
  EXPECT_TRUE(Set(canvas, "worldCamera", Value(Ref<Camera>(camera))));
  EXPECT_EQ(canvas->sortingOrder(), 7);
  EXPECT_EQ(canvas->renderMode(), ERenderMode::SCREEN_SPACE_CAMERA);
  EXPECT_EQ(canvas->worldCamera(), camera);
  // A name that is no member of the enum is refused with false, so a misspelt value in content can
  // be noticed.
  EXPECT_FALSE(Set(canvas, "renderMode", Value("SIDEWAYS")));

  RectTransform* rt = MakeRect(canvas, "Panel", {0, 0, 10, 10});
  EXPECT_TRUE(Set(rt, "anchorMax", Value(Vector2(1, 1))));
  EXPECT_TRUE(Set(rt, "sizeDelta", Value(Vector2(-20, -20))));
  EXPECT_EQ(rt->anchorMax(), Vector2(1, 1));

  Text* label = rt->gameObject()->AddComponent<Text>();
  EXPECT_TRUE(Set(label, "text", Value("COLLECT <b>3</b>")));
  EXPECT_TRUE(Set(label, "alignment", Value("MIDDLE_CENTER")));
  EXPECT_TRUE(Set(label, "color", Value(Color{1, 0, 0, 1})));  // declared on the graphic base
  EXPECT_EQ(label->text(), "COLLECT <b>3</b>");
  EXPECT_EQ(label->alignment(), ETextAnchor::MIDDLE_CENTER);
  EXPECT_EQ(label->color(), Color::Red());

  ScrollRect* scroll = rt->gameObject()->AddComponent<ScrollRect>();
  RectTransform* content = MakeRect(rt, "Content", {0, 0, 10, 10});
  // The reference is given as a Ref of the field's own type, and the getter hands back the same
  // object.
  EXPECT_TRUE(Set(scroll, "content", Value(Ref<RectTransform>(content))));
  EXPECT_TRUE(Set(scroll, "movementType", Value("CLAMPED")));
  EXPECT_EQ(scroll->content(), content);
  EXPECT_EQ(scroll->movementType(), EMovementType::CLAMPED);
}

}  // namespace
}  // namespace uitest
