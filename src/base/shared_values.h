#pragma once
// A list of values of which many are alike (a story's paragraph formats:
// one per paragraph, most of them the same): each element is a Shared<T>,
// so that equal elements can hold one copy between them, and the list's
// own buffer is shared by its copies as a CowVector's is. It reads as a
// list of plain values; a change copies the element it changes first.
//
// Equal neighbours share: a value pushed or set equal to the element next
// to it takes that element's copy, and `edit_each` / `edit_range` change
// each distinct copy once. Writing through `mut()` gives the element a copy
// of its own, so a loop over `mut()` unshares every element it meets.

#include <compare>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "base/cow_vector.h"
#include "base/shared.h"

namespace pm {

template <class T>
class SharedValues {
  using Slot = Shared<T>;

 public:
  using value_type = T;
  using size_type = std::size_t;
  // How many of the latest distinct values a new one is compared with.
  static constexpr std::size_t kRecent = 8;

  // Reads the values through the slots: random access.
  class const_iterator {
   public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using pointer = const T*;
    using reference = const T&;

    const_iterator() = default;
    explicit const_iterator(const Slot* at) : at_(at) {}
    reference operator*() const { return **at_; }
    pointer operator->() const { return at_->get(); }
    reference operator[](difference_type n) const { return *at_[n]; }
    const_iterator& operator++() { return ++at_, *this; }
    const_iterator& operator--() { return --at_, *this; }
    const_iterator operator++(int) { return const_iterator(at_++); }
    const_iterator operator--(int) { return const_iterator(at_--); }
    const_iterator& operator+=(difference_type n) { return at_ += n, *this; }
    const_iterator& operator-=(difference_type n) { return at_ -= n, *this; }
    friend const_iterator operator+(const_iterator i, difference_type n) { return i += n; }
    friend const_iterator operator+(difference_type n, const_iterator i) { return i += n; }
    friend const_iterator operator-(const_iterator i, difference_type n) { return i -= n; }
    friend difference_type operator-(const_iterator a, const_iterator b) { return a.at_ - b.at_; }
    friend bool operator==(const_iterator a, const_iterator b) { return a.at_ == b.at_; }
    friend auto operator<=>(const_iterator a, const_iterator b) { return a.at_ <=> b.at_; }
    // The element's shared copy.
    const Slot& slot() const { return *at_; }

   private:
    const Slot* at_ = nullptr;
  };
  using iterator = const_iterator;

  // Writing access: each element reached is made the holder's own copy.
  class MutView {
   public:
    class iterator {
     public:
      using iterator_category = std::forward_iterator_tag;
      using value_type = T;
      using difference_type = std::ptrdiff_t;
      using pointer = T*;
      using reference = T&;
      iterator() = default;
      explicit iterator(Slot* at) : at_(at) {}
      T& operator*() const { return make_mut(*at_); }
      T* operator->() const { return &make_mut(*at_); }
      iterator& operator++() { return ++at_, *this; }
      iterator operator++(int) { return iterator(at_++); }
      friend bool operator==(iterator a, iterator b) { return a.at_ == b.at_; }

     private:
      Slot* at_ = nullptr;
    };
    explicit MutView(std::vector<Slot>& slots) : slots_(&slots) {}
    size_type size() const { return slots_->size(); }
    T& operator[](size_type i) { return make_mut((*slots_)[i]); }
    T& at(size_type i) { return make_mut(slots_->at(i)); }
    T& front() { return make_mut(slots_->front()); }
    T& back() { return make_mut(slots_->back()); }
    iterator begin() { return iterator(slots_->data()); }
    iterator end() { return iterator(slots_->data() + slots_->size()); }

   private:
    std::vector<Slot>* slots_;
  };

  SharedValues() = default;
  // Equal neighbours of `values` share one copy.
  SharedValues(std::vector<T> values) {  // NOLINT: a list of values converts
    reserve(values.size());
    for (T& v : values) push_back(std::move(v));
  }
  SharedValues(std::initializer_list<T> values) : SharedValues(std::vector<T>(values)) {}
  // A stretch of another list: its elements' copies, shared.
  SharedValues(const_iterator first, const_iterator last) {
    std::vector<Slot> slots;
    slots.reserve(static_cast<size_type>(last - first));
    for (; first != last; ++first) slots.push_back(first.slot());
    slots_ = CowVector<Slot>(std::move(slots));
  }

