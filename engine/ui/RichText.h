#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Math.h"

namespace engine::ui {

// A stretch of text with one style.
struct RichTextRun {
  std::string text;
  std::optional<Color> color;  // none: the label's own colour
  bool bold = false;
  bool italic = false;
  std::optional<float> size;   // none: the label's font size
  int link = -1;               // index into RichText::links, -1 outside links
  bool operator==(const RichTextRun&) const = default;
};

struct RichText {
  std::vector<RichTextRun> runs;
  std::vector<std::string> links;  // link ids in order of appearance
  std::string PlainText() const;
};

// Splits markup into styled runs. Understood tags: <b>, <i>,
// <color=VALUE>, <size=N>, <link=ID> (values may be quoted), each closed
// by its </name> in proper nesting. A tag that is unknown, malformed, has a
// bad value, or is not matched by its partner stays in the text as typed.
// Colours: #RGB, #RGBA, #RRGGBB, #RRGGBBAA, or a colour name.
RichText ParseRichText(std::string_view markup);

// The text as it reads without markup (the runs' texts joined).
std::string StripRichText(std::string_view markup);

// A colour value of a <color> tag; none when it is not one.
std::optional<Color> ParseColorValue(std::string_view value);

}  // namespace engine::ui
