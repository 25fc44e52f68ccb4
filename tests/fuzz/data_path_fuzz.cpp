// Any text parses into a path whose lists agree and whose rendering is the
// one made from its elements; rendering and parsing again keeps the path;
// parents, sub-paths and combinations keep the lists in step.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "foundation/datapath/DataPath.h"
#include "tests/fuzz/FuzzSupport.h"

using VeltoEngine::DataPath;

using fuzz::Check;

namespace {
// The text form made from the elements alone.
std::string Render(const DataPath& path) {
  std::string out;
  for (size_t i = 0; i < path._pElements().size(); ++i) {
    if (const auto& index = path._pIndices()[i]) {
      out += "[" + std::to_string(*index) + "]";
    } else {
      if (!out.empty()) out += ".";
      out += path._pElements()[i];
    }
  }
  return out;
}

void CheckConsistent(const DataPath& path) {
  Check(path._pElements().size() == path._pIndices().size());
  Check(path._pFullPath() == Render(path));
  Check(path._pIsEmpty() == path._pElements().empty());
  for (size_t i = 0; i < path._pElements().size(); ++i)
    Check(path._pIndices()[i] == DataPath::ReadIndex(path._pElements()[i]));
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  DataPath path(text);
  CheckConsistent(path);
  for (const std::string& element : path._pElements()) {
    Check(element.find_first_of(" .[") == std::string::npos);
  }

  // Names that are empty or end in ']' do not survive a rendering; the rest do.
  bool renderable = true;
  for (const std::string& element : path._pElements())
    renderable &= !element.empty() && element.find(']') == std::string::npos;
  if (renderable) {
    const DataPath again(path._pFullPath());
    Check(again._pIndices() == path._pIndices());
    Check(again._pFullPath() == path._pFullPath());
  }

  const size_t count = path._pElements().size();
  const DataPath parent = DataPath::GetParent(path);
  CheckConsistent(parent);
  Check(parent._pElements().size() == (count == 0 ? 0 : count - 1));

  const int32_t start = size > 0 ? static_cast<int32_t>(data[0] % 8) : 0;
  const int32_t length = size > 1 ? static_cast<int32_t>(data[1] % 8) - 2 : -1;
  const DataPath sub = path.Subpath(start, length);
  CheckConsistent(sub);
  Check(sub._pElements().size() <= count);

  const DataPath combined = DataPath::Combine(parent, path);
  CheckConsistent(combined);
  Check(combined._pElements().size() == parent._pElements().size() + count);
  CheckConsistent(DataPath::Combine(path, text));
  CheckConsistent(DataPath::Combine(path, start - 4));
  return 0;
}