  // Reading.
  size_type size() const { return slots_.size(); }
  bool empty() const { return slots_.empty(); }
  const T& operator[](size_type i) const { return *slots_[i]; }
  const T& at(size_type i) const { return *slots_.at(i); }
  const T& front() const { return *slots_.front(); }
  const T& back() const { return *slots_.back(); }
  const_iterator begin() const { return const_iterator(slots_.data()); }
  const_iterator end() const { return const_iterator(slots_.data() + slots_.size()); }
  const_iterator cbegin() const { return begin(); }
  const_iterator cend() const { return end(); }
  // The element's copy, to be shared by another list or element.
  const Slot& shared(size_type i) const { return slots_[i]; }
  // Whether the two share one buffer (a copy never changed since).
  bool shares_with(const SharedValues& other) const { return slots_.shares_with(other.slots_); }
  // The shared buffer (none while empty): lets a reader remember what it
  // worked out from these elements for as long as they live.
  std::shared_ptr<const std::vector<Slot>> buffer() const { return slots_.buffer(); }
  // The number of distinct copies held (equal values not shared count
  // apart), for tests and measurements.
  size_type distinct_copies() const {
    std::unordered_set<const T*> seen;
    for (const Slot& s : slots_) seen.insert(s.get());
    return seen.size();
  }

  // Changing: these copy a shared buffer first.
  MutView mut() { return MutView(slots_.mut()); }
  void push_back(T value) {
    if (!empty() && back() == value) {
      Slot last = slots_.back();
      slots_.push_back(std::move(last));
    } else
      slots_.push_back(share(std::move(value)));
  }
  void push_back(Slot value) { slots_.push_back(std::move(value)); }
  // Element i becomes `value`, sharing a neighbour's copy when equal to it.
  void set(size_type i, T value) {
    if (i > 0 && (*slots_[i - 1] == value))
      set(i, Slot(slots_[i - 1]));
    else if (i + 1 < size() && (*slots_[i + 1] == value))
      set(i, Slot(slots_[i + 1]));
    else if (!(*slots_[i] == value))
      set(i, share(std::move(value)));
  }
  void set(size_type i, Slot value) {
    if (!same(slots_[i], value)) slots_.mut()[i] = std::move(value);
  }
  void pop_back() { slots_.pop_back(); }
  void reserve(size_type n) { slots_.reserve(n); }
  void clear() { slots_.clear(); }
  // Elements added are one shared copy of `value`.
  void resize(size_type n, const T& value = T{}) {
    if (n == size()) return;
    if (n < size()) {
      slots_.resize(n);
      return;
    }
    slots_.resize(n, share(value));
  }
  void assign(size_type n, const T& value) { slots_.assign(n, share(value)); }
  const_iterator erase(const_iterator first, const_iterator last) {
    const std::ptrdiff_t at = first - begin();
    slots_.erase(slots_.begin() + at, slots_.begin() + (last - begin()));
    return begin() + at;
  }
  const_iterator erase(const_iterator pos) { return erase(pos, pos + 1); }
  // `n` elements holding one copy.
  const_iterator insert(const_iterator pos, size_type n, Slot value) {
    const std::ptrdiff_t at = pos - begin();
    slots_.insert(slots_.begin() + at, n, value);
    return begin() + at;
  }
  const_iterator insert(const_iterator pos, size_type n, const T& value) {
    return insert(pos, n, share(value));
  }
  const_iterator insert(const_iterator pos, const T& value) { return insert(pos, 1, share(value)); }
  // Another list's elements, sharing their copies.
  const_iterator insert(const_iterator pos, const_iterator first, const_iterator last) {
    const std::ptrdiff_t at = pos - begin();
    std::vector<Slot> taken;
    taken.reserve(static_cast<size_type>(last - first));
    for (; first != last; ++first) taken.push_back(first.slot());
    slots_.insert(slots_.begin() + at, taken.begin(), taken.end());
    return begin() + at;
  }
  // Keeps the elements for which keep(index) holds, in order.
  template <class Keep>
  void keep_if(Keep keep) {
    std::vector<Slot> kept;
    kept.reserve(size());
    for (size_type i = 0; i < size(); ++i)
      if (keep(i)) kept.push_back(slots_[i]);
    slots_ = CowVector<Slot>(std::move(kept));
  }
  // Calls edit(T&) on the elements of [first, last), once per distinct copy
  // among them: the elements that shared a copy share the edited one. An
  // edit that leaves a value as it was keeps its copy. `edit` must depend
  // on the value alone, not on which element holds it.
  // An edited value equal to the element just before or after the range
  // takes that element's copy, so that paragraphs edited one at a time in
  // turn share too.
  template <class Edit>
  void edit_range(size_type first, size_type last, Edit edit) {
    if (last > size()) last = size();
    if (first >= last) return;
    std::unordered_map<const T*, Slot> done;
    std::vector<Slot> made;  // the copies edits made: equal to a recent one, a result shares it
    std::vector<Slot>* slots = nullptr;
    for (size_type i = first; i < last; ++i) {
      const Slot& old = slots_[i];
      auto [it, fresh] = done.try_emplace(old.get());
      if (fresh) {
        T copy = *old;
        edit(copy);
        if (copy == *old) {
          it->second = old;
        } else if (first > 0 && *slots_[first - 1] == copy) {
          it->second = slots_[first - 1];
        } else if (last < size() && *slots_[last] == copy) {
          it->second = slots_[last];
        } else {
          for (std::size_t k = made.size(); k-- > 0 && k + kRecent >= made.size() && !it->second;)
            if (*made[k] == copy) it->second = made[k];
          if (!it->second) made.push_back(it->second = share(std::move(copy)));
        }
      }
      if (same(it->second, old)) continue;
      if (!slots) slots = &slots_.mut();
      (*slots)[i] = it->second;
    }
  }
  // Calls edit(T&) on element i alone, which then shares a neighbour's copy
  // when it equals it.
  template <class Edit>
  void edit_at(size_type i, Edit edit) {
    T copy = (*this)[i];
    edit(copy);
    set(i, std::move(copy));
  }
  template <class Edit>
  void edit_each(Edit edit) {
    edit_range(0, size(), std::move(edit));
  }

