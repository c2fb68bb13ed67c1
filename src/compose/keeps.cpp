#include "compose/keeps.h"

#include <algorithm>
#include <optional>

namespace pm {

namespace {

// A keepFirst or keepLast of 0 counts as 1.
std::uint64_t at_least_one(std::uint64_t v) { return std::max<std::uint64_t>(v, 1); }

struct Walker {
  const KeepSituation& s;

  bool started_here(std::uint64_t q) const {
    if (q == s.paragraph) return s.startFrame == s.frame && s.startColumn == s.column;
    const KeepRecord& r = (*s.records)[q];
    return r.startFrame == s.frame && r.startColumn == s.column;
  }
  bool ended_here(std::uint64_t q) const {
    const KeepRecord& r = (*s.records)[q];
    return r.endFrame == s.frame && r.endColumn == s.column;
  }
  bool started_at_top(std::uint64_t q) const {
    return q == s.paragraph ? s.startedAtTop : (*s.records)[q].startsAtTop;
  }
  bool forced(std::uint64_t q) const { return q < s.forcedBreaks->size() && (*s.forcedBreaks)[q].set; }
  bool flagged(std::uint64_t q) const { return q < s.startInNextColumn->size() && (*s.startInNextColumn)[q]; }

  // The first paragraph of the keep-with-next chain that ends with c in the
  // current column.
  std::uint64_t chain_start(std::uint64_t c) const {
    std::uint64_t q = c;
    while (q > 0 && started_here(q) && (*s.records)[q - 1].keepWithNext > 0 && ended_here(q - 1)) --q;
    return q;
  }

