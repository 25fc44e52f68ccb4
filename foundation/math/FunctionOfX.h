#pragma once

// A sum of power terms multiplier * x^power, set up in editor data.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/reflect/TypeInfo.h"

class FunctionOfX {
  ENGINE_STRUCT(FunctionOfX)

  class FunctionSegment {
    ENGINE_STRUCT(FunctionSegment)
    float _multiplier = 0;
    int32_t _powerInt = 0;
    bool _doUsePowerFloat = false;
    float _powerFloat = 0;

    // The power as a number, whichever form is used.
    double Power() const { return _doUsePowerFloat ? static_cast<double>(_powerFloat) : _powerInt; }
    // x^power: 1 for power 0, x for power 1; a negative integer power is
    // the reciprocal of the positive one.
    float Term(float x) const;
  };

  // Marks the description text for the editor's display.
  struct FunctionOfXDescriptionAttribute {};

  // An absent segment adds nothing. Content sets the segments through the
  // registered property "_segments", a list of present ones.
  std::vector<std::optional<FunctionSegment>> _segments;
  std::string _functionDescriptionString;

  float Run(float forX) const;

  // A readable form of the sum such as "2x^2 -1x + 5"; "0" for no
  // segments. Sorts the segments by power, highest first (stable, absent
  // ones last).
  static std::string MakeFunctionDescriptionString(std::vector<std::optional<FunctionSegment>>& segments);
};
