#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

class LoadReport;
class Scene;

// The packaged content folder (Paths::ContentPath()) and its files:
//   scenes/build.json            the build's scene list: {"scenes": ["Boot", ...]}
//   scenes/NAME.scene.json       scenes
//   templates/NAME.template.json object templates
//   assets/NAME.asset.json       data assets
//   text/NAME.txt                text resources
class AssetBundle;

class Content {
 public:
  // Where a scene of the build may ship as a bundle instead of a scene
  // file: ROOT/Android/NAME.assetbundle.
  static constexpr const char* PACKAGED_BUNDLE_FOLDER = "Android";
  static constexpr const char* PACKAGED_BUNDLE_EXTENSION = ".assetbundle";

  // Reads the build's scene list into SceneManager and installs the scene
  // builder. Call at start-up, and again after every engine reset (the
  // reset clears both) or after pointing Paths::SetContentPath elsewhere.
  static void Initialise();

  static std::filesystem::path Root();
  // The scene names of scenes/build.json in order (errors are logged).
  static std::vector<std::string> ReadBuildScenes();
  // Fills `scene` from scenes/NAME.scene.json; false when the file is
  // missing or had errors (what could be loaded still is).
  static bool BuildScene(Scene& scene, const std::string& name);
  // True when `text` reads as a scene document ({"objects": [...]}); the
  // reasons it does not are logged under `entryName`. Lets a scene that
  // came from elsewhere be checked before it is kept or loaded.
  static bool IsReadableScene(const std::string& text, const std::string& entryName);

  // A resource name may name sub-folders ("ui/Popup") but never leaves its
  // folder: empty, absolute, "." or ".." parts and backslashes are refused.
  static bool IsSafeName(std::string_view name);
  // ROOT/FOLDER/NAME+EXTENSION for a safe name, else nothing.
  static std::optional<std::filesystem::path> FilePath(std::string_view folder, std::string_view name,
                                                       std::string_view extension);
  // Reads and parses a JSON file; nothing (with an error in the report)
  // when it cannot be read or is not valid JSON.
  static std::optional<nlohmann::json> ReadJson(const std::filesystem::path& path, LoadReport& report);
  static std::optional<nlohmann::json> ParseJson(const std::string& text, LoadReport& report);
  // The same, within the same nesting limit, for a reader of its own file
  // kind that reports in its own words: nothing, with `error` saying why,
  // when the file cannot be read, is not valid JSON or is nested too deep.
  static std::optional<nlohmann::json> ReadJson(const std::filesystem::path& path, std::string& error);
  static std::optional<nlohmann::json> ParseJson(const std::string& text, std::string& error);

  // While set, the scene NAME is built from the bundle's entry
  // "scenes/NAME.scene.json" instead of the content folder.
  static void SetBundledScene(const std::string& name, std::shared_ptr<const AssetBundle> bundle);
  static void ClearBundledScene(const std::string& name);
};

}  // namespace engine
