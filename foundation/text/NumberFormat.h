#pragma once

#include <string>
#include <string_view>

namespace VeltoEngine {

// Writes a number with a numeric format pattern of digit placeholders: '0'
// always writes a digit, '#' writes one only when needed, '.' marks the
// decimal point (always '.', whatever the locale) and ',' before it asks for
// thousands separators. "0.0" gives one decimal, "0.##" up to two. Halves
// round away from zero. Any other pattern is written as "0.0"; a value that
// is not finite is written as "NaN", "Infinity" or "-Infinity".
std::string FormatNumber(double value, std::string_view pattern);

}  // namespace VeltoEngine
