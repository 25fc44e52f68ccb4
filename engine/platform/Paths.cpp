/*
 * Works out the data and content folders afresh at each call, so a new override or environment
 * value counts at once. An override set by code comes first; otherwise the data folder is sought
 * through the environment, the home folder and at last the temporary folder. Only
 * PersistentDataPath touches the disk, by creating its folder.
 */
#include "engine/platform/Paths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/StaticReset.h"

namespace engine {

namespace {

const char* const LOG_TAG = "[Paths] ";

// A static inside a function is built on first use, so it is ready even for code that runs during
// static initialisation.
std::string& PersistentOverride() {
  static std::string path;
  return path;
}

std::string& ContentOverride() {
  static std::string path;
  return path;
}

std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::string(value) : std::string();
}

std::string HomeFolder() {
  std::string home = Variable("HOME");
  if (!home.empty()) return home;
  // No HOME (a service or a stripped environment): ask the user database.
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf may return -1 for no fixed limit, hence the fallback size. The found entry points into
  // this buffer, so the folder is copied out on return.
  std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      found->pw_dir != nullptr)
    return found->pw_dir;
  return {};
}

// Absolute so that a later change of working folder does not move it.
std::string Absolute(const std::string& path) {
  std::error_code ec;
  std::filesystem::path absolute = std::filesystem::absolute(path, ec);
  return ec ? path : absolute.lexically_normal().string();
}

// An override or the data variable names the folder itself; the later choices get
// APPLICATION_FOLDER appended, so XDG_DATA_HOME=/data gives /data/warehouse-forklift.
std::string ResolvePersistentDataPath() {
  if (!PersistentOverride().empty()) return PersistentOverride();
  const std::string fromVariable = Variable(Paths::DATA_DIR_VARIABLE);
  if (!fromVariable.empty()) return Absolute(fromVariable);
  // The XDG rules ignore a relative XDG_DATA_HOME.
  const std::string xdg = Variable("XDG_DATA_HOME");
  if (!xdg.empty() && xdg.front() == '/') return xdg + "/" + Paths::APPLICATION_FOLDER;
  const std::string home = HomeFolder();
  if (!home.empty()) return home + "/.local/share/" + Paths::APPLICATION_FOLDER;
  std::error_code ec;
  const std::string temp = std::filesystem::temp_directory_path(ec).string();
  Log::Warning(std::string(LOG_TAG) + "PersistentDataPath: no home folder; using the temporary folder");
  return (ec ? std::string("/tmp") : temp) + "/" + Paths::APPLICATION_FOLDER;
}

}  // namespace

// A folder that cannot be created is logged, and its path is returned all the same.
std::string Paths::PersistentDataPath() {
  const std::string path = ResolvePersistentDataPath();
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  if (ec) Log::Error(std::string(LOG_TAG) + "PersistentDataPath: cannot create " + path + ": " + ec.message());
  return path;
}

// An empty path removes the override; Absolute would otherwise see it as a real path.
void Paths::SetPersistentDataPath(std::string path) {
  PersistentOverride() = path.empty() ? std::string() : Absolute(path);
}

std::string Paths::ContentPath() {
  if (!ContentOverride().empty()) return ContentOverride();
  return WAREHOUSE_CONTENT_DIR;
}

void Paths::SetContentPath(std::string path) { ContentOverride() = path.empty() ? std::string() : Absolute(path); }

void Paths::ResetForTests() {
  PersistentOverride().clear();
  ContentOverride().clear();
}

ENGINE_STATIC_RESET("Paths", [] { Paths::ResetForTests(); });

}  // namespace engine
