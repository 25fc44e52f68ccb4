/*
 * Answers for the name, tag and transform of the object a component sits on, falling back to an
 * empty name, "Untagged" or nullptr while it has none.
 */
#include "engine/core/Component.h"

#include "engine/core/GameObject.h"

namespace engine {

Transform* Component::transform() const { return _gameObject ? _gameObject->transform() : nullptr; }

const std::string& Component::GetName() const {
  // Static, because a reference to it is returned.
  static const std::string kEmpty;
  return _gameObject ? _gameObject->GetName() : kEmpty;
}

void Component::SetName(std::string name) {
  if (_gameObject) _gameObject->SetName(std::move(name));
}

const std::string& Component::tag() const {
  static const std::string kUntagged = "Untagged";
  return _gameObject ? _gameObject->tag() : kUntagged;
}

bool Component::CompareTag(const std::string& tag) const { return this->tag() == tag; }

}  // namespace engine
