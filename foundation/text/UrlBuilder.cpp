/*
 * Assembles a URL in one string while _lastPart records how far it has got. Each append checks
 * that marker through Require before touching the string, then moves it on; the marker also picks
 * the query separator. A URL taken in whole gets its marker from GetLastPart, which looks at
 * punctuation alone. Only Reset or SetUrl leads back to an earlier part.
 */
#include "foundation/text/UrlBuilder.h"

#include "engine/net/WebRequest.h"

namespace VeltoEngine {

const char* UrlBuilder::EPartName(EPart part) {
  switch (part) {
    case EPart::NULL_: return "NULL";
    case EPart::SCHEME: return "SCHEME";
    case EPart::AUTH: return "AUTH";
    case EPart::PATH: return "PATH";
    case EPart::QUERY: return "QUERY";
  }
  return "UNKNOWN";
}

UrlBuilder::UrlBuilder(std::string_view url) { SetUrl(url); }

UrlBuilder& UrlBuilder::Reset() {
  _sb.clear();
  _lastPart = EPart::NULL_;
  return *this;
}

UrlBuilder& UrlBuilder::SetUrl(std::string_view url) {
  const EPart last = GetLastPart(url);  // may fail; nothing changed yet
  Reset();
  _sb.append(url);
  _lastPart = last;
  return *this;
}

// The caller evaluates the condition; throwing here, ahead of any append, is what leaves the
// builder unchanged.
void UrlBuilder::Require(bool allowed) const {
  if (!allowed) throw std::logic_error(std::string("Invalid call. _lastPart = ") + EPartName(_lastPart));
}

UrlBuilder& UrlBuilder::AppendScheme(std::string_view scheme) {
  Require(_lastPart == EPart::NULL_);
  _sb.append(scheme).append(":");
  _lastPart = EPart::SCHEME;
  return *this;
}

UrlBuilder& UrlBuilder::AppendAuthority(std::string_view host, std::string_view user, int port) {
  Require(_lastPart == EPart::SCHEME);
  // Host and user go in as given, without escaping: "host", "user" and 80 add "//user@host:80".
  _sb.append("//");
  if (!user.empty()) _sb.append(user).append("@");
  _sb.append(host);
  // Port 0 is written as well; a negative port leaves out the colon too.
  if (port >= 0) _sb.append(":").append(std::to_string(port));
  _lastPart = EPart::AUTH;
  return *this;
}

UrlBuilder& UrlBuilder::AppendPath(std::string_view path) {
  Require(_lastPart == EPart::SCHEME || _lastPart == EPart::AUTH || _lastPart == EPart::PATH);
  if (path.empty()) throw std::logic_error("Invalid call. AppendPath: the path is empty");
  // Only the start of the new path is looked at: "a" and then "/b" give "/a/b".
  if (path.front() != '/') _sb.append("/");
  _sb.append(path);
  _lastPart = EPart::PATH;
  return *this;
}

UrlBuilder& UrlBuilder::AppendQuery(std::string_view key, std::string_view value, bool doUrlEncode) {
  Require(_lastPart == EPart::PATH || _lastPart == EPart::QUERY);
  // Reads the marker before it is updated below: the first pair after a path gets "?", later ones
  // "&".
  _sb.append(_lastPart == EPart::PATH ? "?" : "&");
  _sb.append(doUrlEncode ? UrlEncode(key) : std::string(key));
  _sb.append("=");
  _sb.append(doUrlEncode ? UrlEncode(value) : std::string(value));
  _lastPart = EPart::QUERY;
  return *this;
}

std::string UrlBuilder::UrlEncode(std::string_view str) { return engine::WebRequest::EscapeFormValue(std::string(str)); }

UrlBuilder::EPart UrlBuilder::GetLastPart(std::string_view url) {
  if (url.find('?') != std::string_view::npos) return EPart::QUERY;
  const size_t slash = url.rfind('/');
  if (slash == std::string_view::npos) return url.find(':') != std::string_view::npos ? EPart::SCHEME : EPart::NULL_;
  // Also protects the index below, which would wrap around for a slash at position 0.
  if (slash < 2) throw std::invalid_argument("Invalid slash placement: " + std::to_string(slash));
  return url[slash - 1] == '/' ? EPart::AUTH : EPart::PATH;
}

}  // namespace VeltoEngine
