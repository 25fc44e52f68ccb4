#pragma once

#include <vector>

#include "engine/gui/GuiBackend.h"

namespace engine::gui::detail {

// The state of the GUI pass in progress: the backend, colours and enabled
// flag, and the stack of groups (areas and scroll views) that place
// controls. Only the GUI front end and the GUI system touch it.
struct Group {
  Vector2 origin{0, 0};  // absolute position of the group's (0, 0)
  Rect clip;
  bool layout = false;   // controls placed one below another
  bool scroll = false;
  Vector2 cursor{0, 0};  // next layout position, group coordinates
  Vector2 extent{0, 0};  // how far layout controls reached
  Rect outer;            // the group's rectangle in its parent's coordinates
  int layoutScrollIndex = -1;
};

struct PassState {
  bool active = false;
  IGuiBackend* backend = nullptr;
  Vector2 screen{0, 0};
  GuiDrawState draw;
  GuiSkin skin = GuiSkin::Default();
  std::vector<Group> groups;
  uint64_t nextId = 1;
  std::vector<Vector2> layoutContentBefore;  // layout scroll views' content sizes, last pass
  std::vector<Vector2> layoutContentNow;
};

PassState& Pass();
void BeginPass(IGuiBackend* backend, Vector2 screenSize);
void EndPass();
// Every handler starts with the GUI enabled, white colours and no groups.
void ResetDrawState();
void ResetAll();

}  // namespace engine::gui::detail
