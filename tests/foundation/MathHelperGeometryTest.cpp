// The equation solver and the line, plane, quadratic, tangent and turning
// functions, checked against closed forms computed independently here.

#include <cmath>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/testing/EngineTest.h"
#include "foundation/math/MathHelperGeometry.h"

namespace {

using engine::Vector2;
using engine::Vector3;

// Values are read row by row: element (r, c) comes from index r * cols + c, so the vector needs at
// least rows * cols entries. For the solver the last column holds the right-hand sides, which
// makes a system of n unknowns n rows by n + 1 columns.
MathHelper::FloatMatrix Matrix(int rows, int cols, const std::vector<float>& values) {
  MathHelper::FloatMatrix m(rows, cols);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) m(r, c) = values[static_cast<size_t>(r * cols + c)];
  return m;
}

TEST(SimEqSolverTest, SolvesAndReportsSingularSystems) {
  MathHelper::SimEqSolver solver(2);
  // The rows say y = 2 and x = 3. The zero in the top left corner means elimination cannot divide
  // by the first entry and has to take the rows in another order.
  const std::vector<float>* first = solver.Solve(Matrix(2, 3, {0, 1, 2, 1, 0, 3}));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(*first, (std::vector<float>{3, 2}));
  // 2x + y = 5 and x + 3y = 10 give x = 1, y = 3.
  const std::vector<float>* second = solver.Solve(Matrix(2, 3, {2, 1, 5, 1, 3, 10}));
  // After this call the values seen through the first pointer have changed too, so a caller who
  // needs an earlier answer must copy it before solving again.
  EXPECT_EQ(second, first);  // the solver's own array, overwritten
  EXPECT_FLOAT_EQ((*second)[0], 1);
  EXPECT_FLOAT_EQ((*second)[1], 3);
  // The second row is twice the first, so the system has no single solution and the answer is a
  // null pointer, not an array.
  EXPECT_EQ(solver.Solve(Matrix(2, 3, {1, 2, 3, 2, 4, 6})), nullptr);
  EXPECT_EQ(solver.Solve(Matrix(2, 2, {1, 2, 3, 4})), nullptr);  // not square
  EXPECT_EQ(solver.Solve(Matrix(1, 2, {NAN, 1})), nullptr);
}

// No reference solver is needed: each answer is put back into the double precision equations, and
// what is left over must be small.
TEST(SimEqSolverTest, RandomSystemsMatchADoublePrecisionSolve) {
  std::mt19937 rng(121);
  std::uniform_real_distribution<double> value(-10, 10);
  for (int trial = 0; trial < 200; ++trial) {
    // The size cycles through 2, 3 and 4 unknowns.
    const int n = 2 + trial % 3;
    // A diagonally dominant matrix is well conditioned.
    std::vector<double> a(static_cast<size_t>(n * (n + 1)));
    // Column n is the right-hand side. Moving the diagonal 40 away from zero, on the side it
    // already lies, gives it a magnitude of 40 to 50, for example -3 becomes -43. The other
    // coefficients of a row add up to at most 3 * 10 = 30, so the diagonal dominates at every size
    // used here.
    for (int r = 0; r < n; ++r) {
      for (int c = 0; c <= n; ++c) a[static_cast<size_t>(r * (n + 1) + c)] = value(rng);
      a[static_cast<size_t>(r * (n + 1) + r)] += (a[static_cast<size_t>(r * (n + 1) + r)] < 0 ? -40 : 40);
    }
    std::vector<float> af(a.begin(), a.end());
    MathHelper::SimEqSolver solver(n);
    const std::vector<float>* x = solver.Solve(Matrix(n, n + 1, af));
    ASSERT_NE(x, nullptr);
    // Residual of the float answer in double precision.
    for (int r = 0; r < n; ++r) {
      double sum = 0;
      for (int c = 0; c < n; ++c) sum += a[static_cast<size_t>(r * (n + 1) + c)] * (*x)[static_cast<size_t>(c)];
      // The tolerance is 0.005: a relative error of 1e-4 scaled by 50, the largest size a
      // coefficient can have. It also has to absorb the rounding of the inputs to float, since the
      // sum uses the unrounded values.
      EXPECT_NEAR(sum, a[static_cast<size_t>(r * (n + 1) + n)], 1e-4 * 50);
    }
  }
}

