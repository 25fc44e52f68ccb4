/*
 * Keeps a tree of transforms whose stored state is local position, rotation and scale, and derives
 * world values from it by going up the parents. Setters given world values convert them to local
 * ones first. A change ends in MarkDirty(), which invalidates the cached world matrices of the
 * whole subtree, and localToWorldMatrix() rebuilds them when next asked. Parent and child links
 * are raw pointers that must be changed together, as SetParent() and DetachFromParent() do.
 */
#include "engine/core/Transform.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace engine {

Transform* Transform::GetChild(int index) const {
  if (index < 0 || index >= childCount()) return nullptr;
  return _children[static_cast<size_t>(index)];
}

void Transform::DetachFromParent() {
  if (!_parent) return;
  auto& siblings = _parent->_children;
  siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  _parent = nullptr;
}

// The walk starts at this transform, so it counts as its own child; SetParent() relies on that to
// refuse parenting a transform to itself.
bool Transform::IsChildOf(const Transform* ancestor) const {
  for (const Transform* t = this; t; t = t->_parent)
    if (t == ancestor) return true;
  return false;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (parent == _parent) return;
  if (parent && parent->IsChildOf(this)) return;  // would make a cycle
  if (parent && parent->gameObject() && parent->gameObject()->IsBeingDestroyed()) {
    // Its teardown has already walked its children; this one would keep a dangling parent.
    Log::Error("[Transform] SetParent: the parent '" + parent->gameObject()->GetName() +
               "' is being destroyed; '" + (gameObject() ? gameObject()->GetName() : std::string()) +
               "' keeps its parent");
    return;
  }
  // The world pose has to be read before the links change, because these getters walk the current
  // parent chain.
  const Vector3 worldPos = position();
  const Quaternion worldRot = rotation();
  const Vector3 worldScale = lossyScale();
  GameObject* go = gameObject();
  const bool wasRoot = _parent == nullptr;
  DetachFromParent();
  _parent = parent;
  if (parent) parent->_children.push_back(this);
  if (worldPositionStays) {
    if (parent) {
      const Quaternion parentRot = parent->rotation();
      _localPosition = parent->InverseTransformPoint(worldPos);
      _localRotation = glm::inverse(parentRot) * worldRot;
      // Scale is divided per axis: world scale 2 under a parent of scale 4 becomes local 0.5. An
      // axis on which the parent's scale is 0 gets 0 instead of a division by zero.
      const Vector3 ps = parent->lossyScale();
      _localScale = Vector3(ps.x != 0 ? worldScale.x / ps.x : 0, ps.y != 0 ? worldScale.y / ps.y : 0,
                            ps.z != 0 ? worldScale.z / ps.z : 0);
    } else {
      _localPosition = worldPos;
      _localRotation = worldRot;
      _localScale = worldScale;
    }
  }
  // Needed even when the local values were kept, since a new parent changes the world matrix.
  MarkDirty();
  if (go) go->OnParentChanged(wasRoot);
}

int Transform::GetSiblingIndex() const {
  if (!_parent) {
    GameObject* go = gameObject();
    return go ? go->RootIndex() : 0;
  }
  auto& s = _parent->_children;
  return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

void Transform::SetSiblingIndex(int index) {
  if (!_parent) {
    if (GameObject* go = gameObject()) go->SetRootIndex(index);
    return;
  }
  auto& s = _parent->_children;
  // The index refers to the list without this child: moving A to 1 in [A, B, C] leaves [B, C],
  // then gives [B, A, C]. Clamping to the shortened size allows appending, which is how
  // SetAsLastSibling() works with its huge index.
  s.erase(std::remove(s.begin(), s.end(), this), s.end());
  index = std::clamp(index, 0, static_cast<int>(s.size()));
  s.insert(s.begin() + index, this);
}

void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }
void Transform::SetAsFirstSibling() { SetSiblingIndex(0); }

