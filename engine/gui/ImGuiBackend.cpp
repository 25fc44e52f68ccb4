/*
 * Draws the immediate-mode GUI with Dear ImGui in a context of its own. BeginPass bakes requested
 * fonts, feeds in the pointer and opens one window covering the screen; controls then add to that
 * window, and EndPass renders it through OpenGL. ImGui supplies button presses and scrolling,
 * while fills and text are painted here from the engine's styles. Fonts and scroll offsets carry
 * over from one pass to the next. Without a working renderer the passes still run, but nothing
 * reaches the screen.
 */
#include "engine/gui/ImGuiBackend.h"

#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <map>
#include <set>
#include <string>
#include <tuple>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/gui/Gui.h"
#include "engine/gui/GuiText.h"
#include "engine/ui/Font.h"
#include "engine/input/Input.h"

namespace engine::gui {

namespace {

using FontKey = std::tuple<std::string, bool, int>;  // file, bold, pixel size

ImU32 ToImColor(const Color& c) { return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, c.a)); }

Color Multiply(const Color& a, const Color& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// Halves the opacity of a disabled control and leaves its colour channels as they are.
Color Dimmed(Color c, bool enabled) {
  if (!enabled) c.a *= 0.5f;
  return c;
}

// Adds the same amount to red, green and blue, capped at 1, and keeps the alpha.
Color Brighter(const Color& c, float amount) {
  return {std::min(1.0f, c.r + amount), std::min(1.0f, c.g + amount), std::min(1.0f, c.b + amount), c.a};
}

}  // namespace

struct ImGuiBackend::Impl {
  ImGuiContext* context = nullptr;
  SDL_GLContext glContext = nullptr;
  bool rendererReady = false;
  std::map<FontKey, ImFont*> fonts;
  // Fonts asked for during a frame wait here until the next BeginPass.
  std::set<FontKey> wanted;
  // The last offset handed to the caller per scroll view id, used to notice when the caller has
  // changed it.
  std::map<uint64_t, ImVec2> reportedScroll;
  float screenHeight = 0;
  bool inFrame = false;

  bool Current() const { return context && ImGui::GetCurrentContext() == context; }

  ImFont* FontFor(const std::string& family, bool bold, float size) {
    const std::string path = ui::FontLibrary::PathOf(family, bold);
    // Rounds to whole pixels and limits the range, so nearby sizes share one baked font: 13.6
    // becomes 14, and 3 becomes 6.
    const int px = std::clamp(static_cast<int>(size + 0.5f), 6, 128);
    const FontKey key{path, bold, px};
    auto it = fonts.find(key);
    if (it != fonts.end()) return it->second;
    if (!path.empty()) wanted.insert(key);  // baked before the next frame
    // Meanwhile the nearest baked font, drawn scaled.
    ImFont* best = nullptr;
    int bestDistance = 1 << 30;
    for (const auto& [k, f] : fonts) {
      // A wrong weight costs 1000, more than the largest possible size gap of 122. When 20 px bold
      // is wanted, a 40 px bold font (distance 20) beats a 20 px regular one (distance 1000).
      const int d = std::abs(std::get<2>(k) - px) + (std::get<1>(k) != bold ? 1000 : 0);
      if (d < bestDistance) {
        bestDistance = d;
        best = f;
      }
    }
    // With no fonts in the map, ImGui's current font is used so that text can still be drawn.
    return best ? best : ImGui::GetFont();
  }

  // Must run outside an ImGui frame, since the font atlas is locked while one is in progress.
  // BeginPass calls it ahead of NewFrame for that reason.
  void BakeWantedFonts() {
    if (wanted.empty()) return;
    ImGuiIO& io = ImGui::GetIO();
    for (const FontKey& key : wanted) {
      ImFontConfig config;
      config.OversampleH = 2;
      config.OversampleV = 1;
      ImFont* font = io.Fonts->AddFontFromFileTTF(std::get<0>(key).c_str(), static_cast<float>(std::get<2>(key)), &config);
      if (font) fonts[key] = font;
    }
    wanted.clear();
    // The texture on the GPU still holds the old atlas, so it is thrown away and built again with
    // the new glyphs.
    if (rendererReady) {
      ImGui_ImplOpenGL3_DestroyFontsTexture();
      ImGui_ImplOpenGL3_CreateFontsTexture();
    }
  }

