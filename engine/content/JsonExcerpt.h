#pragma once

#include <cstddef>
#include <string>

#include <nlohmann/json.hpp>

namespace engine {

// How a content value is quoted in an error: its JSON text, cut to about
// `limit` characters. Built without recursion, so that a value nested
// thousands of levels deep, or a string of megabytes, costs no more than
// the excerpt itself.
std::string JsonExcerpt(const nlohmann::json& value, size_t limit = 60);

// The nesting depth of `value` (a scalar is 1, [1] is 2), counted without
// recursion; stops counting once it passes `stopAfter`.
int JsonNestingDepth(const nlohmann::json& value, int stopAfter);

}  // namespace engine
