#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Event.h"

namespace engine {

// One quality level: its name and what it changes.
struct QualityLevel {
  std::string name;
  int antiAliasing = 0;      // multisample count for off-screen targets (0: none)
  int vSyncCount = 1;        // 0: no wait for the display, 1: every refresh
  int textureLimit = 0;      // mip levels dropped from textures (0: full size)
  float shadowDistance = 0;  // kept for content; the renderer draws no shadows
  float lodBias = 1;
  bool ambientOcclusion = true;  // the camera's ambient-occlusion effect draws
};

// The table of quality levels and the current one.
class QualitySettings {
 public:
  static std::vector<std::string> names();
  static const std::vector<QualityLevel>& levels();
  static int GetQualityLevel();
  static const QualityLevel& current();
  // Switches level; an index outside the table is refused with a warning.
  // `applyExpensiveChanges` also applies the changes that need new GPU
  // resources (anti-aliasing of off-screen targets); the others apply always.
  static void SetQualityLevel(int index, bool applyExpensiveChanges = true);
  // Index of a level by name, or -1.
  static int IndexOf(const std::string& name);

  // Replaces the table; `defaultIndex` becomes current (clamped).
  static void SetLevels(std::vector<QualityLevel> levels, int defaultIndex);
  // Reads {"levels": [{"name": ..., "antiAliasing": ..., "vSyncCount": ..., "ambientOcclusion": ...}],
  // "default": i}.
  // On a missing or malformed file: an error naming the file, the table stays.
  static bool LoadFromFile(const std::string& path);

  // Raised after a switch with the new index.
  static Event<int>& levelChanged();
  // The window applies vSyncCount through this (none when headless).
  static void SetApplyHandler(std::function<void(const QualityLevel&, bool expensive)> handler);

  static void Reset();
};

}  // namespace engine
