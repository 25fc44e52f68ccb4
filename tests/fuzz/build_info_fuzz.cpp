// Any text as the build-info resource: every variable reads, with its
// default where the text has none, and the text is kept as given.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "foundation/build/QuillBuildInfo.h"
#include "tests/fuzz/FuzzSupport.h"

using fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  QuillBuildInfo::Initialize(text);
  Check(QuillBuildInfo::GetData() == text);
  Check(!QuillBuildInfo::GetVar("NO_SUCH_KEY_IN_ANY_BUILD", "fallback").empty());
  Check(!QuillBuildInfo::GetLanguages("en").empty());
  QuillBuildInfo::GetDefine("", "none");
  QuillBuildInfo::GetDefine("DEBUG", "none");
  QuillBuildInfo::_pAppName();
  QuillBuildInfo::_pBuildDate();
  QuillBuildInfo::_pBundleVersion();
  QuillBuildInfo::_pDefines();
  QuillBuildInfo::_pSplitApk();
  return 0;
}
