#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Math.h"
#include "foundation/collections/CollectionExtensions.h"

namespace engine {
class Texture2D;
}

// Small text helpers: identifier-safe text, byte sizes, wildcard matching,
// list intersection and display names for field names.
class Utils {
 public:
  static constexpr char DEFAULT_WILD_CARD_CHAR = '*';

  // The test behind MakeSafeIDStr: the characters of the pattern [a-zA-Z0-9_]
  // are kept, every other character becomes one "_".
  struct MakeSafeIDStrVars {
    static constexpr const char* INVALID_CHAR_PATTERN = "[^a-zA-Z0-9_]";
    static bool IsValidChar(char32_t c) {
      return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    }
  };

  // Every character other than a-z, A-Z, 0-9 and "_" replaced by one "_" (a
  // character of several UTF-8 bytes is one character; a byte that is not
  // valid UTF-8 is one character too), then cut to maxLength characters when
  // maxLength is 0 or more. An empty text comes back unchanged; a missing
  // text (std::nullopt) gives a missing text.
  static std::string MakeSafeIDStr(std::string_view unsafeIDStr, int maxLength = -1);
  static std::optional<std::string> MakeSafeIDStr(std::nullopt_t, int maxLength = -1);

  // The size in the largest unit below 1024 ("B", "KB", "MB", "GB", "TB"),
  // written with a number format such as "0.0" or "0.##" ('.' as the
  // decimal point whatever the locale), a blank and the unit padded on the
  // right to minSuffixLength characters.
  static std::string MemSizeToString(int64_t bytes, std::string_view numberFormat = "0.0", int minSuffixLength = 0);

  // The pattern split at every wildcard: (wildcards + 1) parts, empty ones
  // included; a missing pattern gives a missing list.
  static std::vector<std::string> GetWildcardPatternParts(std::string_view pattern,
                                                          char wildcard = DEFAULT_WILD_CARD_CHAR);
  static std::optional<std::vector<std::string>> GetWildcardPatternParts(std::nullopt_t,
                                                                         char wildcard = DEFAULT_WILD_CARD_CHAR);

  // The text begins with the first part, holds the middle parts in order
  // without overlapping, and ends with the last part after all of them. A
  // pattern without a wildcard matches only the text itself. Exact,
  // case-sensitive comparisons.
  static bool TextMatchesWildcardPattern(std::string_view text, const std::vector<std::string>& patternParts);
  static bool TextMatchesWildcardPattern(std::string_view text, std::string_view pattern,
                                         char wildcard = DEFAULT_WILD_CARD_CHAR);

  // The first element of listA that listB holds; false (and elemOut the
  // default value) when there is none or a list is missing.
  template <typename T>
  static bool TryGetCommonListElement(const std::vector<T>* listA, const std::vector<T>* listB, T& elemOut) {
    if (listA && listB) {
      for (const T& element : *listA) {
        if (CollectionExtensions::Contains(*listB, element)) {
          elemOut = element;
          return true;
        }
      }
    }
    elemOut = T{};
    return false;
  }

  // A new engine texture of width x height pixels, all of one colour,
  // marked for upload. Sizes outside 1..16384 are refused with an error
  // (nullptr).
  static engine::Texture2D* GetSolidTexture(const engine::Color& colour, int width = 1, int height = 1);

  // A field name as display words: "_myFieldName" gives "My Field Name".
  static std::string FormatLikeInspectorVariable(std::string_view fieldName);
};
