/*
 * Makes the test types known to the engine by name, with Tuning's two fields readable from asset
 * files.
 */
#include "RegistryTestTypes.h"

ENGINE_REGISTER_TYPE(registry_test::Lamp) {}
ENGINE_REGISTER_TYPE(registry_test::Shade) {}
ENGINE_REGISTER_STRUCT(registry_test::Tuning) {
  t.Field("speed", &registry_test::Tuning::speed);
  t.Field("label", &registry_test::Tuning::label);
}
ENGINE_REGISTER_TYPE(registry_test::TuningAsset) {}