TEST(LineGeometryTest, ClosestPointsAndIntersections) {
  // Starting both at 9 shows that the zeros expected below were written by the calls, also by
  // those that return false.
  float a = 9, b = 9;
  EXPECT_TRUE(MathHelper::ClosestPointOnLines({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, a, b));
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 0);
  EXPECT_FALSE(MathHelper::ClosestPointOnLines({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {2, 0, 0}, a, b));
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 0);
  // Parallel directions that are not axis-aligned are parallel too.
  EXPECT_FALSE(MathHelper::ClosestPointOnLines({0, 0, 0}, {0.1f, 0.2f, 0.3f}, {0, 1, 0}, {0.3f, 0.6f, 0.9f}, a, b));
  // The cross product 0.1 * 2.1 - 0.7 * 0.3 is zero on paper, but rounded floats may leave a tiny
  // remainder, so comparing it with exactly zero is not a sufficient test for parallel lines.
  EXPECT_FALSE(MathHelper::IntersectionOfLines({0, 0}, {0.1f, 0.7f}, {1, 0}, {0.3f, 2.1f}, a, b));
  // A zero direction describes no line, so it is refused like a parallel pair.
  EXPECT_FALSE(MathHelper::IntersectionOfLines({0, 0}, {0, 0}, {1, 0}, {0, 1}, a, b));
  // The results are multiples of the directions, not points: (0, 0) + 2 * (1, 0) and (2, -1) + 1 *
  // (0, 1) both give (2, 0).
  EXPECT_TRUE(MathHelper::IntersectionOfLines({0, 0}, {1, 0}, {2, -1}, {0, 1}, a, b));
  EXPECT_FLOAT_EQ(a, 2);
  EXPECT_FLOAT_EQ(b, 1);

  // Skew lines against the standard closed form, in double.
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> v(-5, 5);
  for (int i = 0; i < 200; ++i) {
    const Vector3 pA{v(rng), v(rng), v(rng)}, dA{v(rng), v(rng), v(rng)}, pB{v(rng), v(rng), v(rng)},
        dB{v(rng), v(rng), v(rng)};
    const glm::dvec3 w = glm::dvec3(pA) - glm::dvec3(pB);
    const double aa = glm::dot(glm::dvec3(dA), glm::dvec3(dA)), ab = glm::dot(glm::dvec3(dA), glm::dvec3(dB)),
                 bb = glm::dot(glm::dvec3(dB), glm::dvec3(dB)), d = glm::dot(glm::dvec3(dA), w),
                 e = glm::dot(glm::dvec3(dB), w);
    // This equals aa * bb * sin² of the angle between the directions, so the check below drops
    // pairs less than about 6 degrees apart whatever their lengths.
    const double denominator = aa * bb - ab * ab;
    if (denominator < 1e-2 * aa * bb) continue;  // nearly parallel: poorly conditioned
    // Both come from requiring that the connecting vector w + a * dA - b * dB is perpendicular to
    // dA and to dB.
    const double expectedA = (ab * e - bb * d) / denominator, expectedB = (aa * e - ab * d) / denominator;
    ASSERT_TRUE(MathHelper::ClosestPointOnLines(pA, dA, pB, dB, a, b));
    // The error allowed grows with the parameter, and the added 1 keeps a usable tolerance when
    // the expected value is near zero.
    EXPECT_NEAR(a, expectedA, 1e-3 * (1 + std::fabs(expectedA)));
    EXPECT_NEAR(b, expectedB, 1e-3 * (1 + std::fabs(expectedB)));
  }

  float c = 9;
  // The parameter is dot(point - start, direction) / dot(direction, direction) = 2 / 4 = 0.5,
  // measured in lengths of the direction, which need not be a unit vector.
  EXPECT_TRUE(MathHelper::ClosestPointOnLine({1, 5, 0}, {0, 0, 0}, {2, 0, 0}, c));
  EXPECT_FLOAT_EQ(c, 0.5f);
  EXPECT_FALSE(MathHelper::ClosestPointOnLine({1, 5, 0}, {0, 0, 0}, {0, 0, 0}, c));
  EXPECT_EQ(c, 0);
}

TEST(LineGeometryTest, ClosestPointOnSegments) {
  const Vector3 s{0, 0, 0}, e{10, 0, 0};
  // Beyond either end the result is the end point itself, so exact equality is expected. Between
  // the ends, rounding calls for a tolerance.
  EXPECT_EQ(MathHelper::ClosestPointOnLineSegment({15, 3, 0}, s, e), e);
  EXPECT_EQ(MathHelper::ClosestPointOnLineSegment({-4, 3, 0}, s, e), s);
  const Vector3 inside = MathHelper::ClosestPointOnLineSegment({4, 3, 7}, s, e);
  EXPECT_NEAR(inside.x, 4, 1e-5);
  EXPECT_NEAR(inside.y, 0, 1e-5);
  // A segment of zero length returns its start, where projecting onto it would divide zero by
  // zero.
  EXPECT_EQ(MathHelper::ClosestPointOnLineSegment({4, 3, 7}, s, s), s);
  const Vector2 flat = MathHelper::ClosestPointOnLineSegment2D({1, 1}, {0, 0}, {2, 2});
  EXPECT_NEAR(flat.x, 1, 1e-6);
  EXPECT_NEAR(flat.y, 1, 1e-6);
}

