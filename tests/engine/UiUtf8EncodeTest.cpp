// The UTF-8 encoder against the C library's own converter (iconv from
// UTF-32 to UTF-8) over every Unicode scalar value, and on the values that
// have no UTF-8 form.

#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/ui/Utf8.h"

namespace {

using engine::ui::AppendUtf8;

// The C library's UTF-8 form of `codepoints`, or nothing when it refuses one.
std::optional<std::string> IconvUtf8(const std::vector<uint32_t>& codepoints) {
  // iconv_open takes the target encoding first and the source second. Naming the byte order means
  // that the input carries no byte order mark and must be laid out low byte first.
  iconv_t cd = iconv_open("UTF-8", "UTF-32LE");
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::string in;
  // Low byte first whatever the host's order: 0x20AC becomes AC 20 00 00.
  for (const uint32_t cp : codepoints)
    for (int k = 0; k < 4; ++k) in += static_cast<char>((cp >> (8 * k)) & 0xFF);
  // UTF-8 needs at most four bytes for a code point, so the conversion cannot run out of room.
  std::string out(codepoints.size() * 4, '\0');
  char* inPtr = in.data();
  char* outPtr = out.data();
  size_t inLeft = in.size(), outLeft = out.size();
  const size_t done = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
  // Closed before the result is looked at, so the descriptor is released on failure too.
  iconv_close(cd);
  if (done == static_cast<size_t>(-1)) return std::nullopt;
  // iconv has counted outLeft down by what it wrote: for a lone "A", 4 - 3 leaves 1 byte.
  out.resize(out.size() - outLeft);
  return out;
}

TEST(UiUtf8EncodeTest, EveryScalarValueEncodesAsTheCLibraryDoes) {
  std::vector<uint32_t> scalars;
  for (uint32_t cp = 0; cp <= 0x10FFFF; ++cp)
    if (cp < 0xD800 || cp > 0xDFFF) scalars.push_back(cp);
  const std::optional<std::string> expected = IconvUtf8(scalars);
  ASSERT_TRUE(expected) << "iconv has no UTF-32 to UTF-8 conversion";
  std::string ours;
  for (const uint32_t cp : scalars) AppendUtf8(ours, cp);
  ASSERT_EQ(ours.size(), expected->size());
  // Compared as a bool, so a mismatch does not print two strings of over 4 MB.
  EXPECT_TRUE(ours == *expected);
}

TEST(UiUtf8EncodeTest, ValuesWithoutAUtf8FormBecomeTheReplacementCharacter) {
  const uint32_t cases[] = {0xD800, 0xDBFF, 0xDC00, 0xDFFF, 0x110000, 0x1FFFFF, 0x200000, 0x7FFFFFFF, 0xFFFFFFFF};
  for (const uint32_t cp : cases) {
    EXPECT_FALSE(IconvUtf8({cp})) << "the C library encodes " << cp;
    // The leading "a" shows that the encoder appends and leaves earlier text alone.
    std::string out = "a";
    AppendUtf8(out, cp);
    EXPECT_EQ(out, "a\xEF\xBF\xBD") << std::hex << cp;
  }
}

TEST(UiUtf8EncodeTest, DecodingWhatWasEncodedGivesTheValueBack) {
  // The values on both sides of each change in encoded length (0x7F and 0x80, 0x7FF and 0x800,
  // 0xFFFF and 0x10000) and of the surrogate gap.
  for (const uint32_t cp : {0x0u, 0x7Fu, 0x80u, 0x7FFu, 0x800u, 0xD7FFu, 0xE000u, 0xFFFDu, 0xFFFFu, 0x10000u, 0x10FFFFu}) {
    std::string text;
    AppendUtf8(text, cp);
    size_t i = 0;
    EXPECT_EQ(engine::ui::DecodeUtf8(text, i), cp);
    EXPECT_EQ(i, text.size());
  }
}

}  // namespace
