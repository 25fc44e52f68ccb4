#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "debug/assets/AssetInfo.h"

namespace VeltoEngine {

// A census of the assets in memory (textures, shaders, audio clips, meshes,
// materials), grouped into equal assets, with the counts of scene objects
// and of all objects; up to any number of numbered slots that keep one, and
// the difference between a kept census and the present state.
class AssetLogger {
 public:
  using Groups = std::vector<std::unique_ptr<AssetInfo>>;

  // One census (or, made by a difference, the changes). A value: nothing
  // changes it once made.
  class Snapshot {
   public:
    std::chrono::system_clock::time_point _timeStamp;
    Groups _textureInfos;
    Groups _shaderInfos;
    Groups _audioInfos;
    Groups _meshInfos;
    Groups _materialInfos;

    int _pTotalGameObjects() const { return _totalGameObjects; }
    int _pTotalAssets() const { return _totalAssets; }
    void SetTotals(int gameObjects, int assets) {
      _totalGameObjects = gameObjects;
      _totalAssets = assets;
    }

    // The report text: summary lines, then each kind's groups. In a
    // difference (asDiff) every count and total carries its change's sign
    // and colour tag.
    std::string ToString(bool asDiff) const;
    std::string ToString() const { return ToString(false); }

    static int64_t GetTotalAssets(const Groups& assetInfos);        // sum of the counts
    static int64_t GetTotalAssetsMemory(const Groups& assetInfos);  // sum of size x count

   private:
    int _totalGameObjects = 0;
    int _totalAssets = 0;
  };

  // A census of the present state.
  static std::shared_ptr<const Snapshot> CreateSnapshot();
  // Fills slot `index` with a census of the present state, adding empty
  // slots before it as needed. A negative index is refused with an error.
  static void SaveSnapshot(int index);
  // The snapshot in the slot; nullptr for a negative index, one past the
  // slots or an empty slot.
  static std::shared_ptr<const Snapshot> GetSavedSnapshot(int index);
  // The changes from the slot's snapshot to the present state; nullptr when
  // the slot holds none.
  static std::shared_ptr<const Snapshot> GetDiffWithSavedSnapshot(int savedSnapshotIndex);

  // The changes from the old groups to the new: each old group whose count
  // changed, with the change, then every new group that had no old match;
  // sorted.
  static Groups GetDifference(const Groups& assetInfosOld, const Groups& assetInfosNew);
  // Largest size x count first (audio: length x count); equal ones keep
  // their order.
  static void Sort(Groups& assetInfos);

  // Empties the slots (the engine's static reset).
  static void Reset();

 private:
  static std::vector<std::shared_ptr<const Snapshot>>& SavedSnapshots();
};

}  // namespace VeltoEngine