  ImVec2 ToIm(Vector2 v) const { return ImVec2(v.x, v.y); }

  void DrawStyled(const Rect& rect, std::string_view text, const GuiStyle& style, const GuiDrawState& state,
                  const Rect& clip, bool hovered, bool active) {
    ImDrawList* dl = ImGui::GetWindowDrawList();
    // The last argument intersects this clip with the one already in force, so a control cannot
    // draw outside an enclosing scroll region.
    dl->PushClipRect(ImVec2(clip.x, clip.y), ImVec2(clip.x + clip.width, clip.y + clip.height), true);
    if (style.normal.hasBackground) {
      Color bg = Multiply(Multiply(style.normal.background, state.backgroundColor), state.color);
      // Pressed takes precedence over hovered; a held button gets 0.2 rather than both amounts.
      if (active) bg = Brighter(bg, 0.2f);
      else if (hovered) bg = Brighter(bg, 0.1f);
      dl->AddRectFilled(ImVec2(rect.x, rect.y), ImVec2(rect.x + rect.width, rect.y + rect.height),
                        ToImColor(Dimmed(bg, state.enabled)));
    }
    if (!text.empty()) {
      const float size = style.EffectiveFontSize();
      for (const GuiTextSegment& seg : LayoutGuiText(text, style, rect)) {
        // Text is tinted by the content colour where the fill used the background colour; the
        // overall colour and the dimming apply to both.
        const Color c = Dimmed(Multiply(Multiply(seg.color, state.contentColor), state.color), state.enabled);
        ImFont* font = FontFor(style.font, seg.bold, size);
        dl->AddText(font, size, ImVec2(seg.topLeft.x, seg.topLeft.y), ToImColor(c), seg.text.c_str(),
                    seg.text.c_str() + seg.text.size());
      }
    }
    dl->PopClipRect();
  }
};

ImGuiBackend::ImGuiBackend() : _impl(std::make_unique<Impl>()) {
  Impl& s = *_impl;
  s.glContext = SDL_GL_GetCurrentContext();
  IMGUI_CHECKVERSION();
  // Creating this backend must not disturb another ImGui user, so the context that was current is
  // remembered and put back at the end.
  ImGuiContext* previous = ImGui::GetCurrentContext();
  s.context = ImGui::CreateContext();
  ImGui::SetCurrentContext(s.context);
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // nothing written to disk
  io.LogFilename = nullptr;
  ImGui::StyleColorsDark();
  ImGuiStyle& style = ImGui::GetStyle();
  style.WindowPadding = ImVec2(0, 0);
  style.WindowBorderSize = 0;
  style.ChildBorderSize = 0;
  style.DisabledAlpha = 0.5f;
  // The default font: the sans face at the styles' default size.
  const std::string path = ui::FontLibrary::PathOf("DejaVuSans", false);
  if (!path.empty()) {
    const int px = static_cast<int>(GuiStyle::DEFAULT_FONT_SIZE);
    // Stored under the same key that FontFor builds for regular text at 13 px, so default labels
    // find it at once without a second bake.
    if (ImFont* f = io.Fonts->AddFontFromFileTTF(path.c_str(), static_cast<float>(px))) s.fonts[{path, false, px}] = f;
  }
  // Guarantees the atlas at least one font when the face was not found or did not load.
  if (io.Fonts->Fonts.empty()) io.Fonts->AddFontDefault();
  if (s.glContext) {
    s.rendererReady = ImGui_ImplOpenGL3_Init("#version 330 core");
    if (!s.rendererReady) Log::Error("[ImGuiBackend] The OpenGL renderer of the debug GUI did not start");
  } else {
    Log::Warning("[ImGuiBackend] No OpenGL context: the debug GUI is not drawn");
  }
  if (previous) ImGui::SetCurrentContext(previous);
}

