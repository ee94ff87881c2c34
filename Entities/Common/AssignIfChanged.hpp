#pragma once
#include <utility>

namespace tarnivox {

// Assigns and notifies only on a real change, so that change signals never fire for nothing:
//   assignIfChanged(level_, level, [&] { emit levelChanged(); });
template <class T, class U, class Notify>
bool assignIfChanged(T& field, U&& value, Notify&& notify) {
  if (field == value) return false;
  field = std::forward<U>(value);
  notify();
  return true;
}

}  // namespace tarnivox
