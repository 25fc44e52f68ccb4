#pragma once

// Text forms of numbers and vectors for debug output: shortest round-trip
// numbers with '.' as the decimal point, vectors as "(x, y, z)".

#include <initializer_list>
#include <string>
#include <string_view>

#include "engine/math/Math.h"

namespace VeltoEngine::VectorText {

std::string Number(float value);
// The parts one after another (built by appending, so no temporaries).
std::string Join(std::initializer_list<std::string_view> parts);
std::string Of(const engine::Vector2& v);
std::string Of(const engine::Vector3& v);

}  // namespace VeltoEngine::VectorText
