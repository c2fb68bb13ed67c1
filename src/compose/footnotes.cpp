#include "compose/footnotes.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>

#include "compose/flow_state.h"
#include "compose/support.h"
#include "doc/document.h"
#include "doc/edit/note_ops.h"
#include "doc/frame.h"
#include "doc/story.h"
#include "doc/story_marks.h"

namespace pm {

namespace {

// The key under which numbering restarts for a paragraph on `page`; none
// when the page is unknown or numbering never restarts.
std::optional<std::uint64_t> restart_key(const Document& doc, std::optional<std::uint64_t> page) {
  if (!page) return std::nullopt;
  switch (doc.footnoteOptions.restart) {
    case NoteRestart::Never:
      return std::nullopt;
    case NoteRestart::Page:
      return *page;
    case NoteRestart::Spread: {
      std::uint64_t pages = 0;
      for (std::size_t i = 0; i < doc.spreads.size(); ++i) {
        pages += doc.spreads[i] ? doc.spreads[i]->pages.size() : 0;
        if (pages > *page) return i;
      }
      return std::nullopt;
    }
    case NoteRestart::Section: {
      std::uint64_t start = 0;
      for (const Section& s : doc.sections)
        if (s.start <= *page) start = std::max<std::uint64_t>(start, s.start);
      return start;
    }
  }
  return std::nullopt;
}

const Story& note_story(const FootnoteState& state, std::uint64_t note) {
  static const Story empty;
  return note < state.notes.size() && state.notes[note] ? state.notes[note]->text : empty;
}

std::uint32_t note_number(const FootnoteState& state, std::uint64_t note) {
  return note < state.numbers.size() ? state.numbers[note] : 0;
}

}  // namespace

std::size_t NoteCacheKeyHash::operator()(const NoteCacheKey& k) const noexcept {
  std::size_t h = std::hash<std::string>{}(k.lead);
  for (const std::uint64_t v : {k.noteIndex, k.widthBits})
    h ^= std::hash<std::uint64_t>{}(v) + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
  return h;
}

FootnoteCheckpoint footnote_checkpoint(const FootnoteState& state) {
  return {state.keyKnown, state.key, state.next, state.pending.size()};
}

void restore_footnote_checkpoint(FootnoteState& state, const FootnoteCheckpoint& checkpoint) {
  state.keyKnown = checkpoint.keyKnown;
  state.key = checkpoint.key;
  state.next = checkpoint.next;
  if (state.pending.size() > checkpoint.pending) state.pending.resize(checkpoint.pending);
}

FootnoteState start_footnote_state(const Document& doc, const Story& story) {
  FootnoteState state;
  if (story.notes.empty()) return state;
  std::vector<std::uint64_t> offsets = marker_offsets(story.text, kMarkFootnote);
  // References and notes that do not pair up are left alone altogether.
  if (offsets.empty() || offsets.size() != story.notes.size()) return state;
  const std::uint32_t first = first_footnote_number(doc, story.id);
  state.offsets = std::move(offsets);
  state.numbers.assign(state.offsets.size(), first);
  state.next = first;
  state.notes = story.notes;
  return state;
}

void number_footnote_references(FootnoteState& state, const Document& doc, std::uint64_t start,
                                std::uint64_t end, std::optional<std::uint64_t> page,
                                StoryShapeContext& context) {
  if (!footnotes_active(state)) return;
  const FootnoteOptions& o = doc.footnoteOptions;
  const std::optional<std::uint64_t> key = restart_key(doc, page);
  const auto lo = std::lower_bound(state.offsets.begin(), state.offsets.end(), start);
  const auto hi = std::lower_bound(lo, state.offsets.end(), end);
  for (auto it = lo; it != hi; ++it) {
    if (o.restart != NoteRestart::Never) {
      if (key) {
        if (!state.keyKnown || state.key != *key) {
          state.keyKnown = true;
          state.key = *key;
          state.next = o.startAt;
        }
      } else if (state.keyKnown) {
        state.keyKnown = false;
        state.next = o.startAt;
      }
    }
    const std::uint32_t number = state.next;
    state.next = number == UINT32_MAX ? number : number + 1;
    state.numbers[std::size_t(it - state.offsets.begin())] = number;
    context.noteNumbers[*it] = format_note_number(o, number, false);
  }
  context.footnoteReferencePosition = std::uint8_t(o.refPosition);
  if (o.refCharStyle == "[None]")
    context.footnoteReferenceStyle.reset();
  else
    context.footnoteReferenceStyle = o.refCharStyle;
}

std::vector<std::uint64_t> footnotes_in_line(const FootnoteState& state,
                                             std::span<const ShapedCluster> line) {
  std::vector<std::uint64_t> out;
  if (!footnotes_active(state)) return out;
  for (const ShapedCluster& c : line) {
    if (c.ch != kMarkFootnote || c.textLength == 0) continue;
    const auto it = std::lower_bound(state.offsets.begin(), state.offsets.end(), c.textOffset);
    if (it == state.offsets.end() || *it != c.textOffset) continue;
    const auto note = std::uint64_t(it - state.offsets.begin());
    if (std::find(out.begin(), out.end(), note) == out.end()) out.push_back(note);
  }
  return out;
}

ComposedNote compose_footnote(FootnoteState& state, const Document& doc, std::uint64_t note, double width,
                              const FrameSlot* slot, const ComposeOptions& options,
                              FontCatalogue& catalogue) {
  const FootnoteOptions& o = doc.footnoteOptions;
  NoteCacheKey key{format_note_number(o, note_number(state, note), true) + o.separator, note,
                   std::bit_cast<std::uint64_t>(width)};
  if (const auto hit = state.cache.find(key); hit != state.cache.end()) return hit->second;

  // One tall frame as wide as the column, on the referencing page, so that
  // page numbers and variables inside the note read as they do there.
  FrameSlot frame;
  frame.options = text_frame_options_default();
  frame.options.firstBaseline = o.firstBaseline;
  frame.options.firstBaselineMin = o.firstBaselineMin;
  frame.contentRect = {0, 0, std::max(width, 1.0), 1000000};
  if (slot) {
    frame.pageKey = slot->pageKey;
    frame.pageLabel = slot->pageLabel;
    frame.leftHandPage = slot->leftHandPage;
  }
  ComposeOptions note_options = options;
  note_options.leadText = key.lead;

  ComposedStory composed;
  state.compose(composed, doc, note_story(state, note), {frame}, note_options, catalogue);
  double height = 0;
  if (!composed.frames.empty() && !composed.frames[0].lines.empty()) {
    const ComposedLine& last = composed.frames[0].lines.back();
    height = last.baseline + last.descent;
  }
  ComposedNote result{share(std::move(composed)), height};
  state.cache.emplace(std::move(key), result);
  return result;
}

double footnote_room(FootnoteState& state, const Document& doc, std::uint64_t frame, std::uint64_t column,
                     std::span<const std::uint64_t> line_notes, double width, const FrameSlot* slot,
                     const ComposeOptions& options, FontCatalogue& catalogue) {
  double total = 0;
  std::size_t count = 0;
  for (const PendingFootnote& p : state.pending) {
    if (p.frame != frame || p.column != column) continue;
    total += p.height;
    ++count;
  }
  // The line's own notes count in an empty column too: a note that does not
  // fit there would be stacked up over the column's top, off the frame. Its
  // line goes on to the next column, and the story oversets where none
  // takes it.
  for (const std::uint64_t note : line_notes) {
    total += compose_footnote(state, doc, note, width, slot, options, catalogue).height;
    ++count;
  }
  if (count == 0) return 0;
  const FootnoteOptions& o = doc.footnoteOptions;
  return total + double(count - 1) * o.spaceBetween + o.spaceBefore;
}

void accept_line_footnotes(FootnoteState& state, const Document& doc, std::uint64_t frame,
                           std::uint64_t column, std::span<const std::uint64_t> line_notes, double width,
                           const FrameSlot* slot, const ComposeOptions& options, FontCatalogue& catalogue) {
  for (const std::uint64_t note : line_notes) {
    const bool pending = std::any_of(state.pending.begin(), state.pending.end(),
                                     [&](const PendingFootnote& p) { return p.noteIndex == note; });
    if (pending) continue;
    const ComposedNote composed = compose_footnote(state, doc, note, width, slot, options, catalogue);
    state.pending.push_back({composed.composed, note, frame, column, composed.height});
  }
}

void place_footnotes(const FootnoteState& state, const Document& doc, std::size_t slot_count,
                     const std::vector<std::vector<Rect>>& columns, ComposedStory& out) {
  if (state.pending.empty()) return;
  const FootnoteOptions& o = doc.footnoteOptions;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> where;
  for (const PendingFootnote& p : state.pending) where.emplace_back(p.frame, p.column);
  std::sort(where.begin(), where.end());
  where.erase(std::unique(where.begin(), where.end()), where.end());

  for (const auto& [f, c] : where) {
    if (f >= slot_count || f >= columns.size() || f >= out.frames.size() || c >= columns[f].size()) continue;
    const Rect& col = columns[f][c];
    ComposedFrame& frame = out.frames[f];
    double total = 0;
    std::size_t n = 0;
    for (const PendingFootnote& p : state.pending) {
      if (p.frame != f || p.column != c) continue;
      total += p.height;
      ++n;
    }
    double top = col.y1 - (double(n - 1) * o.spaceBetween + total);

    const NoteRule& rule = o.rule;
    if (rule.on && rule.weight > 0) {
      const double x0 = col.x0 + rule.leftIndent;
      const double x1 = std::isnan(col.x1) ? x0 + rule.width : std::min(x0 + rule.width, col.x1);
      const double y1 = top + rule.offset;
      frame.decorations.push_back({rule.color, x0, y1 - rule.weight, x1, y1, rule.tint});
    }

    for (const PendingFootnote& p : state.pending) {
      if (p.frame != f || p.column != c) continue;
      PlacedFootnote placed;
      placed.numberText = format_note_number(o, note_number(state, p.noteIndex), true);
      placed.composition = p.composed;
      placed.text = share(std::string(note_story(state, p.noteIndex).text));
      placed.noteId =
          p.noteIndex < state.notes.size() && state.notes[p.noteIndex] ? state.notes[p.noteIndex]->id : 0;
      placed.noteIndex = p.noteIndex;
      placed.originX = col.x0;
      placed.originY = top;
      placed.x0 = col.x0;
      placed.y0 = top;
      placed.x1 = col.x1;
      placed.y1 = top + p.height;
      placed.column = std::uint32_t(c);
      frame.footnotes.push_back(std::move(placed));
      top += p.height + o.spaceBetween;
    }
  }
}

std::optional<CaretPosition> footnote_caret_position(const ComposedStory& story, Id note_id,
                                                     std::uint64_t offset) {
  for (std::size_t f = 0; f < story.frames.size(); ++f) {
    for (const PlacedFootnote& note : story.frames[f].footnotes) {
      if (note.noteId != note_id) continue;
      const std::optional<CaretPosition> caret =
          note.composition ? caret_position(*note.composition, offset) : std::nullopt;
      if (!caret) return CaretPosition{f, note.originX, note.originY + 10, 9, 3};
      return CaretPosition{f, note.originX + caret->x, note.originY + caret->baseline, caret->ascent,
                           caret->descent};
    }
  }
  return std::nullopt;
}

std::optional<NoteHit> footnote_offset_at_point(const ComposedStory& story, std::uint64_t frame, double x,
                                                double y) {
  if (frame >= story.frames.size()) return std::nullopt;
  for (const PlacedFootnote& note : story.frames[frame].footnotes) {
    if (!(note.x0 <= x && x < note.x1 && note.y0 <= y && y < note.y1)) continue;
    const std::optional<std::uint64_t> offset =
        note.composition ? text_offset_at_point(*note.composition, 0, x - note.originX, y - note.originY)
                         : std::nullopt;
    return NoteHit{note.noteId, offset.value_or(0)};
  }
  return std::nullopt;
}

}  // namespace pm