ImGuiBackend::~ImGuiBackend() {
  Impl& s = *_impl;
  if (!s.context) return;
  ImGui::SetCurrentContext(s.context);
  // A frame still open is ended before its context is destroyed.
  if (s.inFrame) ImGui::EndFrame();
  // GPU objects go with the context when it is already gone.
  if (s.rendererReady && SDL_GL_GetCurrentContext() == s.glContext) ImGui_ImplOpenGL3_Shutdown();
  ImGui::DestroyContext(s.context);
  ImGui::SetCurrentContext(nullptr);
}

bool ImGuiBackend::ok() const { return _impl->rendererReady; }

void ImGuiBackend::BeginPass(Vector2 screenSize) {
  Impl& s = *_impl;
  ImGui::SetCurrentContext(s.context);
  // Comes before NewFrame so that fonts requested in the last pass are ready for this one.
  s.BakeWantedFonts();
  ImGuiIO& io = ImGui::GetIO();
  io.DisplaySize = ImVec2(std::max(1.0f, screenSize.x), std::max(1.0f, screenSize.y));
  // ImGui needs a time step above zero, which a paused or first frame might not give; the upper
  // limit keeps a long stall from counting as more than one second.
  io.DeltaTime = std::clamp(Time::unscaledDeltaTime(), 1e-4f, 1.0f);
  s.screenHeight = screenSize.y;

  // The pointer: the first touch, else the mouse; y turned to count from the top.
  io.MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
  // Pointer state is rebuilt from nothing in each pass, so a button does not stay down when the
  // device disappears.
  for (bool& down : io.MouseDown) down = false;
  io.MouseWheel = 0;
  io.MouseWheelH = 0;
  // A mouse takes precedence when present; touches are read only without one.
  if (Input::mousePresent()) {
    const Vector3 m = Input::mousePosition();
    // Input counts y from the bottom. On a screen 720 high, a pointer at y 700 becomes 20 from the
    // top.
    io.MousePos = ImVec2(m.x, screenSize.y - m.y);
    for (int b = 0; b < 3; ++b) io.MouseDown[b] = Input::GetMouseButton(b);
    const Vector2 wheel = Input::mouseScrollDelta();
    io.MouseWheel = wheel.y;
    io.MouseWheelH = wheel.x;
  } else if (Input::touchCount() > 0) {
    const Touch t = Input::GetTouch(0);
    io.MousePos = ImVec2(t.position.x, screenSize.y - t.position.y);
    // A lifted finger keeps its position for this frame while the button goes up, so the release
    // still lands on the control under it and can count as a click.
    io.MouseDown[0] = t.phase != ETouchPhase::ENDED && t.phase != ETouchPhase::CANCELED;
  }

  if (s.rendererReady) ImGui_ImplOpenGL3_NewFrame();
  ImGui::NewFrame();
  s.inFrame = true;
  ImGui::SetNextWindowPos(ImVec2(0, 0));
  ImGui::SetNextWindowSize(io.DisplaySize);
  // One undecorated window without a background hosts all the controls, leaving the rendered scene
  // visible behind them.
  ImGui::Begin("##engine.gui", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoSavedSettings |
                   ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoMove |
                   ImGuiWindowFlags_NoScrollWithMouse | ImGuiWindowFlags_NoFocusOnAppearing);
}

