#include "foundation/json/JsonMapperLite.h"

#include <string>

#include "engine/core/Log.h"

namespace VeltoEngine {

namespace {
void Debug(const std::string& what) { engine::Log::Info("JsonMapperLite: " + what); }
}  // namespace

JsonPtr JsonMapperLite::ReadNode(JsonReader& reader) {
  switch (reader.Token()) {
    case EJsonToken::OBJECT_START: return ParseObject(reader);
    case EJsonToken::ARRAY_START: {
      JsonPtr array;
      parseArray(reader, array);
      return array;
    }
    case EJsonToken::INT: return JsonData::New(reader.IntValue());
    case EJsonToken::LONG: return JsonData::New(reader.LongValue());
    case EJsonToken::DOUBLE: return JsonData::New(reader.DoubleValue());
    case EJsonToken::STRING: return JsonData::New(reader.StringValue());
    case EJsonToken::BOOLEAN: return JsonData::New(reader.BooleanValue());
    case EJsonToken::NULL_VALUE: return JsonData::New();
    default:
      // The reader's grammar check never yields another token here.
      throw JsonReaderError(std::string("Unexpected token ") + JsonTokenName(reader.Token()), 0);
  }
}

JsonPtr JsonMapperLite::ToObject(JsonReader& reader) {
  if (!reader.Read()) return nullptr;
  JsonPtr result = ReadNode(reader);
  // The reader refuses anything but white space after the value.
  reader.Read();
  return result;
}

JsonPtr JsonMapperLite::ParseObject(JsonReader& reader, bool /*isRoot*/) {
  JsonPtr node = JsonData::NewObject();
  while (reader.Read()) {
    if (reader.Token() == EJsonToken::OBJECT_END) {
      if (DO_DEBUG) Debug("Object Ended");
      return node;
    }
    // The grammar check guarantees a property name here, then a value.
    std::string key(reader.StringValue());
    if (DO_DEBUG) Debug("Property name found [" + key + "]");
    reader.Read();
    JsonPtr child = ReadNode(reader);
    if (DO_DEBUG) Debug(std::string("Object ") + JsonTypeName(child->GetJsonType()) + " found [" + key + "]");
    node->SetOwnedKey(std::move(key), std::move(child));
  }
  return node;
}

void JsonMapperLite::parseArray(JsonReader& reader, JsonPtr& arrayRoot) {
  if (!arrayRoot) arrayRoot = JsonData::NewArray();
  arrayRoot->SetJsonType(EJsonType::ARRAY);
  while (reader.Read()) {
    if (reader.Token() == EJsonToken::ARRAY_END) {
      if (DO_DEBUG) Debug("Array Ended");
      return;
    }
    JsonPtr element = ReadNode(reader);
    if (DO_DEBUG) Debug(std::string("Array ") + JsonTypeName(element->GetJsonType()) + " found [" + element->ToString() + "]");
    arrayRoot->Add(std::move(element));
  }
}

}  // namespace VeltoEngine
