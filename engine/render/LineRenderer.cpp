/*
 * Builds a ribbon along a list of points, turned towards the viewer, and submits it for drawing.
 * CollectDrawItems culls by bounds, rebuilds the strip mesh when the recorded StripInputs no
 * longer match, and adds it once per material. WorldPositions feeds the bounds, the comparison and
 * the strip alike, so they agree on object space and loop closing. The strip is therefore in world
 * space and is drawn with an identity matrix.
 */
#include "engine/render/LineRenderer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/ColorSpace.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace engine {

ENGINE_REGISTER_TYPE(LineRenderer) {
  t.Field("positions", &LineRenderer::_positions);
  t.Property("useWorldSpace", &LineRenderer::useWorldSpace, &LineRenderer::SetUseWorldSpace);
  t.Property("loop", &LineRenderer::loop, &LineRenderer::SetLoop);
  t.Property("startWidth", &LineRenderer::startWidth, &LineRenderer::SetStartWidth);
  t.Property("endWidth", &LineRenderer::endWidth, &LineRenderer::SetEndWidth);
  t.Property("widthMultiplier", &LineRenderer::widthMultiplier, &LineRenderer::SetWidthMultiplier);
  t.Property("startColor", &LineRenderer::startColor, &LineRenderer::SetStartColor);
  t.Property("endColor", &LineRenderer::endColor, &LineRenderer::SetEndColor);
}

LineRenderer::~LineRenderer() {
  // The strip mesh is created by this renderer for itself, so it is released along with it.
  if (Mesh* m = _strip.Get()) ObjectTable::Get().Release(m);
}

// A negative count is clamped to 0; cast to size_t unclamped, it would ask for an enormous array.
void LineRenderer::SetPositionCount(int count) { _positions.resize(static_cast<size_t>(std::max(0, count)), Vec3::Zero); }

void LineRenderer::SetPosition(int index, const Vector3& position) {
  if (index < 0 || index >= positionCount()) {
    Log::Warning("[LineRenderer] " + GetName() + ": position " + std::to_string(index) + " is out of range (count " +
                 std::to_string(positionCount()) + ")");
    return;
  }
  _positions[static_cast<size_t>(index)] = position;
}

Vector3 LineRenderer::GetPosition(int index) const {
  if (index < 0 || index >= positionCount()) return Vec3::Zero;
  return _positions[static_cast<size_t>(index)];
}

void LineRenderer::SetPositions(std::vector<Vector3> positions) { _positions = std::move(positions); }

std::vector<Vector3> LineRenderer::WorldPositions() const {
  std::vector<Vector3> out = _positions;
  if (!_useWorldSpace) {
    const Matrix4x4& m = transform()->localToWorldMatrix();
    for (Vector3& p : out) p = Vector3(m * Vector4(p, 1.0f));
  }
  // Closing repeats the first point, so 3 points become 4. Two points are left alone, as the line
  // would only run back over itself.
  if (_loop && out.size() > 2) out.push_back(out.front());
  return out;
}

Bounds LineRenderer::bounds() const {
  const std::vector<Vector3> points = WorldPositions();
  if (points.empty()) return Bounds(transform()->position(), Vec3::Zero);
  Bounds b(points.front(), Vec3::Zero);
  for (const Vector3& p : points) b.Encapsulate(p);
  // Half of the widest end; widths 1 and 3 with multiplier 2 give 3 * 2 * 0.5 = 3. Absolute values
  // keep a negative width from shrinking the box, and the box grows on each axis because the
  // ribbon turns with the viewer.
  const float half = std::max(std::fabs(_startWidth), std::fabs(_endWidth)) * std::fabs(_widthMultiplier) * 0.5f;
  b.extents += Vector3(half);
  return b;
}

