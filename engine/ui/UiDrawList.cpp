/*
 * Collects UI quads into shared vertex and index arrays, split into commands that each cover a run
 * of indices with one texture and clip state. A writer is made over the list for one graphic, told
 * its texture and fed quads, which it tints, transforms, culls and appends. Only the last command
 * can be extended, so neighbours with equal state are merged while the paint order is kept.
 */
#include "engine/ui/UiDrawList.h"

#include <algorithm>
#include <cmath>

namespace engine::ui {

namespace {
uint32_t Channel(float v) {
  if (!(v > 0)) return 0;  // also NaN
  if (v >= 1) return 255;
  // Rounds to nearest, so 0.5 becomes 127.5 and then 128.
  return static_cast<uint32_t>(std::lround(v * 255.0f));
}
}  // namespace

uint32_t PackColor(const Color& c) {
  return Channel(c.r) | (Channel(c.g) << 8) | (Channel(c.b) << 16) | (Channel(c.a) << 24);
}

Color UnpackColor(uint32_t p) {
  return {static_cast<float>(p & 0xff) / 255.0f, static_cast<float>((p >> 8) & 0xff) / 255.0f,
          static_cast<float>((p >> 16) & 0xff) / 255.0f, static_cast<float>((p >> 24) & 0xff) / 255.0f};
}

void UiDrawList::Clear() {
  vertices.clear();
  indices.clear();
  commands.clear();
}

UiMeshWriter::UiMeshWriter(UiDrawList& list, const Affine2& toScreen, const Color& tint, bool clipped,
                           const Rect& clip)
    : _list(list), _toScreen(toScreen), _tint(tint), _clipped(clipped), _clip(clip) {}

void UiMeshWriter::SetTexture(EUiTexture texture, const FontAtlas* font, const Texture2D* image) {
  _texture = texture;
  // A pointer that does not belong to the texture kind is nulled, so it cannot split a batch when
  // CurrentCommand compares states.
  _font = texture == EUiTexture::FONT ? font : nullptr;
  _image = texture == EUiTexture::IMAGE ? image : nullptr;
}

UiDrawCommand& UiMeshWriter::CurrentCommand() {
  auto& commands = _list.commands;
  if (!commands.empty()) {
    UiDrawCommand& last = commands.back();
    // The rectangles matter only when clipping is on; unclipped commands merge whatever their clip
    // holds.
    const bool sameClip = last.clipped == _clipped && (!_clipped || last.clip == _clip);
    if (last.texture == _texture && last.font == _font && last.image == _image && sameClip) return last;
  }
  UiDrawCommand command;
  command.texture = _texture;
  command.font = _font;
  command.image = _image;
  command.clipped = _clipped;
  command.clip = _clip;
  // The run starts at the present end of the indices, so the command has to be opened before its
  // first quad is appended.
  command.firstIndex = static_cast<uint32_t>(_list.indices.size());
  commands.push_back(command);
  return commands.back();
}

void UiMeshWriter::AddQuad(Vector2 min, Vector2 max, Vector2 uvMin, Vector2 uvMax, const Color& color) {
  const Color c{color.r * _tint.r, color.g * _tint.g, color.b * _tint.b, color.a * _tint.a};
  if (!(c.a > 0)) return;  // invisible
  const Vector2 p[4] = {_toScreen.Apply(min), _toScreen.Apply({min.x, max.y}), _toScreen.Apply(max),
                        _toScreen.Apply({max.x, min.y})};
  if (_clipped) {
    Vector2 lo = p[0], hi = p[0];
    for (const Vector2& q : p) {
      lo = glm::min(lo, q);
      hi = glm::max(hi, q);
    }
    // Uses the quad's bounding box: a rotated quad may be kept although it misses the clip. Merely
    // touching an edge counts as outside.
    if (hi.x <= _clip.x || lo.x >= RectXMax(_clip) || hi.y <= _clip.y || lo.y >= RectYMax(_clip)) return;
  }
  // Reached only after the tests above, so a dropped quad leaves no empty command behind.
  UiDrawCommand& command = CurrentCommand();
  const uint32_t base = static_cast<uint32_t>(_list.vertices.size());
  const uint32_t packed = PackColor(c);
  _list.vertices.push_back({p[0], {uvMin.x, uvMin.y}, packed});
  _list.vertices.push_back({p[1], {uvMin.x, uvMax.y}, packed});
  _list.vertices.push_back({p[2], {uvMax.x, uvMax.y}, packed});
  _list.vertices.push_back({p[3], {uvMax.x, uvMin.y}, packed});
  // Two triangles sharing the diagonal from p[0] to p[2]; base 8 gives 8, 9, 10 and 8, 10, 11.
  const uint32_t quad[6] = {base, base + 1, base + 2, base, base + 2, base + 3};
  _list.indices.insert(_list.indices.end(), quad, quad + 6);
  command.indexCount += 6;
}

}  // namespace engine::ui
