#pragma once

#include <string>

#include "engine/core/Object.h"
#include "engine/reflect/TypeInfo.h"

namespace engine {

// A text resource (content/text/NAME.txt), loaded by name.
class TextAsset : public Object {
  ENGINE_TYPE(TextAsset, Object)

 public:
  TextAsset() = default;
  explicit TextAsset(std::string text) : _text(std::move(text)) {}

  const std::string& text() const { return _text; }

 private:
  std::string _text;
};

}  // namespace engine
