#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/gui/GuiStyle.h"
#include "engine/math/Math.h"
#include "engine/render/Screen.h"

namespace VeltoEngine::DebugTools {

// A per-frame tree of named, nested sections timed with the real-time
// clock, with integer counters per section, dumped as text. All sections
// come from a fixed set made up front; a frame makes none.
//
// Unlike a plain drop of the begin, a begin that finds no free section is
// counted, so that its matching end is ignored too and the enclosing
// section stays open; and an end while only the root is open is ignored
// (only FinalizeFrame ends the root).
class DebugProfiler {
 public:
  static constexpr int DEFAULT_MAX_SECTIONS = 128;

  explicit DebugProfiler(int maxSections = DEFAULT_MAX_SECTIONS);

  void BeginSection(std::string_view label, std::string_view firstSplitLabel = {});
  void EndSection(bool isDumpToConsole = false);
  void SplitSection(std::string_view splitLabel);
  void SetInt(std::string_view data, int32_t value);
  void Increment(std::string_view data);
  void FinalizeFrame();
  void Reset();
  std::string Dump();
  // A box over `rect` (pixels) with a black, half-transparent background
  // and the dump in `style` (the default style when none).
  void RenderGui(const engine::Rect& rect, const engine::gui::GuiStyle* style = nullptr);

  bool IsShowAccumulated() const { return _isShowAccumulated; }
  void IsShowAccumulated(bool value) { _isShowAccumulated = value; }

  // White text, font size screen height x 20 / 1000.
  static engine::gui::GuiStyle DefaultGuiStyle();

 private:
  static constexpr int NONE = -1;
  struct Section {
    std::string _label;
    bool _isSplit = false;
    double _startTime = 0;
    double _duration = 0;
    double _durationAcc = 0;
    std::vector<std::pair<std::string, int32_t>> _intData;
    int _parent = NONE;
    int _firstChild = NONE;
    int _lastChild = NONE;
    int _nextSibling = NONE;
  };

  int _FindSection(std::string_view label) const;
  int _NewSection(std::string_view label, bool split);
  bool _BeginSection(std::string_view label, bool split);
  void _EndSection(bool dump);
  void _DumpSection(int section, int depth, std::string& out) const;
  int32_t* Counter(std::string_view name);

  std::vector<Section> _sections;
  int _usedSections = 0;
  int _rootSection = NONE;
  int _currSection = NONE;
  bool _isShowAccumulated = true;
  std::string _outputString;
};

}  // namespace VeltoEngine::DebugTools
