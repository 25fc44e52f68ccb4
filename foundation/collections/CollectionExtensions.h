#pragma once

// Small generic helpers over lists and arrays. A list is a std::vector; a
// read-only list is anything with size() and operator[] (vectors, arrays,
// spans, VeltoEngine::ReadOnlyListWrapper). Arrays are vectors whose length
// the helpers change only by making a new one. Where the helpers accept an
// absent list or array they take a pointer (or an optional for arrays held
// by value).
//
// Elements compare with their own operator==.

#include <algorithm>
#include <concepts>
#include <cstddef>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "engine/math/Random.h"
#include "foundation/collections/CollectionErrors.h"

namespace CollectionExtensions {

template <typename L>
concept ReadOnlyList = requires(const L& list, size_t i) {
  { list.size() } -> std::convertible_to<size_t>;
  list[i];
};

template <ReadOnlyList L>
using ElementOf = std::remove_cvref_t<decltype(std::declval<const L&>()[size_t{0}])>;

using IndexCallback = std::function<void(int index)>;

// Element 0, or the default value when empty.
template <ReadOnlyList L>
ElementOf<L> First(const L& list) {
  return list.size() == 0 ? ElementOf<L>{} : ElementOf<L>(list[0]);
}

// The last element, or the default value when empty.
template <ReadOnlyList L>
ElementOf<L> Last(const L& list) {
  return list.size() == 0 ? ElementOf<L>{} : ElementOf<L>(list[list.size() - 1]);
}

// The first index whose element equals item, else -1.
template <ReadOnlyList L>
int IndexOf(const L& list, const ElementOf<L>& item) {
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i] == item) return static_cast<int>(i);
  return -1;
}

template <ReadOnlyList L>
bool Contains(const L& list, const ElementOf<L>& item) {
  return IndexOf(list, item) != -1;
}

// A new list of the elements for which the predicate holds, in order; every
// element without a predicate.
template <ReadOnlyList L>
std::vector<ElementOf<L>> FindAll(const L& list, const std::function<bool(const ElementOf<L>&)>& predicate = {}) {
  std::vector<ElementOf<L>> out;
  for (size_t i = 0; i < list.size(); ++i)
    if (!predicate || predicate(list[i])) out.push_back(list[i]);
  return out;
}

// Calls the action on each element in index order. The count is read anew
// before each step, so elements the action appends are visited too; each
// element is handed over as a copy, so the action may change the list.
template <typename T>
void ForEach(std::vector<T>& list, const std::function<void(T)>& action) {
  if (!action) return;
  for (size_t i = 0; i < list.size(); ++i) {
    T element = list[i];
    action(std::move(element));
  }
}

// A uniformly chosen element, or the default value when empty.
template <ReadOnlyList L>
ElementOf<L> GetRandom(const L& list) {
  if (list.size() == 0) return ElementOf<L>{};
  return list[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(list.size())))];
}

// As GetRandom; with doRemove the element is also removed at its index.
template <typename T>
T GetRandom(std::vector<T>& list, bool doRemove) {
  if (list.empty()) return T{};
  const auto index = static_cast<size_t>(engine::Random::Range(0, static_cast<int>(list.size())));
  T element = list[index];
  if (doRemove) list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
  return element;
}

// A random element for which the predicate holds, or the default value.
template <ReadOnlyList L, typename P>
  requires std::predicate<P&, const ElementOf<L>&>
ElementOf<L> GetRandom(const L& list, P predicate) {
  return GetRandom(FindAll(list, std::function<bool(const ElementOf<L>&)>(std::move(predicate))));
}

// A random element other than the one at the first index of excluding;
// every other position is equally likely.
template <ReadOnlyList L>
ElementOf<L> GetRandomExcluding(const L& list, const ElementOf<L>& excluding) {
  if (!Contains(list, excluding)) return GetRandom(list);
  const size_t count = list.size();
  if (count <= 1) return ElementOf<L>{};  // the one element is the excluded one
  const auto i = static_cast<size_t>(IndexOf(list, excluding));
  const auto r = static_cast<size_t>(engine::Random::Range(0, static_cast<int>(count) - 1));
  return list[(i + r + 1) % count];
}
template <ReadOnlyList L>
  requires(!std::predicate<const ElementOf<L>&, const ElementOf<L>&>)
ElementOf<L> GetRandom(const L& list, const ElementOf<L>& excluding) {
  return GetRandomExcluding(list, excluding);
}

// A new array, one longer, with item last.
template <typename T>
std::vector<T> Push(const std::vector<T>& array, const T& item) {
  std::vector<T> out;
  out.reserve(array.size() + 1);
  out.insert(out.end(), array.begin(), array.end());
  out.push_back(item);
  return out;
}

// A new array: the list's elements, then the others.
template <typename T>
std::vector<T> Add(const std::vector<T>& list, const std::vector<T>& others) {
  std::vector<T> out(list);
  out.insert(out.end(), others.begin(), others.end());
  return out;
}

template <typename T>
std::vector<T> Concat(const std::vector<T>& list, const std::vector<T>& other) {
  return Add(list, other);
}

