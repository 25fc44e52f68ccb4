#pragma once

#include <charconv>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/math/Math.h"

namespace engine {
class WebRequest;
}

// The text part of the utility set Extensions.
namespace Extensions {

namespace detail {
template <typename T>
concept Streamable = requires(std::ostream& out, const T& value) { out << value; };

// The text form of a value: texts as they are, booleans as "True"/"False",
// numbers in their shortest round-trip form with '.' as the decimal point,
// pointers as their target (or "null"), other types through operator<<
// in the classic locale.
template <typename T>
std::string ToText(const T& value) {
  if constexpr (std::is_convertible_v<const T&, std::string_view>) {
    return std::string(std::string_view(value));
  } else if constexpr (std::is_same_v<T, bool>) {
    return value ? "True" : "False";
  } else if constexpr (std::is_arithmetic_v<T>) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
  } else if constexpr (std::is_pointer_v<T>) {
    return value ? ToText(*value) : std::string("null");
  } else {
    static_assert(Streamable<T>, "StringJoin needs elements with a text form");
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << value;
    return out.str();
  }
}
}  // namespace detail

// The elements' text forms with the separator between neighbours; "NULL"
// for a missing array.
template <typename T>
std::string StringJoin(const std::vector<T>& list, std::string_view separator) {
  std::string out;
  for (size_t i = 0; i < list.size(); ++i) {
    if (i > 0) out.append(separator);
    out.append(detail::ToText(list[i]));
  }
  return out;
}
template <typename T>
std::string StringJoin(const std::vector<T>* array, std::string_view separator) {
  return array ? StringJoin(*array, separator) : std::string("NULL");
}

// "#" + red, green and blue as two upper-case hexadecimal digits each (the
// channel times 255, cut toward zero); alpha is ignored. Channels are first
// limited to 0..1 (not a number counts as 0), so the code is always a colour.
std::string ToRGBHash(const engine::Color& color);

// Inside the editor the text unchanged; otherwise "<" as "&lt;", then ">" as "&gt;".
std::string PrintFormatXML(std::string_view xml);

// The position of the first otherStr at or after startIndex; -1 for a
// missing str, a startIndex outside it, or too little text left.
int SafeIndexOf(std::optional<std::string_view> str, std::string_view otherStr, int startIndex);
bool SafeContains(std::optional<std::string_view> str, std::string_view otherStr, int startIndex);

// The engine request that would post the pairs as a web form to url, in the
// map's order; it is not sent.
std::shared_ptr<engine::WebRequest> HttpPost(const std::string& url, const std::map<std::string, std::string>& post);
std::shared_ptr<engine::WebRequest> HttpPost(const std::string& url,
                                             const std::vector<std::pair<std::string, std::string>>& post);

}  // namespace Extensions
