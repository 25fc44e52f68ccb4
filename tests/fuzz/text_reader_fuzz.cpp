// Any text and any sequence of reads: every read ends, the position stays
// inside the text and the line count never passes the line ends read.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "foundation/io/TextReader.h"
#include "tests/fuzz/FuzzSupport.h"

using VeltoEngine::IO::TextReader;

using fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  // The first bytes choose the reads, the rest is the text.
  const size_t opsCount = data[0] % 32 + 1;
  if (size < 1 + opsCount) return 0;
  const uint8_t* ops = data + 1;
  const std::string text(reinterpret_cast<const char*>(data) + 1 + opsCount, size - 1 - opsCount);
  int lineEnds = 0;
  for (char c : text) lineEnds += (c == '\n' || c == '\r') ? 1 : 0;

  TextReader reader(text);
  std::string a, b;
  // Rounds through the chosen reads until the text is used up or no read
  // moves the position on.
  for (int round = 0; round < 64; ++round) {
    const int before = reader.Position();
    for (size_t i = 0; i < opsCount; ++i) {
      switch (ops[i] % 14) {
        case 0: reader.ReadWhitespace(true); break;
        case 1: reader.ReadWhitespace(false); break;
        case 2: reader.ReadBracketedString(a); break;
        case 3: reader.ReadQuotedString(a); break;
        case 4: reader.ReadUnquotedWord(a); break;
        case 5: reader.ReadIdentifier(a); break;
        case 6: reader.ReadSimpleValue(ops[i] & 0x80, a); break;
        case 7: reader.ReadSimpleKeyValuePair(static_cast<char>(ops[i] >> 4 | '0'), a, b); break;
        case 8: reader.ReadLineComment(a); break;
        case 9: reader.ReadBlockComment(a); break;
        case 10: reader.ReadChars(static_cast<char>(ops[i]), ops[i] & 1, ops[i] & 2, &a); break;
        case 11: reader.ReadChars(TextReader::LINE_ENDING_CHARS, false, ops[i] & 2, nullptr); break;
        case 12: reader.ReadChars(std::string_view("*/"), ops[i] & 1, false, &a); break;
        default: reader.ConsumeCurrentChar(); break;
      }
      Check(reader.Position() >= 0 && reader.Position() <= static_cast<int>(text.size()));
      Check(reader._pLineNumber() >= 1 && reader._pLineNumber() <= lineEnds + 1);
    }
    if (reader.Position() == before || reader.Position() == static_cast<int>(text.size())) break;
  }
  return 0;
}
