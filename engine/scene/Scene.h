#pragma once

#include <string>
#include <unordered_set>
#include <vector>

namespace engine {

class GameObject;

// One loaded scene: its name, place in the build list and root objects.
class Scene {
 public:
  Scene(int handle, std::string name, int buildIndex) : _handle(handle), _name(std::move(name)), _buildIndex(buildIndex) {}

  int handle() const { return _handle; }
  const std::string& name() const { return _name; }
  const std::string& path() const { return _path; }
  int buildIndex() const { return _buildIndex; }
  bool isLoaded() const { return _isLoaded; }
  int rootCount() const { return static_cast<int>(_roots.size()); }
  // Its content could not be read at all (a missing, empty or malformed
  // file): the scene is loaded but holds nothing of it. A scene whose
  // content had errors in some pieces only is not unreadable.
  bool isUnreadable() const { return _isUnreadable; }
  void MarkUnreadable() { _isUnreadable = true; }
  // Root objects in hierarchy order.
  const std::vector<GameObject*>& GetRootGameObjects() const { return _roots; }

 private:
  friend class GameObject;
  friend class Lifecycle;
  friend class SceneManager;
  void AddRoot(GameObject* object);
  void RemoveRoot(GameObject* object);
  int IndexOf(const GameObject* object) const;
  void Move(GameObject* object, int index);

  int _handle;
  std::string _name;
  std::string _path;
  int _buildIndex;
  bool _isLoaded = true;
  bool _isUnreadable = false;
  std::vector<GameObject*> _roots;
  // The same objects, so that adding a root checks for it in constant time.
  std::unordered_set<const GameObject*> _rootSet;
};

}  // namespace engine
