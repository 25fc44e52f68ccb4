#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "engine/math/Math.h"

namespace GameDefines {

// The game's fixed identifiers in one place: save keys, scene names, object
// tags, physics layer masks and sound group ids. The scenes, templates,
// layers and sound data made outside the code are set up to match them.
class GlobalDefines {
 public:
  // Save-data keys (global group).
  static inline const std::string SK_LEVEL_INDEX = "LEVEL_INDEX";
  static inline const std::string SK_COMPLETED_FTUE_PREFIX = "COMPLETED_FTUE_";

  // Scene names.
  static inline const std::string SCENE_LEVEL_PREFIX = "ZerkLevel";
  static inline const std::string SCENE_FRONT_END = "FrontEnd";

  // Object tags.
  static inline const std::string TAG_SHELVING = "Shelving";
  static inline const std::string TAG_FORKLIFT = "ForkLift";
  static inline const std::string TAG_GROUND = "Ground";
  static inline const std::string TAG_BOXSTACK = "BoxStack";
  static inline const std::string TAG_CONVEYOR = "Conveyor";

  // Physics layer masks (one bit per layer).
  static constexpr uint32_t LAYER_SHELVING_COLLASPED = 0x10000;
  static constexpr uint32_t LAYER_SHELVING = 0x1000;
  static constexpr uint32_t LAYER_GROUND = 0x100;
  static constexpr uint32_t LAYER_CONVEYOR = 0x800;

  // Sound group ids.
  static inline const std::string AUDIOGROUP_MUSIC_MAIN_THEME = "MAIN_THEME";
  static inline const std::string AUDIOGROUP_GUI_BUTTON_PRESS = "BUTTON_PRESS";
  static inline const std::string AUDIOGROUP_GUI_LEVEL_COMPLETE = "LEVEL_COMPLETE";
  static inline const std::string AUDIOGROUP_GUI_BOX_SELECT = "BOX_SELECT";
  static inline const std::string AUDIOGROUP_GUI_POP = "POP";
  static inline const std::string AUDIOGROUP_GUI_WHOOSH = "WHOOSH";
  static inline const std::string AUDIOGROUP_GUI_GAMEOVER = "GAMEOVER";
  static inline const std::string AUDIOGROUP_GUI_STAR_1 = "STAR_1";
  static inline const std::string AUDIOGROUP_GUI_STAR_2 = "STAR_2";
  static inline const std::string AUDIOGROUP_GUI_STAR_3 = "STAR_3";
  static inline const std::string AUDIOGROUP_GAME_FORKLIFT_ENGINE_START = "FORKLIFT_ENGINE_START";
  static inline const std::string AUDIOGROUP_GAME_FORKLIFT_ENGINE = "FORKLIFT_ENGINE";
  static inline const std::string AUDIOGROUP_GAME_FORKLIFT_SPIN = "FORKLIFT_SPIN";
  static inline const std::string AUDIOGROUP_GAME_FORKLIFT_COLLISION = "FORKLIFT_COLLISION";
  static inline const std::string AUDIOGROUP_GAME_SHELF_COLLAPSE = "SHELF_COLLAPSE";
  static inline const std::string AUDIOGROUP_GAME_IMPACT = "IMPACT";
  static inline const std::string AUDIOGROUP_GAME_EXPLOSION = "EXPLOSION";

  // A large number shortened with a coloured unit suffix ("2.5<#FFFFFFFF>M").
  // Numbers use the invariant form: ',' groups thousands, '.' marks decimals.
  static std::string DoubleToFormattedString(double value, const engine::Color& valueColour, bool useShortFormat,
                                             bool useDecimals, int decimalPlaces);
  // A duration as "1d 2h 03m ", "2h 03m 04s", "3m 04s" or "05s".
  static std::string TimeSpanToFormattedString(std::chrono::duration<double> timeSpan);

  // The level scene name for a 0-based level index ("ZerkLevel3" for 2).
  static std::string LevelSceneName(int levelIndex);
};

}  // namespace GameDefines
