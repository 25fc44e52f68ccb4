/*
 * Turns shapes into line segments, or into immediate geometry for filled triangles and quads. A
 * wireframe method opens an Operation, works out its points, and sends each segment through
 * DrawLine to the line function selected at that moment. Filled shapes skip the line function and
 * need CheckMaterial to succeed first. The point buffer, shader, material and warning flag live in
 * one State object, while the line function selection and nesting depth are static members of the
 * class.
 */
#include "debug/draw/DebugDraw.h"

#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/StaticReset.h"
#include "engine/core/Transform.h"
#include "engine/render/DebugLines.h"
#include "engine/render/ImmediateBatch.h"
#include "engine/render/Material.h"
#include "engine/render/Shader.h"

namespace VeltoEngine::DebugTools {

using engine::Color;
using engine::Vector3;

namespace {

constexpr float TWO_PI = 6.28318530717958647692f;

struct State {
  // Scratch space for the box and star: slots 0 to 7 hold box corners, slots 8 to 13 the star's
  // tips. Each use overwrites the last.
  std::array<Vector3, DebugDraw::_vertexBufferSize> vertexBuffer{};
  engine::Shader* shader = nullptr;
  engine::Material* material = nullptr;
  bool reportedBadCount = false;
};

// Built on first use, so it does not depend on the order in which static objects are initialised.
State& S() {
  static State state;
  return state;
}

void Segment(const Vector3& a, const Vector3& b, const Color& c) {
  // An empty entry, such as the one for Null, draws nothing.
  if (const auto& fn = DebugDraw::_drawLineFunc()) fn(a, b, c);
}

Vector3 Mapped(const DebugDraw::DPointMap& fn, const Vector3& p) { return fn ? fn(p) : p; }

bool UsableLength(float value, const char* what) {
  if (std::isfinite(value) && value > 0) return true;
  // One flag serves all the shapes that check a length here, so after a bad plane resolution a bad
  // arc length goes unreported until Reset.
  if (!S().reportedBadCount) {
    S().reportedBadCount = true;
    engine::Log::Warning(std::string("[DebugDraw] ") + what + " must be above 0; the shape is not drawn");
  }
  return false;
}

// A ring of n points around the centre, joined in order and closed.
template <typename PointAt>
void Ring(int n, const Color& colour, const DebugDraw::DPointMap& fn, PointAt pointAt) {
  // The last step's angle is a full turn, which brings the ring back to its start. With n = 4 the
  // angles are 0, then a quarter, half, three quarters and a whole turn, giving four segments;
  // with n = 0 nothing is drawn.
  Vector3 previous = Mapped(fn, pointAt(0.0f));
  for (int i = 1; i <= n; ++i) {
    const Vector3 p = Mapped(fn, pointAt(static_cast<float>(i) * TWO_PI / static_cast<float>(n)));
    DebugDraw::DrawLine(previous, p, colour);
    previous = p;
  }
}

// The index is three sign bits: 4 for +r, 2 for +u, 1 for +f. Corner 5 is 4 + 1, so it lies at c +
// r - u + f. The edge and ray tables of DrawBox and DrawStar rely on this numbering.
void BoxCorners(const Vector3& c, const Vector3& r, const Vector3& u, const Vector3& f) {
  auto& v = S().vertexBuffer;
  v[0] = c - r - u - f;
  v[1] = c - r - u + f;
  v[2] = c - r + u - f;
  v[3] = c - r + u + f;
  v[4] = c + r - u - f;
  v[5] = c + r - u + f;
  v[6] = c + r + u - f;
  v[7] = c + r + u + f;
}

struct Axes {
  Vector3 centre, r, u, f, scale;
};

// Without a transform the centre is already in world space and the world axes apply. With one, the
// centre is taken as local and moved to world space; the scale is returned apart from the axes for
// the caller to multiply in.
Axes AxesOf(const Vector3& centre, const engine::Transform* tm) {
  if (tm == nullptr) return {centre, engine::Vec3::Right, engine::Vec3::Up, engine::Vec3::Forward, {1, 1, 1}};
  return {tm->TransformPoint(centre), tm->right(), tm->up(), tm->forward(), tm->lossyScale()};
}

bool Visible(const Color& c) { return c.a > 0; }

// The colour is set on the material, not per vertex, so a fill and its outline take two calls.
// CheckMaterial must have succeeded before, as the material is used without a test.
void Emit(engine::EImmediateMode mode, const Color& colour, std::initializer_list<Vector3> points) {
  State& s = S();
  s.material->SetColor(colour);
  engine::ImmediateBatch::Begin(mode, s.material);
  for (const Vector3& p : points) engine::ImmediateBatch::Vertex(p);
  engine::ImmediateBatch::End();
}

}  // namespace

void DebugDraw::DrawLine_Debug(const Vector3& a, const Vector3& b, const Color& colour) {
  engine::DebugLines::Add(a, b, colour);
}

void DebugDraw::DrawLine_Gizmos(const Vector3& a, const Vector3& b, const Color& colour) {
  engine::DebugLines::AddGizmo(a, b, colour);
}

const DebugDraw::DDrawLineFunc& DebugDraw::_drawLineFunc() {
  const EDrawLineFunc func = _overrideDrawLineFunc != EDrawLineFunc::Null ? _overrideDrawLineFunc : _defaultDrawLineFunc;
  // The enum's value is the index into the array, so the order of the entries must match the enum.
  return _drawLineFuncs[static_cast<size_t>(func)];
}

void DebugDraw::_setOverrideDrawLineFunc(EDrawLineFunc func) {
  // Even the same kind is refused while an override is set; it has to be cleared with Null first.
  if (func != EDrawLineFunc::Null && _overrideDrawLineFunc != EDrawLineFunc::Null) {
    engine::Log::Warning("Override draw-line function already set");
    return;
  }
  _overrideDrawLineFunc = func;
}

void DebugDraw::_OnBegin() { ++_drawLineOverrideLock; }

void DebugDraw::_OnEnd() {
  // Nested operations only lower the depth. If a caller sets Gizmos and draws a box, the depth is
  // 1 in DrawBox and 2 in each DrawLine, so the override survives all twelve edges and is cleared
  // when DrawBox ends. Testing for <= 0 and storing 0 also covers a Reset made during an
  // operation, which would otherwise leave the depth at -1.
  if (--_drawLineOverrideLock <= 0) {
    _setOverrideDrawLineFunc(EDrawLineFunc::Null);
    _drawLineOverrideLock = 0;
  }
}

void DebugDraw::DrawLine(const Vector3& start, const Vector3& end, const Color& colour) {
  // For a lone line this is the outermost operation, so an override set just before lasts for that
  // one segment.
  Operation op;
  Segment(start, end, colour);
}

void DebugDraw::DrawTransform(const Vector3& position, const engine::Quaternion& rotation, const Vector3& scale) {
  Operation op;
  // The unit axis is rotated first and scaled afterwards, so each line's length follows its own
  // scale component and a negative one flips it.
  DrawLine(position, position + rotation * engine::Vec3::Right * scale.x, Color(1, 0, 0, 1));
  DrawLine(position, position + rotation * engine::Vec3::Up * scale.y, Color(0, 1, 0, 1));
  // right x up is forward: the unit axis, so that the length is scale.z.
  DrawLine(position, position + rotation * engine::Vec3::Forward * scale.z, Color(0, 0, 1, 1));
}

// Draws a square grid in the plane through pos, with lines res apart. The two grid axes come from
// cross products with the normal and the hint, so a hint parallel to the normal gives no axis and
// nothing is drawn. With the default hint this applies to a normal along Forward, which needs a
// hint of its own.
void DebugDraw::DrawPlane(const Vector3& pos, const Vector3& normal, float size, const Color& colour,
                          std::optional<Vector3> fwdHint, float res) {
  Operation op;
  if (!UsableLength(res, "the plane's resolution") || !std::isfinite(size)) return;
  const Vector3 f = fwdHint.value_or(engine::Vec3::Forward);
  if (glm::length(normal) <= 0) return;
  const Vector3 sRaw = glm::cross(normal, f);
  if (!(glm::length(sRaw) > 0)) return;
  const Vector3 sAxis = glm::normalize(sRaw);
  const Vector3 tRaw = glm::cross(sAxis, normal);
  if (!(glm::length(tRaw) > 0)) return;
  const Vector3 tAxis = glm::normalize(tRaw);
  // Truncating to whole steps makes one line of each direction pass through pos. For size 5 and
  // res 1 the start is -2 and the end 3, which gives 6 lines; the extra step falls on the positive
  // side.
  const float start = -std::trunc(size * 0.5f / res) * res;
  const float end = start + size;
  // An integer count, so that float steps neither lose nor add the last line.
  const int lines = static_cast<int>(std::floor((end - start) / res + 1e-4f)) + 1;
  // This pass draws the lines that run along tAxis, the next one those along sAxis.
  for (int i = 0; i < lines; ++i) {
    const float a = start + static_cast<float>(i) * res;
    DrawLine(pos + a * sAxis + start * tAxis, pos + a * sAxis + end * tAxis, colour);
  }
  for (int i = 0; i < lines; ++i) {
    const float b = start + static_cast<float>(i) * res;
    DrawLine(pos + start * sAxis + b * tAxis, pos + end * sAxis + b * tAxis, colour);
  }
}

void DebugDraw::DrawPlane(const Vector3& pos, const Vector3& normal, float distance, float size, const Color& colour,
                          std::optional<Vector3> fwdHint, float res) {
  Operation op;
  // Moves pos along the normal onto the plane where dot(p, normal) equals distance; this needs a
  // normal of unit length. For pos (0, 5, 0), normal (0, 1, 0) and distance 2 it steps back by 3
  // to (0, 2, 0).
  DrawPlane(pos - normal * (glm::dot(pos, normal) - distance), normal, size, colour, fwdHint, res);
}

void DebugDraw::DrawPlane4(const Vector3& pos, const engine::Vector4& plane, float size, const Color& colour,
                           std::optional<Vector3> fwdHint, float res) {
  Operation op;
  // The plane is given as dot(p, xyz) + w = 0, so its distance along the normal is -w.
  DrawPlane(pos, Vector3(plane.x, plane.y, plane.z), -plane.w, size, colour, fwdHint, res);
}

void DebugDraw::DrawBox(const Vector3& centre, const Vector3& extents, const Color& colour,
                        const engine::Transform* tm) {
  Operation op;
  const Axes a = AxesOf(centre, tm);
  // The extents are half sizes: the corners lie that far from the centre on both sides of each
  // axis.
  BoxCorners(a.centre, a.r * extents.x * a.scale.x, a.u * extents.y * a.scale.y, a.f * extents.z * a.scale.z);
  // The two corners of an edge differ in exactly one sign bit: the first four edges run along f,
  // the next four along u, the last four along r.
  static constexpr int EDGES[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                                       {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
  const auto v = S().vertexBuffer;  // a copy: the line function may not draw, but stays safe if it does
  for (const auto& e : EDGES) DrawLine(v[static_cast<size_t>(e[0])], v[static_cast<size_t>(e[1])], colour);
}

int DebugDraw::CircleSegments(float radius, float arcLength) {
  if (!std::isfinite(arcLength) || arcLength <= 0 || !std::isfinite(radius)) return 0;
  // Rounding up keeps each arc no longer than asked: radius 1 at arc length 0.5 gives 12.57, so 13
  // segments. The cap is tested while the value is still a double, because converting one too
  // large for an int is undefined.
  const double n = std::ceil(static_cast<double>(TWO_PI) * std::fabs(radius) / arcLength);
  return n > 100000.0 ? 100000 : std::max(static_cast<int>(n), 4);
}

// The rings lie half the height below and above the centre, and n upright lines join them. The
// uprights reuse the rings' angles and map their points afresh, so fn must return the same result
// for the same point or they will miss the rings.
void DebugDraw::DrawCylinder(const Vector3& centre, float radius, float height, float arcLength, const Color& colour,
                             const DPointMap& fn) {
  Operation op;
  if (!UsableLength(arcLength, "the arc length")) return;
  const int n = CircleSegments(radius, arcLength);
  const float bottom = centre.y - height / 2;
  const auto at = [&](float y, float a) { return Vector3(centre.x + std::cos(a) * radius, y, centre.z + std::sin(a) * radius); };
  Ring(n, colour, fn, [&](float a) { return at(bottom, a); });
  Ring(n, colour, fn, [&](float a) { return at(bottom + height, a); });
  for (int i = 1; i <= n; ++i) {
    const float a = static_cast<float>(i) * TWO_PI / static_cast<float>(n);
    DrawLine(Mapped(fn, at(bottom, a)), Mapped(fn, at(bottom + height, a)), colour);
  }
}

// Joins each of six tips to the four nearest corners of an inner box, 24 segments in all; the
// box's own edges are not drawn. innerRadius is half the box's side, so its corners lie further
// out than that.
void DebugDraw::DrawStar(const Vector3& pos, float innerRadius, float outerRadius, const Color& colour,
                         const engine::Transform* tm) {
  Operation op;
  const Axes a = AxesOf(pos, tm);
  const Vector3 r = a.r * a.scale.x, u = a.u * a.scale.y, f = a.f * a.scale.z;
  BoxCorners(a.centre, r * innerRadius, u * innerRadius, f * innerRadius);
  auto& v = S().vertexBuffer;
  v[8] = a.centre - r * outerRadius;
  v[9] = a.centre + r * outerRadius;
  v[10] = a.centre - u * outerRadius;
  v[11] = a.centre + u * outerRadius;
  v[12] = a.centre - f * outerRadius;
  v[13] = a.centre + f * outerRadius;
  // Each row starts with the tip, followed by the four corners that share its side's sign bit: tip
  // 11 lies on +u and takes 2, 3, 6 and 7.
  static constexpr int RAYS[6][5] = {{8, 0, 1, 2, 3},  {9, 4, 5, 6, 7},  {10, 0, 1, 4, 5},
                                     {11, 2, 3, 6, 7}, {12, 0, 2, 4, 6}, {13, 1, 3, 5, 7}};
  // DrawLine runs a replaceable function, which could draw another shape and overwrite the shared
  // buffer; the copy keeps these points.
  const auto copy = v;
  for (const auto& ray : RAYS)
    for (int k = 1; k < 5; ++k) DrawLine(copy[static_cast<size_t>(ray[k])], copy[static_cast<size_t>(ray[0])], colour);
}

void DebugDraw::DrawRectangleXZ(const Vector3& centre, float width, float height, const Color& colour,
                                const DPointMap& fn) {
  Operation op;
  const float x0 = centre.x - width / 2, x1 = centre.x + width / 2;
  const float z0 = centre.z - height / 2, z1 = centre.z + height / 2;
  // The corners go round the outline, so joining each to the next, and the last to the first by
  // the modulo, never draws a diagonal.
  const Vector3 p[4] = {Mapped(fn, {x0, centre.y, z0}), Mapped(fn, {x0, centre.y, z1}), Mapped(fn, {x1, centre.y, z1}),
                        Mapped(fn, {x1, centre.y, z0})};
  for (int i = 0; i < 4; ++i) DrawLine(p[i], p[(i + 1) % 4], colour);
}

void DebugDraw::DrawCircle(const Vector3& centre, float radius, float arcLength, const Color& colour,
                           const DPointMap& fn) {
  Operation op;
  if (!UsableLength(arcLength, "the arc length")) return;
  // The circle lies in the XY plane and starts at +x.
  Ring(CircleSegments(radius, arcLength), colour, fn, [&](float a) {
    return Vector3(centre.x + std::cos(a) * radius, centre.y + std::sin(a) * radius, centre.z);
  });
}

void DebugDraw::DrawCircleXZ(const Vector3& centre, float radius, float arcLength, const Color& colour,
                             const DPointMap& fn) {
  Operation op;
  if (!UsableLength(arcLength, "the arc length")) return;
  // Sine feeds x and cosine z, so this ring starts at +z and turns towards +x.
  Ring(CircleSegments(radius, arcLength), colour, fn, [&](float a) {
    return Vector3(centre.x + std::sin(a) * radius, centre.y, centre.z + std::cos(a) * radius);
  });
}

// Looks the shader up and makes the material on first need, then reuses both. A failed lookup
// stays null, so the next call tries again.
bool DebugDraw::CheckMaterial() {
  State& s = S();
  if (s.shader == nullptr) s.shader = engine::Shader::Find("DebugDrawShader");
  if (s.material == nullptr && s.shader != nullptr) s.material = engine::Material::Create(s.shader, "DebugDraw");
  return s.shader != nullptr && s.material != nullptr;
}

// No line function is used here, yet the Operation still clears a pending override when it ends as
// the outermost one.
void DebugDraw::DrawTriImmediate(const Vector3& v0, const Vector3& v1, const Vector3& v2, const Color& faceColour,
                                 const Color& edgeColour, const DPointMap& fn) {
  Operation op;
  if (!CheckMaterial()) return;
  const Vector3 a = Mapped(fn, v0), b = Mapped(fn, v1), c = Mapped(fn, v2);
  engine::ImmediateBatch::PushMatrix();
  if (Visible(faceColour)) Emit(engine::EImmediateMode::TRIANGLES, faceColour, {a, b, c});
  // LINES takes vertices in pairs, so each corner appears twice, as the end of one edge and the
  // start of the next.
  if (Visible(edgeColour)) Emit(engine::EImmediateMode::LINES, edgeColour, {a, b, b, c, c, a});
  engine::ImmediateBatch::PopMatrix();
}

void DebugDraw::DrawQuadImmediate(const Vector3& v0, const Vector3& v1, const Vector3& v2, const Vector3& v3,
                                  const Color& faceColour, const Color& edgeColour, const DPointMap& fn) {
  Operation op;
  if (!CheckMaterial()) return;
  // The corners must be given in order round the quad, since the outline joins them in that order
  // and closes from d to a.
  const Vector3 a = Mapped(fn, v0), b = Mapped(fn, v1), c = Mapped(fn, v2), d = Mapped(fn, v3);
  engine::ImmediateBatch::PushMatrix();
  if (Visible(faceColour)) Emit(engine::EImmediateMode::QUADS, faceColour, {a, b, c, d});
  if (Visible(edgeColour)) Emit(engine::EImmediateMode::LINES, edgeColour, {a, b, b, c, c, d, d, a});
  engine::ImmediateBatch::PopMatrix();
}

void DebugDraw::DrawImmediateList(engine::EImmediateMode mode, const Color& colour, const std::vector<Vector3>& points) {
  // The early return keeps Begin and End from running with no vertices, as happens when a caller
  // has built an empty list.
  if (!CheckMaterial() || points.empty()) return;
  S().material->SetColor(colour);
  engine::ImmediateBatch::Begin(mode, S().material);
  for (const Vector3& p : points) engine::ImmediateBatch::Vertex(p);
  engine::ImmediateBatch::End();
}

void DebugDraw::Reset() {
  // Clearing the pointers makes CheckMaterial look both up again, and clearing the flag lets the
  // length warning appear once more. The lines below also undo replaced line functions and a
  // changed default.
  S() = State();
  _drawLineFuncs = {DDrawLineFunc{}, DDrawLineFunc{&DrawLine_Debug}, DDrawLineFunc{&DrawLine_Gizmos}};
  _defaultDrawLineFunc = EDrawLineFunc::Debug;
  _overrideDrawLineFunc = EDrawLineFunc::Null;
  _drawLineOverrideLock = 0;
}

ENGINE_STATIC_RESET("DebugDraw", [] { DebugDraw::Reset(); });

}  // namespace VeltoEngine::DebugTools
