#pragma once

#include <array>
#include <string_view>

#include "engine/math/Math.h"
#include "engine/render/Bounds.h"

namespace engine {
class Transform;
}

// The framework's static set of small numeric and spatial functions. A
// namespace rather than a class, so that the line, plane and equation
// functions of the same set can live in their own header.
//
// Single precision unless a function is named for doubles; angles in
// radians unless degrees are stated; lambda parameters are half-lives in
// seconds. Functions that divide (Lerp with x1 == x2, EaseTowards with
// lambda 0, StepSpring with mass 0) give the floating-point results of that
// division and raise nothing.
namespace MathHelper {

inline constexpr float TAU = 6.2831854820251465f;

// A power of ten and its reciprocal.
struct ExponentInfo {
  float _exp;
  float _rec;
  constexpr ExponentInfo(float exp, float rec) : _exp(exp), _rec(rec) {}
};

// Entry d holds (10^d, 10^-d) for d = 0 to 9.
inline constexpr std::array<ExponentInfo, 10> _exponents = {{
    {1.0f, 1.0f},
    {10.0f, 0.1f},
    {100.0f, 0.01f},
    {1000.0f, 0.001f},
    {10000.0f, 0.0001f},
    {100000.0f, 0.00001f},
    {1000000.0f, 0.000001f},
    {10000000.0f, 0.0000001f},
    {100000000.0f, 0.00000001f},
    {1000000000.0f, 0.000000001f},
}};

inline constexpr float _halfToPowerGradient = -0.68520063f;

// +1 for f >= 0 (zero included), -1 otherwise (NaN included).
inline float Sign(float f) { return f >= 0.0f ? 1.0f : -1.0f; }

// --- Rounding and comparison ------------------------------------------------------

// Halves go away from zero. Decimal places outside 0..9 are taken as the
// nearest of 0 and 9; a value too large for the integer step (it is whole
// at that scale already) and a value that is not finite come back unchanged.
float RoundToPrecision(float n, int decimalPlaces);
// Halves go to the even neighbour; decimal places are limited to 0..15.
double RoundToPrecision(double n, int decimalPlaces);
engine::Vector3 RoundVector3ToPrecision(const engine::Vector3& v, int decimalPlaces);

bool ApproxEquals(float a, float b, float tolerance);
bool ApproxEquals(const engine::Vector2& a, const engine::Vector2& b, float tolerance);
bool ApproxEquals(const engine::Vector3& a, const engine::Vector3& b, float tolerance);

// Both below 0 or both above 0 (0 is on neither side).
bool SameSideOfZero(float a, float b);
bool OppositeSidesOfZero(float a, float b);

template <typename T>
bool IsInOpenRange(T val, T min, T max) {
  return min < val && val < max;
}
template <typename T>
bool IsInClosedRange(T val, T min, T max) {
  return min <= val && val <= max;
}
inline bool IsBetween01(float val) { return 0.0f < val && val < 1.0f; }

template <typename T>
T Square(T n) {
  return n * n;
}

// Logs "NaN: " + message at error level when the value is not a number or
// infinite; the vector forms prefix the message with "vec.x: " and so on.
void CheckNan(float num, std::string_view message = "");
void CheckNan(const engine::Vector2& vec, std::string_view message = "");
void CheckNan(const engine::Vector3& vec, std::string_view message = "");

// --- Wrapping -------------------------------------------------------------------------

// Into [closedMin, openMax).
float Wrap(float val, float closedMin, float openMax);
// Into [closedMin, openMax); an empty range gives closedMin.
int Wrap(int val, int closedMin, int openMax);
// Into [0, 1).
float Wrap01(float val);
// Each component in degrees into [-180, 180); 180 becomes -180.
engine::Vector3 WrapAngles(const engine::Vector3& v);

// --- Interpolation through two points (not clamped) ---------------------------------

float Lerp(float x1, float y1, float x2, float y2, float x);
double Lerp(double x1, double y1, double x2, double y2, double x);
engine::Vector2 LerpVector2(float x1, const engine::Vector2& y1, float x2, const engine::Vector2& y2, float x);
engine::Vector3 LerpVector3(float x1, const engine::Vector3& y1, float x2, const engine::Vector3& y2, float x);

// --- Damping by half-life -----------------------------------------------------------------

// The fraction of the distance to cover in dt: 1 when lambda <= 0.
float LambdaDecay(float lambda, float dt);
float LambdaDecay(float value, float lambda, float dt);
// A clamped blend toward target by LambdaDecay; lambda <= 0 gives target.
float LambdaApproach(float value, float target, float lambda, float dt);
engine::Vector2 LambdaApproach(const engine::Vector2& value, const engine::Vector2& target, float lambda, float dt);
engine::Vector3 LambdaApproach(const engine::Vector3& value, const engine::Vector3& target, float lambda, float dt);
// A normalised linear blend along the shorter arc.
engine::Quaternion LambdaApproach(const engine::Quaternion& value, const engine::Quaternion& target, float lambda,
                                  float dt);
// The same over the frame time.
float LambdaApproach(float value, float target, float lambda);
engine::Vector2 LambdaApproach(const engine::Vector2& value, const engine::Vector2& target, float lambda);
engine::Vector3 LambdaApproach(const engine::Vector3& value, const engine::Vector3& target, float lambda);
engine::Quaternion LambdaApproach(const engine::Quaternion& value, const engine::Quaternion& target, float lambda);

// 1 + gradient * p: a straight-line stand-in for 0.5^p near p = 0.
float HalfToPowerApprox(float p);
// value + (to - value) * (1 - HalfToPowerApprox(dt / lambda)); no guard for
// lambda <= 0 or a large dt / lambda.
float EaseTowards(float value, float to, float lambda, float dt);
float EaseTowards(float value, float to, float lambda);
// The same, storing the result back into *value.
void EaseTowards(float* value, float to, float lambda, float dt);
void EaseTowards(float* value, float to, float lambda);

// --- Spring -----------------------------------------------------------------------------------

// One step of a damped spring with the acceleration of the old state held
// over the step; returns the change of 0.5 * (pos^2 * spring + vel^2 * mass).
float StepSpring(float& pos, float& vel, float spring, float damping, float extForce, float mass, float dt);

// --- Vectors ----------------------------------------------------------------------------------

engine::Vector3 ProjectVector3(const engine::Vector3& v, const engine::Vector3& axis);
engine::Vector2 ProjectVector2(const engine::Vector2& v, const engine::Vector2& axis);
engine::Vector3 ClipVector3(const engine::Vector3& v, const engine::Vector3& axis);
engine::Vector2 ClipVector2(const engine::Vector2& v, const engine::Vector2& axis);
// v turned by angle about the unit axis.
engine::Vector3 RotateVector3(const engine::Vector3& v, const engine::Vector3& axis, float angle);
// Counter-clockwise with x to the right and y up.
engine::Vector2 RotateVector2(const engine::Vector2& v, float angle);
float Vector2Cross(const engine::Vector2& a, const engine::Vector2& b);
engine::Vector2 Vector2Perp(const engine::Vector2& a);
// a x (b x c).
engine::Vector3 TripleProduct(const engine::Vector3& a, const engine::Vector3& b, const engine::Vector3& c);
// A unit vector perpendicular to a; the zero vector for a zero vector.
engine::Vector3 GeneratePerpVector3(const engine::Vector3& a);
// The steepest uphill direction on ground with that normal.
engine::Vector3 GetUphillVector(const engine::Vector3& groundNormal);
// (sin t, cos t, 0) for a uniformly random angle t.
engine::Vector3 RandomOnUnitCircle();

// --- Rotations --------------------------------------------------------------------------------

// The signed angle in degrees from a to b about normal, in (-180, 180].
float GetAngle(const engine::Vector3& a, const engine::Vector3& b, const engine::Vector3& normal);
// The angle in radians and the unit axis of the rotation from A to B.
// Parallel vectors give 0 about right; opposite ones give pi about an axis
// perpendicular to A; a zero vector gives 0 about right.
float GetAxisAndAngle(const engine::Vector3& fromVecA, const engine::Vector3& toVecB, engine::Vector3& axis);
void GetAxesFromQuaternion(const engine::Quaternion& q, engine::Vector3& right, engine::Vector3& up,
                           engine::Vector3& forward);
engine::Quaternion GetRelativeQuaternion(const engine::Quaternion& from, const engine::Quaternion& to);
// angle in [0, 2 pi]; axis (1, 0, 0) for a rotation too small to have one.
void QuaternionToAxisAngleRad(const engine::Quaternion& q, engine::Vector3& axis, float& angle);
// B expressed in A's frame.
void CombineTransforms(const engine::Vector3& posA, const engine::Quaternion& rotA, const engine::Vector3& posB,
                       const engine::Quaternion& rotB, engine::Vector3& posR, engine::Quaternion& rotR);
void InvertTransform(const engine::Vector3& pos, const engine::Quaternion& rot, engine::Vector3& invPos,
                     engine::Quaternion& invRot);

// --- Extents and bounds ----------------------------------------------------------------------
// Extents are half sizes of an axis-aligned box; a box turned by the linear
// map M is enclosed by the box of extents e'i = sum over j of |Mij * ej|.

engine::Vector3 TransformExtents(const engine::Transform& transform, const engine::Vector3& extents);
engine::Vector3 TransformExtents(const engine::Matrix4x4& m, const engine::Vector3& extents);
// Through the inverse of the transform's rotation and scale.
engine::Vector3 InverseTransformExtents(const engine::Transform& transform, const engine::Vector3& extents);
engine::Bounds TransformBounds(const engine::Transform& transform, const engine::Bounds& bounds);
// The centre mapped by the matrix as a 3 x 4 affine map.
engine::Bounds TransformBounds(const engine::Matrix4x4& m, const engine::Bounds& bounds);
engine::Bounds InverseTransformBounds(const engine::Transform& transform, const engine::Bounds& bounds);
engine::Vector2 RotateExtents2(const engine::Vector2& e, float angle);
float ExtentInDirection(const engine::Vector2& extents, const engine::Vector2& direction);
float ExtentInDirection(const engine::Vector3& extents, const engine::Vector3& direction);
// The box-local sign triple of the corner furthest along direction.
engine::Vector3 GetBoxMaxCorner(const engine::Quaternion& boxRot, const engine::Vector3& direction);

// The matrix element of row `row` and column `column` (glm stores columns).
inline float MatrixElement(const engine::Matrix4x4& m, int row, int column) { return m[column][row]; }

}  // namespace MathHelper
