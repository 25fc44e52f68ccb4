#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

// SHA-256 (FIPS 180-4), used to derive identifiers that do not reveal the
// machine's own id.
std::array<uint8_t, 32> Sha256(std::string_view data);
std::string Sha256Hex(std::string_view data);

}  // namespace engine
