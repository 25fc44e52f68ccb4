// Any bytes as a content file of each kind (scene, template, data asset,
// build list): loading reports what is wrong and never crashes, however
// deep, long or odd the text.

#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/content/Content.h"
#include "engine/content/Resources.h"
#include "engine/core/EngineReset.h"
#include "engine/core/Log.h"
#include "engine/platform/Paths.h"
#include "engine/scene/Scene.h"

namespace {

std::filesystem::path sRoot;

void WriteFile(const std::filesystem::path& path, const uint8_t* data, size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  engine::Log::SetEchoToStderr(false);
  char folder[] = "/tmp/content-fuzz-XXXXXX";
  if (!mkdtemp(folder)) abort();
  sRoot = folder;
  std::atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(sRoot, ec);
  });
  for (const char* sub : {"scenes", "templates", "assets", "text"}) std::filesystem::create_directories(sRoot / sub);
  // A few files for the fuzzed ones to name.
  std::ofstream(sRoot / "templates" / "Box.template.json") << R"({"name": "Box", "children": [{"name": "Lid"}]})";
  std::ofstream(sRoot / "text" / "Note.txt") << "a note";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const int kind = data[0] % 4;
  ++data;
  --size;
  engine::Paths::SetContentPath(sRoot.string());
  {
    engine::Scene scene(1000, "Fuzz", -1);
    switch (kind) {
      case 0:
        WriteFile(sRoot / "scenes" / "Fuzz.scene.json", data, size);
        engine::Content::BuildScene(scene, "Fuzz");
        break;
      case 1:
        WriteFile(sRoot / "templates" / "Fuzz.template.json", data, size);
        engine::Resources::LoadTemplate("Fuzz");
        break;
      case 2:
        WriteFile(sRoot / "assets" / "Fuzz.asset.json", data, size);
        engine::Resources::LoadAsset("Fuzz");
        break;
      default:
        WriteFile(sRoot / "scenes" / "build.json", data, size);
        engine::Content::ReadBuildScenes();
        break;
    }
    // Every object goes while the scene it was built into still exists.
    engine::ResetEngine();
  }
  return 0;
}