TEST(LineGeometryTest, QuadraticRootsKeepTheirDigits) {
  struct Case {
    float a, b, c;
    bool ok;
    float r1, r2;
  };
  // The first root takes the minus sign in (-b ± sqrt(b² - 4ac)) / 2a, so the order depends on the
  // sign of a: (2, 0, -8) gives -2, 2 but (-1, 0, 4) gives 2, -2. Without real roots, with a = 0
  // or with NaN the call returns false and sets both to 0, even though (0, 1, 1) has a root as a
  // linear equation.
  const Case cases[] = {
      {1, -3, 2, true, 1, 2},   {2, 0, -8, true, -2, 2}, {1, 2, 1, true, -1, -1}, {-1, 0, 4, true, 2, -2},
      {1, 0, 1, false, 0, 0},   {0, 1, 1, false, 0, 0},  {1, 0, 0, true, 0, 0},   {NAN, 1, 1, false, 0, 0},
  };
  for (const Case& k : cases) {
    float r1 = 9, r2 = 9;
    EXPECT_EQ(MathHelper::SolveQuadratic(k.a, k.b, k.c, r1, r2), k.ok) << k.a << " " << k.b << " " << k.c;
    EXPECT_FLOAT_EQ(r1, k.r1);
    EXPECT_FLOAT_EQ(r2, k.r2);
  }
  // The naive formula gives 0 for the small root of (1, 1e4, 1).
  float r1 = 0, r2 = 0;
  // In float, 1e8 - 4 rounds back to 1e8, so -b + sqrt(...) cancels completely. The roots multiply
  // to c / a = 1, which yields the small one as 1 / -9999.9999 without a subtraction.
  ASSERT_TRUE(MathHelper::SolveQuadratic(1, 1e4f, 1, r1, r2));
  EXPECT_FLOAT_EQ(r1, -9999.9999f);
  EXPECT_FLOAT_EQ(r2, -1.00000001e-4f);
  // Turning the sign of b round makes the first root the small one, so the cancellation is tested
  // for both signs of the square root.
  ASSERT_TRUE(MathHelper::SolveQuadratic(1, -1e4f, 1, r1, r2));
  EXPECT_FLOAT_EQ(r1, 1.00000001e-4f);
  EXPECT_FLOAT_EQ(r2, 9999.9999f);
}

TEST(LineGeometryTest, ConnectingTangentOfTwoCircles) {
  Vector2 n{9, 9};
  // The result is a unit normal n for which a + ra * n and b + rb * n are the touching points.
  // With equal radii it is perpendicular to the line of centres, here (0, 1).
  EXPECT_TRUE(MathHelper::FindConnectingTangent({0, 0}, 1, {2, 0}, 1, n));
  EXPECT_NEAR(n.x, 0, 1e-6);
  EXPECT_NEAR(n.y, 1, 1e-6);
  // The line touches both circles when dot(b - a, n) = ra - rb. Here 4 * n.x = 1, so n.x = 0.25
  // and n.y = sqrt(1 - 0.0625) = 0.9682458.
  EXPECT_TRUE(MathHelper::FindConnectingTangent({0, 0}, 2, {4, 0}, 1, n));
  EXPECT_NEAR(n.x, 0.25f, 1e-6);
  EXPECT_NEAR(n.y, 0.9682458f, 1e-6);
  EXPECT_FALSE(MathHelper::FindConnectingTangent({1, 1}, 1, {1, 1}, 2, n));
  // The previous call left a valid normal in n, so this also shows that failure overwrites it with
  // zero.
  EXPECT_EQ(n, Vector2(0, 0));
  // One circle inside the other has no common tangent.
  EXPECT_FALSE(MathHelper::FindConnectingTangent({0, 0}, 3, {1, 0}, 1, n));
  EXPECT_EQ(n, Vector2(0, 0));

  std::mt19937 rng(5);
  std::uniform_real_distribution<float> pos(-10, 10), radius(0.1f, 3);
  for (int i = 0; i < 300; ++i) {
    const Vector2 a{pos(rng), pos(rng)}, b{pos(rng), pos(rng)};
    const float ra = radius(rng), rb = radius(rng);
    const Vector2 d = b - a;
    // A common tangent needs centres further apart than the difference of the radii. The extra
    // 0.01 also drops pairs close to that limit, where the normal is sensitive to rounding.
    if (glm::dot(d, d) <= (ra - rb) * (ra - rb) + 0.01f) continue;
    ASSERT_TRUE(MathHelper::FindConnectingTangent(a, ra, b, rb, n));
    EXPECT_NEAR(glm::length(n), 1, 1e-4);
    EXPECT_NEAR(glm::dot((b + rb * n) - (a + ra * n), n), 0, 1e-3);  // one line touches both
    EXPECT_GT(d.x * n.y - d.y * n.x, 0);                            // on the left
  }
}

