/*
 * Registers the list owner with its count field and logs every view set up or cleared, keeping
 * shown as the difference between the two.
 */
#include "ListTestTypes.h"

ENGINE_REGISTER_TYPE(list_test::ListOwner) { t.Field("count", &list_test::ListOwner::count); }

namespace list_test {

void ListOwner::InitialiseElementUI(engine::GameObject* /*elementUI*/, int elementIdx) {
  heard.push_back("+" + std::to_string(elementIdx));
  ++shown;
}

void ListOwner::UninitialiseElementUI(engine::GameObject* /*elementUI*/, int elementIdx) {
  heard.push_back("-" + std::to_string(elementIdx));
  --shown;
}

}  // namespace list_test
