#pragma once

#include <string>

namespace engine {

// The two folders the application knows: where it keeps its own data and
// where its packaged assets live.
class Paths {
 public:
  // The folder for data that outlives a run (preferences, saves, caches).
  // In order: the folder set with SetPersistentDataPath, the environment
  // variable WAREHOUSE_DATA_DIR, $XDG_DATA_HOME/warehouse-forklift, and
  // ~/.local/share/warehouse-forklift. Created when asked for.
  static std::string PersistentDataPath();
  static void SetPersistentDataPath(std::string path);

  // The packaged assets folder (the build's content folder unless set).
  static std::string ContentPath();
  static void SetContentPath(std::string path);

  static void ResetForTests();

  static constexpr const char* APPLICATION_FOLDER = "warehouse-forklift";
  static constexpr const char* DATA_DIR_VARIABLE = "WAREHOUSE_DATA_DIR";
};

}  // namespace engine