// Removes, for each item in turn, the first element equal to it. The items
// are read once, before anything is removed (they may be the list itself).
template <typename T, ReadOnlyList L>
void Remove(std::vector<T>& list, const L& items) {
  std::vector<T> toRemove;
  toRemove.reserve(items.size());
  for (size_t k = 0; k < items.size(); ++k) toRemove.push_back(items[k]);
  for (const T& item : toRemove) {
    auto found = std::find(list.begin(), list.end(), item);
    if (found != list.end()) list.erase(found);
  }
}

// Makes the target an element-by-element copy of the list; the target keeps
// its identity. Nothing when the target is absent.
template <typename T>
void CloneTo(const std::vector<T>& list, std::vector<T>* target) {
  if (!target || target == &list) return;
  const size_t n = std::min(list.size(), target->size());
  for (size_t i = 0; i < n; ++i) (*target)[i] = list[i];
  for (size_t i = n; i < list.size(); ++i) target->push_back(list[i]);
  while (target->size() > list.size()) target->pop_back();
}

// Copies what fits from list[sourceStart...] to array[targetStart...], at
// most count elements; never fails.
template <ReadOnlyList L, typename T>
void SafeCopyTo(const L* list, int sourceStart, std::vector<T>* array, int targetStart, int count) {
  if (!list || !array || sourceStart < 0 || targetStart < 0 || count < 1) return;
  const auto source = static_cast<size_t>(sourceStart);
  const auto target = static_cast<size_t>(targetStart);
  if (source >= list->size() || target >= array->size()) return;
  for (size_t k = 0; k < static_cast<size_t>(count) && source + k < list->size() && target + k < array->size(); ++k)
    (*array)[target + k] = (*list)[source + k];
}

// Clears the list when it is present and not empty.
template <typename T>
void SafeClear(std::vector<T>* list) {
  if (list && !list->empty()) list->clear();
}

// Resizes the array to `length` (a negative length counts as 0), filling new
// slots with value. A present array of that length stays as it is; an
// absent one is made when instantiateIfNull, else "array is null" is logged.
template <typename T>
void SetLength(std::optional<std::vector<T>>& array, int length, const T& value, bool instantiateIfNull) {
  const size_t n = length < 0 ? 0 : static_cast<size_t>(length);
  if (!array) {
    if (instantiateIfNull) array.emplace(n, value);
    else engine::Log::Error("array is null");
    return;
  }
  if (array->size() == n) return;
  std::vector<T> resized(n, value);
  std::copy_n(array->begin(), std::min(n, array->size()), resized.begin());
  *array = std::move(resized);
}

// Appends value until the count is at least countAtLeast: onPreAdd with the
// index the element will take, then onAdded with the index it took.
template <typename T>
void SetCountAtLeast(std::vector<T>* list, int countAtLeast, const T& value, const IndexCallback& onPreAdd = {},
                     const IndexCallback& onAdded = {}) {
  if (!list) throw VeltoEngine::NullReferenceError("list is null");
  while (static_cast<int64_t>(list->size()) < countAtLeast) {
    if (onPreAdd) onPreAdd(static_cast<int>(list->size()));
    list->push_back(value);
    if (onAdded) onAdded(static_cast<int>(list->size()) - 1);
  }
}

// Removes from the end, last first, until the count is at most countAtMost:
// onPreRemove with the index about to go, then onRemoved with that index.
template <typename T>
void SetCountAtMost(std::vector<T>* list, int countAtMost, const IndexCallback& onPreRemove = {},
                    const IndexCallback& onRemoved = {}) {
  if (!list) throw VeltoEngine::NullReferenceError("list is null");
  if (countAtMost < 0) throw VeltoEngine::ArgumentOutOfRangeError("countAtMost", countAtMost, "expected non-negative value");
  while (static_cast<int64_t>(list->size()) > countAtMost) {
    if (onPreRemove) onPreRemove(static_cast<int>(list->size()) - 1);
    if (list->empty()) break;  // a callback may have emptied it
    list->pop_back();
    if (onRemoved) onRemoved(static_cast<int>(list->size()));
  }
}

// Exactly `count` elements: the arguments are checked before anything changes.
template <typename T>
void SetCount(std::vector<T>* list, int count, const T& defaultValue, const IndexCallback& onPreAdd = {},
              const IndexCallback& onAdded = {}, const IndexCallback& onPreRemove = {},
              const IndexCallback& onRemoved = {}) {
  if (!list) throw VeltoEngine::NullReferenceError("list is null");
  if (count < 0) throw VeltoEngine::ArgumentOutOfRangeError("count", count, "expected non-negative value");
  SetCountAtLeast(list, count, defaultValue, onPreAdd, onAdded);
  SetCountAtMost(list, count, onPreRemove, onRemoved);
}

}  // namespace CollectionExtensions

namespace VeltoEngine::ReadOnlyListExtensions {

template <CollectionExtensions::ReadOnlyList L>
std::vector<CollectionExtensions::ElementOf<L>> FindAll(
    const L& list, const std::function<bool(const CollectionExtensions::ElementOf<L>&)>& predicate = {}) {
  return CollectionExtensions::FindAll(list, predicate);
}

// The count is read anew before each step.
template <CollectionExtensions::ReadOnlyList L>
void ForEach(const L& list, const std::function<void(const CollectionExtensions::ElementOf<L>&)>& action) {
  if (!action) return;
  for (size_t i = 0; i < list.size(); ++i) {
    const CollectionExtensions::ElementOf<L> element = list[i];
    action(element);
  }
}

}  // namespace VeltoEngine::ReadOnlyListExtensions
