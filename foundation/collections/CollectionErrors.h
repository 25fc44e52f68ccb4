#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace VeltoEngine {

// An absent object where one is required ("list is null").
class NullReferenceError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

// An argument outside the values allowed; names the parameter and the value.
class ArgumentOutOfRangeError : public std::out_of_range {
 public:
  ArgumentOutOfRangeError(std::string paramName, int64_t actualValue, const std::string& message)
      : std::out_of_range(message + " (Parameter '" + paramName + "', actual value " + std::to_string(actualValue) +
                          ")"),
        _paramName(std::move(paramName)),
        _actualValue(actualValue) {}

  const std::string& ParamName() const { return _paramName; }
  int64_t ActualValue() const { return _actualValue; }

 private:
  std::string _paramName;
  int64_t _actualValue;
};

// An operation the object does not offer (changing a read-only view).
class NotImplementedError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

}  // namespace VeltoEngine
