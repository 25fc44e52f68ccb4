#pragma once

// Builds a JSON value tree from the tokens of a JsonReader. Every valid JSON
// text gives its tree: an object (also an empty one) becomes an object node,
// an array an array node (nulls inside it included), a scalar at the top
// level a scalar node, and null a node of kind none. Malformed text raises
// the reader's JsonReaderError.

#include "foundation/json/JsonData.h"
#include "foundation/json/JsonReader.h"

namespace VeltoEngine {

class JsonMapperLite {
 public:
  // Logs each token handled when set; nothing in the system sets it.
  static inline bool DO_DEBUG = false;

  // The tree of the reader's text, or nullptr when the text holds no value.
  static JsonPtr ToObject(JsonReader& reader);
  // Reads the entries of an object whose start token was just read.
  static JsonPtr ParseObject(JsonReader& reader, bool isRoot = false);
  // Fills `arrayRoot` (created when missing) with the elements of an array
  // whose start token was just read.
  static void parseArray(JsonReader& reader, JsonPtr& arrayRoot);

 private:
  // The node of a scalar or null token, or of the container it starts.
  static JsonPtr ReadNode(JsonReader& reader);
};

}  // namespace VeltoEngine
