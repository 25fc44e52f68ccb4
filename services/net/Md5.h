#pragma once

#include <string>

namespace VeltoEngine {

// The MD5 digest of the text's bytes, as 32 lower-case hexadecimal digits.
// A checksum only: not for anything that has to resist an attacker.
std::string Md5Hex(const std::string& bytes);

}  // namespace VeltoEngine
