#include "foundation/jobs/SimpleIntegerIdGenerator.h"

#include <climits>

namespace VeltoEngine {

int SimpleIntegerIdGenerator::_pNew() {
  const int id = _next;
  _next = _next == INT_MAX ? 0 : _next + 1;  // never a negative id, never an overflow
  return id;
}

}  // namespace VeltoEngine
