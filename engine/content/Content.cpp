/*
 * Finds content by name, parses its JSON and turns scene documents into objects. Names are checked
 * before they become paths, and problems go to a LoadReport. A scene's text comes from a
 * registered bundle if there is one, otherwise from the content folder, and both routes share the
 * same parsing and building. Initialise connects this to SceneManager by giving it the build list
 * and the function that fills a scene.
 */
#include "engine/content/Content.h"

#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "engine/content/AssetBundle.h"
#include "engine/content/JsonExcerpt.h"
#include "engine/content/LoadDepth.h"
#include "engine/content/LoadReport.h"
#include "engine/content/ObjectBuilder.h"
#include "engine/core/Log.h"
#include "engine/core/StaticReset.h"
#include "engine/platform/Paths.h"
#include "engine/scene/SceneManager.h"

namespace engine {

using nlohmann::json;

void Content::Initialise() {
  SceneManager::SetBuildScenes(ReadBuildScenes());
  SceneManager::SetSceneBuilder([](Scene& scene, const std::string& name) { return BuildScene(scene, name); });
}

std::filesystem::path Content::Root() { return Paths::ContentPath(); }

// Accepts relative names with forward slashes, such as "levels/one". It refuses a leading slash,
// backslashes, NUL characters, and parts that are empty, "." or "..", so "a//b", "a/../b" and "a/"
// all fail.
bool Content::IsSafeName(std::string_view name) {
  if (name.empty() || name.front() == '/') return false;
  if (name.find('\\') != std::string_view::npos || name.find('\0') != std::string_view::npos) return false;
  size_t start = 0;
  // The bound includes name.size() so that a trailing slash is caught: for "a/" the second round
  // starts at 2 and sees an empty part. Without a trailing slash, start ends at size + 1 and the
  // loop stops.
  while (start <= name.size()) {
    const size_t end = std::min(name.find('/', start), name.size());
    const std::string_view part = name.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    start = end + 1;
  }
  return true;
}

std::optional<std::filesystem::path> Content::FilePath(std::string_view folder, std::string_view name,
                                                       std::string_view extension) {
  // Only the name is checked; folder and extension are used as the caller gives them.
  if (!IsSafeName(name)) return std::nullopt;
  // The extension is appended as text, so a dot in the name survives: "a.b" with ".scene.json"
  // becomes "a.b.scene.json".
  return Root() / std::string(folder) / (std::string(name) + std::string(extension));
}

std::optional<json> Content::ReadJson(const std::filesystem::path& path, LoadReport& report) {
  std::string error;
  std::optional<json> doc = ReadJson(path, error);
  // The error concerns the whole document, so no place within it is given.
  if (!doc) report.Error({}, error);
  return doc;
}

std::optional<json> Content::ParseJson(const std::string& text, LoadReport& report) {
  std::string error;
  std::optional<json> doc = ParseJson(text, error);
  if (!doc) report.Error({}, error);
  return doc;
}

std::optional<json> Content::ReadJson(const std::filesystem::path& path, std::string& error) {
  std::error_code ec;
  // Tested first because some platforms let a folder be opened as a stream, which would end in a
  // misleading JSON error. The error_code form does not throw; if the test itself fails, the open
  // below decides.
  if (std::filesystem::is_directory(path, ec)) {
    error = "this is a folder, not a file (" + path.string() + ")";
    return std::nullopt;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "the file cannot be read";
    return std::nullopt;
  }
  std::ostringstream text;
  text << in.rdbuf();
  return ParseJson(text.str(), error);
}

std::optional<json> Content::ParseJson(const std::string& text, std::string& error) {
  std::optional<json> doc;
  try {
    // Parse errors arrive as exceptions and are turned into text below. Comments in the JSON are
    // accepted.
    doc = json::parse(text, nullptr, true, /*ignore_comments=*/true);
  } catch (const json::exception& e) {
    error = std::string("malformed JSON: ") + e.what();
    return std::nullopt;
  }
  // Refused before anything walks it: the loader and its messages recurse.
  if (JsonNestingDepth(*doc, LoadDepth::MAX_JSON_NESTING) > LoadDepth::MAX_JSON_NESTING) {
    error = "values are nested more than " + std::to_string(LoadDepth::MAX_JSON_NESTING) +
            " levels deep; the file is not loaded";
    return std::nullopt;
  }
  return doc;
}

// Returns the valid scene names in file order. An unusable list gives an empty result, while a bad
// entry is reported and left out, which moves later scenes up: ["a", 5, "b"] puts "b" at index 1.
std::vector<std::string> Content::ReadBuildScenes() {
  LoadReport report("scenes/build.json");
  const std::filesystem::path path = Root() / "scenes" / "build.json";
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) {
    report.Error({}, "the build's scene list is missing (" + path.string() + ")");
    return {};
  }
  const std::optional<json> doc = ReadJson(path, report);
  if (!doc) return {};
  auto scenes = doc->is_object() ? doc->find("scenes") : doc->end();
  // The object test comes first, so the iterator is only examined when it came from a lookup in an
  // object.
  if (!doc->is_object() || scenes == doc->end() || !scenes->is_array()) {
    report.Error({}, "expected {\"scenes\": [names in build order]}");
    return {};
  }
  std::vector<std::string> names;
  std::set<std::string> seen;
  for (size_t i = 0; i < scenes->size(); ++i) {
    const json& entry = (*scenes)[i];
    const std::string where = "scenes[" + std::to_string(i) + "]";
    // Names that pass here also pass the same check in FilePath, which is why its result can be
    // dereferenced below without a test.
    if (!entry.is_string() || !IsSafeName(entry.get<std::string>())) {
      report.Error(where, "expected a scene name, got " + JsonExcerpt(entry));
      continue;
    }
    const std::string name = entry.get<std::string>();
    if (!seen.insert(name).second) {
      report.Error(where, "scene '" + Log::Excerpt(name) + "' is listed twice; the first keeps its place");
      continue;
    }
    // A scene may also ship as a packaged bundle file instead.
    if (!std::filesystem::exists(*FilePath("scenes", name, ".scene.json"), ec) &&
        !std::filesystem::exists(Root() / PACKAGED_BUNDLE_FOLDER / (name + PACKAGED_BUNDLE_EXTENSION), ec))
      report.Error(where, "no scene file scenes/" + name + ".scene.json");
    // A scene without a file is reported but still listed, so the scenes after it keep their
    // indices.
    names.push_back(name);
  }
  return names;
}

