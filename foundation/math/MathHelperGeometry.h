#pragma once

// The geometric half of MathHelper: closest points between points, segments
// and lines, the intersection of two 2D lines, planes through a transform,
// quadratic roots, the common tangent of two circles, and turning-radius and
// cornering-speed estimates. The rest of MathHelper is in MathHelper.h.

#include "engine/math/Math.h"
#include "engine/render/Plane.h"
#include "foundation/math/SimEqSolver.h"

namespace engine {
class Transform;
}

namespace MathHelper {

// pointB + coeffB * dirB is the point of line B nearest pointA; false (and
// 0) for a zero direction.
bool ClosestPointOnLine(const engine::Vector3& pointA, const engine::Vector3& pointB, const engine::Vector3& dirB,
                        float& coeffB);
engine::Vector3 ClosestPointOnLineSegment(const engine::Vector3& point, const engine::Vector3& segStart,
                                          const engine::Vector3& segEnd);
engine::Vector2 ClosestPointOnLineSegment2D(const engine::Vector2& point, const engine::Vector2& segStart,
                                            const engine::Vector2& segEnd);
// The nearest points pointA + coeffA * dirA and pointB + coeffB * dirB of
// two lines; false (both 0) for parallel or degenerate lines, including
// nearly parallel ones whose answer rounding would make meaningless.
bool ClosestPointOnLines(const engine::Vector3& pointA, const engine::Vector3& dirA, const engine::Vector3& pointB,
                         const engine::Vector3& dirB, float& coeffA, float& coeffB);
// pointA + coeffA * dirA == pointB + coeffB * dirB; false for parallel lines.
bool IntersectionOfLines(const engine::Vector2& pointA, const engine::Vector2& dirA, const engine::Vector2& pointB,
                         const engine::Vector2& dirB, float& coeffA, float& coeffB);

// The plane mapped through the transform (its normal by rotation only); an
// absent transform gives the plane unchanged.
engine::Plane TransformPlane(const engine::Transform* tm, const engine::Plane& plane);
engine::Plane InverseTransformPlane(const engine::Transform* tm, const engine::Plane& plane);

// r1 is the root taken with -sqrt(disc), r2 the one with +sqrt(disc);
// false (both 0) when a is 0 or there is no real root. Computed so that
// neither root loses its digits to cancellation.
bool SolveQuadratic(float a, float b, float c, float& r1, float& r2);

// The unit normal n of the line touching both circles on the same side (the
// left of the direction from A to B): the touching points are
// centreA + radiusA * n and centreB + radiusB * n. False, with (0, 0), for
// coincident centres or when one circle lies inside the other.
bool FindConnectingTangent(const engine::Vector2& centreA, float radiusA, const engine::Vector2& centreB,
                           float radiusB, engine::Vector2& radialVec);

// Turning estimates from a position, a heading (rotation * forward) and a
// destination, by these formulas: radius |v| cos(theta) / sin(theta) with
// theta the angle between heading and offset v; the centre at the radius
// along the heading's left times the sign of the turn; the arc length on
// that circle; the cornering speed sqrt(|radius * grip * gravity|).
float GetCircleRadius(const engine::Vector3& originPosition, const engine::Quaternion& originRotation,
                      const engine::Vector3& destinationPosition);
float GetCircleRadius(float maxSpeed, float grip, float gravity);
engine::Vector3 GetCircleCenter(const engine::Vector3& originPosition, const engine::Quaternion& originRotation,
                                const engine::Vector3& destinationPosition);
float GetArcDistance(const engine::Vector3& originPosition, const engine::Quaternion& originRotation,
                     const engine::Vector3& destinationPosition);
// An infinite or NaN radius counts as 10000.
float GetMaxSpeed(float radius, float grip, float gravity);
// Never below 1.
float GetMaxSpeed(const engine::Vector3& originPosition, const engine::Quaternion& originRotation,
                  const engine::Vector3& destinationPosition, float destinationSpeed, float grip, float deceleration,
                  float gravity);

}  // namespace MathHelper
