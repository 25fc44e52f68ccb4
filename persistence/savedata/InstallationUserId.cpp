/*
 * Keeps the one installed callback that supplies the installation's user identifier and asks it
 * anew on each request, caching nothing.
 */
#include "persistence/savedata/InstallationUserId.h"

namespace VeltoEngine::SaveData {

namespace {
// A function-local static, so a source installed during static initialisation finds it already
// built.
DGetInstallationUserId& Source() {
  static DGetInstallationUserId source;
  return source;
}
}  // namespace

void SetInstallationUserIdSource(DGetInstallationUserId source) { Source() = std::move(source); }

std::optional<std::string> GetInstallationUserId() {
  const DGetInstallationUserId& source = Source();
  // Calling an empty std::function would throw, hence the test.
  return source ? source() : std::nullopt;
}

}  // namespace VeltoEngine::SaveData
