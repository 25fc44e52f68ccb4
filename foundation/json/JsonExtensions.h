#pragma once

// The JSON part of the global utility set `Extensions`: parsing with error
// logging, lookups by key and path, typed reads with optional conversions,
// one shared begin/end document writer, tree-to-text writing with error
// reporting, deep copy, merge, removal, array searches and debug dumps.
//
// `Extensions` is a namespace so that its other parts (reflection, scene
// objects, text) can each add their functions from their own headers; calls
// read the same as on a static class: Extensions::LoadJson(text).
//
// Lookups and typed reads never raise and never change the tree: a missing
// node, a node of another kind or a failed conversion gives the default.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/json/JsonData.h"
#include "foundation/json/JsonWriter.h"

namespace Extensions {

using VeltoEngine::EJsonType;
using VeltoEngine::JsonData;
using VeltoEngine::JsonPtr;
using VeltoEngine::JsonWriter;

// --- Reading text ---------------------------------------------------------

// The tree of a JSON text; nullptr for an empty text (no message) or a
// malformed one (logged).
JsonPtr LoadJson(std::string_view text);

// --- Lookups ----------------------------------------------------------------

// The child under `key` when `node` is an object holding the key.
JsonPtr TryGet(const JsonPtr& node, std::string_view key);
JsonPtr TryGet(const JsonPtr& node, std::string_view key, EJsonType kind);
// A path of member names with an optional array index per element (the
// element and index lists of a data path). Logs and gives nullptr when a
// step meets a node of the wrong kind or an index outside the array.
JsonPtr TryGet(const JsonPtr& node, const std::vector<std::string>& elements,
               const std::vector<std::optional<int>>& indices);
JsonPtr TryGet(const JsonPtr& node, const std::vector<std::string>& elements,
               const std::vector<std::optional<int>>& indices, EJsonType kind);

// Keys separated by '.' or '/'; segments are always keys.
JsonPtr JsonAtPath(const JsonPtr& root, std::string_view path);
JsonPtr JsonAtPath(const JsonPtr& root, const std::vector<std::string>& nodes, int startIndex);

// The child's value when it is exactly of the kind named, else the default.
std::string TryGetString(const JsonPtr& node, std::string_view key, std::string_view defaultValue = "");
int32_t TryGetInt(const JsonPtr& node, std::string_view key, int32_t defaultValue = 0);
double TryGetDouble(const JsonPtr& node, std::string_view key, double defaultValue = 0.0);
bool TryGetBool(const JsonPtr& node, std::string_view key, bool defaultValue = false);

// --- Typed reads with conversions ------------------------------------------
// Each sets `result` (zero, false or empty on failure) and returns success.
// String parses use '.' as the decimal point whatever the locale.

bool TryGetStringValue(const JsonPtr& data, std::string& result, bool allowNonString = false);
bool TryGetBoolValue(const JsonPtr& data, bool& result, bool allowString = false, bool allowInt = false);
bool TryGetIntValue(const JsonPtr& data, int32_t& result, bool allowDouble = true, bool allowString = false,
                    bool allowBool = false);
bool TryGetLongValue(const JsonPtr& data, int64_t& result, bool allowDouble = true, bool allowString = false,
                     bool allowBool = false);
bool TryGetULongValue(const JsonPtr& data, uint64_t& result, bool allowDouble = true, bool allowString = false,
                      bool allowBool = false);
bool TryGetFloatValue(const JsonPtr& data, float& result, bool allowString = false);
bool TryGetDoubleValue(const JsonPtr& data, double& result, bool allowString = false);

bool TryGetStringChildValue(const JsonPtr& parentData, std::string_view childKey, std::string& result,
                            bool allowNonString = false);
bool TryGetBoolChildValue(const JsonPtr& parentData, std::string_view childKey, bool& result,
                          bool allowString = false, bool allowInt = false);
bool TryGetIntChildValue(const JsonPtr& parentData, std::string_view childKey, int32_t& result,
                         bool allowDouble = true, bool allowString = false, bool allowBool = false);
bool TryGetLongChildValue(const JsonPtr& parentData, std::string_view childKey, int64_t& result,
                          bool allowDouble = true, bool allowString = false, bool allowBool = false);
bool TryGetULongChildValue(const JsonPtr& parentData, std::string_view childKey, uint64_t& result,
                           bool allowDouble = true, bool allowString = false, bool allowBool = false);
bool TryGetFloatChildValue(const JsonPtr& parentData, std::string_view childKey, float& result,
                           bool allowString = false);
bool TryGetDoubleChildValue(const JsonPtr& parentData, std::string_view childKey, double& result,
                            bool allowString = false);

// --- Writing ----------------------------------------------------------------

// Opens the one shared document; nullptr (logged) while one is open.
JsonWriter* BeginJson(bool isBeginObject = true, bool isWantValidate = true);
// Closes the shared document and gives its text; nullopt (logged) when none
// is open.
std::optional<std::string> EndJson();
// Whether a shared document is open.
bool IsJsonOpen();

// Opens the shared document for a scope and closes it on every way out, so
// an early return or an exception never leaves it open.
class ScopedJsonDocument {
 public:
  explicit ScopedJsonDocument(bool isBeginObject = true, bool isWantValidate = true);
  ~ScopedJsonDocument();
  ScopedJsonDocument(const ScopedJsonDocument&) = delete;
  ScopedJsonDocument& operator=(const ScopedJsonDocument&) = delete;

