/*
 * Checks that physics components can be edited by field name through the reflection data, as an
 * editor would do it. One test looks up the expected names on each component type; the other
 * writes values through those fields and looks for their effect in raycasts, typed getters and a
 * short simulation.
 */
#include <string>
#include <vector>

#include "engine/physics/CharacterJoint.h"
#include "engine/reflect/TypeInfo.h"
#include "engine/reflect/Value.h"
#include "engine/testing/EngineTest.h"
#include "PhysicsTestSupport.h"

namespace {

using namespace physics_test;
using engine::Physics;
using engine::Value;

class PhysicsFieldsTest : public engine::testing::EngineTest {};

TEST_F(PhysicsFieldsTest, EveryComponentListsItsEditorFields) {
  struct Case {
    const engine::TypeInfo& type;
    std::vector<std::string> fields;
  };
  const Case cases[] = {
      {engine::BoxCollider::StaticType(), {"isTrigger", "center", "size"}},
      {engine::SphereCollider::StaticType(), {"isTrigger", "center", "radius"}},
      {engine::CapsuleCollider::StaticType(), {"isTrigger", "center", "radius", "height", "direction"}},
      {engine::Rigidbody::StaticType(), {"mass", "drag", "angularDrag", "useGravity", "isKinematic", "constraints"}},
      {engine::CharacterJoint::StaticType(),
       {"connectedBody", "anchor", "axis", "swingAxis", "lowTwistLimit", "highTwistLimit", "swing1Limit",
        "swing2Limit", "enableCollision", "enableProjection", "projectionDistance"}},
  };
  // A missing name is reported with its type and does not stop the loop, so one run shows every
  // gap.
  for (const Case& c : cases)
    for (const std::string& name : c.fields) EXPECT_NE(c.type.FindField(name), nullptr) << c.type.name << "." << name;
  const auto& constraints = engine::TypeDesc::Of<engine::ERigidbodyConstraints>();
  ASSERT_NE(constraints.FindEnumMember("FREEZE_ALL"), nullptr);
  // Pins the number as well as the name, so renumbering the enum fails here.
  EXPECT_EQ(constraints.FindEnumMember("FREEZE_ALL")->value, 126);
}

TEST_F(PhysicsFieldsTest, FieldsSetByNameReachTheSimulation) {
  GameObject* go = GameObject::Create("pillar");
  auto* box = go->AddComponent<engine::BoxCollider>();
  const engine::TypeInfo& boxType = engine::BoxCollider::StaticType();
  // The field pointers are used without a null check; the names are among those looked up in the
  // test above.
  ASSERT_TRUE(boxType.FindField("size")->Set(box, Value(Vector3(1, 4, 1))));
  ASSERT_TRUE(boxType.FindField("isTrigger")->Set(box, Value(true)));
  engine::RaycastHit hit;
  const engine::Ray down{{0, 10, 0}, {0, -1, 0}};
  // Missing with IGNORE and hitting with COLLIDE together show that the trigger flag arrived and
  // that the collider is really there.
  EXPECT_FALSE(Physics::Raycast(down, hit, 100, Physics::ALL_LAYERS, engine::EQueryTriggerInteraction::IGNORE));
  ASSERT_TRUE(Physics::Raycast(down, hit, 100, Physics::ALL_LAYERS, engine::EQueryTriggerInteraction::COLLIDE));
  // A height of 4 around y = 0 puts the top at 2, and 10 - 2 = 8. A box of height 1 would give
  // 9.5.
  EXPECT_NEAR(hit.distance, 8.0f, 1e-4);

  auto* body = go->AddComponent<engine::Rigidbody>();
  const engine::TypeInfo& bodyType = engine::Rigidbody::StaticType();
  ASSERT_TRUE(bodyType.FindField("isKinematic")->Set(body, Value(true)));
  EXPECT_TRUE(body->isKinematic());
  ASSERT_TRUE(bodyType.FindField("mass")->Set(body, Value(3.5f)));
  EXPECT_FLOAT_EQ(body->mass(), 3.5f);
  ASSERT_TRUE(bodyType.FindField("constraints")->Set(body, Value(engine::ERigidbodyConstraints::FREEZE_ROTATION)));
  EXPECT_TRUE(body->freezeRotation());
  // A falling body would drop about 0.2 units in these 10 frames, so an unchanged height shows
  // that isKinematic reached the simulation.
  StepFrames(10, 0.02);
  EXPECT_FLOAT_EQ(go->transform()->position().y, 0.0f);  // kinematic: stays
}

}  // namespace
