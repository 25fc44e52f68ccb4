/*
 * Clones templates into records, one per copy, and lends the copies out through an object pool
 * that tracks which are free. Initialize makes the records, indexes them by instance ID and feeds
 * them to that pool; until then allocation is refused. AllocateFromPool takes a free record or
 * applies the failure policy, then places the copy and tells its components, while ReturnToPool
 * finds the record by ID and puts the copy back in its free state. The record list, the ID index
 * and the pool's size must change together, both when the pool grows and when a destroyed copy is
 * dropped.
 */
#include "shell/pools/PrefabPool.h"

#include <algorithm>

#include "engine/content/Instantiate.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "foundation/extensions/SceneExtensions.h"

ENGINE_REGISTER_ENUM(PrefabPool::EInstantiateFailedPolicy,
                     {{"FAIL", 0}, {"USE_OLDEST", 1}, {"GROW_BY_ONE", 2}, {"GROW_BY_ORIG", 3}, {"GROW_DOUBLE", 4}});

ENGINE_REGISTER_STRUCT(PrefabPool::PrefabInfo) {
  t.Field("_prefab", &PrefabPool::PrefabInfo::_prefab);
  t.Field("_count", &PrefabPool::PrefabInfo::_count);
}

ENGINE_REGISTER_TYPE(PrefabPool) {
  t.Field("_initType", &PrefabPool::_initType);
  t.Field("_prefabs", &PrefabPool::_prefabs);
  t.Field("_instanceName", &PrefabPool::_instanceName);
  t.Field("_isShuffleInstances", &PrefabPool::_isShuffleInstances);
  t.Field("_isCreateOffline", &PrefabPool::_isCreateOffline);
  t.Field("_isEnableDefaultInstanceStateSetting", &PrefabPool::_isEnableDefaultInstanceStateSetting);
  t.Field("_instanceContainerOverride", &PrefabPool::_instanceContainerOverride);
  t.Field("_onInstantiateFailed", &PrefabPool::_onInstantiateFailed);
  t.Field("_isGrowOk", &PrefabPool::_isGrowOk);
  t.Field("_isTrackUsage", &PrefabPool::_isTrackUsage);
}

namespace {

std::string NameOf(const engine::GameObject* object) { return engine::IsPresent(object) ? object->GetName() : ""; }

}  // namespace

std::string PrefabPool::_pLogTag() const {
  return "[PrefabPool:" + (gameObject() ? gameObject()->GetName() : std::string()) + "] ";
}

bool PrefabPool::_pCanGrow() const {
  return _onInstantiateFailed == EInstantiateFailedPolicy::GROW_BY_ONE ||
         _onInstantiateFailed == EInstantiateFailedPolicy::GROW_BY_ORIG ||
         _onInstantiateFailed == EInstantiateFailedPolicy::GROW_DOUBLE;
}

engine::Transform* PrefabPool::_pInstanceContainerTransform() const {
  if (engine::Transform* container = _instanceContainerOverride.Get()) return container;
  return transform();
}

std::vector<engine::GameObject*> PrefabPool::Instances() const {
  std::vector<engine::GameObject*> out;
  // There is one entry per record, so a copy destroyed elsewhere still takes up a place here until
  // its record is dropped.
  for (const auto& data : _instanceDatas) out.push_back(data->_instance.Get());
  return out;
}

void PrefabPool::Awake() {
  if (_initType == VeltoEngine::EInitializeType::AWAKE) Initialize();
}

void PrefabPool::Start() {
  if (_initType == VeltoEngine::EInitializeType::START) Initialize();
}

// Does nothing for AWAKE and START pools, which call Initialize at their own moment.
void PrefabPool::SafeInitialize() {
  if (_initType == VeltoEngine::EInitializeType::MANUAL) Initialize();
}

