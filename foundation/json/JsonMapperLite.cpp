#include "foundation/json/JsonMapperLite.h"

#include <string>
#include <vector>

#include "engine/core/Log.h"

namespace VeltoEngine {

namespace {
void Debug(const std::string& what) { engine::Log::Info("JsonMapperLite: " + what); }

// Builds the nodes of one text. A container's children are gathered on a
// stack shared by every level and moved into the container once its end is
// read, so each object or array allocates its storage once, at its final
// size, instead of growing as its children arrive.
class TreeBuilder {
 public:
  explicit TreeBuilder(JsonReader& reader) : _reader(reader) {}

  // The node of a scalar or null token, or of the container it starts.
  JsonPtr ReadNode() {
    switch (_reader.Token()) {
      case EJsonToken::OBJECT_START: return ReadObject();
      case EJsonToken::ARRAY_START: {
        JsonPtr array = JsonData::NewArray();
        ReadArray(*array);
        return array;
      }
      case EJsonToken::INT: return JsonData::New(_reader.IntValue());
      case EJsonToken::LONG: return JsonData::New(_reader.LongValue());
      case EJsonToken::DOUBLE: return JsonData::New(_reader.DoubleValue());
      case EJsonToken::STRING: return JsonData::New(_reader.StringValue());
      case EJsonToken::BOOLEAN: return JsonData::New(_reader.BooleanValue());
      case EJsonToken::NULL_VALUE: return JsonData::New();
      default:
        // The reader's grammar check never yields another token here.
        throw JsonReaderError(std::string("Unexpected token ") + JsonTokenName(_reader.Token()), 0);
    }
  }

  // The entries of an object whose start token was just read.
  JsonPtr ReadObject() {
    const size_t base = _entries.size();
    while (_reader.Read()) {
      if (_reader.Token() == EJsonToken::OBJECT_END) {
        if (JsonMapperLite::DO_DEBUG) Debug("Object Ended");
        break;
      }
      // The grammar check guarantees a property name here, then a value.
      std::string key(_reader.StringValue());
      if (JsonMapperLite::DO_DEBUG) Debug("Property name found [" + key + "]");
      _reader.Read();
      JsonPtr child = ReadNode();
      if (JsonMapperLite::DO_DEBUG)
        Debug(std::string("Object ") + JsonTypeName(child->GetJsonType()) + " found [" + key + "]");
      _entries.push_back(JsonData::Entry{std::move(key), std::move(child)});
    }
    JsonPtr node = JsonData::NewObject();
    node->Reserve(static_cast<int>(_entries.size() - base));
    // SetOwnedKey keeps a repeated key at its first position with its last value.
    for (size_t i = base; i < _entries.size(); ++i)
      node->SetOwnedKey(std::move(_entries[i].key), std::move(_entries[i].value));
    _entries.resize(base);
    return node;
  }

  // Appends the elements of an array whose start token was just read.
  void ReadArray(JsonData& array) {
    array.SetJsonType(EJsonType::ARRAY);
    const size_t base = _elements.size();
    while (_reader.Read()) {
      if (_reader.Token() == EJsonToken::ARRAY_END) {
        if (JsonMapperLite::DO_DEBUG) Debug("Array Ended");
        break;
      }
      JsonPtr element = ReadNode();
      if (JsonMapperLite::DO_DEBUG)
        Debug(std::string("Array ") + JsonTypeName(element->GetJsonType()) + " found [" + element->ToString() + "]");
      _elements.push_back(std::move(element));
    }
    array.Reserve(static_cast<int>(_elements.size() - base));
    for (size_t i = base; i < _elements.size(); ++i) array.Add(std::move(_elements[i]));
    _elements.resize(base);
  }

 private:
  JsonReader& _reader;
  std::vector<JsonData::Entry> _entries;
  std::vector<JsonPtr> _elements;
};
}  // namespace

JsonPtr JsonMapperLite::ToObject(JsonReader& reader) {
  if (!reader.Read()) return nullptr;
  JsonPtr result = TreeBuilder(reader).ReadNode();
  // The reader refuses anything but white space after the value.
  reader.Read();
  return result;
}

JsonPtr JsonMapperLite::ParseObject(JsonReader& reader, bool /*isRoot*/) { return TreeBuilder(reader).ReadObject(); }

void JsonMapperLite::parseArray(JsonReader& reader, JsonPtr& arrayRoot) {
  if (!arrayRoot) arrayRoot = JsonData::NewArray();
  TreeBuilder(reader).ReadArray(*arrayRoot);
}

}  // namespace VeltoEngine
