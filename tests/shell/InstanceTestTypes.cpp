/*
 * Registers the test components and lets each crate hook append a verb and the object's current
 * name to one list, which lives for the whole run, so tests can compare order but must clear it
 * first.
 */
#include "InstanceTestTypes.h"

#include "engine/core/GameObject.h"

ENGINE_REGISTER_TYPE(instance_test::Crate) {}
ENGINE_REGISTER_TYPE(instance_test::CrateManager) {}
ENGINE_REGISTER_TYPE(instance_test::SoleCrateManager) {}
ENGINE_REGISTER_TYPE(instance_test::Yard) {}

namespace instance_test {

std::vector<std::string>& Heard() {
  static std::vector<std::string> heard;
  return heard;
}

void Crate::OnInstanceCreated() { Heard().push_back("created " + gameObject()->GetName()); }
void Crate::OnDestroyInstance() { Heard().push_back("destroys " + gameObject()->GetName()); }
void Crate::OnSpawned() { Heard().push_back("spawned " + gameObject()->GetName()); }
void Crate::OnDespawn() { Heard().push_back("despawn " + gameObject()->GetName()); }

}  // namespace instance_test
