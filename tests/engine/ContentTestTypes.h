#pragma once

// Small registered types that the content, reflection and copy tests load,
// inspect and copy.

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "engine/content/ScriptableObject.h"
#include "engine/content/TextAsset.h"
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/reflect/Array.h"
#include "engine/reflect/TypeInfo.h"

namespace engine {
// Readable values in test failure messages.
inline void PrintTo(const Value& value, std::ostream* out) { *out << value.ToString(); }
}  // namespace engine

namespace content_test {

enum class CtColour { BLUE = 0, RED = 1, GREEN = 5 };

struct CtObjective {
  ENGINE_STRUCT(CtObjective)
  CtColour _colour = CtColour::BLUE;
  int32_t _count = 0;
  std::vector<int32_t> _slots;
  engine::Ref<engine::GameObject> _marker;
};

struct CtTagged : CtObjective {
  ENGINE_STRUCT_DERIVED(CtTagged, CtObjective)
  std::string _label;
};

// A data asset that can point at another asset.
class CtAsset : public engine::ScriptableObject {
  ENGINE_TYPE(CtAsset, engine::ScriptableObject)

 public:
  float _threshold = 0;
  std::vector<std::string> _names;
  engine::Ref<CtAsset> _next;
  int awakeCount = 0;
  float thresholdSeenInAwake = -1;
  void Awake() override {
    ++awakeCount;
    thresholdSeenInAwake = _threshold;
  }
};

// Records lifecycle events of every probe in one list, with what it saw.
class CtProbe : public engine::Behaviour {
  ENGINE_TYPE(CtProbe, engine::Behaviour)

 public:
  static std::vector<std::string>& Events();

  engine::Ref<CtProbe> _peer;
  int32_t _value = 0;
  bool _keep = false;

  void Awake() override;
  void OnEnable() override { Events().push_back("enable " + GetName()); }
  void Start() override { Events().push_back("start " + GetName()); }
};

// One field of every kind the registry describes, and a property.
class CtEverything : public engine::Behaviour {
  ENGINE_TYPE(CtEverything, engine::Behaviour)

 public:
  bool _flag = false;
  int32_t _int32 = 0;
  int64_t _int64 = 0;
  uint64_t _uint64 = 0;
  float _float = 0;
  double _double = 0;
  std::string _text;
  CtColour _colour = CtColour::BLUE;
  engine::Vector2 _v2{0, 0};
  engine::Vector3 _v3{0, 0, 0};
  engine::Vector4 _v4{0, 0, 0, 0};
  engine::Quaternion _rotation{1, 0, 0, 0};
  engine::Color _tint;
  CtObjective _objective;
  std::vector<CtObjective> _objectives;
  engine::Array<float> _weights;
  engine::Ref<engine::GameObject> _other;
  engine::Ref<CtProbe> _probe;
  engine::Ref<engine::Transform> _anchor;
  engine::Ref<CtAsset> _asset;
  engine::Ref<engine::GameObject> _template;
  engine::Ref<engine::TextAsset> _note;
  std::vector<engine::Ref<engine::GameObject>> _targets;

  float GetSpeed() const { return _speed; }
  void SetSpeed(float speed) {
    _speed = speed;
    ++speedSets;
  }
  int speedSets = 0;

 private:
  float _speed = 1;
};

// Base and derived classes that both declare `_shared`.
class CtBase : public engine::Behaviour {
  ENGINE_TYPE(CtBase, engine::Behaviour)

 public:
  int32_t BaseShared() const { return _shared; }

 private:
  int32_t _shared = 1;
  int32_t _hidden = 2;
};

class CtDerived : public CtBase {
  ENGINE_TYPE(CtDerived, CtBase)

 public:
  int32_t _shared = 10;
  int32_t _own = 11;
};

// A class without its own registration: the registry sees it as a CtProbe.
class CtUnregistered : public CtProbe {};

}  // namespace content_test
