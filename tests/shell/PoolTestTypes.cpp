/*
 * Registers the probe and its self-creating pool, and holds what they share for the whole run: the
 * notices in order and the template pointer, null until a test assigns it through the returned
 * reference.
 */
#include "PoolTestTypes.h"

ENGINE_REGISTER_TYPE(pool_test::PoolProbe) { t.Field("label", &pool_test::PoolProbe::label); }
ENGINE_REGISTER_TYPE(pool_test::ProbePool) {}

namespace pool_test {

std::vector<std::string>& Heard() {
  static std::vector<std::string> heard;
  return heard;
}

void PoolProbe::OnInstantiated(PrefabPool* /*pool*/) { Heard().push_back("created " + label); }
void PoolProbe::OnAllocatedFromPool() { Heard().push_back("lent " + label); }
void PoolProbe::OnReturnToPool() { Heard().push_back("returned " + label); }
void PoolProbe::Awake() { ++awakes; }

engine::GameObject*& ProbePool::Template() {
  static engine::GameObject* prefab = nullptr;
  return prefab;
}

}  // namespace pool_test
