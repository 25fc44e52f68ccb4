#pragma once

// The owner of a scrolling list in the list tests and benchmark, registered
// in ListTestTypes.cpp.

#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "shell/lists/ScrollingPooledListBase.h"

namespace list_test {

class ListOwner : public engine::Behaviour, public VeltoEngine::ScrollingPooledListBase::IOwner {
  ENGINE_TYPE(ListOwner, engine::Behaviour)

 public:
  int _pElementCount() const override { return count; }
  void InitialiseElementUI(engine::GameObject* elementUI, int elementIdx) override;
  void UninitialiseElementUI(engine::GameObject* elementUI, int elementIdx) override;

  int count = 0;
  // "+3" for an initialised view of element 3, "-3" for its clearing.
  std::vector<std::string> heard;
  int shown = 0;
};

}  // namespace list_test
