#pragma once
// The lines of one composed frame. A composition resumed after an edit takes
// over the lines of the frames past the point where its layout fell back
// into step with the earlier one: those lines stand where they stood, only
// their text offsets and paragraph indices move. They are kept shared with
// the earlier composition and moved on first read (once, whichever thread
// reads), so that a key typed on page 1 of a book neither copies nor holds
// twice the lines of the pages after it.
//
// Reading elements (`[]`, iteration, `vec()`) gives the moved lines. `stored`
// gives a line as kept, before the pending move, for the readers that need
// only its geometry or add `pending_bytes` / `pending_paragraphs` themselves.

#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "base/cow_vector.h"

namespace pm {

// `Line` is ComposedLine (composed.h); a template only so that this header
// need not know it.
template <class Line>
class ComposedLineList {
 public:
  using value_type = Line;
  using size_type = std::size_t;
  using const_iterator = const Line*;
  using const_reference = const Line&;

  ComposedLineList() = default;
  ComposedLineList(std::vector<Line> v) : own_(std::move(v)) {}
  ComposedLineList(std::initializer_list<Line> lines) : own_(std::vector<Line>(lines)) {}

  // The lines of `from` with their text offsets moved by `bytes` and their
  // paragraph indices by `paragraphs` (both wrap as unsigned sums do).
  static ComposedLineList shifted(const ComposedLineList& from, std::uint64_t bytes,
                                  std::uint64_t paragraphs) {
    if ((bytes == 0 && paragraphs == 0) || from.empty()) return from;
    ComposedLineList out;
    auto p = std::make_shared<Pending>();
    if (from.pending_ && !from.pending_->ready.load(std::memory_order_acquire)) {
      p->base = from.pending_->base;
      p->bytes = from.pending_->bytes + bytes;
      p->paragraphs = from.pending_->paragraphs + paragraphs;
    } else {
      p->base = from.pending_ ? from.pending_->done : from.own_;
      p->bytes = bytes;
      p->paragraphs = paragraphs;
    }
    out.pending_ = std::move(p);
    return out;
  }

  size_type size() const { return pending_ ? pending_->base.size() : own_.size(); }
  bool empty() const { return size() == 0; }
  const std::vector<Line>& vec() const { return lines().vec(); }
  operator const std::vector<Line>&() const { return vec(); }  // NOLINT: reads as the vector it is
  const Line* data() const { return lines().data(); }
  const_iterator begin() const { return data(); }
  const_iterator end() const { return data() + size(); }
  std::reverse_iterator<const_iterator> rbegin() const { return std::reverse_iterator(end()); }
  std::reverse_iterator<const_iterator> rend() const { return std::reverse_iterator(begin()); }
  const Line& operator[](size_type i) const { return lines()[i]; }
  const Line& at(size_type i) const { return lines().at(i); }
  const Line& front() const { return lines().front(); }
  const Line& back() const { return lines().back(); }

  // Without moving anything: line `i` as kept, and the move still to apply.
  const Line& stored(size_type i) const { return pending_ ? pending_->base[i] : own_[i]; }
  std::uint64_t pending_bytes() const { return pending_ ? pending_->bytes : 0; }
  std::uint64_t pending_paragraphs() const { return pending_ ? pending_->paragraphs : 0; }
  // The buffer `stored` reads, shared by every list that took these lines
  // over (none while empty).
  std::shared_ptr<const std::vector<Line>> stored_buffer() const {
    return pending_ ? pending_->base.buffer() : own_.buffer();
  }

  // Changing: a pending move is applied first.
  std::vector<Line>& mut() { return settled().mut(); }
  void push_back(const Line& v) { settled().push_back(v); }
  void push_back(Line&& v) { settled().push_back(std::move(v)); }
  template <class... A>
  Line& emplace_back(A&&... a) {
    return settled().emplace_back(std::forward<A>(a)...);
  }
  void pop_back() { settled().pop_back(); }
  void resize(size_type n) {
    if (n != size()) settled().resize(n);
  }
  void reserve(size_type n) { settled().reserve(n); }
  void clear() {
    pending_.reset();
    own_.clear();
  }
  template <class It>
  void assign(It first, It last) {
    std::vector<Line> v(first, last);
    pending_.reset();
    own_ = CowVector<Line>(std::move(v));
  }

  friend bool operator==(const ComposedLineList& a, const ComposedLineList& b) {
    if (a.pending_ && a.pending_ == b.pending_) return true;
    return a.lines() == b.lines();
  }

 private:
  struct Pending {
    CowVector<Line> base;
    std::uint64_t bytes = 0, paragraphs = 0;
    std::once_flag once;
    std::atomic<bool> ready{false};
    CowVector<Line> done;
  };
  const CowVector<Line>& lines() const {
    if (!pending_) return own_;
    Pending& p = *pending_;
    if (p.ready.load(std::memory_order_acquire)) return p.done;
    std::call_once(p.once, [&p] {
      std::vector<Line> moved = p.base.vec();
      for (Line& line : moved) {
        line.textStart += p.bytes;
        line.textEnd += p.bytes;
        line.paragraphIndex += p.paragraphs;
        for (auto& g : line.clusters) g.textStart += p.bytes;
      }
      p.done = CowVector<Line>(std::move(moved));
      p.ready.store(true, std::memory_order_release);
    });
    return p.done;
  }
  CowVector<Line>& settled() {
    if (pending_) {
      own_ = lines();
      pending_.reset();
    }
    return own_;
  }
  CowVector<Line> own_;
  std::shared_ptr<Pending> pending_;
};

}  // namespace pm
