#pragma once

#include "engine/core/Object.h"

namespace VeltoEngine {

// Makes and disposes of objects for code that need not know whether they
// are pooled copies or plain clones.
class IObjectInstantiator {
 public:
  virtual ~IObjectInstantiator() = default;
  virtual engine::Object* CreateInstance() = 0;
  virtual void DestroyInstance(engine::Object* inst) = 0;
  // Instances may be taken back and handed out again while still in use.
  virtual bool _pCanReuseInstances() const = 0;
};

}  // namespace VeltoEngine
