/*
 * Writes JSON as short text and measures its nesting, in both cases with a vector of pending nodes
 * in place of the call stack. JsonExcerpt appends one token at a time until the text passes the
 * limit, then trims it. JsonNestingDepth visits nodes in no particular order and keeps the
 * greatest depth seen.
 */
#include "engine/content/JsonExcerpt.h"

#include <utility>
#include <vector>

namespace engine {

namespace {

using nlohmann::json;

// JSON text of a scalar; a long string is cut before it is written out.
std::string ScalarText(const json& value, size_t limit) {
  if (value.is_string()) {
    const std::string& text = value.get_ref<const std::string&>();
    // The cut may split a UTF-8 sequence; the replace handler substitutes the broken bytes where
    // dump would otherwise throw.
    if (text.size() > limit) return json(text.substr(0, limit)).dump(-1, ' ', false, json::error_handler_t::replace);
  }
  return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

// Cuts to `limit` bytes with "..." at the end, never inside a UTF-8 sequence.
void CutTo(std::string& text, size_t limit) {
  if (text.size() <= limit) return;
  // Leaves room for the dots: limit 60 cuts at byte 57 or a little earlier. A limit of 3 or less
  // leaves only the dots.
  size_t cut = limit > 3 ? limit - 3 : 0;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  text.resize(cut);
  text += "...";
}

}  // namespace

std::string JsonExcerpt(const json& value, size_t limit) {
  struct Open {
    const json* node;
    json::const_iterator next;
    bool first;
  };
  std::string out;
  std::vector<Open> open;
  auto start = [&](const json& v) {
    if (v.is_structured()) {
      out += v.is_object() ? '{' : '[';
      open.push_back({&v, v.cbegin(), true});
    } else {
      out += ScalarText(v, limit);
    }
  };
  start(value);
  // The last token may overshoot the limit, which CutTo then corrects.
  while (!open.empty() && out.size() <= limit) {
    Open& top = open.back();
    if (top.next == top.node->cend()) {
      out += top.node->is_object() ? '}' : ']';
      open.pop_back();
      continue;
    }
    if (!top.first) out += ',';
    top.first = false;
    if (top.node->is_object()) out += ScalarText(json(top.next.key()), limit) + ':';
    const json& child = *top.next;
    ++top.next;
    start(child);  // may move `top`; it is not used after this
  }
  CutTo(out, limit);
  return out;
}

int JsonNestingDepth(const json& value, int stopAfter) {
  int deepest = 0;
  std::vector<std::pair<const json*, int>> todo{{&value, 1}};
  while (!todo.empty()) {
    auto [node, depth] = todo.back();
    todo.pop_back();
    if (depth > deepest) deepest = depth;
    // With stopAfter 1, [[5]] returns 2 without visiting the 5, so a result above stopAfter means
    // only "too deep".
    if (deepest > stopAfter) return deepest;
    if (node->is_structured())
      for (const json& child : *node) todo.push_back({&child, depth + 1});
  }
  return deepest;
}

}  // namespace engine
