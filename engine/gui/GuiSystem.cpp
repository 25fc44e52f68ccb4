/*
 * Owns the GUI backend and the registered handlers, and drives one GUI pass over them. A pass
 * opens the backend's frame and the shared pass state, calls the scene's behaviours and then the
 * registered functions, and closes both in reverse order. Handlers may change scenes' objects, the
 * handler list or the backend while it runs, so the pass works from handles and a copied list, and
 * a new backend waits until the end.
 */
#include "engine/gui/GuiSystem.h"

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/StaticReset.h"
#include "engine/gui/GuiPass.h"
#include "engine/render/Screen.h"
#include "engine/scene/SceneManager.h"

namespace engine::gui {

namespace {

struct Handler {
  uint64_t token;
  std::function<void()> onGui;
  ObjectHandle owner;
  // Tells a handler that was added without an owner, which runs regardless, from one whose owner
  // has since been destroyed.
  bool hasOwner;
};

struct State {
  std::unique_ptr<IGuiBackend> backend;
  std::vector<Handler> handlers;
  uint64_t nextToken = 1;
  uint64_t passes = 0;
  bool inPass = false;
  // A backend installed during a pass takes over after it.
  bool hasPending = false;
  // Null is a valid request here, meaning no backend from now on, which is why a separate flag
  // records that a change is waiting.
  std::unique_ptr<IGuiBackend> pending;
};

State& S() {
  static State state;
  return state;
}

void CollectHandlers(GameObject* go, std::vector<ObjectHandle>& out) {
  // An inactive object ends the walk for its whole subtree. Otherwise its own components come
  // before those of its children.
  if (!go->activeInHierarchy()) return;
  for (Component* c : go->components()) {
    auto* b = dynamic_cast<Behaviour*>(c);
    if (b && b->IsAlive() && dynamic_cast<IGuiHandler*>(b)) out.push_back(b->Handle());
  }
  for (Transform* child : go->transform()->children()) CollectHandlers(child->gameObject(), out);
}

}  // namespace

ENGINE_STATIC_RESET("gui.GuiSystem", [] { GuiSystem::Reset(); });

void GuiSystem::SetBackend(std::unique_ptr<IGuiBackend> backend) {
  State& s = S();
  if (s.inPass) {
    s.pending = std::move(backend);
    s.hasPending = true;
  } else {
    s.backend = std::move(backend);
  }
}

IGuiBackend* GuiSystem::backend() { return S().backend.get(); }

EventToken GuiSystem::AddHandler(std::function<void()> onGui, const Object* owner) {
  State& s = S();
  if (!onGui) return EventToken{};
  const uint64_t token = s.nextToken++;
  s.handlers.push_back({token, std::move(onGui), ObjectHandle::Of(owner), owner != nullptr});
  return EventToken{token};
}

bool GuiSystem::RemoveHandler(EventToken token) {
  auto& h = S().handlers;
  for (size_t i = 0; i < h.size(); ++i) {
    if (h[i].token == token.id) {
      h.erase(h.begin() + static_cast<std::ptrdiff_t>(i));
      return true;
    }
  }
  return false;
}

void GuiSystem::RunPass() {
  State& s = S();
  if (!s.backend || s.inPass) return;
  IGuiBackend* backend = s.backend.get();
  const Vector2 screen(static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
  s.inPass = true;
  backend->BeginPass(screen);
  detail::BeginPass(backend, screen);

  // All handles are gathered before the first OnGUI, so a handler that changes the hierarchy
  // cannot disturb the walk.
  std::vector<ObjectHandle> behaviours;
  for (Scene* scene : SceneManager::LoadedScenes())
    for (GameObject* root : scene->GetRootGameObjects()) CollectHandlers(root, behaviours);
  for (const ObjectHandle& h : behaviours) {
    auto* b = static_cast<Behaviour*>(h.Get());
    // An earlier handler may have destroyed or disabled this behaviour since it was collected, so
    // it is looked up and tested again.
    if (!b || !b->isActiveAndEnabled()) continue;
    detail::ResetDrawState();
    dynamic_cast<IGuiHandler*>(b)->OnGUI();
  }
  const std::vector<Handler> handlers = s.handlers;  // handlers may add or remove handlers
  for (const Handler& h : handlers) {
    if (h.hasOwner && !h.owner.IsAlive()) continue;
    detail::ResetDrawState();
    h.onGui();
  }
  // Closes whatever the last handler left open while the backend's frame is still running.
  detail::ResetDrawState();
  detail::EndPass();
  backend->EndPass();
  s.inPass = false;
  ++s.passes;
  if (s.hasPending) {
    s.backend = std::move(s.pending);
    s.hasPending = false;
  }
}

uint64_t GuiSystem::passCount() { return S().passes; }

void GuiSystem::Reset() {
  State& s = S();
  s.backend.reset();
  s.pending.reset();
  s.hasPending = false;
  // The token counter is deliberately absent from this reset: a token from before it cannot match
  // a handler added later.
  s.handlers.clear();
  s.passes = 0;
  s.inPass = false;
}

}  // namespace engine::gui
