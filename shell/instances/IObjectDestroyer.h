#pragma once

// Takes back an object that it lent out.
template <typename ObjectT>
class IObjectDestroyer {
 public:
  virtual ~IObjectDestroyer() = default;
  virtual void DestroyObject(ObjectT* obj) = 0;
};
