#pragma once

#include <vector>

#include "engine/render/Renderer.h"

namespace engine {

class Mesh;

// A strip through a list of points, turned to face the camera. Points are
// world positions, or positions in the object's space when useWorldSpace is
// off. The line starts with no points.
class LineRenderer final : public Renderer {
  ENGINE_TYPE(LineRenderer, Renderer)

 public:
  LineRenderer() = default;
  ~LineRenderer() override;

  int positionCount() const { return static_cast<int>(_positions.size()); }
  // Grows with copies of the origin, or cuts from the end.
  void SetPositionCount(int count);
  void SetPosition(int index, const Vector3& position);  // out of range: ignored with a warning
  Vector3 GetPosition(int index) const;                    // out of range: the origin
  void SetPositions(std::vector<Vector3> positions);
  const std::vector<Vector3>& GetPositions() const { return _positions; }

  bool useWorldSpace() const { return _useWorldSpace; }
  void SetUseWorldSpace(bool world) { _useWorldSpace = world; }
  bool loop() const { return _loop; }
  void SetLoop(bool loop) { _loop = loop; }
  float startWidth() const { return _startWidth; }
  float endWidth() const { return _endWidth; }
  void SetStartWidth(float w) { _startWidth = w; }
  void SetEndWidth(float w) { _endWidth = w; }
  float widthMultiplier() const { return _widthMultiplier; }
  void SetWidthMultiplier(float m) { _widthMultiplier = m; }
  const Color& startColor() const { return _startColor; }
  const Color& endColor() const { return _endColor; }
  void SetStartColor(const Color& c) { _startColor = c; }
  void SetEndColor(const Color& c) { _endColor = c; }

  // The points in world space (loop closed).
  std::vector<Vector3> WorldPositions() const;
  Bounds bounds() const override;
  void CollectDrawItems(RenderContext& context) override;

  // Builds the strip facing a viewer at `eye` (or looking along `viewDirection`
  // when orthographic) into `mesh`; exposed for tests.
  void BuildStrip(Mesh& mesh, const Vector3& eye, const Vector3& viewDirection, bool orthographic,
                  const Vector3& fallbackUp) const;

 private:
  std::vector<Vector3> _positions;
  bool _useWorldSpace = true;
  bool _loop = false;
  float _startWidth = 1.0f;
  float _endWidth = 1.0f;
  float _widthMultiplier = 1.0f;
  Color _startColor = Color::White();
  Color _endColor = Color::White();
  // What the strip was last built from.
  struct StripInputs {
    std::vector<Vector3> points;
    Vector3 eye{0.0f};
    Vector3 viewDirection{0.0f};
    Vector3 fallbackUp{0.0f};
    bool orthographic = false;
    float startWidth = 0.0f;
    float endWidth = 0.0f;
    float widthMultiplier = 0.0f;
    Color startColor;
    Color endColor;
    bool operator==(const StripInputs& o) const;
  };

  Ref<Mesh> _strip;
  StripInputs _stripInputs;
  bool _stripBuilt = false;
};

}  // namespace engine