void PrefabPool::Initialize() {
  if (_isInitialized) return;
  // Copies made offline were stored with the scene and are taken as they are.
  if (!_isCreateOffline) MakeInstances();

  // Fixed from here on, whatever grows or is dropped later: GROW_BY_ORIG adds this many copies,
  // and the growth cursor wraps at it.
  _origInstanceCount = static_cast<int>(_instanceDatas.size());
  _growCloneInstanceIdx = 0;
  // AddInstance skips the index while it does not exist, so the copies made so far are entered
  // here.
  _instanceDataDict.emplace();
  for (const auto& data : _instanceDatas) (*_instanceDataDict)[data->_instanceId] = data.get();

  // The object pool draws its records through this index, so it must stand at 0 before the pool is
  // built.
  _poolFeedIndex = 0;
  _instancePool = std::make_unique<VeltoEngine::ObjectPool<InstancePtr>>(
      _origInstanceCount, [this] { return _instanceDatas[_poolFeedIndex++].get(); });
  if (_isTrackUsage) _usageData = UsageData{_instancePool->FreeCount(), 0};
  _isInitialized = true;
}

void PrefabPool::MakeInstances() {
  // Only the records are forgotten here; copies from an earlier run are not destroyed.
  _instanceDatas.clear();
  for (const PrefabInfo& info : _prefabs) {
    engine::GameObject* prefab = info._prefab.Get();
    if (!prefab) continue;
    for (int i = 0; i < info._count; ++i) {
      std::unique_ptr<InstanceData> data = MakeInstance(prefab, true);
      if (!data) {
        engine::Log::Warning(_pLogTag() + "Failed to instantiate instance from source '" + prefab->GetName() + "'");
        break;
      }
      AddInstance(std::move(data));
    }
  }
  // Must come before Initialize feeds the records to the object pool, or the lending order would
  // not be shuffled.
  if (_isShuffleInstances) ShuffleInstances();
}

std::unique_ptr<PrefabPool::InstanceData> PrefabPool::MakeInstance(engine::GameObject* source, bool sourceIsTemplate) {
  // The copy is born inactive, so that it wakes only when it is lent.
  const bool deactivated = sourceIsTemplate && source->activeSelf();
  if (deactivated) source->SetActive(false);
  auto* copy = engine::Instantiate(source, _pInstanceContainerTransform(), false);
  // Only a template that was active is switched back on; an inactive one, or a copy used as the
  // source, was not touched.
  if (deactivated && engine::IsPresent(source)) source->SetActive(true);
  if (!engine::IsPresent(copy)) return nullptr;

  auto data = std::make_unique<InstanceData>();
  data->_instance = copy;
  data->_instanceId = copy->GetInstanceID();
  if (sourceIsTemplate) data->_prefab = source;
  if (!_instanceName.empty()) copy->SetName(_instanceName);
  // Raised before the callback components are gathered, so those a listener adds to the copy are
  // found too.
  _OnInstanceCreated.Raise(copy);

  for (engine::Component* component : copy->GetComponentsInChildren<engine::Component>(true))
    if (dynamic_cast<IPoolCallbacks*>(component)) data->_callbackComponents.emplace_back(component);
  for (IPoolCallbacks* callbacks : Callbacks(*data)) callbacks->OnInstantiated(this);
  // A callback may have destroyed the copy. Its record is still returned, and AllocateOne drops it
  // when it comes up for lending.
  if (engine::IsPresent(copy)) SetFreeState(*data);
  return data;
}

std::vector<PrefabPool::IPoolCallbacks*> PrefabPool::Callbacks(const InstanceData& data) {
  std::vector<IPoolCallbacks*> out;
  for (auto it = data._callbackComponents.rbegin(); it != data._callbackComponents.rend(); ++it)
    if (engine::Component* component = it->Get())
      if (auto* callbacks = dynamic_cast<IPoolCallbacks*>(component)) out.push_back(callbacks);
  return out;
}

void PrefabPool::AddInstance(std::unique_ptr<InstanceData> data) {
  // The ID is read here, before the next line moves the record away.
  if (_instanceDataDict) (*_instanceDataDict)[data->_instanceId] = data.get();
  _instanceDatas.push_back(std::move(data));
}

void PrefabPool::SetAllocatedState(InstanceData& data) {
  engine::GameObject* copy = data._instance.Get();
  if (_isEnableDefaultInstanceStateSetting) copy->SetActive(true);
  _OnSetInstanceStateAllocated.Raise(copy);
}

