#pragma once

#include <string>

#include "persistence/savedata/ISaveDataBackend.h"
#include "persistence/time/DateTime.h"

namespace VeltoEngine {

// Date-time reads and writes over any backend's text operations, in the
// stored form "MM/dd/yyyy HH:mm:ss" (whole seconds, no zone).
class SaveDataBackendExtensions {
 public:
  static DateTime GetDateTime(ISaveDataBackend& backend, const std::string& key, const DateTime& defaultValue);
  static void SetDateTime(ISaveDataBackend& backend, const std::string& key, const DateTime& value);
  static void SetDate(ISaveDataBackend& backend, const std::string& key, const DateTime& value);
};

}  // namespace VeltoEngine
