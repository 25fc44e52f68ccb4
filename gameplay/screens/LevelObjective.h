#pragma once

#include <string>

#include "engine/core/Behaviour.h"
#include "gameplay/warehouse/Box.h"

namespace engine::ui {
class Text;
}

// One objective line of the in-game screen: how many boxes of which colour
// the player must deliver, as rich text in the colour's own tint.
class LevelObjective final : public engine::Behaviour {
  ENGINE_TYPE(LevelObjective, engine::Behaviour)

 public:
  static constexpr const char* DEBUG_LOG_PREFIX = "[LevelObjective] ";

  void Setup(int requiredBoxes, Box::EBoxColour boxColour);
  // The line's text for an objective (the label shows exactly this).
  static std::string FormatObjective(int requiredBoxes, Box::EBoxColour boxColour);

  engine::Ref<engine::ui::Text> _objectiveText;
};