void PrefabPool::SetFreeState(InstanceData& data) {
  engine::GameObject* copy = data._instance.Get();
  // With the default setting off, activation, parent and position are left alone, and listeners of
  // the event decide what a free copy looks like.
  if (_isEnableDefaultInstanceStateSetting) {
    copy->SetActive(false);
    copy->transform()->SetParent(_pInstanceContainerTransform(), false);
    copy->transform()->SetLocalPosition(engine::Vector3{0, 0, 0});
  }
  _OnSetInstanceStateFree.Raise(copy);
}

PrefabPool::InstancePtr PrefabPool::AllocateOne() {
  // Each round either lends a live copy, finds nothing free, or drops a dead record and so shrinks
  // the pool, which is why the loop ends.
  for (;;) {
    InstancePtr data = _instancePool->Allocate();
    if (!data) return nullptr;
    // A copy destroyed by others is never lent again.
    if (engine::IsPresent(data->_instance.Get())) {
      // Measured after the copy is taken: a pool of 3 with 2 lent at its busiest records a minimum
      // of 1.
      if (_usageData) _usageData->_minFreeCount = std::min(_usageData->_minFreeCount, _instancePool->FreeCount());
      SetAllocatedState(*data);
      return data;
    }
    DropInstance(data);
  }
}

// Takes a lent copy out of the pool for good: freed to the tail of the free
// list, which a shrink by one then removes.
void PrefabPool::DropInstance(InstanceData* data) {
  _instancePool->Free(data);
  _instancePool->Size(_instancePool->Size() - 1);
  // Needs the record's ID, so it must come before the erase below, which frees the record.
  if (_instanceDataDict) _instanceDataDict->erase(data->_instanceId);
  auto it = std::find_if(_instanceDatas.begin(), _instanceDatas.end(),
                         [data](const std::unique_ptr<InstanceData>& d) { return d.get() == data; });
  if (it != _instanceDatas.end()) {
    const int index = static_cast<int>(it - _instanceDatas.begin());
    // Keeps the cursor on the same record: with the cursor at 2 and record 0 dropped, the record
    // it pointed to is now at 1.
    if (index < _growCloneInstanceIdx) --_growCloneInstanceIdx;
    _instanceDatas.erase(it);
  }
  // Points just past the last record, where the next one added by growth will stand.
  _poolFeedIndex = _instanceDatas.size();
}

// Adds copies by the policy's count and reports whether all were made. After a set-up of A, A, B,
// doubling adds A, A, B again, while GROW_BY_ONE adds one of them per call in the same order. An
// empty pool has nothing to clone from and cannot grow.
bool PrefabPool::Grow() {
  int count = 0;
  switch (_onInstantiateFailed) {
    case EInstantiateFailedPolicy::GROW_BY_ONE: count = 1; break;
    case EInstantiateFailedPolicy::GROW_BY_ORIG: count = _origInstanceCount; break;
    case EInstantiateFailedPolicy::GROW_DOUBLE: count = static_cast<int>(_instanceDatas.size()); break;
    default: break;
  }
  if (count <= 0 || _instanceDatas.empty()) return false;

  int made = 0;
  bool failed = false;
  for (; made < count; ++made) {
    // Dropped records can leave the list shorter than the original count, so the cursor is checked
    // against the real size too.
    if (_growCloneInstanceIdx >= static_cast<int>(_instanceDatas.size())) _growCloneInstanceIdx = 0;
    const InstanceData& entry = *_instanceDatas[static_cast<size_t>(_growCloneInstanceIdx)];
    engine::GameObject* prefab = entry._prefab.Get();
    // When the template is gone, the existing copy serves as the source, and the new record then
    // has no template.
    engine::GameObject* source = prefab ? prefab : entry._instance.Get();
    std::unique_ptr<InstanceData> data = source ? MakeInstance(source, prefab != nullptr) : nullptr;
    if (!data) {
      engine::Log::Warning(_pLogTag() + "Failed to instantiate source '" + NameOf(source) + "'");
      failed = true;
      break;
    }
    // Records must be in the list before the object pool is enlarged below, since the pool reads
    // them from there.
    AddInstance(std::move(data));
    ++_growCloneInstanceIdx;
    // Growth repeats the set-up's mix of templates in the set-up's order.
    if (_growCloneInstanceIdx >= _origInstanceCount) _growCloneInstanceIdx = 0;
  }
  // The copies made join the free list, also when growth stopped early.
  _instancePool->Size(_instancePool->Size() + made);
  // Growth that stopped early counts as failed: the caller does not try again for this request,
  // though the copies made are free for later ones.
  if (failed) return false;

  // Counted before the warning, whose text includes this number.
  if (_usageData) ++_usageData->_growCount;
  if (!_isGrowOk) engine::Log::Warning(GrownText());
  return true;
}

