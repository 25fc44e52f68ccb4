#pragma once

#include <string>
#include <string_view>
#include <type_traits>

#include "debug/menu/VeltoDebugMenu.h"

// The lines of the debug pages' texts: label, value and the page line
// break. Truth values read "True" or "False", numbers are decimal.
namespace DebugText {

inline std::string Value(bool value) { return value ? "True" : "False"; }
inline std::string Value(std::string_view value) { return std::string(value); }
inline std::string Value(const char* value) { return value ? std::string(value) : std::string(); }
template <typename T, typename = std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>>
std::string Value(T value) {
  return std::to_string(value);
}

template <typename T>
std::string Line(std::string_view label, const T& value) {
  return std::string(label) + Value(value) + VeltoDebugMenu::NEW_LINE;
}

}  // namespace DebugText