  // Moving q to the next column, unless that was tried already or q stands
  // at the top of this column, where moving it would change nothing.
  std::optional<KeepDecision> move(std::uint64_t q) const {
    if (flagged(q)) return std::nullopt;
    if (started_here(q) && started_at_top(q)) return std::nullopt;
    return KeepStartInNextColumn{q};
  }
};

}  // namespace

KeepOptions keep_options(const ParaProps& props) {
  return {props.keepWithNext, props.keepLinesTogether, props.keepAllLines, props.keepFirst, props.keepLast};
}

KeepDecision keep_decision(const KeepSituation& s) {
  const Walker w{s};
  const std::uint64_t p = s.paragraph;
  const std::uint64_t L = s.placed, Lprev = s.placedBefore, R = s.remaining;

  // 1. Keep with the previous paragraph.
  if (p > 0 && Lprev == 0 && s.records && p - 1 < s.records->size()) {
    const KeepRecord& prev = (*s.records)[p - 1];
    const std::uint64_t K = prev.keepWithNext;
    if (K > 0 && w.ended_here(p - 1) && L < std::min<std::uint64_t>(L + R, K)) {
      const std::uint64_t q = w.chain_start(p - 1);
      if (q == p - 1 && prev.linesInLastColumn >= 2 && !w.forced(p - 1)) {
        if (!prev.keepLinesTogether) return KeepForceBreak{p - 1, prev.lines - 1};
        if (!prev.keepAllLines) {
          const std::uint64_t k = at_least_one(prev.keepLast);
          const std::uint64_t left = prev.linesInLastColumn > k ? prev.linesInLastColumn - k : 0;
          const std::uint64_t need = w.started_here(p - 1) ? at_least_one(prev.keepFirst) : 1;
          if (left >= need) return KeepForceBreak{p - 1, prev.lines - k};
        }
      }
      if (auto moved = w.move(q)) return *moved;
    }
  }

  // 2. Keep lines together.
  if (s.options.keepLinesTogether && L != Lprev) {
    if (s.options.keepAllLines) {
      if (Lprev > 0) return KeepNextColumn{};
      if (auto moved = w.move(w.chain_start(p))) return *moved;
    } else {
      const std::int64_t D = static_cast<std::int64_t>(L - Lprev);
      const std::int64_t first = static_cast<std::int64_t>(at_least_one(s.options.keepFirst));
      const std::int64_t last = static_cast<std::int64_t>(at_least_one(s.options.keepLast));
      const std::int64_t b = last - static_cast<std::int64_t>(R);
      const auto force_p = [&] {
        return KeepForceBreak{p, static_cast<std::uint64_t>(static_cast<std::int64_t>(L) - b)};
      };
      if (Lprev > 0) {
        if (static_cast<std::int64_t>(R) >= last || b >= D || w.forced(p)) return KeepNextColumn{};
        return force_p();
      }
      if (D >= first) {
        if (static_cast<std::int64_t>(R) >= last) return KeepNextColumn{};
        if (D >= first + b && !w.forced(p)) return force_p();
      }
      if (auto moved = w.move(w.chain_start(p))) return *moved;
    }
  }

  // 3.
  return KeepNextColumn{};
}

void mark_keep_violations(std::vector<ComposedFrame>& frames,
                          const std::function<KeepOptions(std::uint64_t paragraph)>& options,
                          std::size_t settled_from) {
  settled_from = std::min(settled_from, frames.size());
  const bool settled = settled_from < frames.size();
  // Where each paragraph's lines went: its pieces (runs of lines in one
  // column of one frame), of which the checks read the first and the last.
  struct Piece {
    std::size_t frame = 0;
    std::uint32_t column = 0;
    std::uint64_t lines = 0;
  };
  struct Pieces {
    std::uint64_t count = 0;
    Piece first, last;
  };
  // Lines peeked: reading them whole would make the lines a resumed
  // composition took over.
  const auto paragraph_of = [](const ComposedLines& lines, std::size_t i) {
    return lines.peek(i).paragraphIndex();
  };
  // The paragraphs checked: those with a line before the settled frames.
  // The others lie wholly in them, as do the paragraphs after them, so
  // their marks stand.
  std::uint64_t checked = 0;
  for (std::size_t f = 0; f < settled_from; ++f)
    for (std::size_t i = 0; i < frames[f].lines.size(); ++i)
      checked = std::max(checked, paragraph_of(frames[f].lines, i) + 1);
  // And the first paragraph after them, for keep with next.
  std::vector<Pieces> pieces(checked + (settled ? 1 : 0));
  for (std::size_t f = 0; f < frames.size(); ++f) {
    bool past = false;
    for (std::size_t i = 0; i < frames[f].lines.size(); ++i) {
      const auto line = frames[f].lines.peek(i);
      const std::uint64_t para = line.paragraphIndex();
      if (para >= pieces.size()) {
        past = f >= settled_from;
        if (past) break;
        continue;
      }
      Pieces& p = pieces[para];
      if (p.count > 0 && p.last.frame == f && p.last.column == line.column) {
        ++p.last.lines;
      } else {
        p.last = {f, line.column, 1};
        ++p.count;
      }
      if (p.count == 1) p.first = p.last;
    }
    if (past) break;
  }

  std::vector<bool> violating(checked, false);
  for (std::uint64_t para = 0; para < checked; ++para) {
    const Pieces& p = pieces[para];
    if (p.count == 0) continue;
    const KeepOptions o = options(para);
    bool bad = false;
    if (o.keepLinesTogether && p.count >= 2 &&
        (o.keepAllLines || p.first.lines < at_least_one(o.keepFirst) ||
         p.last.lines < at_least_one(o.keepLast))) {
      bad = true;
    } else if (o.keepWithNext > 0 && para + 1 < pieces.size() && pieces[para + 1].count > 0) {
      const Piece& here = p.last;
      const Piece& there = pieces[para + 1].first;
      bad = there.frame != here.frame || there.column != here.column ||
            (there.lines < o.keepWithNext && pieces[para + 1].count > 1);
    }
    violating[para] = bad;
  }
  // Lines are shared with earlier compositions: write only where a mark
  // changes, so untouched frames stay shared.
  for (std::size_t f = 0; f < frames.size(); ++f) {
    ComposedLines& lines = frames[f].lines;
    if (f >= settled_from && (lines.empty() || paragraph_of(lines, 0) >= checked)) break;
    bool differs = false;
    for (std::size_t i = 0; i < lines.size() && !differs; ++i) {
      const std::uint64_t para = paragraph_of(lines, i);
      if (para < checked) differs = lines.peek(i).keepViolation != violating[para];
    }
    if (!differs) continue;
    for (ComposedLine& line : lines.mut())
      if (line.paragraphIndex < checked) line.keepViolation = violating[line.paragraphIndex];
  }
}

}  // namespace pm
