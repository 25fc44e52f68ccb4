/*
 * Computes an MD5 digest in memory: the bytes are copied, padded to a whole number of 64-byte
 * chunks, folded chunk by chunk into four 32-bit words, and those words are written out as hex. A
 * chunk starts from the words the one before it left, so the chunks must be taken in order.
 */
#include "services/net/Md5.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace VeltoEngine {

namespace {

constexpr std::array<uint32_t, 64> SHIFTS = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                                             5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                                             4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                                             6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};

// Built once, on first use. A sine is at most 1 in size and never exactly 1 here, so its product
// with 2^32 fits in 32 bits.
const std::array<uint32_t, 64>& Constants() {
  static const std::array<uint32_t, 64> k = [] {
    std::array<uint32_t, 64> out{};
    for (size_t i = 0; i < 64; ++i)
      out[i] = static_cast<uint32_t>(std::floor(std::fabs(std::sin(static_cast<double>(i + 1))) * 4294967296.0));
    return out;
  }();
  return k;
}

// c must be 1 to 31, as a shift by 32 is undefined; SHIFTS holds 4 to 23.
uint32_t RotateLeft(uint32_t x, uint32_t c) { return (x << c) | (x >> (32 - c)); }

}  // namespace

std::string Md5Hex(const std::string& bytes) {
  std::vector<uint8_t> message(bytes.begin(), bytes.end());
  const uint64_t bitLength = static_cast<uint64_t>(message.size()) * 8;
  // A 3-byte text becomes 3 + 1 + 52 zeros + 8 = 64 bytes; a 56-byte one has no room left for the
  // length and grows to 128.
  message.push_back(0x80);
  while (message.size() % 64 != 56) message.push_back(0);
  for (int i = 0; i < 8; ++i) message.push_back(static_cast<uint8_t>(bitLength >> (8 * i)));

  uint32_t a0 = 0x67452301, b0 = 0xefcdab89, c0 = 0x98badcfe, d0 = 0x10325476;
  const auto& k = Constants();
  for (size_t chunk = 0; chunk < message.size(); chunk += 64) {
    uint32_t m[16];
    for (int i = 0; i < 16; ++i)
      m[i] = static_cast<uint32_t>(message[chunk + 4 * i]) | static_cast<uint32_t>(message[chunk + 4 * i + 1]) << 8 |
             static_cast<uint32_t>(message[chunk + 4 * i + 2]) << 16 |
             static_cast<uint32_t>(message[chunk + 4 * i + 3]) << 24;
    uint32_t a = a0, b = b0, c = c0, d = d0;
    for (uint32_t i = 0; i < 64; ++i) {
      uint32_t f;
      uint32_t g;
      if (i < 16) {
        f = (b & c) | (~b & d);
        g = i;
      } else if (i < 32) {
        f = (d & b) | (~d & c);
        // Walks the message words in steps of 5: i = 16 gives 81 % 16 = 1, i = 17 gives 86 % 16 =
        // 6.
        g = (5 * i + 1) % 16;
      } else if (i < 48) {
        f = b ^ c ^ d;
        g = (3 * i + 5) % 16;
      } else {
        f = c ^ (b | ~d);
        g = (7 * i) % 16;
      }
      // Relies on unsigned sums wrapping at 2^32.
      f = f + a + k[i] + m[g];
      a = d;
      d = c;
      c = b;
      b = b + RotateLeft(f, SHIFTS[i]);
    }
    a0 += a;
    b0 += b;
    c0 += c;
    d0 += d;
  }
  static constexpr char HEX[] = "0123456789abcdef";
  std::string out;
  for (uint32_t word : {a0, b0, c0, d0})
    for (int i = 0; i < 4; ++i) {
      // Lowest byte first: the word 0x67452301 prints as 01234567.
      const uint8_t byte = static_cast<uint8_t>(word >> (8 * i));
      out += HEX[byte >> 4];
      out += HEX[byte & 15];
    }
  return out;
}

}  // namespace VeltoEngine
