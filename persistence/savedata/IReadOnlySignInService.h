#pragma once

#include <optional>
#include <string>

#include "engine/core/Event.h"

namespace VeltoEngine {

// What other parts may know of a sign-in service: who is signed in, and when
// that changes; they cannot sign in or out through it. Declared here so
// that the save data can hold one; the online services implement it.
class IReadOnlySignInService {
 public:
  using Handler = engine::Delegate<void()>;
  virtual ~IReadOnlySignInService() = default;
  virtual std::string _pServiceName() = 0;
  virtual bool _pIsSignedIn() = 0;
  virtual std::optional<std::string> _pUserId() = 0;
  virtual void AddOnSignInStateChanged(const Handler& handler) = 0;
  virtual void RemoveOnSignInStateChanged(const Handler& handler) = 0;
};

}  // namespace VeltoEngine
