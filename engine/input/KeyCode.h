#pragma once

#include <optional>
#include <string_view>

namespace engine {

// Keyboard keys. ESCAPE doubles as the device's back key.
enum class EKeyCode {
  NONE = 0,
  BACKSPACE, TAB, RETURN, ESCAPE, SPACE, DELETE, INSERT, HOME, END, PAGE_UP, PAGE_DOWN,
  UP_ARROW, DOWN_ARROW, LEFT_ARROW, RIGHT_ARROW,
  ALPHA_0, ALPHA_1, ALPHA_2, ALPHA_3, ALPHA_4, ALPHA_5, ALPHA_6, ALPHA_7, ALPHA_8, ALPHA_9,
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  KEYPAD_0, KEYPAD_1, KEYPAD_2, KEYPAD_3, KEYPAD_4, KEYPAD_5, KEYPAD_6, KEYPAD_7, KEYPAD_8, KEYPAD_9,
  KEYPAD_ENTER, KEYPAD_PLUS, KEYPAD_MINUS,
  MINUS, EQUALS, COMMA, PERIOD, SLASH, BACKSLASH, SEMICOLON, QUOTE, LEFT_BRACKET, RIGHT_BRACKET, BACK_QUOTE,
  LEFT_SHIFT, RIGHT_SHIFT, LEFT_CONTROL, RIGHT_CONTROL, LEFT_ALT, RIGHT_ALT,
  COUNT
};

// "Escape", "PageUp", "A", "Alpha1", "F12"...; "None" for unknown keys.
std::string_view KeyName(EKeyCode key);
std::optional<EKeyCode> KeyFromName(std::string_view name);

// The key for a physical key of the window system (an SDL scancode); the
// Android back key maps to ESCAPE. Empty for keys the engine does not know.
std::optional<EKeyCode> KeyFromScancode(int scancode);

}  // namespace engine
