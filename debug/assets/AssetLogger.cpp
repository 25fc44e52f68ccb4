/*
 * Counts the loaded assets, keeps such counts in numbered slots and reports what changed since one
 * was taken. CreateSnapshot sorts the assets of each of five kinds into groups; SaveSnapshot
 * stores the result, and GetDiffWithSavedSnapshot pairs its groups with those of a fresh census. A
 * difference is a snapshot too, with changes in place of counts, so one ToString serves both and
 * the caller must pass asDiff to match. The slots are the state shared between calls, and the
 * engine's static reset empties them.
 */
#include "debug/assets/AssetLogger.h"

#include <algorithm>
#include <array>

#include "debug/assets/AssetReportText.h"
#include "engine/content/LoadedAssets.h"
#include "engine/core/Log.h"
#include "engine/core/StaticReset.h"

namespace VeltoEngine {

using engine::EAssetKind;
using engine::LoadedAssets;
using namespace AssetReportText;

namespace {

constexpr const char* LOG_TAG = "[AssetLogger] ";
const std::string DASHES = "----------------------------";

// TInfo must be the class for the given kind, since Init casts the asset unchecked. Each asset is
// tested against the groups found so far, so the cost grows with assets times groups. Three equal
// textures and one other give two groups, with counts 3 and 1.
template <typename TInfo>
AssetLogger::Groups GetAssetInfos(EAssetKind kind) {
  AssetLogger::Groups groups;
  for (const engine::Object* asset : LoadedAssets::OfKind(kind)) {
    auto it = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g->DoesAssetBelong(*asset); });
    if (it != groups.end()) {
      ++(*it)->_count;
      continue;
    }
    auto info = std::make_unique<TInfo>();
    info->Init(*asset);
    groups.push_back(std::move(info));
  }
  // Sorted only now, because the order depends on the final counts.
  AssetLogger::Sort(groups);
  return groups;
}

const AssetInfo* GetAssetInfoThatMatches(const AssetInfo& assetInfo, const AssetLogger::Groups& inList) {
  for (const auto& candidate : inList)
    if (candidate->Matches(assetInfo)) return candidate.get();
  return nullptr;
}

std::string SummaryLabel(const std::string& typeName) { return PadRight(typeName + ":", 12) + " "; }

std::string CountTotal(int64_t count, bool asDiff) {
  const size_t width = asDiff ? 6 : 5;
  return GetNumberString(count, nullptr, [width](const std::string& s) { return PadLeft(s, width); }, asDiff);
}

std::string MemoryTotal(int64_t bytes, bool asDiff) {
  return GetNumberString(bytes, [](int64_t n) { return MemSize(n); },
                         [](const std::string& s) { return PadLeft(s, 9); }, asDiff);
}

}  // namespace

int64_t AssetLogger::Snapshot::GetTotalAssets(const Groups& assetInfos) {
  int64_t total = 0;
  for (const auto& info : assetInfos) total += info->_count;
  return total;
}

int64_t AssetLogger::Snapshot::GetTotalAssetsMemory(const Groups& assetInfos) {
  int64_t total = 0;
  // The product is formed in 64 bits, as _memSize is. In a difference the counts may be negative:
  // -2 of 1,000 bytes and +1 of 500 give -1,500.
  for (const auto& info : assetInfos) total += info->_memSize * info->_count;
  return total;
}

std::string AssetLogger::Snapshot::ToString(bool asDiff) const {
  const std::array<std::pair<EAssetKind, const Groups*>, 5> kinds = {{{EAssetKind::TEXTURE, &_textureInfos},
                                                                      {EAssetKind::SHADER, &_shaderInfos},
                                                                      {EAssetKind::AUDIO_CLIP, &_audioInfos},
                                                                      {EAssetKind::MESH, &_meshInfos},
                                                                      {EAssetKind::MATERIAL, &_materialInfos}}};
  std::string out;
  for (const auto& [kind, groups] : kinds)
    out += SummaryLabel(LoadedAssets::KindName(kind)) + CountTotal(GetTotalAssets(*groups), asDiff) + " (" +
           MemoryTotal(GetTotalAssetsMemory(*groups), asDiff) + ")\n";
  out += SummaryLabel(LoadedAssets::SceneObjectTypeName()) + CountTotal(_totalGameObjects, asDiff) + "\n";
  // _totalAssets counts all objects, not just the five kinds above, so it need not equal the sum
  // of those lines.
  out += SummaryLabel("All") + CountTotal(_totalAssets, asDiff) + "\n";
  out += "\n";
  for (const auto& [kind, groups] : kinds) {
    out += DASHES + " " + LoadedAssets::KindName(kind) + " " + DASHES + "\n\n";
    for (const auto& info : *groups) out += info->ToString(asDiff) + "\n";
    out += "\n\n";
  }
  return out;
}

