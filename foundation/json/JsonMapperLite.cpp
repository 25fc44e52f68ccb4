#include "foundation/json/JsonMapperLite.h"

#include <iterator>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "foundation/json/JsonNodeArena.h"

namespace VeltoEngine {

namespace {
void Debug(const std::string& what) { engine::Log::Info("JsonMapperLite: " + what); }

// Arena bytes per byte of text that a first chunk is sized for: a record-like
// document makes about one 64-byte node per ten bytes of text.
constexpr size_t ARENA_BYTES_PER_TEXT_BYTE = 4;

// Objects up to this many entries have their keys compared as they are read;
// wider ones leave that to the node's key index.
constexpr size_t SMALL_OBJECT_ENTRIES = 12;

// Keys of one object mostly differ in length or first byte, which are
// compared before the bytes.
bool SameKey(const std::string& key, std::string_view name) {
  return key.size() == name.size() && (name.empty() || key[0] == name[0]) && key == name;
}

// Builds one tree. Nodes come from an arena sized from the text, and the
// children of every open container wait on one shared stack until the
// container ends, so that each array and small object is filled at its
// final size with one allocation instead of growing entry by entry.
class TreeBuilder {
 public:
  explicit TreeBuilder(const JsonReader& reader)
      : _arena(JsonNodeArena::Create(reader.RemainingBytes() * ARENA_BYTES_PER_TEXT_BYTE)) {}
  ~TreeBuilder() { _arena->Release(); }  // the nodes made keep the arena alive
  TreeBuilder(const TreeBuilder&) = delete;
  TreeBuilder& operator=(const TreeBuilder&) = delete;

  // The node of a scalar or null token, or of the container it starts.
  JsonPtr ReadNode(JsonReader& reader) {
    switch (reader.Token()) {
      case EJsonToken::OBJECT_START: return ReadObject(reader);
      case EJsonToken::ARRAY_START: {
        JsonPtr array = Node(EJsonType::ARRAY);
        FillArray(reader, *array);
        return array;
      }
      case EJsonToken::INT: return Node(reader.IntValue());
      case EJsonToken::LONG: return Node(reader.LongValue());
      case EJsonToken::DOUBLE: return Node(reader.DoubleValue());
      case EJsonToken::STRING: return Node(reader.StringValue());
      case EJsonToken::BOOLEAN: return Node(reader.BooleanValue());
      case EJsonToken::NULL_VALUE: return Node(EJsonType::NONE);
      default:
        // The reader's grammar check never yields another token here.
        throw JsonReaderError(std::string("Unexpected token ") + JsonTokenName(reader.Token()), 0);
    }
  }

  // Reads the entries of an object whose start token was just read.
  JsonPtr ReadObject(JsonReader& reader) {
    JsonPtr node = Node(EJsonType::OBJECT);
    const size_t first = _entries.size();
    while (reader.Read()) {
      if (reader.Token() == EJsonToken::OBJECT_END) {
        if (JsonMapperLite::DO_DEBUG) Debug("Object Ended");
        break;
      }
      // The grammar check guarantees a property name here, then a value. A
      // repeated key keeps its first place and takes the last value; keys
      // of a small object are checked here, those of a wide one by the node.
      const std::string_view name = reader.StringValue();
      size_t at = _entries.size();
      if (at - first <= SMALL_OBJECT_ENTRIES)
        for (size_t i = first; i < at; ++i)
          if (SameKey(_entries[i].key, name)) {
            at = i;
            break;
          }
      // The entry is reached by position: the value's own entries may move the stack.
      if (at == _entries.size()) _entries.emplace_back(name);
      if (JsonMapperLite::DO_DEBUG) Debug("Property name found [" + _entries[at].key + "]");
      reader.Read();
      JsonPtr child = ReadNode(reader);
      if (JsonMapperLite::DO_DEBUG)
        Debug(std::string("Object ") + JsonTypeName(child->GetJsonType()) + " found [" + _entries[at].key + "]");
      _entries[at].value = std::move(child);
    }
    const size_t count = _entries.size() - first;
    if (count <= SMALL_OBJECT_ENTRIES) {
      std::vector<JsonData::Entry> entries;
      entries.reserve(count);
      for (size_t i = first; i < _entries.size(); ++i)
        entries.push_back({std::move(_entries[i].key), std::move(_entries[i].value)});
      node->AdoptEntries(std::move(entries));
    } else {
      // SetOwnedKey finds a repeated key through the node's index. Wide
      // objects are rare enough that growing entry by entry does not matter.
      for (size_t i = first; i < _entries.size(); ++i)
        node->SetOwnedKey(std::move(_entries[i].key), std::move(_entries[i].value));
    }
    _entries.erase(_entries.begin() + static_cast<std::ptrdiff_t>(first), _entries.end());
    return node;
  }

  // Fills `array` with the elements of an array whose start token was just read.
  void FillArray(JsonReader& reader, JsonData& array) {
    const size_t first = _elements.size();
    while (reader.Read()) {
      if (reader.Token() == EJsonToken::ARRAY_END) {
        if (JsonMapperLite::DO_DEBUG) Debug("Array Ended");
        break;
      }
      JsonPtr element = ReadNode(reader);
      if (JsonMapperLite::DO_DEBUG)
        Debug(std::string("Array ") + JsonTypeName(element->GetJsonType()) + " found [" + element->ToString() + "]");
      _elements.push_back(std::move(element));
    }
    const auto begin = _elements.begin() + static_cast<std::ptrdiff_t>(first);
    array.AdoptElements(std::vector<JsonPtr>(std::make_move_iterator(begin), std::make_move_iterator(_elements.end())));
    _elements.erase(begin, _elements.end());
  }

 private:
  template <typename T>
  JsonPtr Node(T&& value) {
    return std::allocate_shared<JsonData>(JsonArenaAllocator<JsonData>(_arena), std::forward<T>(value));
  }

  // An object entry read but not yet in its object.
  struct PendingEntry {
    explicit PendingEntry(std::string_view name) : key(name) {}
    std::string key;
    JsonPtr value;
  };

  JsonNodeArena* _arena;
  std::vector<PendingEntry> _entries;     // of the open objects, innermost last
  std::vector<JsonPtr> _elements;         // of the open arrays, innermost last
};
}  // namespace

JsonPtr JsonMapperLite::ReadNode(JsonReader& reader) { return TreeBuilder(reader).ReadNode(reader); }

JsonPtr JsonMapperLite::ToObject(JsonReader& reader) {
  if (!reader.Read()) return nullptr;
  JsonPtr result = TreeBuilder(reader).ReadNode(reader);
  // The reader refuses anything but white space after the value.
  reader.Read();
  return result;
}

JsonPtr JsonMapperLite::ParseObject(JsonReader& reader, bool /*isRoot*/) {
  return TreeBuilder(reader).ReadObject(reader);
}

void JsonMapperLite::parseArray(JsonReader& reader, JsonPtr& arrayRoot) {
  if (!arrayRoot) arrayRoot = JsonData::NewArray();
  arrayRoot->SetJsonType(EJsonType::ARRAY);
  TreeBuilder(reader).FillArray(reader, *arrayRoot);
}

}  // namespace VeltoEngine