namespace {
// A local static is built on first use, so the map exists even if it is needed during static
// initialisation.
std::map<std::string, std::shared_ptr<const AssetBundle>>& BundledScenes() {
  static std::map<std::string, std::shared_ptr<const AssetBundle>> scenes;
  return scenes;
}
}  // namespace

// Replaces an earlier bundle of the same name. The map shares ownership, so the bundle lives at
// least until it is cleared or replaced.
void Content::SetBundledScene(const std::string& name, std::shared_ptr<const AssetBundle> bundle) {
  BundledScenes()[name] = std::move(bundle);
}

// After this the scene is read from the content folder again; an unknown name does nothing.
void Content::ClearBundledScene(const std::string& name) { BundledScenes().erase(name); }

ENGINE_STATIC_RESET("engine.Content.bundledScenes", [] { BundledScenes().clear(); });

namespace {
// The document's object list, or nothing (with the reason in the report).
const json* SceneObjects(const std::optional<json>& doc, LoadReport& report) {
  if (!doc) return nullptr;
  auto objects = doc->is_object() ? doc->find("objects") : doc->end();
  if (!doc->is_object() || objects == doc->end() || !objects->is_array()) {
    report.Error({}, "expected {\"objects\": [object entries]}");
    return nullptr;
  }
  // Points into doc, so the caller must keep the document alive while using the list.
  return &*objects;
}
}  // namespace

// Checks only that the text parses and has an "objects" array. The entries are not examined, so a
// scene that passes may still report errors when built.
bool Content::IsReadableScene(const std::string& text, const std::string& entryName) {
  LoadReport report(entryName);
  // The parsed document is a temporary that lasts until the end of this statement, long enough for
  // the null test.
  return SceneObjects(ParseJson(text, report), report) != nullptr;
}

// Fills the scene from its document. If no object list can be obtained, the scene is marked
// unreadable and nothing is built; errors in single entries make the result false without that
// mark.
bool Content::BuildScene(Scene& scene, const std::string& name) {
  const std::string entryName = "scenes/" + name + ".scene.json";
  LoadReport report(entryName);
  // Checked for bundled scenes as well, although the path is used only for files.
  const std::optional<std::filesystem::path> path = FilePath("scenes", name, ".scene.json");
  std::error_code ec;
  if (!path) {
    report.Error({}, name.empty() ? std::string("the scene name is empty")
                                  : "refused the scene name '" + Log::Excerpt(name) + "'");
    scene.MarkUnreadable();
    return false;
  }
  std::optional<json> doc;
  // A registered bundle wins over a file of the same name. If it is null or lacks the entry, the
  // build fails rather than falling back to the file.
  if (const auto bundled = BundledScenes().find(name); bundled != BundledScenes().end()) {
    const std::string* text = bundled->second ? bundled->second->Find(entryName) : nullptr;
    if (!text) {
      report.Error({}, "the scene's bundle holds no " + entryName);
      scene.MarkUnreadable();
      return false;
    }
    doc = ParseJson(*text, report);
  } else {
    if (!std::filesystem::exists(*path, ec)) {
      report.Error({}, "the scene file is missing");
      scene.MarkUnreadable();
      return false;
    }
    doc = ReadJson(*path, report);
  }
  const json* objects = SceneObjects(doc, report);
  if (!objects) {
    scene.MarkUnreadable();
    return false;
  }
  // An unknown key is reported but does not stop the build.
  for (auto& [key, value] : doc->items())
    if (key != "objects") report.Error({}, "unknown key '" + Log::Excerpt(key) + "'");

  ObjectBuilder builder(report, &scene);
  // All entries are built before any fields are filled, and roots are activated last, once both
  // steps are done for the whole scene.
  for (const json& entry : *objects) builder.Build(entry, nullptr);
  builder.FillFields();
  builder.ActivateRoots();
  return report.ok();
}

}  // namespace engine