  // The writer, or nullptr when another document was already open.
  JsonWriter* Writer() const { return _writer; }
  // Closes the document and gives its text ("" when it never opened).
  std::string End();

 private:
  JsonWriter* _writer = nullptr;
};

// Property name, then the value. Nothing is written without a writer.
void WriteValue(JsonWriter* writer, std::string_view propertyName, bool value);
void WriteValue(JsonWriter* writer, std::string_view propertyName, int32_t value);
void WriteValue(JsonWriter* writer, std::string_view propertyName, int64_t value);
void WriteValue(JsonWriter* writer, std::string_view propertyName, uint64_t value);
void WriteValue(JsonWriter* writer, std::string_view propertyName, double value);
// A single-precision value is written as a number, in its shortest form.
void WriteValue(JsonWriter* writer, std::string_view propertyName, float value);
void WriteValue(JsonWriter* writer, std::string_view propertyName, std::string_view value);
void WriteValue(JsonWriter* writer, std::string_view propertyName, const char* value);
void WriteValue(JsonWriter* writer, std::string_view propertyName, const std::string& value);

void WriteArray(JsonWriter* writer, std::string_view propertyName, std::span<const int32_t> array);
void WriteArray(JsonWriter* writer, std::string_view propertyName, std::span<const std::string> array);
void WriteArray(JsonWriter* writer, std::string_view propertyName, const std::vector<bool>& array);
void WriteList(JsonWriter* writer, std::string_view propertyName, const std::vector<int32_t>& list);
void WriteList(JsonWriter* writer, std::string_view propertyName, const std::vector<bool>& list);

// (node of the fault, message) → whether to go on.
using JsonWriteErrorHandler = std::function<bool(const JsonPtr&, const std::string&)>;
using JsonErrorHandler = std::function<void(const std::string&)>;

// Writes the tree; the first fault ends the call with the handler's answer
// (false without a handler). A none node is written as null.
bool WriteJsonData(JsonWriter* writer, const JsonPtr& jd, const JsonWriteErrorHandler& errorHandler = nullptr);
// The tree as compact text, or "" after reporting a fault to the handler.
std::string SafeToJson(const JsonPtr& jd, const JsonErrorHandler& errorHandler = nullptr);

// --- Tree operations --------------------------------------------------------

// Sets each entry of the object `root` into `data` (the nodes are shared).
void AddChildren(const JsonPtr& data, const JsonPtr& root);
void Enumerate(const JsonPtr& data, const std::function<void(const std::string&, const JsonPtr&)>& action);
// A copy sharing nothing with `src`; nullptr for nullptr.
JsonPtr DeepCopyJson(const JsonPtr& src);
// A new object: a copy of objA with objB merged in; never nullptr.
JsonPtr MergeJsonObjects(const JsonPtr& objA, const JsonPtr& objB);
// Merges objB into objA (objB wins except object against object, which
// merges); false, changing nothing, unless both are objects.
bool MergeJsonObjectChildren(const JsonPtr& objA, const JsonPtr& objB);
void TryRemove(const JsonPtr& thisData, std::string_view key);
// Removes the first element or entry that is `childData` itself.
void TryRemove(const JsonPtr& thisData, const JsonPtr& childData);

using JsonMatch = std::function<bool(const JsonPtr&)>;
JsonPtr FindArrayElement(const JsonPtr& arrayData, const JsonMatch& matchElement);
JsonPtr FindObjectArrayElement(const JsonPtr& arrayData, std::string_view elementIdKey,
                               const JsonMatch& matchElementId);
JsonPtr FindObjectArrayElement(const JsonPtr& arrayData, std::string_view elementIdKey, std::string_view elementId);
JsonPtr FindObjectArrayElement(const JsonPtr& arrayData, std::string_view elementIdKey, const char* elementId);
JsonPtr FindObjectArrayElement(const JsonPtr& arrayData, std::string_view elementIdKey, int32_t elementId);

// --- Debug text ---------------------------------------------------------------

std::string PrettyPrint(const JsonPtr& data);
// An optional title line, then one line per node with its kind name
// right-aligned in 14 characters.
std::string ToDebug(const JsonPtr& data, const char* title = nullptr);
void DebugJson(const JsonPtr& obj, std::string& sw, int indent);

}  // namespace Extensions
