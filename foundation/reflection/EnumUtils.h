#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <type_traits>

#include "engine/reflect/TypeDesc.h"
#include "engine/text/AsciiText.h"

namespace VeltoEngine::EnumUtils {

namespace detail {
// A whole decimal number with an optional sign, blanks around it allowed.
inline std::optional<int64_t> ReadWholeNumber(std::string_view text) {
  text = engine::text::Trim(text, " ");
  if (text.empty()) return std::nullopt;
  bool negative = false;
  if (text.front() == '+' || text.front() == '-') {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty() || text.size() > 18) return std::nullopt;  // 18 digits cannot overflow int64
  int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return negative ? -value : value;
}
}  // namespace detail

// Parses a member of the registered enum T by its name (case-sensitive) or
// by a number in text. A number is accepted only when it is the value of a
// member, so outside text never yields a value the enum does not define.
// On failure `enumerator` is T's default and the result false.
template <typename T>
bool ToEnum(std::string_view input, T& enumerator) {
  static_assert(std::is_enum_v<T>, "ToEnum needs an enum type");
  const engine::TypeDesc& desc = engine::TypeDesc::Of<T>();
  const engine::EnumMember* member = desc.FindEnumMember(input);
  if (!member) {
    if (std::optional<int64_t> number = detail::ReadWholeNumber(input)) member = desc.FindEnumValue(*number);
  }
  if (!member) {
    enumerator = T{};
    return false;
  }
  enumerator = static_cast<T>(member->value);
  return true;
}

// True when `input` is the name of a member of T (a number is not a name).
template <typename T>
bool EnumHasValue(std::string_view input) {
  static_assert(std::is_enum_v<T>, "EnumHasValue needs an enum type");
  return engine::TypeDesc::Of<T>().FindEnumMember(input) != nullptr;
}

}  // namespace VeltoEngine::EnumUtils
