#pragma once

#include <optional>
#include <string>
#include <vector>

namespace VeltoEngine {

// One form field of a post; doEncrypt marks the fields the form scrambler
// obscures. An absent value is kept as absent (it posts as empty).
struct FormDataEntry {
  FormDataEntry(std::string key, std::optional<std::string> value, bool doEncrypt);

  std::string key;
  std::optional<std::string> value;
  bool doEncrypt = false;

  bool operator==(const FormDataEntry&) const = default;
};

using FormData = std::vector<FormDataEntry>;

}  // namespace VeltoEngine
