#include "persistence/savedata/ListTextEscaping.h"

namespace VeltoEngine::SaveData {

void AppendEscaped(std::string& out, std::string_view text, char separator) {
  for (char c : text) {
    if (c == separator || c == LIST_TEXT_ESCAPE) out.push_back(LIST_TEXT_ESCAPE);
    out.push_back(c);
  }
}

std::vector<std::string> SplitEscaped(std::string_view text, char separator) {
  std::vector<std::string> parts;
  if (text.empty()) return parts;
  std::string current;
  bool hasOpenPart = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    hasOpenPart = true;
    if (c == LIST_TEXT_ESCAPE && i + 1 < text.size()) {
      current.push_back(text[++i]);
    } else if (c == separator) {
      parts.push_back(std::move(current));
      current.clear();
      hasOpenPart = false;
    } else {
      current.push_back(c);
    }
  }
  if (hasOpenPart) parts.push_back(std::move(current));
  return parts;
}

size_t FindUnescaped(std::string_view text, char separator) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == LIST_TEXT_ESCAPE) {
      ++i;
    } else if (text[i] == separator) {
      return i;
    }
  }
  return std::string_view::npos;
}

std::string Unescape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == LIST_TEXT_ESCAPE && i + 1 < text.size()) ++i;
    out.push_back(text[i]);
  }
  return out;
}

}  // namespace VeltoEngine::SaveData
