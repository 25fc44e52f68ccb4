#include "gameplay/screens/LevelObjective.h"

#include "engine/ui/Text.h"

ENGINE_REGISTER_TYPE(LevelObjective) { t.Field("_objectiveText", &LevelObjective::_objectiveText); }

namespace {
using EBoxColour = Box::EBoxColour;

// The objective lines show red boxes as yellow and green ones as purple,
// matching how the level's materials tint them.
EBoxColour ShownColour(EBoxColour colour) {
  if (colour == EBoxColour::RED) return EBoxColour::YELLOW;
  if (colour == EBoxColour::GREEN) return EBoxColour::PURPLE;
  return colour;
}

const char* ColourTag(EBoxColour colour) {
  switch (colour) {
    case EBoxColour::BLUE:
    case EBoxColour::CYAN: return "<color=#00FFFF>";
    case EBoxColour::YELLOW: return "<color=yellow>";
    case EBoxColour::PURPLE: return "<color=#DE09EF>";
    default: return "";
  }
}

const char* ColourName(EBoxColour colour) {
  switch (colour) {
    case EBoxColour::BLUE:
    case EBoxColour::CYAN: return "BLUE";
    case EBoxColour::YELLOW: return "YELLOW";
    case EBoxColour::PURPLE: return "PURPLE";
    case EBoxColour::RED: return "RED";
    case EBoxColour::GREEN: return "GREEN";
  }
  return "";
}
}  // namespace

std::string LevelObjective::FormatObjective(int requiredBoxes, Box::EBoxColour boxColour) {
  const EBoxColour shown = ShownColour(boxColour);
  return std::string("COLLECT ") + ColourTag(shown) + "<b> " + std::to_string(requiredBoxes) + " " +
         ColourName(shown) + " TOY" + (requiredBoxes > 1 ? "S" : "") + "</b></color>";
}

void LevelObjective::Setup(int requiredBoxes, Box::EBoxColour boxColour) {
  if (!_objectiveText) return;
  _objectiveText->SetText(FormatObjective(requiredBoxes, boxColour));
}
