/*
 * Turns each load error into one log line and a count, which makes ok() false from then on.
 */
#include "engine/content/LoadReport.h"

#include "engine/core/Log.h"

namespace engine {

void LoadReport::Error(std::string_view where, std::string_view message) {
  ++_errors;
  std::string text = "[Content] " + _file + ": ";
  if (!where.empty()) {
    text += where;
    text += ": ";
  }
  text += message;
  Log::Error(text);
}

}  // namespace engine
