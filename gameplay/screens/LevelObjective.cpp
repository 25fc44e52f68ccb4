#include "gameplay/screens/LevelObjective.h"

#include <cstdio>

#include "engine/ui/Text.h"

ENGINE_REGISTER_TYPE(LevelObjective) { t.Field("_objectiveText", &LevelObjective::_objectiveText); }

namespace {
// The tag tints the line in the colour the level draws the forklift and its
// boxes in, and the line names that same colour, so the player reads the
// colour they see.
std::string ColourTag(Box::EBoxColour colour) {
  const engine::Color c = Box::ColourOf(colour);
  auto channel = [](float v) {
    const float clamped = v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
    return static_cast<unsigned>(clamped * 255.0f + 0.5f);
  };
  char tag[24];
  std::snprintf(tag, sizeof tag, "<color=#%02X%02X%02X>", channel(c.r), channel(c.g), channel(c.b));
  return tag;
}
}  // namespace

std::string LevelObjective::FormatObjective(int requiredBoxes, Box::EBoxColour boxColour) {
  return "COLLECT " + ColourTag(boxColour) + "<b> " + std::to_string(requiredBoxes) + " " +
         Box::ColourName(boxColour) + " TOY" + (requiredBoxes > 1 ? "S" : "") + "</b></color>";
}

void LevelObjective::Setup(int requiredBoxes, Box::EBoxColour boxColour) {
  if (!_objectiveText) return;
  _objectiveText->SetText(FormatObjective(requiredBoxes, boxColour));
}