engine::GameObject* PrefabPool::AllocateFromPool(std::optional<engine::Vector3> position,
                                                 std::optional<engine::Quaternion> rotation,
                                                 engine::Transform* parent) {
  if (!_isInitialized) {
    engine::Log::Error(_pLogTag() + "Not initialized");
    return nullptr;
  }
  InstancePtr data = AllocateOne();
  if (!data) {
    if (_onInstantiateFailed == EInstantiateFailedPolicy::USE_OLDEST) {
      // With nothing lent there is nothing to take back. If the copy taken back turns out to be
      // destroyed, AllocateOne drops it and the request ends in the error below.
      if (_instancePool->ActiveCount() > 0) {
        // Taken back without return callbacks or its free state.
        _instancePool->FreeOldest(1);
        data = AllocateOne();
      }
    } else if (_pCanGrow()) {
      if (Grow()) data = AllocateOne();
    }
  }
  if (!data) {
    // Under FAIL an exhausted pool is an expected answer: none, silently.
    if (_onInstantiateFailed == EInstantiateFailedPolicy::FAIL) return nullptr;
    // Otherwise the policy could not make room: a content or code fault.
    engine::Log::Error(_pLogTag() + "AllocateFromPool: No instance available; " +
                       std::to_string(_pActiveCount()) + " of " + std::to_string(_pPoolSize()) + " lent out");
    return nullptr;
  }

  // AllocateOne has already activated the copy and raised the allocated event, so listeners of
  // that event run before the placement below; OnAllocatedFromPool runs after it.
  engine::GameObject* copy = data->_instance.Get();
  engine::Transform* t = copy->transform();
  if (position) t->SetPosition(*position);
  if (rotation) t->SetRotation(*rotation);
  if (parent) {
    // The local scale is saved and put back, so that the change of parent does not alter it.
    const engine::Vector3 scale = t->localScale();
    t->SetParent(parent, true);
    t->SetLocalScale(scale);
  }
  for (IPoolCallbacks* callbacks : Callbacks(*data)) callbacks->OnAllocatedFromPool();
  return copy;
}

PrefabPool::InstanceData* PrefabPool::GetInstanceData(const engine::GameObject* instance) {
  if (!_instanceDataDict) {
    engine::Log::Error("[PrefabPool] GetInstanceData: No instance data dict");
    return nullptr;
  }
  if (!instance) return nullptr;
  auto it = _instanceDataDict->find(instance->GetInstanceID());
  return it == _instanceDataDict->end() ? nullptr : it->second;
}

void PrefabPool::ReturnToPool(engine::GameObject* instance) {
  // A null or foreign object gives no record and ends in the logged error, leaving the pool
  // unchanged.
  InstanceData* data = GetInstanceData(instance);
  if (!data) {
    engine::Log::Error("[PrefabPool] ReturnToPool: Unexpected instance: " +
                       (instance ? instance->GetName() + " (GameObject)" : std::string()));
    return;
  }
  // Components are told before the free state is set, while the copy still has the parent and
  // position it was used with.
  for (IPoolCallbacks* callbacks : Callbacks(*data)) callbacks->OnReturnToPool();
  // Checked after the callbacks, because one of them may destroy the copy.
  const bool exists = engine::IsPresent(data->_instance.Get());
  if (exists) SetFreeState(*data);
  bool wasLent = false;
  for (auto* node = _instancePool->ActiveList().First(); node && !wasLent; node = node->Next())
    wasLent = node->Value() == data;
  if (exists) {
    _instancePool->Free(data);
  } else if (wasLent) {
    // Only for a lent record: DropInstance relies on freeing it to the tail of the free list
    // before cutting that tail off.
    DropInstance(data);
  }
  // A destroyed copy that was free is dropped when it comes up for lending.
}

