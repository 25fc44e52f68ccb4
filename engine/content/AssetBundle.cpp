/*
 * Unpacks a zip archive from memory into a map of names to contents. Each file entry is checked
 * for its name and declared size before its data is read, and the first failure rejects the whole
 * bundle. Once built, the bundle no longer needs the archive bytes.
 */
#include "engine/content/AssetBundle.h"

#include <zip.h>

#include "engine/content/Content.h"

namespace engine {

namespace {

std::string ZipErrorText(zip_error_t* error) {
  const char* text = zip_error_strerror(error);
  return text ? text : "unknown archive error";
}

}  // namespace

std::shared_ptr<AssetBundle> AssetBundle::FromBytes(std::string_view bytes, std::string& error) {
  zip_error_t zipError;
  zip_error_init(&zipError);
  // The 0 tells libzip not to free the bytes; they stay the caller's and must remain valid until
  // the archive is discarded below.
  zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &zipError);
  if (!source) {
    error = "cannot read the bundle: " + ZipErrorText(&zipError);
    zip_error_fini(&zipError);
    return nullptr;
  }
  zip_t* archive = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &zipError);
  if (!archive) {
    // A successful open takes over the source, so it is freed here only when opening failed.
    zip_source_free(source);
    error = "the bundle is not a readable archive: " + ZipErrorText(&zipError);
    zip_error_fini(&zipError);
    return nullptr;
  }
  zip_error_fini(&zipError);

  auto bundle = std::make_shared<AssetBundle>();
  const zip_int64_t count = zip_get_num_entries(archive, 0);
  uint64_t unpacked = 0;
  // Folder entries count toward this limit too, although they are not stored.
  bool ok = count > 0 && static_cast<uint64_t>(count) <= MAX_ENTRIES;
  if (!ok) error = count == 0 ? "the bundle is empty" : "the bundle holds too many entries";
  for (zip_int64_t i = 0; ok && i < count; ++i) {
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_NAME) ||
        !(stat.valid & ZIP_STAT_SIZE)) {
      error = "a bundle entry cannot be read";
      ok = false;
      break;
    }
    std::string name = stat.name;
    // Skipped before the name check, which would refuse the empty part after the trailing slash.
    if (!name.empty() && name.back() == '/') continue;  // a folder entry
    if (!Content::IsSafeName(name)) {
      error = "the bundle entry '" + name + "' would leave the bundle's folder";
      ok = false;
      break;
    }
    // Compared with the room left, because adding a huge size to unpacked could wrap. With 200 MiB
    // used, an entry of 60 MiB is refused before memory is reserved for it.
    if (stat.size > MAX_UNPACKED_BYTES - unpacked) {
      error = "the bundle unpacks to more than " + std::to_string(MAX_UNPACKED_BYTES) + " bytes";
      ok = false;
      break;
    }
    unpacked += stat.size;
    zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
    if (!file) {
      error = "the bundle entry '" + name + "' cannot be opened";
      ok = false;
      break;
    }
    std::string data(static_cast<size_t>(stat.size), '\0');
    const zip_int64_t read = data.empty() ? 0 : zip_fread(file, data.data(), data.size());
    // One byte more must not come: the stored size is what was checked.
    char extra = 0;
    const zip_int64_t more = zip_fread(file, &extra, 1);
    zip_fclose(file);
    // A nonzero result for the extra byte covers both surplus data and a failed read.
    if (read != static_cast<zip_int64_t>(data.size()) || more != 0) {
      error = "the bundle entry '" + name + "' is truncated or corrupt";
      ok = false;
      break;
    }
    // Should a name occur twice, the later data replaces the earlier, though both counted toward
    // the size limit.
    bundle->_entries[name] = std::move(data);
  }
  // Reached from every exit of the loop, this closes the archive without writing and frees its
  // source.
  zip_discard(archive);
  return ok ? bundle : nullptr;
}

// The pointer refers into the bundle's own map, so it is valid only while the bundle lives.
const std::string* AssetBundle::Find(const std::string& name) const {
  const auto it = _entries.find(name);
  return it == _entries.end() ? nullptr : &it->second;
}

}  // namespace engine