// Descends one level per path part, taking the first child with that name and never backtracking
// to a later sibling of the same name. For "a/b" it finds a, drops "a/" from the path, then looks
// for b under a. An empty path gives nullptr, and "a/" gives a because nothing is left to look up.
Transform* Transform::Find(std::string_view path) const {
  const Transform* current = this;
  while (!path.empty()) {
    const size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    const Transform* next = nullptr;
    for (Transform* c : current->_children) {
      if (c->gameObject() && c->gameObject()->GetName() == part) {
        next = c;
        break;
      }
    }
    if (!next) return nullptr;
    current = next;
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return current == this ? nullptr : const_cast<Transform*>(current);
}

Transform* Transform::root() {
  Transform* t = this;
  while (t->_parent) t = t->_parent;
  return t;
}

void Transform::MarkDirty() {
  ++_version;
  ++_sceneVersion;
  _worldDirty = true;
  // Descendants cache matrices built from this one, so they are invalidated too. Each one visited
  // raises the scene version again, so that counter shows that something changed, not how many
  // edits were made.
  for (Transform* c : _children) c->MarkDirty();
}

void Transform::SetLocalPosition(const Vector3& p) {
  _localPosition = p;
  MarkDirty();
}
void Transform::SetLocalRotation(const Quaternion& q) {
  _localRotation = q;
  MarkDirty();
}
void Transform::SetLocalScale(const Vector3& s) {
  _localScale = s;
  MarkDirty();
}
void Transform::SetLocalPositionAndRotation(const Vector3& p, const Quaternion& q) {
  _localPosition = p;
  _localRotation = q;
  MarkDirty();
}

const Matrix4x4& Transform::localToWorldMatrix() const {
  if (_worldDirty) {
    const Matrix4x4 local = TRS(_localPosition, _localRotation, _localScale);
    // The parent's matrix is brought up to date first by the same lazy path, so a dirty chain is
    // rebuilt from the top down.
    _world = _parent ? _parent->localToWorldMatrix() * local : local;
    _worldDirty = false;
  }
  return _world;
}

Matrix4x4 Transform::worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

Vector3 Transform::position() const { return Vector3(localToWorldMatrix()[3]); }

// Multiplies the local rotations from the parent chain instead of extracting a rotation from the
// world matrix, so scale cannot distort the result.
Quaternion Transform::rotation() const {
  Quaternion q = _localRotation;
  for (const Transform* p = _parent; p; p = p->_parent) q = p->_localRotation * q;
  return q;
}

Vector3 Transform::lossyScale() const {
  Vector3 s = _localScale;
  // Per-axis product that ignores rotations between levels, so it is approximate under a rotated,
  // unevenly scaled chain.
  for (const Transform* p = _parent; p; p = p->_parent) s *= p->_localScale;
  return s;
}

void Transform::SetPosition(const Vector3& p) {
  _localPosition = _parent ? _parent->InverseTransformPoint(p) : p;
  MarkDirty();
}

void Transform::SetRotation(const Quaternion& q) {
  _localRotation = _parent ? glm::inverse(_parent->rotation()) * q : q;
  MarkDirty();
}

void Transform::SetPositionAndRotation(const Vector3& p, const Quaternion& q) {
  SetPosition(p);
  SetRotation(q);
}

Vector3 Transform::eulerAngles() const { return ToEulerDegrees(rotation()); }
Vector3 Transform::localEulerAngles() const { return ToEulerDegrees(_localRotation); }
void Transform::SetEulerAngles(const Vector3& degrees) { SetRotation(EulerDegrees(degrees)); }
void Transform::SetLocalEulerAngles(const Vector3& degrees) { SetLocalRotation(EulerDegrees(degrees)); }

Vector3 Transform::forward() const { return rotation() * Vec3::Forward; }
Vector3 Transform::right() const { return rotation() * Vec3::Right; }
Vector3 Transform::up() const { return rotation() * Vec3::Up; }

Vector3 Transform::TransformPoint(const Vector3& p) const {
  // A w of 1 applies the translation; TransformVector() passes 0 to leave it out but keep rotation
  // and scale, while TransformDirection() only rotates.
  return Vector3(localToWorldMatrix() * Vector4(p, 1.0f));
}
Vector3 Transform::InverseTransformPoint(const Vector3& p) const {
  return Vector3(worldToLocalMatrix() * Vector4(p, 1.0f));
}
Vector3 Transform::TransformDirection(const Vector3& d) const { return rotation() * d; }
Vector3 Transform::InverseTransformDirection(const Vector3& d) const { return glm::inverse(rotation()) * d; }
Vector3 Transform::TransformVector(const Vector3& v) const {
  return Vector3(localToWorldMatrix() * Vector4(v, 0.0f));
}

void Transform::Translate(const Vector3& delta, bool worldSpace) {
  // A local delta is rotated but not scaled, so its length is a world distance even under a scaled
  // parent.
  SetPosition(position() + (worldSpace ? delta : TransformDirection(delta)));
}

void Transform::Rotate(const Vector3& eulerDegrees, bool worldSpace) {
  const Quaternion q = EulerDegrees(eulerDegrees);
  if (worldSpace) {
    // Multiplying on the left turns about the world axes; on the right, as below, about the
    // object's own axes.
    SetRotation(q * rotation());
  } else {
    SetLocalRotation(_localRotation * q);
  }
}

void Transform::LookAt(const Vector3& target, const Vector3& worldUp) {
  const Vector3 dir = target - position();
  // A target at the object's own position gives no direction to face, so the rotation is left as
  // it is.
  if (glm::length(dir) > 1e-9f) SetRotation(LookRotation(dir, worldUp));
}

}  // namespace engine
