#pragma once

#include <cstdint>
#include <vector>

#include "engine/math/Math.h"
#include "engine/ui/Affine2.h"
#include "engine/ui/UiRect.h"

namespace engine {
class Texture2D;
}

namespace engine::ui {

class FontAtlas;

enum class EUiTexture { NONE, FONT, IMAGE };

// Straight (not premultiplied) colour, 8 bits a channel: r in the low byte.
uint32_t PackColor(const Color& color);
Color UnpackColor(uint32_t packed);

// Positions in screen pixels from the bottom-left corner.
struct UiVertex {
  Vector2 position{0, 0};
  Vector2 uv{0, 0};
  uint32_t color = 0xffffffffu;
};

// A run of triangles with one texture and one clip rectangle. A font
// texture holds coverage in one channel; an image texture holds RGBA.
struct UiDrawCommand {
  EUiTexture texture = EUiTexture::NONE;
  const FontAtlas* font = nullptr;
  const Texture2D* image = nullptr;
  bool clipped = false;
  Rect clip;
  uint32_t firstIndex = 0;
  uint32_t indexCount = 0;
};

// What the UI draws in one frame, in order (later on top), for a renderer
// to put on the screen after the scene.
struct UiDrawList {
  std::vector<UiVertex> vertices;
  std::vector<uint32_t> indices;
  std::vector<UiDrawCommand> commands;
  int screenWidth = 0;
  int screenHeight = 0;

  void Clear();
  size_t QuadCount() const { return indices.size() / 6; }
};

// Writes one graphic's quads: positions in the graphic's local space go to
// the screen through `toScreen`, colours are multiplied by `tint`, and
// quads wholly outside the clip rectangle are dropped.
class UiMeshWriter {
 public:
  UiMeshWriter(UiDrawList& list, const Affine2& toScreen, const Color& tint, bool clipped, const Rect& clip);

  void SetTexture(EUiTexture texture, const FontAtlas* font = nullptr, const Texture2D* image = nullptr);
  // An axis-aligned quad in local space with its texture coordinates.
  void AddQuad(Vector2 min, Vector2 max, Vector2 uvMin, Vector2 uvMax, const Color& color);

  const Affine2& toScreen() const { return _toScreen; }

 private:
  UiDrawCommand& CurrentCommand();

  UiDrawList& _list;
  Affine2 _toScreen;
  Color _tint;
  bool _clipped;
  Rect _clip;
  EUiTexture _texture = EUiTexture::NONE;
  const FontAtlas* _font = nullptr;
  const Texture2D* _image = nullptr;
};

}  // namespace engine::ui
