#include "gameplay/screens/LevelObjective.h"

#include "engine/ui/Text.h"

ENGINE_REGISTER_TYPE(LevelObjective) { t.Field("_objectiveText", &LevelObjective::_objectiveText); }

namespace {
// The tag tints the line in a light form of the colour the level draws the
// forklift and its boxes in, bright enough to read on the objectives panel
// (at least 4.5:1), and the line names that same colour, so the player reads
// the colour they see. Cyan and yellow text are the world's colours as they
// are; deep blue, red, green and purple are lifted toward white.
std::string ColourTag(Box::EBoxColour colour) {
  switch (colour) {
    case Box::EBoxColour::BLUE: return "<color=#7A9CFF>";
    case Box::EBoxColour::RED: return "<color=#FF6E6E>";
    case Box::EBoxColour::GREEN: return "<color=#00FF00>";
    case Box::EBoxColour::CYAN: return "<color=#00FFFF>";
    case Box::EBoxColour::YELLOW: return "<color=yellow>";
    case Box::EBoxColour::PURPLE: return "<color=#C58CFF>";
  }
  return "<color=white>";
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
