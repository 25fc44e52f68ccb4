#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class Component;
class GameObject;

// A float that a clip can read and write on an object.
struct AnimatedProperty {
  std::function<float()> get;
  std::function<void(float)> set;
  explicit operator bool() const { return static_cast<bool>(set); }
};

// Resolves the property names that clips use. Transform and activity are
// built in; other components register theirs by type name, e.g.
// ("CanvasGroup", "alpha") is the property "CanvasGroup.alpha".
class AnimationProperties {
 public:
  using Getter = std::function<float(Component*)>;
  using Setter = std::function<void(Component*, float)>;

  static void Register(std::string typeName, std::string property, Getter get, Setter set);
  // The property of `object` (its component of the named type, or one of a
  // type derived from it); empty when there is none.
  static AnimatedProperty Resolve(GameObject* object, std::string_view property);
};

}  // namespace engine
