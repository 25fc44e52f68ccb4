// The foundation's editor-set fields, enums and records, set from a content
// file the way a level or screen file sets them.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "engine/content/Instantiate.h"
#include "engine/content/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Paths.h"
#include "engine/render/Camera.h"
#include "engine/testing/EngineTest.h"
#include "foundation/camera/CameraBlend.h"
#include "foundation/easing/Easing.h"
#include "foundation/math/FunctionOfX.h"
#include "foundation/mesh/FlatMeshCreator.h"
#include "foundation/transforms/SmoothedTransform.h"

// A component of a game that keeps the foundation's records as its own
// editor fields.
class CfCurves : public engine::Behaviour {
  ENGINE_TYPE(CfCurves, engine::Behaviour)
 public:
  FunctionOfX _curve;
  VeltoEngine::FlatMeshCreator::MeshParameters _mesh;
  VeltoEngine::CameraBlend _blend;
  Easing::EaseType _ease = Easing::EaseType::Linear;
};

// These names are the keys the template's "fields" block uses, so renaming one here means changing
// the template text too.
ENGINE_REGISTER_TYPE(CfCurves) {
  t.Field("_curve", &CfCurves::_curve);
  t.Field("_mesh", &CfCurves::_mesh);
  t.Field("_blend", &CfCurves::_blend);
  t.Field("_ease", &CfCurves::_ease);
}

namespace {

using engine::GameObject;
using engine::Vector3;

// A "ref" number points at the "id" of an object or component elsewhere in the file, and both refs
// here name something declared further down. Enum fields are given by name, and once by the number
// 0, so both spellings get loaded.
constexpr const char* RIG_TEMPLATE = R"({
  "name": "Rig",
  "components": [{"type": "CfCurves", "fields": {
    "_curve": {"_segments": [{"_multiplier": 3, "_powerInt": 2},
                             {"_multiplier": 1, "_doUsePowerFloat": true, "_powerFloat": 0.5}],
               "_functionDescriptionString": "3x^2 + x^0.5"},
    "_mesh": {"_meshSize": [2.5, 1], "_quadSize": [1, 0.5], "_textureSize": [2, 2],
              "_xAxis": [0, 0, 1], "_yAxis": [0, 1, 0]},
    "_blend": {"_blendCamera": {"ref": 4}, "_duration": 2, "_easeType": "Linear",
               "_startState": {"_position": [0, 0, 0], "_nearClip": 0.5, "_farClip": 100, "_fieldOfView": 40},
               "_targetState": {"_position": [10, 0, 0], "_nearClip": 1.5, "_farClip": 300, "_fieldOfView": 80}},
    "_ease": "EaseOutBounce"}}],
  "children": [
    {"name": "Follower", "components": [{"type": "SmoothedTransform", "fields": {
      "_targetTransform": {"ref": 2}, "_updateType": "LATE_UPDATE",
      "_smoothingSpecPosX": {"_type": "NO_SMOOTH"},
      "_smoothingSpecPosY": {"_type": "EXP", "_param": 0.25},
      "_smoothingSpecPosZ": {"_type": "IGNORE"},
      "_smoothingSpecRotX": {"_type": "IGNORE"},
      "_smoothingSpecRotY": {"_type": "EXP", "_param": 0.5},
      "_smoothingSpecRotZ": {"_type": 0}}}]},
    {"id": 2, "name": "Target"},
    {"id": 3, "name": "Camera", "components": [{"type": "Camera", "id": 4}]}
  ]
})";

class ContentFieldsTest : public engine::testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    const std::filesystem::path content = dataFolder() / "content";
    std::filesystem::create_directories(content / "templates");
    // The temporary stream closes at the end of this statement, so the file is complete on disk
    // before a test loads it.
    std::ofstream(content / "templates" / "Rig.template.json", std::ios::binary) << RIG_TEMPLATE;
    engine::Paths::SetContentPath(content.string());
  }
};

