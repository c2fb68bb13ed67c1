#pragma once
// Copy on write: documents and their parts are held through Shared<T>
// (an immutable shared pointer) and copied only when an edit needs them
// unique. Safe because only the interface thread copies or writes documents.

#include <map>
#include <memory>
#include <utility>
#include <vector>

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

// Which part a Shared held, remembered without keeping the part alive or
// counting as a holder (make_mut still writes in place): the address is
// compared only while that part lives, so a new part made at a freed
// address is never taken for it.
template <class T>
class SeenPart {
 public:
  SeenPart() = default;
  explicit SeenPart(const Shared<T>& part) : at_(part.get()), alive_(part) {}
  bool is(const Shared<T>& part) const { return part && at_ == part.get() && !alive_.expired(); }
  // The part's address while it lives, else null.
  const T* live() const { return alive_.expired() ? nullptr : at_; }

 private:
  const T* at_ = nullptr;
  std::weak_ptr<const T> alive_;
};

// Shared values compare by value: equal when they hold equal objects (or
// the same one, or both none), whether or not they share them.
template <class T>
bool equal_values(const Shared<T>& a, const Shared<T>& b) {
  return same(a, b) || (a && b && *a == *b);
}
template <class T>
bool equal_values(const std::vector<Shared<T>>& a, const std::vector<Shared<T>>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (!equal_values(a[i], b[i])) return false;
  return true;
}
template <class K, class T>
bool equal_values(const std::map<K, Shared<T>>& a, const std::map<K, Shared<T>>& b) {
  if (a.size() != b.size()) return false;
  for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j)
    if (i->first != j->first || !equal_values(i->second, j->second)) return false;
  return true;
}

}  // namespace pm
