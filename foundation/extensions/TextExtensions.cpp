/*
 * Turns colours and markup into text, searches strings without failing on missing input or bad
 * positions, and builds form post requests. The boolean search rests on the index search, and the
 * map form of the post is copied into a list of pairs for the other overload.
 */
#include "foundation/extensions/TextExtensions.h"

#include <cmath>

#include "engine/core/Application.h"
#include "engine/net/WebRequest.h"

namespace Extensions {

namespace {
std::string ChannelHex(float channel) {
  static constexpr char HEX[] = "0123456789ABCDEF";
  const float limited = std::isnan(channel) ? 0.0f : (channel < 0.0f ? 0.0f : (channel > 1.0f ? 1.0f : channel));
  // The cast drops the fraction: 0.5 gives 127.5, then 127, then "7F".
  const int value = static_cast<int>(limited * 255.0f);  // 0..255
  return {HEX[value >> 4], HEX[value & 0x0F]};
}

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
  // The search resumes after the inserted text, so a replacement is not scanned again. An empty
  // `from` would match everywhere, so callers must pass at least one character.
  for (size_t pos = text.find(from); pos != std::string::npos; pos = text.find(from, pos + to.size()))
    text.replace(pos, from.size(), to);
}
}  // namespace

std::string ToRGBHash(const engine::Color& color) {
  return "#" + ChannelHex(color.r) + ChannelHex(color.g) + ChannelHex(color.b);
}

std::string PrintFormatXML(std::string_view xml) {
  std::string text(xml);
  if (engine::Application::isEditor()) return text;
  ReplaceAll(text, "<", "&lt;");
  ReplaceAll(text, ">", "&gt;");
  return text;
}

int SafeIndexOf(std::optional<std::string_view> str, std::string_view otherStr, int startIndex) {
  if (!str || startIndex < 0) return -1;
  const auto start = static_cast<size_t>(startIndex);
  // The start is tested first because the unsigned subtraction would wrap if it lay past the end.
  // An empty otherStr is also not found at the very end.
  if (start >= str->size() || str->size() - start < otherStr.size()) return -1;
  const size_t found = str->find(otherStr, start);
  return found == std::string_view::npos ? -1 : static_cast<int>(found);
}

bool SafeContains(std::optional<std::string_view> str, std::string_view otherStr, int startIndex) {
  return str && SafeIndexOf(str, otherStr, startIndex) != -1;
}

std::shared_ptr<engine::WebRequest> HttpPost(const std::string& url,
                                             const std::vector<std::pair<std::string, std::string>>& post) {
  return engine::WebRequest::PostForm(url, post);
}

std::shared_ptr<engine::WebRequest> HttpPost(const std::string& url, const std::map<std::string, std::string>& post) {
  return HttpPost(url, std::vector<std::pair<std::string, std::string>>(post.begin(), post.end()));
}

}  // namespace Extensions
