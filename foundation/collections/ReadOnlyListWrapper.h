#pragma once

#include <functional>
#include <stdexcept>
#include <vector>

#include "foundation/collections/CollectionErrors.h"

namespace VeltoEngine {

// Holds the list to view, or a function that returns it; the list wins when
// both are given. The viewed list is owned elsewhere and must outlive the view.
template <typename T>
class ReadOnlyListWrapperBase {
 public:
  using GetWrappedList = std::function<const std::vector<T>*()>;

  ReadOnlyListWrapperBase() = default;
  explicit ReadOnlyListWrapperBase(const std::vector<T>* wrappedList) : _wrappedList(wrappedList) {}
  explicit ReadOnlyListWrapperBase(GetWrappedList getWrappedList) : _getWrappedList(std::move(getWrappedList)) {}
  ReadOnlyListWrapperBase(const std::vector<T>* wrappedList, GetWrappedList getWrappedList)
      : _wrappedList(wrappedList), _getWrappedList(std::move(getWrappedList)) {}

  // The list to view now; nullptr when there is none.
  const std::vector<T>* _pWrappedList() const {
    if (_wrappedList) return _wrappedList;
    if (_getWrappedList) return _getWrappedList();
    return nullptr;
  }

 protected:
  const std::vector<T>* _wrappedList = nullptr;
  GetWrappedList _getWrappedList;
};

// A read-only view of a list. Every read asks for the viewed list anew, so a
// view built on a function follows whatever list the function returns. With
// no list to view it reads as empty. Every changing operation fails with
// NotImplementedError and leaves the list alone.
template <typename T>
class ReadOnlyListWrapper : public ReadOnlyListWrapperBase<T> {
 public:
  using Base = ReadOnlyListWrapperBase<T>;
  using typename Base::GetWrappedList;

  explicit ReadOnlyListWrapper(const std::vector<T>* wrappedList) : Base(wrappedList) {}
  explicit ReadOnlyListWrapper(GetWrappedList getWrappedList) : Base(std::move(getWrappedList)) {}

  // Fails with std::out_of_range for an index outside the list.
  const T& operator[](size_t index) const {
    const std::vector<T>* list = this->_pWrappedList();
    if (!list) throw std::out_of_range("ReadOnlyListWrapper: index outside an empty view");
    return list->at(index);
  }
  size_t size() const {
    const std::vector<T>* list = this->_pWrappedList();
    return list ? list->size() : 0;
  }
  int Count() const { return static_cast<int>(size()); }
  bool IsReadOnly() const { return true; }

  int IndexOf(const T& item) const {
    const std::vector<T>* list = this->_pWrappedList();
    if (!list) return -1;
    for (size_t i = 0; i < list->size(); ++i)
      if ((*list)[i] == item) return static_cast<int>(i);
    return -1;
  }
  bool Contains(const T& item) const { return IndexOf(item) != -1; }

  // Copies the viewed elements into array from arrayIndex on; fails with
  // std::out_of_range when they do not fit.
  void CopyTo(std::vector<T>& array, int arrayIndex) const {
    const std::vector<T>* list = this->_pWrappedList();
    const size_t n = list ? list->size() : 0;
    if (arrayIndex < 0 || static_cast<size_t>(arrayIndex) + n > array.size())
      throw std::out_of_range("ReadOnlyListWrapper: CopyTo: the array is too short");
    for (size_t i = 0; i < n; ++i) array[static_cast<size_t>(arrayIndex) + i] = (*list)[i];
  }

  void Set(size_t, const T&) { throw NotImplementedError("Cannot set item in readonly list"); }
  void Add(const T&) { throw NotImplementedError("Cannot add item in readonly list"); }
  void Clear() { throw NotImplementedError("Cannot clear items in readonly list"); }
  void Insert(size_t, const T&) { throw NotImplementedError("Cannot insert item in readonly list"); }
  bool Remove(const T&) { throw NotImplementedError("Cannot remove item in readonly list"); }
  void RemoveAt(size_t) { throw NotImplementedError("Cannot remove item in readonly list"); }

  // Walks by index, reading through the view at every step.
  class Iterator {
   public:
    Iterator(const ReadOnlyListWrapper* view, size_t index) : _view(view), _index(index) {}
    const T& operator*() const { return (*_view)[_index]; }
    Iterator& operator++() {
      ++_index;
      return *this;
    }
    // Any two walks past the end are equal, so a walk ends when the viewed
    // list shrinks under it.
    bool operator==(const Iterator& other) const {
      if (Done() || other.Done()) return Done() && other.Done();
      return _index == other._index;
    }

   private:
    bool Done() const { return _index >= _view->size(); }
    const ReadOnlyListWrapper* _view;
    size_t _index;
  };
  Iterator begin() const { return Iterator(this, 0); }
  Iterator end() const { return Iterator(this, size()); }
};

}  // namespace VeltoEngine