void PrefabPool::ReturnAllToPool() {
  if (!_instancePool) return;
  // Works on a list of its own, since a callback may lend or return copies and so change the
  // active list during the walk.
  std::vector<InstancePtr> lent;
  for (InstancePtr data : _instancePool->ActiveObjects()) lent.push_back(data);
  for (InstancePtr data : lent)
    for (IPoolCallbacks* callbacks : Callbacks(*data)) callbacks->OnReturnToPool();
  // A second pass, so that every callback has run before the first copy is reset. Destroyed copies
  // are freed as well and are dropped when they next come up for lending.
  for (InstancePtr data : lent)
    if (engine::IsPresent(data->_instance.Get())) SetFreeState(*data);
  _instancePool->FreeAll();
}

// Reorders the records only; the index and the object pool hold pointers to them, which stay
// valid. After set-up this changes the order in which growth picks its sources, not the order of
// lending.
void PrefabPool::ShuffleInstances() { Extensions::Shuffle(_instanceDatas); }

std::string PrefabPool::GrownText() const {
  const std::string times = _usageData ? " " + std::to_string(_usageData->_growCount) + " times" : "";
  return _pLogTag() + "- Has grown" + times + "; currSize=" + std::to_string(_instanceDatas.size()) +
         ", origSize=" + std::to_string(_origInstanceCount);
}

void PrefabPool::ReportUsage() const {
  if (!_usageData) return;
  // Growth is reported first, since the lowest free count says little once copies were added.
  // Otherwise, 10 copies with at most 7 lent at once are reported as 3 unused.
  if (static_cast<int>(_instanceDatas.size()) > _origInstanceCount) {
    engine::Log::Info(GrownText());
  } else if (_usageData->_minFreeCount <= 0) {
    engine::Log::Info(_pLogTag() + "- Has Used ALL Allocations, Consider Raising");
  } else {
    engine::Log::Info(_pLogTag() + "- Has NOT Used Some Allocations: " + std::to_string(_usageData->_minFreeCount));
  }
}

bool PrefabPool::OfflineCreateInstances() {
  if (engine::Application::isPlaying()) {
    engine::Log::Error(_pLogTag() + "Offline create not allowed when playing");
    return false;
  }
  if (!_isCreateOffline) {
    engine::Log::Error(_pLogTag() + "Offline create not allowed by settings");
    return false;
  }
  // Call OfflineDestroyInstances first when copies exist already, or they stay in the scene
  // without a record.
  MakeInstances();
  return true;
}

bool PrefabPool::OfflineDestroyInstances() {
  if (engine::Application::isPlaying()) {
    engine::Log::Error(_pLogTag() + "Offline destroy not allowed when playing");
    return false;
  }
  if (!_isCreateOffline) {
    engine::Log::Error(_pLogTag() + "Offline destroy not allowed by settings");
    return false;
  }
  // Copies must be destroyed before the records are cleared, as the records hold the references to
  // them.
  for (const auto& data : _instanceDatas)
    if (engine::GameObject* copy = data->_instance.Get()) engine::DestroyImmediate(copy);
  _instanceDatas.clear();
  if (_instanceDataDict) _instanceDataDict->clear();
  return true;
}

void PrefabPool::DestroyInstance(engine::Object* inst) {
  // Accepts the copy itself or one of its components. Null or another kind of object reaches
  // ReturnToPool as null and is logged there.
  auto* object = dynamic_cast<engine::GameObject*>(inst);
  if (!object)
    if (auto* component = dynamic_cast<engine::Component*>(inst)) object = component->gameObject();
  ReturnToPool(object);
}