TEST_F(ContentFieldsTest, ATemplateSetsEveryEditorField) {
  GameObject* original = engine::Resources::LoadTemplate("Rig");
  ASSERT_NE(original, nullptr);
  // The checks below run on the copy, not the loaded original, so references must have been
  // carried over to the copy's own children.
  GameObject* rig = engine::Instantiate(original);
  ASSERT_NE(rig, nullptr);
  EXPECT_EQ(log().Count(engine::LogType::Error), 0u) << "the file was refused";

  // The records and the enum, read back and at work.
  auto* curves = rig->GetComponent<CfCurves>();
  ASSERT_NE(curves, nullptr);
  EXPECT_EQ(curves->_ease, Easing::EaseType::EaseOutBounce);
  EXPECT_EQ(curves->_curve._functionDescriptionString, "3x^2 + x^0.5");
  // At x = 4 the two segments give 3 * 4^2 = 48 and 4^0.5 = 2, so 50 in total. Without the power
  // switch being read, the second term would not be a square root.
  EXPECT_FLOAT_EQ(curves->_curve.Run(4), 3 * 16 + 2);
  std::pair<int, int> resolution;
  const auto mesh = VeltoEngine::FlatMeshCreator::BuildMeshData(curves->_mesh, resolution);
  // A width of 2.5 in quads of 1 takes three columns, the last one partial, and a height of 1 in
  // quads of 0.5 takes two rows.
  EXPECT_EQ(resolution, std::make_pair(3, 2));
  ASSERT_FALSE(mesh.uv.empty());
  EXPECT_FLOAT_EQ(mesh.uv[1].x, 0.5f);                            // one quad of width 1 on a repeat of 2
  // The mesh is centred on the origin, so its first vertex lies half the width of 2.5 to the
  // negative side.
  EXPECT_FLOAT_EQ(mesh.vertices[0].z, -1.25f);                    // the width runs along z
  engine::Camera* camera = rig->transform()->Find("Camera")->gameObject()->GetComponent<engine::Camera>();
  // One second of a two-second blend gives a factor of 0.5: position 0 to 10 reaches 5, field of
  // view 40 to 80 reaches 60, and the far plane 100 to 300 reaches 200.
  curves->_blend.Update(1);  // half way along the linear curve, on the copy's own camera
  EXPECT_FLOAT_EQ(camera->transform()->position().x, 5.0f);
  EXPECT_FLOAT_EQ(camera->fieldOfView(), 60.0f);
  EXPECT_FLOAT_EQ(camera->farClipPlane(), 200.0f);

  // The follower takes its target, its phase and each axis's smoothing.
  engine::Transform* target = rig->transform()->Find("Target");
  engine::Transform* follower = rig->transform()->Find("Follower");
  auto* smoothed = follower->gameObject()->GetComponent<SmoothedTransform>();
  ASSERT_NE(smoothed, nullptr);
  // The reference must resolve to this rig's child, which is the pointer found by name above.
  EXPECT_EQ(smoothed->_targetTransform.Get(), target);
  EXPECT_EQ(smoothed->_updateType, VeltoEngine::EUpdateType::LATE_UPDATE);
  target->SetPosition({8, 8, 8});
  target->SetRotation(engine::EulerDegrees({30, 40, 50}));
  // The target has to move before this step, because a single frame is all the follower gets to
  // react.
  StepFrame();
  const Vector3 p = follower->position();
  // From 0 towards 8, the unsmoothed x arrives at once, y covers a quarter of the way and reaches
  // 2, and the ignored z stays at 0.
  EXPECT_NEAR(p.x, 8.0f, 1e-4f);
  EXPECT_NEAR(p.y, 2.0f, 1e-4f);
  EXPECT_NEAR(p.z, 0.0f, 1e-4f);
  // Half of the target's 40 degrees. The tolerance is wider than for positions because the angle
  // is read back from a rotation.
  EXPECT_NEAR(follower->eulerAngles().y, 20.0f, 1e-2f);
}

}  // namespace