void AssetLogger::Sort(Groups& assetInfos) {
  // A strict "greater" on the products (doubles: no float rounding), so the
  // order is well defined for the sort; equal products keep their order.
  std::stable_sort(assetInfos.begin(), assetInfos.end(), [](const auto& a, const auto& b) {
    // In a difference a loss has a negative product, so growth comes first and the largest loss
    // last: -3 x 1,000 ranks below -1 x 500.
    return a->_pSizeForComparison() * a->_count > b->_pSizeForComparison() * b->_count;
  });
}

std::shared_ptr<const AssetLogger::Snapshot> AssetLogger::CreateSnapshot() {
  auto snapshot = std::make_shared<Snapshot>();
  snapshot->_timeStamp = std::chrono::system_clock::now();
  snapshot->_textureInfos = GetAssetInfos<AssetInfo_Texture>(EAssetKind::TEXTURE);
  snapshot->_shaderInfos = GetAssetInfos<AssetInfo_Shader>(EAssetKind::SHADER);
  snapshot->_audioInfos = GetAssetInfos<AssetInfo_AudioClip>(EAssetKind::AUDIO_CLIP);
  snapshot->_meshInfos = GetAssetInfos<AssetInfo_Mesh>(EAssetKind::MESH);
  snapshot->_materialInfos = GetAssetInfos<AssetInfo_Material>(EAssetKind::MATERIAL);
  snapshot->SetTotals(LoadedAssets::CountSceneObjects(), LoadedAssets::CountAll());
  return snapshot;
}

std::vector<std::shared_ptr<const AssetLogger::Snapshot>>& AssetLogger::SavedSnapshots() {
  // Built at the first call, so it exists whatever order static objects are set up in. Shared
  // ownership lets a caller keep a snapshot after its slot is refilled or cleared.
  static std::vector<std::shared_ptr<const Snapshot>> slots;
  return slots;
}

void AssetLogger::SaveSnapshot(int index) {
  if (index < 0) {
    engine::Log::Error(std::string(LOG_TAG) + "SaveSnapshot: refused the slot " + std::to_string(index) +
                       " (slots are numbered from 0)");
    return;
  }
  auto& slots = SavedSnapshots();
  // Grows but never shrinks: index 3 on an empty list makes four slots, with 0 to 2 null. Casting
  // before the + 1 keeps the largest int from overflowing.
  if (slots.size() < static_cast<size_t>(index) + 1) slots.resize(static_cast<size_t>(index) + 1);
  slots[static_cast<size_t>(index)] = CreateSnapshot();
}

std::shared_ptr<const AssetLogger::Snapshot> AssetLogger::GetSavedSnapshot(int index) {
  const auto& slots = SavedSnapshots();
  if (index < 0 || static_cast<size_t>(index) >= slots.size()) return nullptr;
  return slots[static_cast<size_t>(index)];
}

AssetLogger::Groups AssetLogger::GetDifference(const Groups& assetInfosOld, const Groups& assetInfosNew) {
  Groups out;
  for (const auto& old : assetInfosOld) {
    const AssetInfo* match = GetAssetInfoThatMatches(*old, assetInfosNew);
    // No match means the whole group is gone, so 5 assets become a change of -5; going from 5 to 3
    // gives -2.
    const int newCount = match ? match->_count : 0;
    if (newCount == old->_count) continue;
    auto change = old->GetClone();
    change->_count = newCount - old->_count;
    out.push_back(std::move(change));
  }
  // Matched groups were handled above; an unmatched one is wholly new, so its count is already the
  // change.
  for (const auto& fresh : assetInfosNew)
    if (!GetAssetInfoThatMatches(*fresh, assetInfosOld)) out.push_back(fresh->GetClone());
  Sort(out);
  return out;
}

std::shared_ptr<const AssetLogger::Snapshot> AssetLogger::GetDiffWithSavedSnapshot(int savedSnapshotIndex) {
  const std::shared_ptr<const Snapshot> saved = GetSavedSnapshot(savedSnapshotIndex);
  if (!saved) return nullptr;
  const std::shared_ptr<const Snapshot> present = CreateSnapshot();
  auto diff = std::make_shared<Snapshot>();
  diff->_timeStamp = std::chrono::system_clock::now();
  diff->_textureInfos = GetDifference(saved->_textureInfos, present->_textureInfos);
  diff->_shaderInfos = GetDifference(saved->_shaderInfos, present->_shaderInfos);
  diff->_audioInfos = GetDifference(saved->_audioInfos, present->_audioInfos);
  diff->_meshInfos = GetDifference(saved->_meshInfos, present->_meshInfos);
  diff->_materialInfos = GetDifference(saved->_materialInfos, present->_materialInfos);
  // New minus old, the same direction as GetDifference, so a positive total means growth.
  diff->SetTotals(present->_pTotalGameObjects() - saved->_pTotalGameObjects(),
                  present->_pTotalAssets() - saved->_pTotalAssets());
  return diff;
}

void AssetLogger::Reset() { SavedSnapshots().clear(); }

ENGINE_STATIC_RESET("AssetLogger", [] { AssetLogger::Reset(); });

}  // namespace VeltoEngine
