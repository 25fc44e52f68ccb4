#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace VeltoEngine {

// Builds a URL part by part: scheme, authority, path, query, in that order
// (a path may follow the scheme directly; paths and queries may repeat).
// Each append returns the builder, so calls chain. A call out of order fails
// with std::logic_error "Invalid call. _lastPart = " + the current part and
// changes nothing.
class UrlBuilder {
 public:
  enum class EPart { NULL_ = 0, SCHEME = 1, AUTH = 2, PATH = 3, QUERY = 4 };
  // "NULL", "SCHEME", "AUTH", "PATH" or "QUERY".
  static const char* EPartName(EPart part);

  UrlBuilder() = default;
  // Continues after the last part the URL holds (see GetLastPart).
  explicit UrlBuilder(std::string_view url);

  UrlBuilder& Reset();
  // Starts again from a URL; fails like GetLastPart and then keeps its state.
  UrlBuilder& SetUrl(std::string_view url);
  // scheme + ":"; only at the start.
  UrlBuilder& AppendScheme(std::string_view scheme);
  // "//" + user "@" (when given) + host + ":" port (when 0 or more); only after the scheme.
  UrlBuilder& AppendAuthority(std::string_view host, std::string_view user = {}, int port = -1);
  // "/" (unless the path begins with one) + path; after the scheme, the
  // authority or a path. An empty path is refused like a call out of order.
  UrlBuilder& AppendPath(std::string_view path);
  // "?" or "&", then key "=" value, each escaped when doUrlEncode; after a
  // path or a query.
  UrlBuilder& AppendQuery(std::string_view key, std::string_view value, bool doUrlEncode = true);

  // The engine's URL escaping (form style: a blank as "+", other reserved
  // bytes as %XX).
  static std::string UrlEncode(std::string_view str);
  // QUERY when the URL holds "?"; else with no "/" at all SCHEME when it
  // holds ":" and NULL otherwise; else AUTH when the last "/" (at position 2
  // or later) follows another "/", PATH otherwise. A last "/" at position 0
  // or 1 fails with std::invalid_argument "Invalid slash placement: " + the position.
  static EPart GetLastPart(std::string_view url);

  std::string ToString() const { return _sb; }
  EPart LastPart() const { return _lastPart; }

 private:
  void Require(bool allowed) const;

  std::string _sb;
  EPart _lastPart = EPart::NULL_;
};

}  // namespace VeltoEngine
