/*
 * Layers date-times over a backend's string entries, so a backend needs only GetString and
 * SetString to hold them.
 */
#include "persistence/savedata/SaveDataBackendExtensions.h"

#include "persistence/serialization/InvariantFormat.h"

namespace VeltoEngine {

DateTime SaveDataBackendExtensions::GetDateTime(ISaveDataBackend& backend, const std::string& key,
                                                const DateTime& defaultValue) {
  // A missing key, an empty text and a text that does not parse all end in defaultValue, so a
  // caller cannot tell them apart.
  const std::optional<std::string> text = backend.GetString(key, std::nullopt);
  if (!text || text->empty()) return defaultValue;
  return InvariantFormat::ParseDateTime(*text).value_or(defaultValue);
}

void SaveDataBackendExtensions::SetDateTime(ISaveDataBackend& backend, const std::string& key,
                                            const DateTime& value) {
  backend.SetString(key, InvariantFormat::FormatDateTime(value));
}

void SaveDataBackendExtensions::SetDate(ISaveDataBackend& backend, const std::string& key, const DateTime& value) {
  backend.SetString(key, InvariantFormat::FormatDate(value));
}

}  // namespace VeltoEngine
