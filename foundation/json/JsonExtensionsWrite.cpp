// Extensions, JSON: the shared document writer, tree writing, tree
// operations and debug text.

#include <cmath>
#include <memory>

#include "engine/core/Log.h"
#include "engine/core/StaticReset.h"
#include "foundation/json/JsonExtensions.h"

namespace Extensions {

namespace {
// Builds JSON text through one shared writer, and copies, merges, searches and prints node trees.
// BeginJson opens the shared document, the WriteValue, WriteArray and WriteJsonData calls add to
// it, and EndJson takes the text and frees the slot; one document can be open at a time.
// SafeToJson uses the same slot, so it fails while another document is open, whereas PrettyPrint
// has a writer of its own. Among the tree operations, copying and merging make new nodes, but
// AddChildren shares the existing ones.
constexpr const char* LOG_TAG = "[JsonExtensions] ";

// The shared document of BeginJson/EndJson (main thread only).
std::unique_ptr<JsonWriter> _jsonWriter;
// Tells EndJson whether BeginJson wrote the opening brace and a closing one is due. It has meaning
// just while _jsonWriter is set.
bool _jsonIsBeginObject = false;

// Drops an unfinished document together with its text, so the next BeginJson succeeds. Writer
// pointers handed out before the reset are dead afterwards.
ENGINE_STATIC_RESET("Extensions.Json", [] {
  _jsonWriter.reset();
  _jsonIsBeginObject = false;
});

// Copies a subtree so that the result shares no node with the source; a node that appears twice in
// the source becomes two nodes. `depth` is the level of `src` below the root of the copy, starting
// at 0.
JsonPtr DeepCopyAt(const JsonPtr& src, int depth) {
  if (!src) return nullptr;
  // Bounds the recursion, which also stops it on a tree that contains itself. Just the part below
  // the limit is lost: it becomes a null pointer in its parent, and the rest of the copy goes on.
  if (depth > VeltoEngine::JSON_MAX_DEPTH) {
    engine::Log::Error(std::string(LOG_TAG) + "DeepCopyJson: Nesting too deep");
    return nullptr;
  }
  switch (src->GetJsonType()) {
    // A JSON null is a real node of type NONE and gets a new node, so that it stays distinct from
    // the null pointer returned for a missing source.
    case EJsonType::NONE: return JsonData::New();
    case EJsonType::OBJECT: {
      JsonPtr copy = JsonData::NewObject();
      for (const JsonData::Entry& entry : src->Entries()) copy->Set(entry.key, DeepCopyAt(entry.value, depth + 1));
      return copy;
    }
    case EJsonType::ARRAY: {
      JsonPtr copy = JsonData::NewArray();
      for (const JsonPtr& element : src->Elements()) copy->Add(DeepCopyAt(element, depth + 1));
      return copy;
    }
    case EJsonType::STRING: return JsonData::New(src->GetString());
    case EJsonType::INT: return JsonData::New(src->GetInt());
    case EJsonType::LONG: return JsonData::New(src->GetLong());
    case EJsonType::DOUBLE: return JsonData::New(src->GetDouble());
    case EJsonType::BOOLEAN: return JsonData::New(src->GetBoolean());
  }
  return nullptr;
}

bool IsPresentObject(const JsonPtr& node) { return node && node->IsObject(); }

// Both arguments must be non-null objects. Where both sides hold an object under a key the two are
// merged; in other cases B's value replaces A's, arrays included. For example, {"a":{"x":1},"b":2}
// merged with {"a":{"y":3},"b":[4]} gives {"a":{"x":1,"y":3},"b":[4]}.
void MergeChildrenAt(const JsonPtr& objA, const JsonPtr& objB, int depth) {
  for (const JsonData::Entry& entry : objB->Entries()) {
    JsonPtr childA = objA->Get(entry.key);
    // childA is edited in place, so other holders of that node see the merge.
    if (IsPresentObject(entry.value) && IsPresentObject(childA) && depth < VeltoEngine::JSON_MAX_DEPTH)
      MergeChildrenAt(childA, entry.value, depth + 1);
    else
      objA->Set(entry.key, DeepCopyAt(entry.value, depth + 1));
  }
}

// Writes one line for each node with its type name right-aligned to 14 columns: "null" gets ten
// spaces before it. Keys and values are not shown. `indent` does not move the text; it counts
// levels for the depth limit.
void DebugJsonAt(const JsonPtr& obj, std::string& sw, int indent) {
  const std::string name = obj ? VeltoEngine::JsonTypeName(obj->GetJsonType()) : "null";
  if (name.size() < 14) sw.append(14 - name.size(), ' ');
  sw.append(name);
  sw.push_back('\n');
  // Checked after the line is written, so a node at the limit still appears, without its children.
  if (!obj || indent >= VeltoEngine::JSON_MAX_DEPTH) return;
  if (obj->IsArray()) {
    for (const JsonPtr& element : obj->Elements()) DebugJsonAt(element, sw, indent + 1);
  } else if (obj->IsObject()) {
    for (const JsonData::Entry& entry : obj->Entries()) DebugJsonAt(entry.value, sw, indent + 1);
  }
}
}  // namespace

// --- Shared document ---------------------------------------------------------

JsonWriter* BeginJson(bool isBeginObject, bool isWantValidate) {
  // A second BeginJson is refused and leaves the open document untouched. The pointer returned on
  // success is borrowed: the shared slot owns the writer, and EndJson destroys it.
  if (_jsonWriter) {
    engine::Log::Error("BeginJson: need to EndJson() first!");
    return nullptr;
  }
  _jsonWriter = std::make_unique<JsonWriter>(false, isWantValidate);
  _jsonIsBeginObject = isBeginObject;
  if (isBeginObject) _jsonWriter->WriteObjectStart();
  return _jsonWriter.get();
}

std::optional<std::string> EndJson() {
  if (!_jsonWriter) {
    engine::Log::Error("EndJson: need to BeginJson() first!");
    return std::nullopt;
  }
  // Moving the writer out empties the shared slot before anything can throw, so a failed close
  // cannot block the next BeginJson.
  std::unique_ptr<JsonWriter> writer = std::move(_jsonWriter);
  if (_jsonIsBeginObject) {
    try {
      writer->WriteObjectEnd();
    } catch (const VeltoEngine::JsonWriterError& e) {
      // The caller left the document unbalanced; it is closed all the same.
      engine::Log::Error(std::string(LOG_TAG) + "EndJson: " + e.what());
    }
  }
  // Text is returned even when closing the object failed, so a value here does not prove that the
  // document is complete. nullopt just means that none was open.
  return writer->TakeText();
}

bool IsJsonOpen() { return _jsonWriter != nullptr; }

// _writer is null when another document was already open. This object then owns nothing, and
// neither End nor the destructor will close the other one.
ScopedJsonDocument::ScopedJsonDocument(bool isBeginObject, bool isWantValidate)
    : _writer(BeginJson(isBeginObject, isWantValidate)) {}

// Closes a document that End did not take, for instance when an exception leaves the scope. Its
// text is discarded.
ScopedJsonDocument::~ScopedJsonDocument() {
  if (_writer) EndJson();
}

std::string ScopedJsonDocument::End() {
  if (!_writer) return {};
  // Cleared before EndJson so that the destructor does not close a second time, which could end a
  // document begun later by someone else. A second End returns an empty string.
  _writer = nullptr;
  return EndJson().value_or(std::string());
}

// --- Typed writes ------------------------------------------------------------

namespace {
// The name must go before its value. A null writer is ignored, so the result of a refused
// BeginJson can be passed on without a check.
template <typename T>
void WriteNamed(JsonWriter* writer, std::string_view propertyName, T value) {
  if (!writer) return;
  writer->WritePropertyName(propertyName);
  writer->Write(value);
}

// An empty range still writes the name, with an empty array as its value.
template <typename Range>
void WriteNamedArray(JsonWriter* writer, std::string_view propertyName, const Range& values) {
  if (!writer) return;
  writer->WritePropertyName(propertyName);
  writer->WriteArrayStart();
  for (const auto& value : values) writer->Write(value);
  writer->WriteArrayEnd();
}
}  // namespace

void WriteValue(JsonWriter* writer, std::string_view propertyName, bool value) { WriteNamed(writer, propertyName, value); }
void WriteValue(JsonWriter* writer, std::string_view propertyName, int32_t value) { WriteNamed(writer, propertyName, value); }
void WriteValue(JsonWriter* writer, std::string_view propertyName, int64_t value) { WriteNamed(writer, propertyName, value); }
void WriteValue(JsonWriter* writer, std::string_view propertyName, uint64_t value) { WriteNamed(writer, propertyName, value); }
void WriteValue(JsonWriter* writer, std::string_view propertyName, double value) { WriteNamed(writer, propertyName, value); }
void WriteValue(JsonWriter* writer, std::string_view propertyName, float value) { WriteNamed(writer, propertyName, value); }
void WriteValue(JsonWriter* writer, std::string_view propertyName, std::string_view value) {
  WriteNamed(writer, propertyName, value);
}
// Without this overload a char pointer would choose the bool one, since C++ prefers that built-in
// conversion to building a string_view. For null, neither the name nor a value is written, so the
// object stays balanced.
void WriteValue(JsonWriter* writer, std::string_view propertyName, const char* value) {
  if (!value) return;  // the value must be present
  WriteNamed(writer, propertyName, std::string_view(value));
}
void WriteValue(JsonWriter* writer, std::string_view propertyName, const std::string& value) {
  WriteNamed(writer, propertyName, std::string_view(value));
}

void WriteArray(JsonWriter* writer, std::string_view propertyName, std::span<const int32_t> array) {
  WriteNamedArray(writer, propertyName, array);
}
void WriteArray(JsonWriter* writer, std::string_view propertyName, std::span<const std::string> array) {
  WriteNamedArray(writer, propertyName, array);
}
// std::vector<bool> packs its elements as bits and cannot be viewed as a span of bool. The loop
// variable is a plain bool so that Write gets that type and not a bit proxy.
void WriteArray(JsonWriter* writer, std::string_view propertyName, const std::vector<bool>& array) {
  if (!writer) return;
  writer->WritePropertyName(propertyName);
  writer->WriteArrayStart();
  for (bool value : array) writer->Write(value);
  writer->WriteArrayEnd();
}
void WriteList(JsonWriter* writer, std::string_view propertyName, const std::vector<int32_t>& list) {
  WriteNamedArray(writer, propertyName, list);
}
void WriteList(JsonWriter* writer, std::string_view propertyName, const std::vector<bool>& list) {
  WriteArray(writer, propertyName, list);
}

// --- Tree writing --------------------------------------------------------------

bool WriteJsonData(JsonWriter* writer, const JsonPtr& jd, const JsonWriteErrorHandler& errorHandler) {
  if (!writer) return false;
  if (!errorHandler) return writer->WriteTree(jd, nullptr);
  // Adapts the handler to the message type WriteTree uses and passes its answer back. It holds
  // errorHandler by reference, so the adapter must not outlive this call.
  return writer->WriteTree(jd, [&errorHandler](const JsonPtr& node, const char* message) {
    return errorHandler(node, std::string(message));
  });
}

// A null tree gives an empty string without calling the handler. Otherwise the handler may run
// several times: for each message from the writer, and once more for the final failure. During the
// writer's messages the shared document is open, so a BeginJson or SafeToJson made inside the
// handler is refused.
std::string SafeToJson(const JsonPtr& jd, const JsonErrorHandler& errorHandler) {
  if (!jd) return {};
  JsonWriter* writer = BeginJson(false, false);
  if (!writer) {
    if (errorHandler) errorHandler("Cannot write json");
    return {};
  }
  bool written = false;
  try {
    written = WriteJsonData(writer, jd, [&errorHandler](const JsonPtr&, const std::string& message) {
      if (errorHandler) errorHandler(message);
      return false;
    });
  } catch (...) {
    EndJson();  // never leave the shared document open
    throw;
  }
  // The document is closed before the outcome is looked at, so a failed write also frees the slot.
  // Its partial text is dropped.
  std::optional<std::string> text = EndJson();
  if (written && text) return std::move(*text);
  if (errorHandler) errorHandler("Failed to write json");
  return {};
}

// --- Tree operations -----------------------------------------------------------

void AddChildren(const JsonPtr& data, const JsonPtr& root) {
  // Adding an object to itself is refused because the loop below would be changing the entries it
  // walks.
  if (!data || !IsPresentObject(root) || data.get() == root.get()) return;
  if (!data->IsObject() && !data->IsNone()) return;
  // The child nodes are shared, not copied: a later edit of one through `root` also shows in
  // `data`. Use DeepCopyJson first when they must be separate.
  for (const JsonData::Entry& entry : root->Entries()) data->Set(entry.key, entry.value);
}

void Enumerate(const JsonPtr& data, const std::function<void(const std::string&, const JsonPtr&)>& action) {
  if (!IsPresentObject(data) || !action) return;
  // A copy of the entries, so an action that edits the object cannot
  // invalidate the walk.
  const std::vector<JsonData::Entry> entries = data->Entries();
  // Entries that the action removes are still visited, kept alive by the copy, and ones it adds
  // are not.
  for (const JsonData::Entry& entry : entries) action(entry.key, entry.value);
}

JsonPtr DeepCopyJson(const JsonPtr& src) { return DeepCopyAt(src, 0); }

// Neither input is changed, and B wins where both have a key. An argument that is null or not an
// object counts as absent, so two such arguments give a new empty object.
JsonPtr MergeJsonObjects(const JsonPtr& objA, const JsonPtr& objB) {
  if (IsPresentObject(objA)) {
    JsonPtr result = DeepCopyJson(objA);
    if (IsPresentObject(objB)) MergeJsonObjectChildren(result, objB);
    return result;
  }
  if (IsPresentObject(objB)) return DeepCopyJson(objB);
  return JsonData::NewObject();
}

// Unlike MergeJsonObjects, this changes objA itself. It returns false, with nothing changed,
// unless both are objects.
bool MergeJsonObjectChildren(const JsonPtr& objA, const JsonPtr& objB) {
  if (!IsPresentObject(objA) || !IsPresentObject(objB)) return false;
  if (objA.get() == objB.get()) return true;  // merging into itself changes nothing
  MergeChildrenAt(objA, objB, 0);
  return true;
}

void TryRemove(const JsonPtr& thisData, std::string_view key) {
  if (IsPresentObject(thisData)) thisData->Remove(key);
}

// Removes by identity: an equal value in another node does not match, and just the first place
// holding this node is removed. Nested containers are not searched.
void TryRemove(const JsonPtr& thisData, const JsonPtr& childData) {
  if (!thisData) return;
  if (thisData->IsArray()) {
    const std::vector<JsonPtr>& elements = thisData->Elements();
    for (size_t i = 0; i < elements.size(); ++i) {
      if (elements[i].get() == childData.get()) {
        thisData->RemoveAt(static_cast<int>(i));
        // Must leave at once, because RemoveAt has changed the list that `elements` refers to.
        return;
      }
    }
  } else if (thisData->IsObject()) {
    const std::vector<JsonData::Entry>& entries = thisData->Entries();
    for (size_t i = 0; i < entries.size(); ++i) {
      if (entries[i].value.get() == childData.get()) {
        thisData->RemoveAt(static_cast<int>(i));
        return;
      }
    }
  }
}

JsonPtr FindArrayElement(const JsonPtr& arrayData, const JsonMatch& matchElement) {
  if (!arrayData || !arrayData->IsArray() || !matchElement) return nullptr;
  for (const JsonPtr& element : arrayData->Elements())
    if (matchElement(element)) return element;
  return nullptr;
}

JsonPtr FindObjectArrayElement(const JsonPtr& arrayData, std::string_view elementIdKey,
                               const JsonMatch& matchElementId) {
  // Checked here because the lambda below is itself a valid matcher and would pass
  // FindArrayElement's check, hiding an empty one inside it.
  if (!matchElementId) return nullptr;
  return FindArrayElement(arrayData, [&](const JsonPtr& element) {
    if (!IsPresentObject(element)) return false;
    JsonPtr id = TryGet(element, elementIdKey);
    // Elements without the key are skipped, so matchElementId does not receive a null pointer.
    return id && matchElementId(id);
  });
}

// The id must be a string node: an element whose id is the number 7 does not match "7".
JsonPtr FindObjectArrayElement(const JsonPtr& arrayData, std::string_view elementIdKey, std::string_view elementId) {
  return FindArrayElement(arrayData, [&](const JsonPtr& element) {
    std::string s;
    return IsPresentObject(element) && TryGetStringChildValue(element, elementIdKey, s, false) && s == elementId;
  });
}

JsonPtr FindObjectArrayElement(const JsonPtr& arrayData, std::string_view elementIdKey, const char* elementId) {
  if (!elementId) return nullptr;
  return FindObjectArrayElement(arrayData, elementIdKey, std::string_view(elementId));
}

// The id may also be a DOUBLE or numeric text, so 7, 7.0 and "7" match 7, but a boolean does not.
// The success of the read must be tested before the comparison, since a failed read leaves v at 0
// and would otherwise match an elementId of 0.
JsonPtr FindObjectArrayElement(const JsonPtr& arrayData, std::string_view elementIdKey, int32_t elementId) {
  return FindArrayElement(arrayData, [&](const JsonPtr& element) {
    int32_t v = 0;
    return IsPresentObject(element) && TryGetIntChildValue(element, elementIdKey, v, true, true, false) &&
           v == elementId;
  });
}

// --- Debug text ------------------------------------------------------------------

std::string PrettyPrint(const JsonPtr& data) {
  // A local writer keeps this apart from the shared document, so it can be called between
  // BeginJson and EndJson.
  JsonWriter writer(true, true);
  writer.WriteTreeLenient(data.get());
  return writer.TakeText();
}

std::string ToDebug(const JsonPtr& data, const char* title) {
  std::string sw;
  if (title) {
    sw.append(title);
    sw.append(":\n");
  }
  DebugJson(data, sw, 0);
  return sw;
}

// Appends to `sw` without clearing it. A starting `indent` above 0 leaves fewer levels before the
// depth limit.
void DebugJson(const JsonPtr& obj, std::string& sw, int indent) { DebugJsonAt(obj, sw, indent); }

}  // namespace Extensions
