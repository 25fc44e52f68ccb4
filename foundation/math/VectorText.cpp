/*
 * Formats floats with std::to_chars and joins the pieces into the bracketed vector texts.
 */
#include "foundation/math/VectorText.h"

#include <charconv>

namespace VeltoEngine::VectorText {

std::string Number(float value) {
  char buffer[32];
  // to_chars writes no terminating zero, so result.ptr marks the end; the shortest form of a float
  // fits within 32 bytes.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

std::string Join(std::initializer_list<std::string_view> parts) {
  std::string text;
  for (std::string_view part : parts) text += part;
  return text;
}

std::string Of(const engine::Vector2& v) { return Join({"(", Number(v.x), ", ", Number(v.y), ")"}); }

std::string Of(const engine::Vector3& v) {
  return Join({"(", Number(v.x), ", ", Number(v.y), ", ", Number(v.z), ")"});
}

}  // namespace VeltoEngine::VectorText
