// Any bytes given to the JSON reader: a tree or a clean failure. A tree
// written back must read as the same tree, and copies must equal it.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "foundation/json/JsonData.h"
#include "foundation/json/JsonExtensions.h"
#include "tests/fuzz/FuzzSupport.h"

using fuzz::Check;

namespace {
// Typed reads on every entry of the top level: none may fail badly.
void ReadAll(const VeltoEngine::JsonPtr& tree) {
  if (!tree->IsObject() && !tree->IsArray()) return;
  for (int i = 0; i < tree->Count() && i < 64; ++i) {
    const VeltoEngine::JsonPtr& node = tree->At(i);
    std::string s;
    bool b = false;
    int32_t n = 0;
    int64_t l = 0;
    uint64_t u = 0;
    float f = 0;
    double d = 0;
    Extensions::TryGetStringValue(node, s, true);
    Extensions::TryGetBoolValue(node, b, true, true);
    Extensions::TryGetIntValue(node, n, true, true, true);
    Extensions::TryGetLongValue(node, l, true, true, true);
    Extensions::TryGetULongValue(node, u, true, true, true);
    Extensions::TryGetFloatValue(node, f, true);
    Extensions::TryGetDoubleValue(node, d, true);
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const VeltoEngine::JsonPtr tree = Extensions::LoadJson(text);
  if (!tree) return 0;

  std::string failure;
  const std::string written = Extensions::SafeToJson(tree, [&](const std::string& m) { failure = m; });
  Check(failure.empty());
  const VeltoEngine::JsonPtr again = Extensions::LoadJson(written);
  Check(VeltoEngine::JsonData::DeepEquals(tree.get(), again.get()));
  Check(Extensions::SafeToJson(again) == written);

  const VeltoEngine::JsonPtr copy = Extensions::DeepCopyJson(tree);
  Check(VeltoEngine::JsonData::DeepEquals(tree.get(), copy.get()));
  const VeltoEngine::JsonPtr merged = Extensions::MergeJsonObjects(tree, copy);
  Check(merged && merged->IsObject());

  const VeltoEngine::JsonPtr pretty = Extensions::LoadJson(Extensions::PrettyPrint(tree));
  Check(VeltoEngine::JsonData::DeepEquals(tree.get(), pretty.get()));
  Check(!Extensions::ToDebug(tree, "t").empty());
  Extensions::JsonAtPath(tree, "a.b/c");
  ReadAll(tree);
  return 0;
}
