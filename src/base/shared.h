#pragma once
// Copy on write: documents and their parts are held through Shared<T>
// (an immutable shared pointer) and copied only when an edit needs them
// unique. Safe because only the interface thread copies or writes documents.

#include <memory>
#include <utility>

namespace pm {

template <class T>
using Shared = std::shared_ptr<const T>;

template <class T>
Shared<std::decay_t<T>> share(T&& value) {
  // The object itself is not const, so make_mut may write it in place.
  return std::make_shared<std::decay_t<T>>(std::forward<T>(value));
}

// Returns the object for writing: in place when this is the only holder,
// otherwise after putting a private copy in its place.
template <class T>
T& make_mut(Shared<T>& p) {
  if (!p || p.use_count() != 1) {
    auto fresh = p ? std::make_shared<T>(*p) : std::make_shared<T>();
    T& ref = *fresh;
    p = std::move(fresh);
    return ref;
  }
  return const_cast<T&>(*p);
}

// Identity, not equality: true when both hold the very same object.
template <class T>
bool same(const Shared<T>& a, const Shared<T>& b) {
  return a.get() == b.get();
}

}  // namespace pm
