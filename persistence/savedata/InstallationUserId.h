#pragma once

#include <functional>
#include <optional>
#include <string>

namespace VeltoEngine::SaveData {

// The installation's persistent user identifier, as the online services
// make it. They install the source when the program loads; without one the
// identifier is none.
using DGetInstallationUserId = std::function<std::optional<std::string>()>;
void SetInstallationUserIdSource(DGetInstallationUserId source);
std::optional<std::string> GetInstallationUserId();

}  // namespace VeltoEngine::SaveData
