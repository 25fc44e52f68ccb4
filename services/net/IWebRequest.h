#pragma once

#include <functional>
#include <string>

namespace VeltoEngine {

// Anything the web request queue can start: it sends itself and calls every
// result action once when it ends, whether it succeeded or failed.
class IWebRequest {
 public:
  using DOnResult = std::function<void()>;

  virtual ~IWebRequest() = default;
  // Starts the request; it may end within this call or in a later frame.
  virtual void Send() = 0;
  virtual void AddOnResult(DOnResult onResult) = 0;
  virtual void RemoveOnResult(const DOnResult& onResult) = 0;
  // The name the queue gives the request's action.
  virtual std::string ToString() const = 0;
};

}  // namespace VeltoEngine