void ImGuiBackend::EndPass() {
  Impl& s = *_impl;
  if (!s.inFrame) return;
  ImGui::SetCurrentContext(s.context);
  ImGui::End();
  // Completes the frame and produces the draw data, even when no renderer is there to use it.
  ImGui::Render();
  s.inFrame = false;
  // The GL objects belong to the context that was current at construction, so drawing is skipped
  // when another one is current.
  if (s.rendererReady && SDL_GL_GetCurrentContext() == s.glContext) ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

void ImGuiBackend::Box(const Rect& rect, std::string_view text, const GuiStyle& style, const GuiDrawState& state,
                       const Rect& clip) {
  if (!_impl->inFrame) return;
  _impl->DrawStyled(rect, text, style, state, clip, false, false);
}

void ImGuiBackend::Label(const Rect& rect, std::string_view text, const GuiStyle& style, const GuiDrawState& state,
                         const Rect& clip) {
  if (!_impl->inFrame) return;
  _impl->DrawStyled(rect, text, style, state, clip, false, false);
}

bool ImGuiBackend::Button(const Rect& rect, std::string_view text, const GuiStyle& style, const GuiDrawState& state,
                          const Rect& clip, uint64_t id) {
  Impl& s = *_impl;
  // ImGui does not accept an invisible button of zero size. Writing the test as a negated
  // comparison also turns away NaN.
  if (!s.inFrame || !(rect.width > 0) || !(rect.height > 0)) return false;
  ImGui::PushClipRect(ImVec2(clip.x, clip.y), ImVec2(clip.x + clip.width, clip.y + clip.height), true);
  ImGui::SetCursorScreenPos(ImVec2(rect.x, rect.y));
  // The buttons share one label, so the pushed id is what tells them apart and lets ImGui follow a
  // press from one frame to its release in a later one.
  ImGui::PushID(static_cast<int>(id));
  ImGui::BeginDisabled(!state.enabled);
  // This handles interaction alone and paints nothing; DrawStyled draws the visible button
  // afterwards, once hover and press are known.
  const bool pressed = ImGui::InvisibleButton("##button", ImVec2(rect.width, rect.height));
  const bool hovered = ImGui::IsItemHovered();
  const bool active = ImGui::IsItemActive();
  ImGui::EndDisabled();
  ImGui::PopID();
  ImGui::PopClipRect();
  s.DrawStyled(rect, text, style, state, clip, hovered && state.enabled, active && state.enabled);
  return pressed && state.enabled;
}

void ImGuiBackend::BeginScrollView(const Rect& rect, Vector2 contentSize, Vector2& scroll, const GuiDrawState& /*state*/,
                                   const Rect& clip, uint64_t id) {
  Impl& s = *_impl;
  if (!s.inFrame) return;
  ImGui::GetStyle().ScrollbarSize = std::max(1.0f, GUI::skin().verticalScrollbarWidth);
  ImGui::PushClipRect(ImVec2(clip.x, clip.y), ImVec2(clip.x + clip.width, clip.y + clip.height), true);
  ImGui::SetCursorScreenPos(ImVec2(rect.x, rect.y));
  // ImGui derives the scroll range from this size, so it has to be set before BeginChild.
  ImGui::SetNextWindowContentSize(ImVec2(contentSize.x, contentSize.y));
  // The id keeps the child the same from frame to frame, and with it its scroll position. Sizes
  // are at least 1 because BeginChild reads 0 as the remaining space and negative values as a
  // distance from the far edge.
  ImGui::BeginChild(static_cast<ImGuiID>(id * 2654435761u + 1), ImVec2(std::max(1.0f, rect.width), std::max(1.0f, rect.height)),
                    false, ImGuiWindowFlags_HorizontalScrollbar | ImGuiWindowFlags_NoBackground);
  // The caller's offset wins when it changed since we last reported one
  // (ImGui applies it from the next frame); otherwise ImGui's own.
  auto it = s.reportedScroll.find(id);
  const ImVec2 wanted(scroll.x, scroll.y);
  // Suppose 40 was reported last. If the caller passes 40 and the wheel has moved the view to 60,
  // then 60 is returned and stored; if the caller passes 0, the view is told to go to 0 instead.
  // Exact comparison works because an untouched offset comes back unchanged.
  if (it == s.reportedScroll.end() || it->second.x != wanted.x || it->second.y != wanted.y) {
    ImGui::SetScrollX(wanted.x);
    ImGui::SetScrollY(wanted.y);
  } else {
    scroll = Vector2(ImGui::GetScrollX(), ImGui::GetScrollY());
  }
  s.reportedScroll[id] = ImVec2(scroll.x, scroll.y);
}

void ImGuiBackend::EndScrollView() {
  Impl& s = *_impl;
  if (!s.inFrame) return;
  ImGui::EndChild();
  // This clip was pushed on the parent window before the child began, so it is popped after the
  // child has ended.
  ImGui::PopClipRect();
}

}  // namespace engine::gui
