#pragma once

#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Math.h"

namespace engine {

// Position, rotation and scale of a scene object in the hierarchy.
class Transform final : public Component {
 public:
  Transform* parent() const { return _parent; }
  // Re-parents; with worldPositionStays the world pose is kept.
  void SetParent(Transform* parent, bool worldPositionStays = true);

  int childCount() const { return static_cast<int>(_children.size()); }
  Transform* GetChild(int index) const;
  const std::vector<Transform*>& children() const { return _children; }
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsLastSibling();
  void SetAsFirstSibling();
  // Direct child by name, or a path of names separated by '/'.
  Transform* Find(std::string_view path) const;
  Transform* root();
  bool IsChildOf(const Transform* ancestor) const;

  const Vector3& localPosition() const { return _localPosition; }
  const Quaternion& localRotation() const { return _localRotation; }
  const Vector3& localScale() const { return _localScale; }
  void SetLocalPosition(const Vector3& p);
  void SetLocalRotation(const Quaternion& q);
  void SetLocalScale(const Vector3& s);
  void SetLocalPositionAndRotation(const Vector3& p, const Quaternion& q);

  Vector3 position() const;
  Quaternion rotation() const;
  Vector3 lossyScale() const;
  void SetPosition(const Vector3& p);
  void SetRotation(const Quaternion& q);
  void SetPositionAndRotation(const Vector3& p, const Quaternion& q);

  Vector3 eulerAngles() const;
  Vector3 localEulerAngles() const;
  void SetEulerAngles(const Vector3& degrees);
  void SetLocalEulerAngles(const Vector3& degrees);

  Vector3 forward() const;
  Vector3 right() const;
  Vector3 up() const;

  const Matrix4x4& localToWorldMatrix() const;
  Matrix4x4 worldToLocalMatrix() const;

  Vector3 TransformPoint(const Vector3& p) const;
  Vector3 InverseTransformPoint(const Vector3& p) const;
  Vector3 TransformDirection(const Vector3& d) const;
  Vector3 InverseTransformDirection(const Vector3& d) const;
  Vector3 TransformVector(const Vector3& v) const;

  void Translate(const Vector3& delta, bool worldSpace = false);
  void Rotate(const Vector3& eulerDegrees, bool worldSpace = false);
  void LookAt(const Vector3& target, const Vector3& worldUp = Vec3::Up);

  // Raised-by-change counter: anything caching world data compares it.
  uint64_t version() const { return _version; }
  // Raised by every change to any transform, to any object's layer and by a
  // requested body move: a system mirroring the scene (physics) tells by it
  // that nothing it mirrors changed since it last looked.
  static uint64_t sceneVersion() { return _sceneVersion; }
  static void RaiseSceneVersion() { ++_sceneVersion; }

 private:
  friend class GameObject;
  friend class Lifecycle;
  void MarkDirty();
  void DetachFromParent();

  Transform* _parent = nullptr;
  std::vector<Transform*> _children;
  Vector3 _localPosition{0, 0, 0};
  Quaternion _localRotation{1, 0, 0, 0};
  Vector3 _localScale{1, 1, 1};
  mutable Matrix4x4 _world{1.0f};
  mutable bool _worldDirty = true;
  uint64_t _version = 0;
  static inline uint64_t _sceneVersion = 0;
};

}  // namespace engine