// The engine fixture is used where a test creates GameObjects. The tests of pure functions do
// without it.
class PlaneTransformTest : public engine::testing::EngineTest {};

TEST_F(PlaneTransformTest, PlanesMapThroughTransforms) {
  const engine::Plane plane({0, 1, 0}, 5.0f);
  // A null transform stands for no change, so the plane comes back as it went in.
  const engine::Plane same = MathHelper::TransformPlane(nullptr, plane);
  EXPECT_EQ(same.normal, plane.normal);
  EXPECT_EQ(same.distance, 5);
  engine::GameObject* go = engine::GameObject::Create("t");
  const engine::Plane identity = MathHelper::TransformPlane(go->transform(), plane);
  EXPECT_NEAR(identity.distance, 5, 1e-6);
  go->transform()->SetPosition({1, 2, 3});
  go->transform()->SetRotation(engine::AngleAxisDegrees(90, {0, 0, 1}));
  const engine::Plane ground({0, 1, 0}, 0.0f);
  // The quarter turn about z takes the normal (0, 1, 0) to (-1, 0, 0), and the origin, a point of
  // the plane, moves to (1, 2, 3). Points on a plane satisfy dot(normal, p) + distance = 0, so the
  // distance is 1.
  const engine::Plane mapped = MathHelper::TransformPlane(go->transform(), ground);
  EXPECT_NEAR(mapped.normal.x, -1, 1e-6);
  EXPECT_NEAR(mapped.normal.y, 0, 1e-6);
  EXPECT_NEAR(mapped.distance, 1, 1e-5);
  const engine::Plane back = MathHelper::InverseTransformPlane(go->transform(), mapped);
  EXPECT_NEAR(back.normal.y, 1, 1e-6);
  EXPECT_NEAR(back.distance, 0, 1e-5);
  // Points of the plane map onto the result.
  for (const Vector3 p : {Vector3(3, 0, 1), Vector3(-2, 0, 4)})
    EXPECT_NEAR(mapped.GetDistanceToPoint(go->transform()->TransformPoint(p)), 0, 1e-5);
}

TEST(TurningTest, FormulasAndTheirGuards) {
  const engine::Quaternion heading = engine::IdentityRotation();  // along +z
  // 45 degrees to the right at distance sqrt(2): |v| cos / sin = sqrt(2).
  EXPECT_NEAR(MathHelper::GetCircleRadius({0, 0, 0}, heading, {1, 0, 1}), 1.4142135f, 1e-5);
  // Straight ahead the sine is zero, and the radius is expected to be infinite, not NaN.
  EXPECT_TRUE(std::isinf(MathHelper::GetCircleRadius({0, 0, 0}, heading, {0, 0, 5})));
  // Speed squared over the product of the other two: 100 / (0.5 * 10) = 20. The next line inverts
  // it: sqrt(20 * 0.5 * 10) = 10.
  EXPECT_FLOAT_EQ(MathHelper::GetCircleRadius(10, 0.5f, 10), 20);
  EXPECT_FLOAT_EQ(MathHelper::GetMaxSpeed(20, 0.5f, 10), 10);
  EXPECT_FLOAT_EQ(MathHelper::GetMaxSpeed(INFINITY, 1, 1), 100);  // 10000 stands in
  EXPECT_FLOAT_EQ(MathHelper::GetMaxSpeed(NAN, 1, 1), 100);
  const Vector3 centre = MathHelper::GetCircleCenter({0, 0, 0}, heading, {1, 0, 1});
  EXPECT_NEAR(centre.x, -1.4142135f, 1e-5);  // origin + R * sign * left
  EXPECT_TRUE(std::isinf(MathHelper::GetArcDistance({0, 0, 0}, heading, {0, 0, 5})));
  EXPECT_GT(MathHelper::GetArcDistance({0, 0, 0}, heading, {1, 0, 1}), 0);
  // The speed has a floor of 1, even for a target at the origin with all other inputs zero, or for
  // the negative input below. A NaN would fail these comparisons as well.
  EXPECT_GE(MathHelper::GetMaxSpeed({0, 0, 0}, heading, {0, 0, 0}, 0, 0, 0, 0), 1);
  EXPECT_GE(MathHelper::GetMaxSpeed({0, 0, 0}, heading, {1, 0, 1}, -100, 1, 1, 1), 1);
}

}  // namespace
