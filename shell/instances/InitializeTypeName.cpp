/*
 * Maps an init type to fixed text for the instance managers' logs; a value outside the enumeration
 * gives "UNKNOWN".
 */
#include "shell/instances/InstanceManager.h"

namespace VeltoEngine {

const char* InitializeTypeName(EInitializeType type) {
  switch (type) {
    case EInitializeType::AWAKE: return "AWAKE";
    case EInitializeType::START: return "START";
    case EInitializeType::MANUAL: return "MANUAL";
    case EInitializeType::INIT_FACADE: return "INIT_FACADE";
  }
  return "UNKNOWN";
}

}  // namespace VeltoEngine
