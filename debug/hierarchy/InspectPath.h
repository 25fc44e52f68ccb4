#pragma once

#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/reflect/TypeInfo.h"
#include "engine/reflect/Value.h"

namespace VeltoEngine {

// Where an inspected value lives: a root engine object (held weakly) and
// the members and element indices that lead from it to the value. It is
// read again at every use, so a destroyed object, a shrunk list or a
// replaced value never leaves a dangling pointer behind.
struct InspectPath {
  struct Step {
    bool _isElement = false;
    std::string _member;  // a member's name
    int _index = 0;       // an element's index
  };

  engine::ObjectHandle _root;
  std::vector<Step> _steps;

  static InspectPath Of(const engine::Object* root);
  InspectPath Member(const std::string& name) const;
  InspectPath Element(int index) const;

  // What the path leads to now.
  struct Resolved {
    engine::Object* _object = nullptr;  // the value is an engine object
    engine::Value _value;               // or a copy of a plain value
    // Why nothing could be read (empty for a plain null reference).
    std::string _problem;

    bool IsNone() const { return !_object && _value.IsEmpty(); }
    // The registered type whose members the value has (nullptr for values
    // without members: numbers, texts, lists...).
    const engine::TypeInfo* MembersInfo() const;
    // The type of the value itself (the object's for an engine object).
    const engine::TypeDesc* ValueType() const;
    // The value's text form: an object's name and type, "null" for none.
    std::string ToString() const;
  };
  Resolved Resolve() const;
};

}  // namespace VeltoEngine