// Emits two vertices per point, offset to either side at right angles to both the line and the
// view, then joins neighbouring pairs with two triangles. Fewer than two points leave the mesh
// empty.
void LineRenderer::BuildStrip(Mesh& mesh, const Vector3& eye, const Vector3& viewDirection, bool orthographic,
                              const Vector3& fallbackUp) const {
  const std::vector<Vector3> p = WorldPositions();
  const size_t n = p.size();
  if (n < 2) {
    mesh.Clear();
    return;
  }
  // Width and colour follow the distance along the line.
  std::vector<float> along(n, 0.0f);
  for (size_t i = 1; i < n; ++i) along[i] = along[i - 1] + glm::length(p[i] - p[i - 1]);
  // When the points all coincide the length is 0; dividing by 1 instead keeps t at 0 rather than
  // NaN.
  const float total = along.back() > 0 ? along.back() : 1.0f;

  std::vector<Vector3> vertices;
  std::vector<Color> colors;
  std::vector<Vector2> uv;
  std::vector<Vector3> normals;
  vertices.reserve(n * 2);
  for (size_t i = 0; i < n; ++i) {
    // Inner points use the direction from the previous to the next point, which evens out the
    // corner; the ends use their single segment.
    Vector3 tangent = p[std::min(i + 1, n - 1)] - p[i > 0 ? i - 1 : 0];
    // For a path that doubles back, such as A, B, A, both neighbours of B coincide, so the next
    // segment gives the direction, or the previous one at the last point.
    if (glm::length(tangent) < 1e-9f) tangent = i + 1 < n ? p[i + 1] - p[i] : p[i] - p[i > 0 ? i - 1 : 0];
    const Vector3 view = orthographic ? viewDirection : p[i] - eye;
    Vector3 side = glm::cross(tangent, view);
    // A segment pointing straight at the viewer has no sideways direction. The fallbacks keep
    // normalize below from dividing by zero.
    if (glm::length(side) < 1e-9f) side = glm::cross(tangent, fallbackUp);
    if (glm::length(side) < 1e-9f) side = Vec3::Up;
    const float t = along[i] / total;
    // Widths 1 and 3 with multiplier 2 give (1 + 2 * 0.5) * 2 = 4 halfway along, so each edge lies
    // 2 from the centre line.
    const float width = (_startWidth + (_endWidth - _startWidth) * t) * _widthMultiplier;
    side = glm::normalize(side) * (width * 0.5f);
    const Color c = Lerp(_startColor, _endColor, t);
    vertices.push_back(p[i] - side);  // edge A
    vertices.push_back(p[i] + side);  // edge B
    colors.insert(colors.end(), {c, c});
    uv.insert(uv.end(), {Vector2(t, 1), Vector2(t, 0)});
    const Vector3 facing = glm::length(view) > 0 ? -glm::normalize(view) : -Vec3::Forward;
    normals.insert(normals.end(), {facing, facing});
  }
  std::vector<uint32_t> indices;
  indices.reserve((n - 1) * 6);
  for (uint32_t i = 0; i + 1 < n; ++i) {
    // Point i owns vertices 2i and 2i + 1. For i = 1 the triangles are 2, 5, 3 and 2, 4, 5.
    const uint32_t a0 = 2 * i, b0 = 2 * i + 1, a1 = 2 * i + 2, b1 = 2 * i + 3;
    // side = tangent x view puts edge A on the viewer's left of the travel
    // direction turned a quarter; this order winds clockwise as seen.
    indices.insert(indices.end(), {a0, b1, b0, a0, a1, b1});
  }
  // Vertices must precede the other arrays, whose setters compare against the vertex count.
  mesh.Clear();
  mesh.SetVertices(std::move(vertices));
  mesh.SetNormals(std::move(normals));
  mesh.SetColors(std::move(colors));
  mesh.SetUVs(std::move(uv));
  mesh.SetIndices(std::move(indices));
}

bool LineRenderer::StripInputs::operator==(const StripInputs& o) const {
  // Compares exactly, so the slightest camera move counts as a change. Anything new that
  // BuildStrip reads must be added to StripInputs and compared here, or the strip goes stale.
  return points == o.points && eye == o.eye && viewDirection == o.viewDirection && fallbackUp == o.fallbackUp &&
         orthographic == o.orthographic && startWidth == o.startWidth && endWidth == o.endWidth &&
         widthMultiplier == o.widthMultiplier && startColor == o.startColor && endColor == o.endColor;
}

void LineRenderer::CollectDrawItems(RenderContext& context) {
  if (_positions.size() < 2) return;
  // Tested before building, so a line out of view costs no strip.
  if (!context.IsVisible(bounds())) return;
  if (!_strip) {
    _strip = Mesh::Create("LineStrip");
    _stripBuilt = false;
  }
  // The strip is rebuilt only when its points, look or viewer changed.
  const CameraRenderState& cam = context.camera();
  StripInputs inputs{WorldPositions(), cam.position, cam.forward, cam.up, cam.orthographic,
                     _startWidth,      _endWidth,    _widthMultiplier, _startColor, _endColor};
  if (!_stripBuilt || !(inputs == _stripInputs)) {
    BuildStrip(*_strip.Get(), cam.position, cam.forward, cam.orthographic, cam.up);
    _stripInputs = std::move(inputs);
    _stripBuilt = true;
  }
  // With no material the line is still drawn once, using the default unlit one.
  const size_t passes = materialCount() == 0 ? 1 : materialCount();
  for (size_t i = 0; i < passes; ++i)
    context.Add(_strip.Get(), materialCount() == 0 ? Material::DefaultUnlit() : MaterialOrDefault(i), Matrix4x4(1.0f));
}

}  // namespace engine
