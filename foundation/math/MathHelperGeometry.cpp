/*
 * Answers geometric queries on points, lines, segments, planes and circles, and estimates a
 * turning radius, arc length and speed limit from a position, heading and destination. The two
 * functions on pairs of lines reject near-parallel input themselves, then pass a 2 x 3 system to a
 * per-thread SimEqSolver through SolveTwo. The turning estimates build on one another:
 * GetCircleCenter needs the radius, GetArcDistance needs both, and the longer GetMaxSpeed weighs
 * radius against arc. An infinite or NaN radius travels through this chain as a value that later
 * steps test for.
 */
#include "foundation/math/MathHelperGeometry.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Transform.h"
#include "foundation/math/MathHelper.h"

namespace MathHelper {

namespace {
constexpr float DEG_TO_RAD = 0.017453292f;

// Systems whose determinant is this small against the product of the
// direction lengths are treated as parallel: their coefficients would be
// rounding noise.
constexpr float PARALLEL_TOLERANCE = 1e-6f;

// The unsigned angle between two vectors in degrees, 0 for a zero vector.
float UnsignedAngle(const engine::Vector3& a, const engine::Vector3& b) {
  const float denominator = std::sqrt(glm::dot(a, a) * glm::dot(b, b));
  // The negated test also catches a NaN denominator, which a plain "less than" would let through.
  if (!(denominator >= 1e-15f)) return 0.0f;
  // Rounding can push the quotient slightly past 1, where acos would give NaN.
  const float cosine = std::clamp(glm::dot(a, b) / denominator, -1.0f, 1.0f);
  return std::acos(cosine) * 57.29578f;
}

engine::Vector3 NormalizedOrZero(const engine::Vector3& v) {
  const float length = glm::length(v);
  return length > 1e-5f ? v / length : engine::Vector3(0, 0, 0);
}

// A plane holds the points p with dot(n, p) + distance = 0: normal (0, 2, 0) through (0, 3, 0)
// gives n = (0, 1, 0) and distance -3.
engine::Plane PlaneFromNormalAndPoint(const engine::Vector3& normal, const engine::Vector3& point) {
  const engine::Vector3 n = NormalizedOrZero(normal);
  return engine::Plane(n, -glm::dot(n, point));
}

template <typename V>
V ClosestOnSegment(const V& point, const V& segStart, const V& segEnd) {
  // e and s add up to the squared segment length, so they serve as weights for the two ends. On a
  // segment from 0 to 10 with the point at 3, e = 70 and s = 30, so w = 0.7 and the result is 3.
  const float e = glm::dot(point - segEnd, segStart - segEnd);
  const float s = glm::dot(point - segStart, segEnd - segStart);
  if (e > 0 && s > 0) {
    const float w = e / (e + s);
    return segStart * w + segEnd * (1 - w);
  }
  // Reached when the projection falls on or beyond an end. A zero-length segment has s = 0 and
  // gives segStart, so the division above never sees e + s = 0.
  return s <= 0 ? segStart : segEnd;
}

// Solves a 2 x 3 system with the solver; the caller has ruled out a
// singular one.
bool SolveTwo(SimEqSolver& solver, FloatMatrix& eqs, float& x0, float& x1) {
  const std::vector<float>* solution = solver.Solve(eqs);
  if (!solution) {
    x0 = x1 = 0;
    return false;
  }
  // The solution points into the solver's own array, so the values are copied out before the
  // solver is used again.
  x0 = (*solution)[0];
  x1 = (*solution)[1];
  return true;
}
}  // namespace

bool ClosestPointOnLine(const engine::Vector3& pointA, const engine::Vector3& pointB, const engine::Vector3& dirB,
                        float& coeffB) {
  const float s = glm::dot(dirB, dirB);
  if (s == 0) {
    coeffB = 0;
    return false;
  }
  coeffB = glm::dot(pointA - pointB, dirB) / s;
  return true;
}

engine::Vector3 ClosestPointOnLineSegment(const engine::Vector3& point, const engine::Vector3& segStart,
                                          const engine::Vector3& segEnd) {
  return ClosestOnSegment(point, segStart, segEnd);
}

engine::Vector2 ClosestPointOnLineSegment2D(const engine::Vector2& point, const engine::Vector2& segStart,
                                            const engine::Vector2& segEnd) {
  return ClosestOnSegment(point, segStart, segEnd);
}

bool ClosestPointOnLines(const engine::Vector3& pointA, const engine::Vector3& dirA, const engine::Vector3& pointB,
                         const engine::Vector3& dirB, float& coeffA, float& coeffB) {
  // Scratch per thread: the solver's answer is overwritten by the next call.
  thread_local SimEqSolver solver(2, 2);
  thread_local FloatMatrix eqs(2, 3);
  const float aa = glm::dot(dirA, dirA), ab = glm::dot(dirA, dirB), bb = glm::dot(dirB, dirB);
  coeffA = coeffB = 0;
  // The determinant is -|dirA x dirB|^2.
  const float determinant = ab * ab - aa * bb;
  // The determinant over aa * bb is the squared sine of the angle between the lines, so the cutoff
  // lies near 0.001 radians whatever the lengths. A zero direction compares 0 > 0 and is rejected
  // too, as is NaN.
  if (!(std::fabs(determinant) > PARALLEL_TOLERANCE * aa * bb)) return false;
  // The rows state that the vector joining the two nearest points is perpendicular to dirA and to
  // dirB.
  eqs(0, 0) = aa;
  eqs(0, 1) = -ab;
  eqs(0, 2) = glm::dot(dirA, pointB) - glm::dot(dirA, pointA);
  eqs(1, 0) = ab;
  eqs(1, 1) = -bb;
  eqs(1, 2) = glm::dot(dirB, pointB) - glm::dot(dirB, pointA);
  return SolveTwo(solver, eqs, coeffA, coeffB);
}

bool IntersectionOfLines(const engine::Vector2& pointA, const engine::Vector2& dirA, const engine::Vector2& pointB,
                         const engine::Vector2& dirB, float& coeffA, float& coeffB) {
  thread_local SimEqSolver solver(2, 2);
  thread_local FloatMatrix eqs(2, 3);
  coeffA = coeffB = 0;
  const float determinant = dirB.x * dirA.y - dirA.x * dirB.y;
  // Here the determinant is proportional to the sine itself, not its square, so the cutoff is a
  // much smaller angle than in ClosestPointOnLines.
  if (!(std::fabs(determinant) > PARALLEL_TOLERANCE * glm::length(dirA) * glm::length(dirB))) return false;
  eqs(0, 0) = dirA.x;
  eqs(0, 1) = -dirB.x;
  eqs(0, 2) = pointB.x - pointA.x;
  eqs(1, 0) = dirA.y;
  eqs(1, 1) = -dirB.y;
  eqs(1, 2) = pointB.y - pointA.y;
  return SolveTwo(solver, eqs, coeffA, coeffB);
}

engine::Plane TransformPlane(const engine::Transform* tm, const engine::Plane& plane) {
  if (!tm) return plane;
  // With a unit normal, -normal * distance lies on the plane. Mapping that point and deriving the
  // distance again accounts for the transform's translation.
  const engine::Vector3 point = tm->TransformPoint(-plane.normal * plane.distance);
  return PlaneFromNormalAndPoint(tm->TransformDirection(plane.normal), point);
}

engine::Plane InverseTransformPlane(const engine::Transform* tm, const engine::Plane& plane) {
  if (!tm) return plane;
  const engine::Vector3 point = tm->InverseTransformPoint(-plane.normal * plane.distance);
  return PlaneFromNormalAndPoint(tm->InverseTransformDirection(plane.normal), point);
}

bool SolveQuadratic(float a, float b, float c, float& r1, float& r2) {
  r1 = r2 = 0;
  const float disc = b * b - 4 * a * c;
  if (a == 0 || !(disc >= 0)) return false;
  const float root = std::sqrt(disc);
  // q has the sign of -b, so b and the root never cancel; the other root
  // follows from r1 * r2 = c / a.
  const float q = -0.5f * (b + Sign(b) * root);
  if (q == 0) return true;  // b = 0 and c = 0: both roots 0
  const float big = q / a, small = c / q;
  // big is the -sqrt(disc) root when b >= 0, the +sqrt(disc) root otherwise.
  r1 = b >= 0 ? big : small;
  r2 = b >= 0 ? small : big;
  return true;
}

bool FindConnectingTangent(const engine::Vector2& centreA, float radiusA, const engine::Vector2& centreB,
                           float radiusB, engine::Vector2& radialVec) {
  radialVec = {0, 0};
  const engine::Vector2 d = centreB - centreA;
  const float a = glm::dot(d, d);
  if (!(a >= 0.00001f)) return false;
  const float r = radiusA - radiusB;
  // One circle inside the other: no line touches both.
  if (a < r * r) return false;
  const float c = std::sqrt(std::max(a - r * r, 0.0f));
  // Solves dot(n, d) = r with |n| = 1, which has one solution on each side of d. For d = (5, 0)
  // and r = 3, c is 4 and sign +1 gives n = (0.6, 0.8).
  auto candidate = [&](float sign) {
    engine::Vector2 n;
    // The second component comes from dot(n, d) = r by dividing by the larger part of d, which
    // cannot be zero because a has a lower bound.
    if (std::fabs(d.y) > std::fabs(d.x)) {
      n.x = (r * d.x - sign * c * d.y) / a;
      n.y = (r - d.x * n.x) / d.y;
    } else {
      n.y = (r * d.y + sign * c * d.x) / a;
      n.x = (r - d.y * n.y) / d.x;
    }
    return n;
  };
  const engine::Vector2 first = candidate(+1), second = candidate(-1);
  // A positive cross product means n points left of d. When c is 0 both candidates coincide, so
  // either may be taken.
  radialVec = d.x * first.y - d.y * first.x > 0 ? first : second;
  return true;
}

float GetCircleRadius(const engine::Vector3& originPosition, const engine::Quaternion& originRotation,
                      const engine::Vector3& destinationPosition) {
  const engine::Vector3 heading = originRotation * engine::Vec3::Forward;
  const engine::Vector3 offset = destinationPosition - originPosition;
  const float theta = UnsignedAngle(heading, offset) * DEG_TO_RAD;
  // An angle of exactly 0 divides by zero: the radius is infinite, or NaN when the destination is
  // the origin position itself. Callers must expect both.
  return std::fabs(glm::length(offset) * std::cos(theta) / std::sin(theta));
}

float GetCircleRadius(float maxSpeed, float grip, float gravity) {
  // Inverse of the cornering speed: speed 20 with grip 1 and gravity 10 gives 40, and
  // GetMaxSpeed(40, 1, 10) gives 20 again. The absolute value lets gravity be passed with either
  // sign.
  return std::fabs(maxSpeed * maxSpeed / (grip * gravity));
}

engine::Vector3 GetCircleCenter(const engine::Vector3& originPosition, const engine::Quaternion& originRotation,
                                const engine::Vector3& destinationPosition) {
  const float radius = GetCircleRadius(originPosition, originRotation, destinationPosition);
  const engine::Vector3 heading = originRotation * engine::Vec3::Forward;
  const float side =
      Sign(GetAngle(heading, destinationPosition - originPosition, originRotation * engine::Vec3::Up));
  return originPosition + radius * side * (originRotation * engine::Vector3(-1, 0, 0));
}

float GetArcDistance(const engine::Vector3& originPosition, const engine::Quaternion& originRotation,
                     const engine::Vector3& destinationPosition) {
  const float radius = GetCircleRadius(originPosition, originRotation, destinationPosition);
  // Must precede the centre, which would not be finite with such a radius.
  if (!std::isfinite(radius)) return INFINITY;
  const engine::Vector3 centre = GetCircleCenter(originPosition, originRotation, destinationPosition);
  // UnsignedAngle is at most 180 degrees, so the arc is never longer than half the circle. Radius
  // 10 and 90 degrees give about 15.7.
  return radius * TAU * UnsignedAngle(originPosition - centre, destinationPosition - centre) / 360.0f;
}

float GetMaxSpeed(float radius, float grip, float gravity) {
  if (!std::isfinite(radius)) radius = 10000;
  return std::sqrt(std::fabs(radius * grip * gravity));
}

float GetMaxSpeed(const engine::Vector3& originPosition, const engine::Quaternion& originRotation,
                  const engine::Vector3& destinationPosition, float destinationSpeed, float grip, float deceleration,
                  float gravity) {
  const float radius = GetCircleRadius(originPosition, originRotation, destinationPosition);
  const float cornering = GetMaxSpeed(radius, grip, gravity);
  // The allowance grows linearly with distance, so deceleration acts as speed per unit of arc: 20
  // units at 0.5 with a destination speed of 5 allow 15.
  const float stopping = GetArcDistance(originPosition, originRotation, destinationPosition) * deceleration +
                         destinationSpeed;
  return std::max(1.0f, std::min(cornering, stopping));
}

}  // namespace MathHelper
