/*
 * Adds and looks up headers by a linear search of one list.
 */
#include "services/net/ResponseHeaders.h"

#include <strings.h>

namespace VeltoEngine {

bool ResponseHeaders::Add(std::string name, std::string value) {
  if (Contains(name)) return false;
  _entries.emplace_back(std::move(name), std::move(value));
  return true;
}

// The size check stops a prefix from matching. The pointer holds until the next Add or Clear.
const std::string* ResponseHeaders::Find(std::string_view name) const {
  for (const Entry& entry : _entries)
    if (entry.first.size() == name.size() && strncasecmp(entry.first.data(), name.data(), name.size()) == 0)
      return &entry.second;
  return nullptr;
}

}  // namespace VeltoEngine
