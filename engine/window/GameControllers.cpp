/*
 * Feeds the "Horizontal" and "Vertical" axes from one SDL game controller at a time. Each Poll
 * refreshes SDL's state, drops a detached controller, looks for another if none is held, and
 * passes on the axis values that changed. A static Registration object adds the player steps that
 * install the source at start-up, which needs Display to be open already, and remove it at
 * shut-down.
 */
#include "engine/window/GameControllers.h"

#include <SDL.h>

#include <algorithm>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Player.h"
#include "engine/input/Input.h"
#include "engine/window/Display.h"

namespace engine {

namespace {
constexpr const char* LOG_TAG = "[GameControllers] ";

// The negative range is one step longer: -32768 / 32767 falls just below -1 and is clamped.
float StickValue(int16_t raw) { return std::clamp(static_cast<float>(raw) / 32767.0f, -1.0f, 1.0f); }
}  // namespace

Vector2 GameControllerAxes(const GameControllerState& state) {
  Vector2 axes{StickValue(state.leftX), -StickValue(state.leftY)};
  // Opposite directions pressed together cancel out and leave the stick's value in place.
  if (state.dpadLeft != state.dpadRight) axes.x = state.dpadRight ? 1.0f : -1.0f;
  if (state.dpadUp != state.dpadDown) axes.y = state.dpadUp ? 1.0f : -1.0f;
  return axes;
}

// ready means the subsystem reference was obtained and must be given back; fed holds the axis
// values of the last Poll.
struct GameControllerSource::Impl {
  bool ready = false;
  SDL_GameController* controller = nullptr;
  Vector2 fed{0, 0};
};

GameControllerSource::GameControllerSource() : _impl(std::make_unique<Impl>()) {
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
    Log::Warning(std::string(LOG_TAG) + "Game controllers unavailable: " + SDL_GetError());
    return;
  }
  _impl->ready = true;
}

GameControllerSource::~GameControllerSource() {
  // The controller is closed while its subsystem is still running.
  if (_impl->controller) SDL_GameControllerClose(_impl->controller);
  if (_impl->ready) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void GameControllerSource::Poll(InputFeed& feed) {
  if (!_impl->ready) return;
  SDL_GameControllerUpdate();
  if (_impl->controller && !SDL_GameControllerGetAttached(_impl->controller)) {
    Log::Info(std::string(LOG_TAG) + "Controller unplugged");
    SDL_GameControllerClose(_impl->controller);
    _impl->controller = nullptr;
  }
  // Runs on every Poll without a controller, so one plugged in later is found. Joysticks that SDL
  // has no controller mapping for are passed over, as are those that fail to open.
  if (!_impl->controller) {
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
      if (!SDL_IsGameController(i)) continue;
      if ((_impl->controller = SDL_GameControllerOpen(i))) {
        const char* name = SDL_GameControllerName(_impl->controller);
        Log::Info(std::string(LOG_TAG) + "Controller '" + (name ? name : "unnamed") + "' attached");
        break;
      }
    }
  }
  // Without a controller the state stays at rest, so after an unplug at x = 1 the next comparison
  // feeds a single 0.
  GameControllerState state;
  if (SDL_GameController* c = _impl->controller) {
    state.leftX = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX);
    state.leftY = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTY);
    state.dpadUp = SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_UP) != 0;
    state.dpadDown = SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_DOWN) != 0;
    state.dpadLeft = SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_LEFT) != 0;
    state.dpadRight = SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_RIGHT) != 0;
  }
  // Only changes are fed: a fed axis value holds until changed, and keys share the names.
  const Vector2 axes = GameControllerAxes(state);
  if (axes.x != _impl->fed.x) feed.Axis("Horizontal", axes.x);
  if (axes.y != _impl->fed.y) feed.Axis("Vertical", axes.y);
  _impl->fed = axes;
}

std::shared_ptr<GameControllerSource> GameControllerSource::InstallIfWindowed() {
  if (!Display::hasWindow()) return nullptr;
  auto source = std::make_shared<GameControllerSource>();
  Input::AddSource(source);
  return source;
}

namespace {
struct Registration {
  Registration() {
    // Static storage lets both lambdas use the pointer without capturing it.
    static std::shared_ptr<GameControllerSource> source;
    Player::AddStartupStep("GameControllers", [](const PlayerOptions&) { source = GameControllerSource::InstallIfWindowed(); },
                           -90);
    Player::AddShutdownStep(
        "GameControllers",
        [] {
          // RemoveSource is given a raw pointer, so the shared pointer is released only
          // afterwards.
          if (source) Input::RemoveSource(source.get());
          source.reset();
        },
        90);
  }
};
const Registration sRegistration;
}  // namespace

}  // namespace engine
