/*
 * Translates between engine keys, their printable names and SDL scancodes through one constant
 * table, so the three lookups cannot disagree about a key. Each lookup is a linear scan that stops
 * at the first matching row and has its own answer for a miss. Nothing here changes at run time,
 * so there is no set-up and no required call order.
 */
#include "engine/input/KeyCode.h"

#include <SDL_scancode.h>

#include <cstddef>

namespace engine {

namespace {
// One row ties a key to its name and its physical key. The name views a string literal, so it
// stays valid for the whole run and can be handed out without a copy.
struct KeyEntry {
  EKeyCode key;
  std::string_view name;
  int scancode;
};

// Rows follow the order of EKeyCode for easy comparison, but the lookups match on field values and
// never index by key, so order matters only if two rows share a value: the first one wins. NONE
// and COUNT have no row because they are not keys.
constexpr KeyEntry kKeyTable[] = {
    {EKeyCode::BACKSPACE, "Backspace", SDL_SCANCODE_BACKSPACE},
    {EKeyCode::TAB, "Tab", SDL_SCANCODE_TAB},
    {EKeyCode::RETURN, "Return", SDL_SCANCODE_RETURN},
    {EKeyCode::ESCAPE, "Escape", SDL_SCANCODE_ESCAPE},
    {EKeyCode::SPACE, "Space", SDL_SCANCODE_SPACE},
    {EKeyCode::DELETE, "Delete", SDL_SCANCODE_DELETE},
    {EKeyCode::INSERT, "Insert", SDL_SCANCODE_INSERT},
    {EKeyCode::HOME, "Home", SDL_SCANCODE_HOME},
    {EKeyCode::END, "End", SDL_SCANCODE_END},
    {EKeyCode::PAGE_UP, "PageUp", SDL_SCANCODE_PAGEUP},
    {EKeyCode::PAGE_DOWN, "PageDown", SDL_SCANCODE_PAGEDOWN},
    {EKeyCode::UP_ARROW, "UpArrow", SDL_SCANCODE_UP},
    {EKeyCode::DOWN_ARROW, "DownArrow", SDL_SCANCODE_DOWN},
    {EKeyCode::LEFT_ARROW, "LeftArrow", SDL_SCANCODE_LEFT},
    {EKeyCode::RIGHT_ARROW, "RightArrow", SDL_SCANCODE_RIGHT},
    {EKeyCode::ALPHA_0, "Alpha0", SDL_SCANCODE_0},
    {EKeyCode::ALPHA_1, "Alpha1", SDL_SCANCODE_1},
    {EKeyCode::ALPHA_2, "Alpha2", SDL_SCANCODE_2},
    {EKeyCode::ALPHA_3, "Alpha3", SDL_SCANCODE_3},
    {EKeyCode::ALPHA_4, "Alpha4", SDL_SCANCODE_4},
    {EKeyCode::ALPHA_5, "Alpha5", SDL_SCANCODE_5},
    {EKeyCode::ALPHA_6, "Alpha6", SDL_SCANCODE_6},
    {EKeyCode::ALPHA_7, "Alpha7", SDL_SCANCODE_7},
    {EKeyCode::ALPHA_8, "Alpha8", SDL_SCANCODE_8},
    {EKeyCode::ALPHA_9, "Alpha9", SDL_SCANCODE_9},
    {EKeyCode::A, "A", SDL_SCANCODE_A},
    {EKeyCode::B, "B", SDL_SCANCODE_B},
    {EKeyCode::C, "C", SDL_SCANCODE_C},
    {EKeyCode::D, "D", SDL_SCANCODE_D},
    {EKeyCode::E, "E", SDL_SCANCODE_E},
    {EKeyCode::F, "F", SDL_SCANCODE_F},
    {EKeyCode::G, "G", SDL_SCANCODE_G},
    {EKeyCode::H, "H", SDL_SCANCODE_H},
    {EKeyCode::I, "I", SDL_SCANCODE_I},
    {EKeyCode::J, "J", SDL_SCANCODE_J},
    {EKeyCode::K, "K", SDL_SCANCODE_K},
    {EKeyCode::L, "L", SDL_SCANCODE_L},
    {EKeyCode::M, "M", SDL_SCANCODE_M},
    {EKeyCode::N, "N", SDL_SCANCODE_N},
    {EKeyCode::O, "O", SDL_SCANCODE_O},
    {EKeyCode::P, "P", SDL_SCANCODE_P},
    {EKeyCode::Q, "Q", SDL_SCANCODE_Q},
    {EKeyCode::R, "R", SDL_SCANCODE_R},
    {EKeyCode::S, "S", SDL_SCANCODE_S},
    {EKeyCode::T, "T", SDL_SCANCODE_T},
    {EKeyCode::U, "U", SDL_SCANCODE_U},
    {EKeyCode::V, "V", SDL_SCANCODE_V},
    {EKeyCode::W, "W", SDL_SCANCODE_W},
    {EKeyCode::X, "X", SDL_SCANCODE_X},
    {EKeyCode::Y, "Y", SDL_SCANCODE_Y},
    {EKeyCode::Z, "Z", SDL_SCANCODE_Z},
    {EKeyCode::F1, "F1", SDL_SCANCODE_F1},
    {EKeyCode::F2, "F2", SDL_SCANCODE_F2},
    {EKeyCode::F3, "F3", SDL_SCANCODE_F3},
    {EKeyCode::F4, "F4", SDL_SCANCODE_F4},
    {EKeyCode::F5, "F5", SDL_SCANCODE_F5},
    {EKeyCode::F6, "F6", SDL_SCANCODE_F6},
    {EKeyCode::F7, "F7", SDL_SCANCODE_F7},
    {EKeyCode::F8, "F8", SDL_SCANCODE_F8},
    {EKeyCode::F9, "F9", SDL_SCANCODE_F9},
    {EKeyCode::F10, "F10", SDL_SCANCODE_F10},
    {EKeyCode::F11, "F11", SDL_SCANCODE_F11},
    {EKeyCode::F12, "F12", SDL_SCANCODE_F12},
    {EKeyCode::KEYPAD_0, "Keypad0", SDL_SCANCODE_KP_0},
    {EKeyCode::KEYPAD_1, "Keypad1", SDL_SCANCODE_KP_1},
    {EKeyCode::KEYPAD_2, "Keypad2", SDL_SCANCODE_KP_2},
    {EKeyCode::KEYPAD_3, "Keypad3", SDL_SCANCODE_KP_3},
    {EKeyCode::KEYPAD_4, "Keypad4", SDL_SCANCODE_KP_4},
    {EKeyCode::KEYPAD_5, "Keypad5", SDL_SCANCODE_KP_5},
    {EKeyCode::KEYPAD_6, "Keypad6", SDL_SCANCODE_KP_6},
    {EKeyCode::KEYPAD_7, "Keypad7", SDL_SCANCODE_KP_7},
    {EKeyCode::KEYPAD_8, "Keypad8", SDL_SCANCODE_KP_8},
    {EKeyCode::KEYPAD_9, "Keypad9", SDL_SCANCODE_KP_9},
    {EKeyCode::KEYPAD_ENTER, "KeypadEnter", SDL_SCANCODE_KP_ENTER},
    {EKeyCode::KEYPAD_PLUS, "KeypadPlus", SDL_SCANCODE_KP_PLUS},
    {EKeyCode::KEYPAD_MINUS, "KeypadMinus", SDL_SCANCODE_KP_MINUS},
    {EKeyCode::MINUS, "Minus", SDL_SCANCODE_MINUS},
    {EKeyCode::EQUALS, "Equals", SDL_SCANCODE_EQUALS},
    {EKeyCode::COMMA, "Comma", SDL_SCANCODE_COMMA},
    {EKeyCode::PERIOD, "Period", SDL_SCANCODE_PERIOD},
    {EKeyCode::SLASH, "Slash", SDL_SCANCODE_SLASH},
    {EKeyCode::BACKSLASH, "Backslash", SDL_SCANCODE_BACKSLASH},
    {EKeyCode::SEMICOLON, "Semicolon", SDL_SCANCODE_SEMICOLON},
    {EKeyCode::QUOTE, "Quote", SDL_SCANCODE_APOSTROPHE},
    {EKeyCode::LEFT_BRACKET, "LeftBracket", SDL_SCANCODE_LEFTBRACKET},
    {EKeyCode::RIGHT_BRACKET, "RightBracket", SDL_SCANCODE_RIGHTBRACKET},
    {EKeyCode::BACK_QUOTE, "BackQuote", SDL_SCANCODE_GRAVE},
    {EKeyCode::LEFT_SHIFT, "LeftShift", SDL_SCANCODE_LSHIFT},
    {EKeyCode::RIGHT_SHIFT, "RightShift", SDL_SCANCODE_RSHIFT},
    {EKeyCode::LEFT_CONTROL, "LeftControl", SDL_SCANCODE_LCTRL},
    {EKeyCode::RIGHT_CONTROL, "RightControl", SDL_SCANCODE_RCTRL},
    {EKeyCode::LEFT_ALT, "LeftAlt", SDL_SCANCODE_LALT},
    {EKeyCode::RIGHT_ALT, "RightAlt", SDL_SCANCODE_RALT},
};

// COUNT equals the number of enumerators before it, NONE included, hence the minus one: 93 keys
// plus NONE make COUNT 94, and the table must have 93 rows. The check compares totals, so an
// enumerator added before COUNT needs its row in the same change or the build stops.
static_assert(sizeof(kKeyTable) / sizeof(kKeyTable[0]) == static_cast<size_t>(EKeyCode::COUNT) - 1,
              "every key has a name and a scancode");
}  // namespace

// The returned view points at a literal in the table, or at the one below, so callers may keep it.
std::string_view KeyName(EKeyCode key) {
  for (const KeyEntry& e : kKeyTable)
    if (e.key == key) return e.name;
  // NONE, COUNT and values cast from outside the enum all end here. The text does not round-trip:
  // KeyFromName("None") is empty, not NONE.
  return "None";
}

// The comparison is exact and case-sensitive: "PageUp" gives PAGE_UP, while "pageup" and "Page Up"
// give nothing.
std::optional<EKeyCode> KeyFromName(std::string_view name) {
  for (const KeyEntry& e : kKeyTable)
    if (e.name == name) return e.key;
  return std::nullopt;
}

std::optional<EKeyCode> KeyFromScancode(int scancode) {
  // Tested apart from the table because a row holds one scancode and ESCAPE's row already has the
  // keyboard's; a second ESCAPE row would also break the row count asserted above.
  if (scancode == SDL_SCANCODE_AC_BACK) return EKeyCode::ESCAPE;
  for (const KeyEntry& e : kKeyTable)
    if (e.scancode == scancode) return e.key;
  // An empty result, rather than NONE, makes the caller handle an unmapped key explicitly.
  return std::nullopt;
}

}  // namespace engine
