/*
 * Loads templates, data assets and texts by name and keeps each for reuse while the object lives
 * and the content folder stays the same. The three loaders work alike: look in the cache, find the
 * file, read it, build the object and cache its handle, with one State shared by all. Templates
 * and assets are cached before their fields are read, because reading fields can come back to the
 * same name. The typed Load picks a loader from the wanted class. LoadAsync queues a request, and
 * CompleteDueLoads runs the same Load for it in a later frame.
 */
#include "engine/content/Resources.h"

#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "engine/content/Content.h"
#include "engine/content/JsonFieldReader.h"
#include "engine/content/LoadDepth.h"
#include "engine/content/LoadReport.h"
#include "engine/content/ObjectBuilder.h"
#include "engine/content/ScriptableObject.h"
#include "engine/content/TextAsset.h"
#include "engine/core/GameObject.h"
#include "engine/core/Lifecycle.h"
#include "engine/core/Log.h"
#include "engine/core/StaticReset.h"
#include "engine/core/Time.h"

namespace engine {

namespace {

using nlohmann::json;

constexpr const char* LOG_TAG = "[Resources] ";

using Cache = std::map<std::string, ObjectHandle, std::less<>>;

struct PendingLoad {
  std::string name;
  const TypeInfo* type;
  std::shared_ptr<ResourceRequest> request;
  uint64_t requestedFrame;
};

struct State {
  std::filesystem::path root;  // the content folder the caches were filled from
  Cache templates;
  Cache assets;
  Cache texts;
  std::set<std::string, std::less<>> loadingTemplates;
  // Templates live under one inactive holder object in a scene of their
  // own, outside the loaded scenes: never awake, never found by searches.
  std::unique_ptr<Scene> templateScene;
  ObjectHandle holder;
  std::vector<PendingLoad> pending;
};

State& S() {
  static State state;
  return state;
}

// Runs at the start of each cached lookup, so a name does not give an object from an earlier
// content folder. Only the handles are dropped; the objects are not destroyed here.
void ForgetIfRootChanged() {
  State& s = S();
  const std::filesystem::path root = Content::Root();
  if (root == s.root) return;
  s.templates.clear();
  s.assets.clear();
  s.texts.clear();
  s.root = root;
}

Object* Cached(Cache& cache, const std::string& name) {
  ForgetIfRootChanged();
  auto it = cache.find(name);
  if (it == cache.end()) return nullptr;
  if (Object* o = it->second.Get()) return o;
  cache.erase(it);  // destroyed: load it again
  return nullptr;
}

Transform* Holder() {
  State& s = S();
  if (auto* holder = static_cast<GameObject*>(s.holder.Get())) return holder->transform();
  if (!s.templateScene) s.templateScene = std::make_unique<Scene>(-1, "Templates", -1);
  GameObject* holder = GameObject::Create("Templates", s.templateScene.get());
  // Done before anything is placed under it, which keeps templates asleep even when their own flag
  // is active.
  holder->SetActive(false);
  s.holder = holder->Handle();
  return holder->transform();
}

// The path of a resource file when the name is acceptable and the file exists.
std::optional<std::filesystem::path> ExistingFile(const char* what, const std::string& name, const char* folder,
                                                  const char* extension) {
  if (name.empty()) {
    Log::Error(std::string(LOG_TAG) + what + ": refused the name '' (a resource name cannot be empty)");
    return std::nullopt;
  }
  const std::optional<std::filesystem::path> path = Content::FilePath(folder, name, extension);
  if (!path) {
    Log::Error(std::string(LOG_TAG) + what + ": refused the name '" + Log::Excerpt(name) + "' (it would leave the " +
               folder + " folder)");
    return std::nullopt;
  }
  std::error_code ec;
  // A missing file is not logged here: Load for plain Object tries three folders in turn and
  // expects misses. The error_code form keeps a file system error from throwing.
  if (!std::filesystem::is_regular_file(*path, ec)) return std::nullopt;
  return path;
}

// A file loaded from inside too many others is refused, so that a chain of
// files each naming the next cannot run the stack out.
bool RefusedAsTooDeep(const LoadDepth::File& file, LoadReport& report) {
  // The caller's File object has counted itself already, so the 32nd file in a chain loads and the
  // 33rd is refused.
  if (!file.tooDeep()) return false;
  report.Error({}, "not loaded: it is reached through more than " + std::to_string(LoadDepth::MAX_FILES) +
                       " files that name each other");
  return true;
}

}  // namespace

void Resources::CompleteDueLoads() {
  State& s = S();
  std::vector<PendingLoad> due;
  std::vector<PendingLoad> later;
  // A request made in frame 10 is due from frame 11 on, so a result does not come within the frame
  // that asked.
  for (PendingLoad& p : s.pending) (p.requestedFrame < Time::frameCount() ? due : later).push_back(std::move(p));
  s.pending = std::move(later);  // loads below may queue further requests
  for (PendingLoad& p : due) {
    // A failed load completes as well, with a null asset, so whoever waits on the request is not
    // left waiting.
    p.request->_asset = Ref<Object>(Resources::Load(p.name, *p.type));
    p.request->Complete();
  }
}

Object* Resources::Load(const std::string& name, const TypeInfo& type) {
  if (type.IsSubclassOf(&TextAsset::StaticType())) return LoadText(name);
  if (type.IsSubclassOf(&ScriptableObject::StaticType())) {
    ScriptableObject* asset = LoadAsset(name);
    // An asset of another class gives null, but it stays loaded and cached for callers that ask
    // for the right type.
    return asset && TypeOf(asset)->IsSubclassOf(&type) ? asset : nullptr;
  }
  if (&type == &ObjectTypeOf<GameObject>()) return LoadTemplate(name);
  if (type.IsSubclassOf(&ObjectTypeOf<Component>())) {
    GameObject* root = LoadTemplate(name);
    if (!root) return nullptr;
    // Only the template's root is searched, not its children, and the first component that fits
    // wins.
    for (Component* c : root->components())
      if (IsPresent(c) && type.desc->accepts(c)) return c;
    return nullptr;
  }
  if (&type == &ObjectTypeOf<Object>()) {
    // The order decides when a name exists in more than one folder: a data asset hides a template,
    // and a template hides a text.
    if (Object* asset = LoadAsset(name)) return asset;
    if (Object* root = LoadTemplate(name)) return root;
    return LoadText(name);
  }
  return nullptr;
}

GameObject* Resources::LoadTemplate(const std::string& name) {
  State& s = S();
  if (Object* cached = Cached(s.templates, name)) return static_cast<GameObject*>(cached);
  const auto path = ExistingFile("LoadTemplate", name, "templates", ".template.json");
  if (!path) return nullptr;
  LoadReport report("templates/" + name + ".template.json");
  // Lives until the function returns, so files loaded while this one builds or reads its fields
  // count on top of it.
  const LoadDepth::File file;
  if (RefusedAsTooDeep(file, report)) return nullptr;
  const std::optional<json> doc = Content::ReadJson(*path, report);
  if (!doc) return nullptr;
  if (!doc->is_object()) {
    report.Error({}, "a template file holds one object entry (a JSON object)");
    return nullptr;
  }
  Transform* holder = Holder();
  // The mark stays until the fields are read too, because a field may load another template that
  // contains a copy of this one. ObjectBuilder asks for it through IsTemplateLoading.
  s.loadingTemplates.insert(name);
  ObjectBuilder builder(report, s.templateScene.get());
  GameObject* root = builder.Build(*doc, holder, name);
  // Known before its fields are read, so that references back to it resolve.
  if (root) s.templates[name] = root->Handle();
  // ActivateRoots is not needed: the root was built under the holder, so its flag is set already,
  // and copies read it from activeSelf.
  builder.FillFields();
  s.loadingTemplates.erase(name);
  return root;
}

ScriptableObject* Resources::LoadAsset(const std::string& name) {
  State& s = S();
  if (Object* cached = Cached(s.assets, name)) return static_cast<ScriptableObject*>(cached);
  const auto path = ExistingFile("LoadAsset", name, "assets", ".asset.json");
  if (!path) return nullptr;
  LoadReport report("assets/" + name + ".asset.json");
  const LoadDepth::File file;
  if (RefusedAsTooDeep(file, report)) return nullptr;
  const std::optional<json> doc = Content::ReadJson(*path, report);
  if (!doc) return nullptr;
  auto typeIt = doc->is_object() ? doc->find("type") : doc->end();
  if (!doc->is_object() || typeIt == doc->end() || !typeIt->is_string()) {
    report.Error({}, "expected {\"type\": CLASS, \"fields\": {...}}");
    return nullptr;
  }
  for (auto& [key, value] : doc->items())
    if (key != "type" && key != "fields") report.Error({}, "unknown key '" + Log::Excerpt(key) + "'");
  const std::string typeName = typeIt->get<std::string>();
  const TypeInfo* type = TypeRegistry::Get().Find(typeName);
  if (!type) {
    report.Error({}, "unknown data asset type '" + Log::Excerpt(typeName) + "'");
    return nullptr;
  }
  if (!type->IsSubclassOf(&ScriptableObject::StaticType()) || !type->factory) {
    report.Error({}, "'" + Log::Excerpt(typeName) + "' is not a data asset type that can be made");
    return nullptr;
  }
  std::unique_ptr<Object> made = type->factory();
  auto* asset = static_cast<ScriptableObject*>(made.get());
  ObjectTable::Get().Adopt(std::move(made));
  asset->SetName(name);
  // Known before its fields are read, so that assets can refer to each other.
  s.assets[name] = asset->Handle();
  if (auto fields = doc->find("fields"); fields != doc->end()) {
    JsonFieldReader reader(report, {});
    reader.ReadMembers(*type, asset, *fields);
  }
  // Comes after the fields, so that the asset wakes with its values in place. Waking may destroy
  // it, hence the check on return.
  detail::AssetAccess::Awaken(asset);
  return IsPresent(asset) ? asset : nullptr;
}

TextAsset* Resources::LoadText(const std::string& name) {
  State& s = S();
  if (Object* cached = Cached(s.texts, name)) return static_cast<TextAsset*>(cached);
  const auto path = ExistingFile("LoadText", name, "text", ".txt");
  if (!path) return nullptr;
  std::ifstream in(*path, std::ios::binary);
  if (!in) {
    LoadReport("text/" + name + ".txt").Error({}, "the file cannot be read");
    return nullptr;
  }
  std::ostringstream text;
  // An empty file sets the fail bit on text and writes nothing, which leaves an empty string and
  // so an empty asset.
  text << in.rdbuf();
  TextAsset* asset = ObjectTable::Create<TextAsset>(text.str());
  asset->SetName(name);
  s.texts[name] = asset->Handle();
  return asset;
}

std::shared_ptr<ResourceRequest> Resources::LoadAsync(const std::string& name, const TypeInfo& type) {
  State& s = S();
  auto request = std::make_shared<ResourceRequest>();
  s.pending.push_back({name, &type, request, Time::frameCount()});
  return request;
}

bool Resources::IsTemplateLoading(const std::string& name) { return S().loadingTemplates.count(name) > 0; }

void Resources::UnloadAll() {
  State& s = S();
  for (Cache* cache : {&s.templates, &s.assets, &s.texts})
    for (auto& [name, handle] : *cache)
      if (Object* o = handle.Get()) Lifecycle::Get().DestroyNow(o);
  if (Object* holder = s.holder.Get()) Lifecycle::Get().DestroyNow(holder);
  s.templates.clear();
  s.assets.clear();
  s.texts.clear();
}

void Resources::Reset() {
  State& s = S();
  // Normally every object is gone by now; any that is not must not keep
  // pointing at the template scene that goes away here.
  UnloadAll();
  // Holder() makes a new scene on the next template load, and the cleared root makes the next
  // lookup take up the current content folder.
  s.templateScene.reset();
  s.holder = {};
  s.loadingTemplates.clear();
  s.pending.clear();
  s.root.clear();
}

ENGINE_STATIC_RESET("Resources", [] { Resources::Reset(); });

}  // namespace engine
