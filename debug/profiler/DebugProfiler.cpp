/*
 * Builds a tree of timed sections in a fixed array, linked by indices rather than pointers.
 * _currSection is the cursor: beginning a section moves it down to a child, ending one moves it
 * back to the parent, and counters go to the section it stands on. A frame runs from Reset, which
 * opens the root, to FinalizeFrame, which closes it; the tree can then be dumped or drawn until
 * the next Reset.
 */
#include "debug/profiler/DebugProfiler.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/gui/Gui.h"
#include "engine/render/Screen.h"

namespace VeltoEngine::DebugTools {

// At least one slot is kept, because Reset needs it for the root.
DebugProfiler::DebugProfiler(int maxSections) : _sections(static_cast<size_t>(std::max(maxSections, 1))) { Reset(); }

engine::gui::GuiStyle DebugProfiler::DefaultGuiStyle() {
  engine::gui::GuiStyle style;
  style.normal.textColor = engine::Color::White();
  style.normal.hasBackground = true;
  style.normal.background = engine::Color::White();
  style.richText = false;
  style.fontSize = static_cast<float>(engine::Screen::height() * 20 / 1000);
  return style;
}

// Slots are not cleared here; _NewSection overwrites each one as it is reused. The cursor must be
// NONE before the root begins, so that the root gets no parent.
void DebugProfiler::Reset() {
  _usedSections = 0;
  _rootSection = NONE;
  _currSection = NONE;
  _BeginSection("root", false);
}

// Looks only at direct children of the current section, so the same label under two parents gives
// two separate sections.
int DebugProfiler::_FindSection(std::string_view label) const {
  if (_currSection == NONE) return NONE;
  for (int c = _sections[static_cast<size_t>(_currSection)]._firstChild; c != NONE;
       c = _sections[static_cast<size_t>(c)]._nextSibling) {
    const Section& s = _sections[static_cast<size_t>(c)];
    if (s._label == label) return c;
  }
  return NONE;
}

int DebugProfiler::_NewSection(std::string_view label, bool split) {
  if (_usedSections >= static_cast<int>(_sections.size())) return NONE;
  const int index = _usedSections++;
  Section& s = _sections[static_cast<size_t>(index)];
  s._label.assign(label);
  s._isSplit = split;
  s._startTime = s._duration = s._durationAcc = 0;
  s._intData.clear();
  s._parent = _currSection;
  s._firstChild = s._lastChild = s._nextSibling = NONE;
  if (_currSection != NONE) {
    Section& parent = _sections[static_cast<size_t>(_currSection)];
    if (parent._lastChild == NONE) parent._firstChild = index;
    else _sections[static_cast<size_t>(parent._lastChild)]._nextSibling = index;
    // Appending at the tail keeps children in the order they were first begun, which is also the
    // order of the dump.
    parent._lastChild = index;
  }
  if (_rootSection == NONE) _rootSection = index;
  return index;
}

// A label begun again under the same parent reuses its section: the last duration and the counters
// restart, but the accumulated time stays. Runs of 2 ms and 3 ms leave a duration of 3 ms and an
// accumulated 5 ms.
bool DebugProfiler::_BeginSection(std::string_view label, bool split) {
  int index = _FindSection(label);
  if (index == NONE) index = _NewSection(label, split);
  if (index == NONE) return false;
  Section& s = _sections[static_cast<size_t>(index)];
  s._startTime = engine::Time::realtimeSinceStartup();
  s._duration = 0;
  s._intData.clear();
  _currSection = index;
  return true;
}

void DebugProfiler::BeginSection(std::string_view label, std::string_view firstSplitLabel) {
  // With the pool exhausted the begin does nothing, so its end call ends
  // the enclosing section instead.
  if (!_BeginSection(label, false)) return;
  if (!firstSplitLabel.empty()) _BeginSection(firstSplitLabel, true);
}

// Needs a current section. The dump comes after the times are stored and before the cursor moves
// to the parent.
void DebugProfiler::_EndSection(bool dump) {
  Section& s = _sections[static_cast<size_t>(_currSection)];
  s._duration = engine::Time::realtimeSinceStartup() - s._startTime;
  s._durationAcc += s._duration;
  if (dump) {
    std::string text;
    _DumpSection(_currSection, 0, text);
    size_t start = 0;
    while (start < text.size()) {
      // Each dumped line ends in a newline, so the search always finds one.
      const size_t end = text.find('\n', start);
      engine::Log::Info(std::string_view(text).substr(start, end - start));
      start = end + 1;
    }
  }
  _currSection = s._parent;
}

void DebugProfiler::EndSection(bool isDumpToConsole) {
  if (_currSection == NONE || _currSection == _rootSection) return;
  // An open split is closed together with its owner: with root > A > split x current, one call
  // ends x, then A, and leaves root current.
  if (_sections[static_cast<size_t>(_currSection)]._isSplit) _EndSection(false);
  if (_currSection == NONE || _currSection == _rootSection) return;
  _EndSection(isDumpToConsole);
}

void DebugProfiler::SplitSection(std::string_view splitLabel) {
  if (_currSection == NONE || !_sections[static_cast<size_t>(_currSection)]._isSplit) return;
  // Ending first moves the cursor to the owner, so the new split becomes a sibling of the old one,
  // not its child.
  _EndSection(false);
  _BeginSection(splitLabel, true);
}

// A new counter starts at 0. The pointer goes into a vector that may grow or be cleared, so it
// must be used before another counter is added or the section begins again.
int32_t* DebugProfiler::Counter(std::string_view name) {
  if (_currSection == NONE) return nullptr;
  auto& data = _sections[static_cast<size_t>(_currSection)]._intData;
  for (auto& [key, value] : data)
    if (key == name) return &value;
  data.emplace_back(std::string(name), 0);
  return &data.back().second;
}

void DebugProfiler::SetInt(std::string_view data, int32_t value) {
  if (int32_t* counter = Counter(data)) *counter = value;
}

void DebugProfiler::Increment(std::string_view data) {
  // Adding as unsigned makes the largest value wrap to the smallest instead of overflowing a
  // signed integer.
  if (int32_t* counter = Counter(data)) *counter = static_cast<int32_t>(static_cast<uint32_t>(*counter) + 1u);
}

void DebugProfiler::FinalizeFrame() {
  if (_currSection == NONE) return;
  if (_currSection == _rootSection) {
    _EndSection(false);
    return;
  }
  // Some section is still open, so the root is not timed and its line shows 0.00ms.
  engine::Log::Warning("[DebugProfiler] Finalize error");
}

void DebugProfiler::_DumpSection(int index, int depth, std::string& out) const {
  const Section& s = _sections[static_cast<size_t>(index)];
  const std::string indent(static_cast<size_t>(2 * depth), ' ');
  char ms[64];
  // Times are in seconds and printed in milliseconds: 0.0025 becomes "2.50". A section still open
  // does not include its current run.
  std::snprintf(ms, sizeof ms, "%.2f", (_isShowAccumulated ? s._durationAcc : s._duration) * 1000.0);
  out += indent + s._label + ":" + ms + "ms\n";
  for (const auto& [name, value] : s._intData) out += indent + "  " + name + ":" + std::to_string(value) + "\n";
  for (int c = s._firstChild; c != NONE; c = _sections[static_cast<size_t>(c)]._nextSibling)
    _DumpSection(c, depth + 1, out);
}

std::string DebugProfiler::Dump() {
  _outputString.clear();
  if (_rootSection != NONE) _DumpSection(_rootSection, 0, _outputString);
  return _outputString;
}

void DebugProfiler::RenderGui(const engine::Rect& rect, const engine::gui::GuiStyle* style) {
  const std::string text = Dump();
  // Declared outside the branch because style may point to it until the box is drawn.
  engine::gui::GuiStyle fallback;
  if (style == nullptr) {
    fallback = DefaultGuiStyle();
    style = &fallback;
  }
  // The background colour is shared GUI state, so it is put back after the box.
  const engine::Color before = engine::gui::GUI::backgroundColor();
  engine::gui::GUI::SetBackgroundColor(engine::Color(0, 0, 0, 0.5f));
  engine::gui::GUI::Box(rect, text, style);
  engine::gui::GUI::SetBackgroundColor(before);
}

}  // namespace VeltoEngine::DebugTools
