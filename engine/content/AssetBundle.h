#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

// A bundle of content files: a zip archive holding a scene file and the
// content it names, under the same relative names as in the content folder.
// Bundle bytes are outside input: every entry name must stay inside the
// bundle's own folder, and the entry count and unpacked size are bounded.
class AssetBundle {
 public:
  static constexpr size_t MAX_ENTRIES = 4096;
  static constexpr uint64_t MAX_UNPACKED_BYTES = uint64_t{256} << 20;

  // The bundle read from the archive bytes, or nullptr with `error` saying
  // why (not an archive, truncated, corrupt, an unsafe name, too large).
  static std::shared_ptr<AssetBundle> FromBytes(std::string_view bytes, std::string& error);

  // The unpacked bytes of an entry, or nullptr.
  const std::string* Find(const std::string& name) const;
  const std::map<std::string, std::string>& entries() const { return _entries; }

 private:
  std::map<std::string, std::string> _entries;
};

}  // namespace engine
