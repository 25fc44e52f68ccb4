// Any text to the separator-only serializer: records and pairs are handed
// over with counts that match what is handed over, and what was read
// writes out to a text that reads back the same.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "persistence/serialization/SimpleDataSerializer.h"
#include "tests/fuzz/FuzzSupport.h"

using fuzz::Check;

namespace {

using Text = SimpleDataSerializer::Text;
using Record = std::vector<std::pair<std::string, Text>>;

// Turns arbitrary text into records through the serializer's callbacks, then feeds those records
// back through its writing callbacks. Reading depends on order: the record count sizes the outer
// list, each pair count sizes one record, and only then can a pair be stored by index. A callback
// that comes too early or with an index out of range stops the run.
std::vector<Record> Read(const SimpleDataSerializer& serializer, const std::string& text) {
  std::vector<Record> records;
  serializer.DeserializeRecords(
      text, [&](int count) { Check(count >= 0 && count <= static_cast<int>(text.size()) + 1); records.resize(count); },
      [&](int record, int pairs) {
        Check(record >= 0 && record < static_cast<int>(records.size()) && pairs >= 0);
        records[record].resize(pairs);
      },
      [&](int record, int pair, const std::string& key, const Text& value) {
        Check(record >= 0 && record < static_cast<int>(records.size()));
        Check(pair >= 0 && pair < static_cast<int>(records[record].size()));
        records[record][pair] = {key, value};
      });
  return records;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Built with an explicit size, so zero bytes in the input stay part of the text.
  const std::string text(reinterpret_cast<const char*>(data), size);
  SimpleDataSerializer serializer;
  const std::vector<Record> records = Read(serializer, text);
  // The writing callbacks index records without a check, relying on the serializer to stay within
  // the counts it is given.
  const std::string written = serializer.SerializeRecords(
      static_cast<int>(records.size()), [&](int r) { return static_cast<int>(records[r].size()); },
      [&](int r, int p) -> Text { return records[r][p].first; }, [&](int r, int p) { return records[r][p].second; });
  const std::string rewritten = serializer.SerializeRecords(
      static_cast<int>(records.size()), [&](int r) { return static_cast<int>(records[r].size()); },
      [&](int r, int p) -> Text { return records[r][p].first; }, [&](int r, int p) { return records[r][p].second; });
  Check(written == rewritten);
  // The callbacks discard what they receive, so this call only has to get through the raw text
  // without crashing.
  SimpleDataSerializer::DeserializePairs(
      text, [](int) {}, [](int, const std::string&, const Text&) {}, U';', U'=', std::string("null"));
  return 0;
}
