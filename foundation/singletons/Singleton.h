#pragma once

namespace VeltoEngine {

// One instance slot with set-once and unset-if-current rules (plain pointer
// comparisons; the slot does not own its object).
template <typename T>
struct Singleton {
  T* _instance = nullptr;

  // Stores inst when it is set and the slot is empty.
  static bool Set(T*& instanceRef, T* inst) {
    if (!inst || instanceRef) return false;
    instanceRef = inst;
    return true;
  }
  // Clears the slot when inst is set and is the object held.
  static bool Unset(T*& instanceRef, T* inst) {
    if (!inst || instanceRef != inst) return false;
    instanceRef = nullptr;
    return true;
  }

  bool Set(T* inst) { return Set(_instance, inst); }
  bool Unset(T* inst) { return Unset(_instance, inst); }

  T* _pInstance() const { return _instance; }
  // A value goes through Set (ignored while another is held); nothing
  // clears the slot through Unset of the current instance.
  void _pInstance(T* value) {
    if (value) Set(value);
    else Unset(_instance);
  }
  bool _pExists() const { return _instance != nullptr; }
};

}  // namespace VeltoEngine