  // Equal when the values are, shared or not.
  friend bool operator==(const SharedValues& a, const SharedValues& b) {
    if (a.shares_with(b)) return true;
    if (a.size() != b.size()) return false;
    for (size_type i = 0; i < a.size(); ++i)
      if (!equal_values(a.slots_[i], b.slots_[i])) return false;
    return true;
  }

 private:
  CowVector<Slot> slots_;
};

// Builds a list from values read one by one, as a file reader meets them:
// a value equal to one of the last few distinct ones takes its copy, so that
// paragraphs in a handful of alternating formats keep one copy of each.
template <class T>
class SharedValuesBuilder {
 public:
  static constexpr std::size_t kRecent = SharedValues<T>::kRecent;

  void reserve(std::size_t n) { out_.reserve(n); }
  void push_back(T value) {
    for (std::size_t k = 0; k < recent_.size(); ++k) {
      if (!(*recent_[k] == value)) continue;
      Shared<T> hit = recent_[k];
      if (k > 0) {
        recent_.erase(recent_.begin() + static_cast<std::ptrdiff_t>(k));
        recent_.insert(recent_.begin(), hit);
      }
      out_.push_back(std::move(hit));
      return;
    }
    Shared<T> fresh = share(std::move(value));
    if (recent_.size() == kRecent) recent_.pop_back();
    recent_.insert(recent_.begin(), fresh);
    out_.push_back(std::move(fresh));
  }
  SharedValues<T> take() { return std::move(out_); }

 private:
  SharedValues<T> out_;
  std::vector<Shared<T>> recent_;  // most recent first
};

}  // namespace pm
