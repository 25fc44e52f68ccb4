// Any markup to the rich-text parser: runs whose texts come from the markup
// (tags only ever taken out), links that exist, and colour values that read
// or not without failing.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/ui/RichText.h"
#include "tests/fuzz/FuzzSupport.h"

using fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view markup(reinterpret_cast<const char*>(data), size);
  const engine::ui::RichText text = engine::ui::ParseRichText(markup);
  Check(text.PlainText().size() <= markup.size());
  Check(engine::ui::StripRichText(markup) == text.PlainText());
  for (const engine::ui::RichTextRun& run : text.runs) {
    Check(run.link >= -1 && run.link < static_cast<int>(text.links.size()));
    if (run.size) Check(*run.size == *run.size);  // never NaN
  }
  engine::ui::ParseColorValue(markup.substr(0, 16));
  return 0;
}
