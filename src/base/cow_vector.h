#pragma once
// A vector whose copies share one buffer until one of them is changed. For
// large read-mostly results that later results take over whole: copying is
// a reference count, the first change through a shared copy clones it.
//
// Elements are read only: reading never clones, whatever the constness of
// the vector. To change elements in place, take `mut()`, which clones a
// shared buffer first; the other changing members do the same.

#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

namespace pm {

template <class T>
class CowVector {
 public:
  using value_type = T;
  using size_type = std::size_t;
  using const_iterator = const T*;
  using const_reference = const T&;

  CowVector() = default;
  CowVector(std::vector<T> v) : p_(v.empty() ? nullptr : std::make_shared<std::vector<T>>(std::move(v))) {}
  CowVector(std::initializer_list<T> items) : CowVector(std::vector<T>(items)) {}
  template <class It>
  CowVector(It first, It last) : CowVector(std::vector<T>(first, last)) {}

  // Reading.
  size_type size() const { return p_ ? p_->size() : 0; }
  bool empty() const { return size() == 0; }
  const T* data() const { return p_ ? p_->data() : nullptr; }
  const_iterator begin() const { return data(); }
  const_iterator end() const { return data() + size(); }
  const_iterator cbegin() const { return begin(); }
  const_iterator cend() const { return end(); }
  std::reverse_iterator<const_iterator> rbegin() const { return std::reverse_iterator(end()); }
  std::reverse_iterator<const_iterator> rend() const { return std::reverse_iterator(begin()); }
  const T& operator[](size_type i) const { return (*p_)[i]; }
  const T& at(size_type i) const { return vec().at(i); }
  const T& front() const { return p_->front(); }
  const T& back() const { return p_->back(); }
  const std::vector<T>& vec() const { return p_ ? *p_ : empty_vector(); }
  operator const std::vector<T>&() const { return vec(); }  // NOLINT: reads as the vector it is
  // Whether the two share one buffer (a copy never changed since).
  bool shares_with(const CowVector& other) const { return p_ && p_ == other.p_; }
  // The shared buffer (none while empty): lets a reader remember what it
  // worked out from these elements for as long as they live.
  std::shared_ptr<const std::vector<T>> buffer() const { return p_; }

  // Changing: these clone a shared buffer first.
  std::vector<T>& mut() {
    if (!p_)
      p_ = std::make_shared<std::vector<T>>();
    else if (p_.use_count() > 1)
      p_ = std::make_shared<std::vector<T>>(*p_);
    return *p_;
  }
  void push_back(const T& v) { mut().push_back(v); }
  void push_back(T&& v) { mut().push_back(std::move(v)); }
  template <class... A>
  T& emplace_back(A&&... a) {
    return mut().emplace_back(std::forward<A>(a)...);
  }
  void pop_back() { mut().pop_back(); }
  void reserve(size_type n) { mut().reserve(n); }
  void resize(size_type n) {
    if (n != size()) mut().resize(n);
  }
  void clear() { p_.reset(); }
  void resize(size_type n, const T& value) {
    if (n != size()) mut().resize(n, value);
  }
  template <class It>
  void assign(It first, It last) {
    p_ = std::make_shared<std::vector<T>>(first, last);
  }
  void assign(size_type n, const T& value) { p_ = std::make_shared<std::vector<T>>(n, value); }
  const_iterator erase(const_iterator first, const_iterator last) {
    const std::ptrdiff_t at = first - begin();
    const std::ptrdiff_t n = last - first;
    std::vector<T>& v = mut();
    auto it = v.erase(v.begin() + at, v.begin() + at + n);
    return v.data() + (it - v.begin());
  }
  const_iterator erase(const_iterator pos) { return erase(pos, pos + 1); }
  template <class It>
  const_iterator insert(const_iterator pos, It first, It last) {
    const std::ptrdiff_t at = pos - begin();
    std::vector<T>& v = mut();
    auto it = v.insert(v.begin() + at, first, last);
    return v.data() + (it - v.begin());
  }
  const_iterator insert(const_iterator pos, size_type n, const T& value) {
    const std::ptrdiff_t at = pos - begin();
    std::vector<T>& v = mut();
    auto it = v.insert(v.begin() + at, n, value);
    return v.data() + (it - v.begin());
  }
  const_iterator insert(const_iterator pos, const T& value) {
    const std::ptrdiff_t at = pos - begin();
    std::vector<T>& v = mut();
    auto it = v.insert(v.begin() + at, value);
    return v.data() + (it - v.begin());
  }

  friend bool operator==(const CowVector& a, const CowVector& b) {
    return a.p_ == b.p_ || a.vec() == b.vec();
  }

 private:
  static const std::vector<T>& empty_vector() {
    static const std::vector<T> none;
    return none;
  }
  std::shared_ptr<std::vector<T>> p_;
};

}  // namespace pm
