#pragma once
// The lines of one composed frame. A composition resumed after an edit takes
// over lines of the earlier one: whole frames past the point where its
// layout fell back into step, and paragraphs set again with the same breaks
// in a column of the same x and width. Those lines differ from the earlier
// ones only in their text offsets, paragraph indices, baselines, column and
// keep marks. They are kept as segments that point into the buffer of the
// composition that set them, with what to apply, and are made into lines on
// first read (once, whichever thread reads), so that a key typed on page 1
// of a book neither copies nor holds twice the lines of the pages after it.
// A segment always points into a buffer of lines set by a composer, never
// into another list's segments: no chain of compositions is kept alive,
// only the buffers whose lines are still in use.
//
// Reading elements (`[]`, iteration, `vec()`) gives the lines as they stand
// here. `peek` gives a line as kept with what applies to it, for readers
// that need only geometry, offsets or indices.

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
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
  using Buffer = std::shared_ptr<const std::vector<Line>>;

  // A line as kept and what it is here, without making it.
  struct Peek {
    const Line* kept = nullptr;  // geometry and glyphs (glyph text offsets less `bytes`)
    std::uint64_t bytes = 0;     // added to every text offset (wraps as unsigned sums do)
    std::uint64_t paragraphs = 0;
    double baseline = 0;
    std::uint32_t column = 0;
    bool keepViolation = false;
    std::uint64_t textStart() const { return kept->textStart + bytes; }
    std::uint64_t textEnd() const { return kept->textEnd + bytes; }
    std::uint64_t paragraphIndex() const { return kept->paragraphIndex + paragraphs; }
    const Line* operator->() const { return kept; }
  };

  // What a taken-over range of lines gets here.
  struct Shift {
    std::uint64_t bytes = 0;
    std::uint64_t paragraphs = 0;
    const double* baselines = nullptr;  // one per line; none: as they were
    std::int64_t column = -1;           // -1: as they were
    bool clearKeepMarks = false;
  };

  ComposedLineList() = default;
  ComposedLineList(std::vector<Line> v) : own_(std::move(v)) {}
  ComposedLineList(std::initializer_list<Line> lines) : own_(std::vector<Line>(lines)) {}

  // The lines of `from` with their text offsets moved by `bytes` and their
  // paragraph indices by `paragraphs` (both wrap as unsigned sums do).
  static ComposedLineList shifted(const ComposedLineList& from, std::uint64_t bytes,
                                  std::uint64_t paragraphs) {
    if ((bytes == 0 && paragraphs == 0) || from.empty()) return from;
    ComposedLineList out;
    out.append_from(from, 0, from.size(), {bytes, paragraphs});
    return out;
  }

  size_type size() const { return pending_ ? pending_->size : own_.size(); }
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

  // Line `i` as kept, with what applies to it here; nothing is made.
  Peek peek(size_type i) const {
    if (!pending_) {
      const Line& l = own_[i];
      return {&l, 0, 0, l.baseline, l.column, l.keepViolation};
    }
    const Pending& p = *pending_;
    const Segment& s = p.segment_of(i);
    const Line& l = source_of(s)[s.begin + (i - s.at)];
    return {&l,
            s.bytes,
            s.paragraphs,
            s.baselines == kAsKept ? l.baseline : p.baselines[s.baselines + (i - s.at)],
            s.column < 0 ? l.column : static_cast<std::uint32_t>(s.column),
            !s.clearKeepMarks && l.keepViolation};
  }
  // Each range of lines kept in one buffer, in order: fn(buffer, first, count).
  void for_each_source(const std::function<void(const Buffer&, size_type, size_type)>& fn) const {
    if (!pending_) {
      if (!own_.empty()) fn(own_.buffer(), 0, own_.size());
      return;
    }
    for (const Segment& s : pending_->segments) fn(s.source ? s.source : own_.buffer(), s.begin, s.count);
  }
  // The lines of the buffers this list points into besides its own lines:
  // what it keeps alive of earlier compositions.
  size_type foreign_lines() const {
    if (!pending_) return 0;
    const std::vector<Segment>& segments = pending_->segments;
    size_type n = 0;
    for (auto s = segments.begin(); s != segments.end(); ++s)
      if (s->source &&
          std::none_of(segments.begin(), s, [&](const Segment& t) { return t.source == s->source; }))
        n += s->source->size();
    return n;
  }

  // Moves the lines of the ranges `pick` chooses (by their buffer; none:
  // this list's own lines) into buffers of one paragraph each, so that a
  // later composition taking over some of them keeps alive only those,
  // not the whole frame they were set in. Shifts stay as they were.
  void split_by_paragraph(const std::function<bool(const Buffer*)>& pick) {
    if (!pending_) return;
    const auto picked = [&](const Segment& s) { return pick(s.source ? &s.source : nullptr); };
    if (std::none_of(pending_->segments.begin(), pending_->segments.end(), picked)) return;
    Pending& p = editable();
    std::vector<Segment> out;
    out.reserve(p.segments.size());
    bool own_used = false;
    for (Segment& s : p.segments) {
      if (!picked(s)) {
        own_used = own_used || !s.source;
        out.push_back(std::move(s));
        continue;
      }
      // Own lines are moved out (cloned first when another list shares them).
      std::vector<Line>* own = s.source ? nullptr : &own_.mut();
      const std::vector<Line>& from = s.source ? *s.source : *own;
      for (size_type k = 0; k < s.count;) {
        const auto paragraph = from[s.begin + k].paragraphIndex;
        size_type e = k + 1;
        while (e < s.count && from[s.begin + e].paragraphIndex == paragraph) ++e;
        auto buffer = std::make_shared<std::vector<Line>>();
        buffer->reserve(e - k);
        for (size_type j = k; j < e; ++j) {
          if (own)
            buffer->push_back(std::move((*own)[s.begin + j]));
          else
            buffer->push_back(from[s.begin + j]);
        }
        Segment t = s;
        t.source = std::move(buffer);
        t.begin = 0;
        t.count = e - k;
        t.at = s.at + k;
        if (t.baselines != kAsKept) t.baselines += k;
        out.push_back(std::move(t));
        k = e;
      }
    }
    p.segments = std::move(out);
    if (!own_used) own_.clear();
  }

  // Appends lines [first, first + count) of `from`, shared, with `shift`
  // applied on top of what applies to them in `from`.
  void append_from(const ComposedLineList& from, size_type first, size_type count, const Shift& shift) {
    if (count == 0) return;
    Pending& p = editable();
    const size_type at0 = p.size;
    p.size += count;
    size_type given = kAsKept;  // where the given baselines went
    if (shift.baselines) {
      given = p.baselines.size();
      p.baselines.insert(p.baselines.end(), shift.baselines, shift.baselines + count);
    }
    const auto add = [&](const Buffer& source, size_type begin, size_type n, std::uint64_t bytes,
                         std::uint64_t paragraphs, std::int64_t column, bool clear, size_type at,
                         const double* baselines) {
      size_type b = kAsKept;
      if (given != kAsKept) {
        b = given + (at - at0);
      } else if (baselines) {
        b = p.baselines.size();
        p.baselines.insert(p.baselines.end(), baselines, baselines + n);
      }
      p.push(Segment{source, begin, n, at, bytes + shift.bytes, paragraphs + shift.paragraphs,
                     shift.column >= 0 ? shift.column : column, clear || shift.clearKeepMarks, b});
    };
    if (!from.pending_) {
      add(from.own_.buffer(), first, count, 0, 0, -1, false, at0, nullptr);
      return;
    }
    const size_type last = first + count;
    const Pending& fp = *from.pending_;
    for (const Segment& s : fp.segments) {
      const size_type a = std::max(first, s.at), b = std::min(last, s.at + s.count);
      if (a >= b) continue;
      add(s.source ? s.source : from.own_.buffer(), s.begin + (a - s.at), b - a, s.bytes, s.paragraphs,
          s.column, s.clearKeepMarks, at0 + (a - first),
          s.baselines == kAsKept ? nullptr : fp.baselines.data() + s.baselines + (a - s.at));
    }
  }

  // Changing: a list of segments is made into lines first, but for adding
  // lines and cutting it short.
  std::vector<Line>& mut() { return settled().mut(); }
  void push_back(const Line& v) { push_back(Line(v)); }
  void push_back(Line&& v) {
    if (!pending_) {
      own_.push_back(std::move(v));
      return;
    }
    Pending& p = editable();
    own_.push_back(std::move(v));
    p.push(Segment{nullptr, own_.size() - 1, 1, p.size++, 0, 0, -1, false, kAsKept});
  }
  template <class... A>
  Line& emplace_back(A&&... a) {
    return settled().emplace_back(std::forward<A>(a)...);
  }
  void pop_back() { resize(size() - 1); }
  void resize(size_type n) {
    if (n == size()) return;
    if (!pending_ || n > size()) {
      settled().resize(n);
      return;
    }
    if (n == 0) {
      clear();
      return;
    }
    Pending& p = editable();
    p.size = n;
    while (!p.segments.empty() && p.segments.back().at >= n) p.segments.pop_back();
    Segment& s = p.segments.back();
    s.count = std::min(s.count, n - s.at);
  }
  void reserve(size_type n) {
    if (!pending_) own_.reserve(n);
  }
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
    if (a.pending_ && a.pending_ == b.pending_ && a.own_.shares_with(b.own_)) return true;
    return a.lines() == b.lines();
  }

 private:
  static constexpr size_type kAsKept = SIZE_MAX;  // a segment's baselines: those of its lines
  struct Segment {
    Buffer source;  // none: this list's own lines
    size_type begin = 0;
    size_type count = 0;
    size_type at = 0;  // index of its first line in the list
    std::uint64_t bytes = 0, paragraphs = 0;
    std::int64_t column = -1;
    bool clearKeepMarks = false;
    size_type baselines = kAsKept;  // of its first line in Pending::baselines
  };
  struct Pending {
    std::vector<Segment> segments;
    std::vector<double> baselines;  // of the segments whose lines stand elsewhere
    size_type size = 0;             // lines
    std::once_flag once;
    std::atomic<bool> ready{false};
    CowVector<Line> done;

    const Segment& segment_of(size_type i) const {
      const auto it = std::upper_bound(segments.begin(), segments.end(), i,
                                       [](size_type v, const Segment& s) { return v < s.at; });
      return *(it - 1);
    }
    void push(Segment s) {
      if (!segments.empty()) {
        Segment& b = segments.back();
        if (b.source == s.source && b.begin + b.count == s.begin && b.at + b.count == s.at &&
            b.bytes == s.bytes && b.paragraphs == s.paragraphs && b.column == s.column &&
            b.clearKeepMarks == s.clearKeepMarks &&
            (b.baselines == kAsKept ? s.baselines == kAsKept
                                    : s.baselines != kAsKept && b.baselines + b.count == s.baselines)) {
          b.count += s.count;
          return;
        }
      }
      segments.push_back(std::move(s));
    }
  };

  const std::vector<Line>& source_of(const Segment& s) const { return s.source ? *s.source : own_.vec(); }

  // The segments, to change: made when the list had none (its own lines
  // becoming the first), copied when shared or already read.
  Pending& editable() {
    if (!pending_) {
      auto p = std::make_shared<Pending>();
      p->size = own_.size();
      if (p->size > 0) p->segments.push_back(Segment{nullptr, 0, p->size, 0, 0, 0, -1, false, kAsKept});
      pending_ = std::move(p);
    } else if (pending_.use_count() > 1 || pending_->ready.load(std::memory_order_acquire)) {
      auto p = std::make_shared<Pending>();
      p->segments = pending_->segments;
      p->baselines = pending_->baselines;
      p->size = pending_->size;
      pending_ = std::move(p);
    }
    return *pending_;
  }

  const CowVector<Line>& lines() const {
    if (!pending_) return own_;
    Pending& p = *pending_;
    if (p.ready.load(std::memory_order_acquire)) return p.done;
    std::call_once(p.once, [this, &p] {
      std::vector<Line> made;
      made.reserve(p.size);
      for (const Segment& s : p.segments) {
        const std::vector<Line>& from = source_of(s);
        for (size_type k = 0; k < s.count; ++k) {
          Line& line = made.emplace_back(from[s.begin + k]);
          if (s.bytes != 0) {
            line.textStart += s.bytes;
            line.textEnd += s.bytes;
            for (auto& g : line.clusters) g.textStart += s.bytes;
          }
          line.paragraphIndex += s.paragraphs;
          if (s.baselines != kAsKept) line.baseline = p.baselines[s.baselines + k];
          if (s.column >= 0) line.column = static_cast<std::uint32_t>(s.column);
          if (s.clearKeepMarks) line.keepViolation = false;
        }
      }
      p.done = CowVector<Line>(std::move(made));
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
