#include "compose/composer.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <unordered_map>
#include <variant>
#include <vector>

#include "base/common_ends.h"
#include "compose/decorations.h"
#include "compose/finish.h"
#include "compose/footnotes.h"
#include "compose/keeps.h"
#include "compose/line_metrics.h"
#include "compose/lines.h"
#include "compose/lookahead.h"
#include "compose/marker_text.h"
#include "compose/prepare.h"
#include "compose/ruby.h"
#include "compose/support.h"
#include "compose/tables.h"
#include "compose/wrap_spans.h"
#include "doc/document.h"
#include "doc/edit/style_ops.h"
#include "doc/text/resolve.h"
#include "doc/text/story_ops.h"
#include "fonts/catalogue.h"
#include "fonts/folder_fonts.h"

namespace pm {

namespace {

constexpr std::size_t kMaxWrapSlots = 2000;
// Paragraphs composed before helpers prepare the rest ahead: an edit that
// converges within them starts no threads.
constexpr std::uint64_t kSerialParagraphs = 4;
constexpr int kMaxWrapSteps = 4001;

// How tables and footnotes compose their cell texts and notes.
void compose_nested(ComposedStory& out, const Document& doc, const Story& story,
                    const std::vector<FrameSlot>& slots, const ComposeOptions& options,
                    FontCatalogue& catalogue) {
  compose_story_into_frames(out, doc, story, slots, options, catalogue);
}

// How the placement of one paragraph ended.
struct Placed {};
struct Overset {};
struct Rollback {
  std::uint64_t to = 0;
};
using PlaceOutcome = std::variant<Placed, Overset, Rollback>;

// Markers of that kind before byte `end`.
std::uint64_t count_marker(std::string_view text, std::uint64_t end, char32_t marker) {
  return marker_offsets(text.substr(0, std::min<std::uint64_t>(end, text.size())), marker).size();
}

const ParaFormat& paragraph_format(const Story& story, std::uint64_t p) {
  static const ParaFormat fallback;
  if (story.paras.empty()) return fallback;
  return story.paras[std::min<std::size_t>(p, story.paras.size() - 1)];
}

// Lines taken over point into the buffers of the compositions that set
// them. A buffer lives while any of its lines is still taken over, so a
// composition that took lines over gives the lines it set itself a buffer
// per paragraph: after every key that moves the pages, the paragraphs
// across a column's end are set again, and a buffer of a whole frame would
// be kept for the rest. A fresh composition keeps a buffer per frame (its
// readers get the lines without a copy). Of those, the ones this
// composition no longer uses whole are let go, the lines still in use
// moved into buffers of their paragraph: those it uses less than half of
// at once, the others the sparsest first, up to `budget` lines a
// composition, so that a key does not copy most of the book while the
// composition before it is still held.
void seal_buffers(std::vector<ComposedFrame>& frames, bool took_over, std::size_t budget) {
  struct Use {
    std::size_t used = 0, size = 0;
    bool release = false;
  };
  std::unordered_map<const void*, Use> uses;
  if (took_over) {
    for (const ComposedFrame& f : frames)
      f.lines.for_each_source([&](const ComposedLines::Buffer& b, std::size_t, std::size_t n) {
        Use& u = uses[b.get()];
        u.used += n;
        u.size = b->size();
      });
    std::vector<Use*> partly;
    for (auto& [buffer, u] : uses) {
      if (2 * u.used < u.size)
        u.release = true;
      else if (u.used < u.size)
        partly.push_back(&u);
    }
    std::sort(partly.begin(), partly.end(),
              [](const Use* a, const Use* b) { return a->used * b->size < b->used * a->size; });
    // The sparsest one even over the budget: a short story gets there too.
    for (std::size_t k = 0; budget > 0 && k < partly.size(); ++k) {
      Use* u = partly[k];
      if (k > 0 && u->used > budget) continue;
      budget -= std::min(budget, u->used);
      u->release = true;
    }
  }
  for (ComposedFrame& f : frames)
    f.lines.split_by_paragraph([&](const ComposedLines::Buffer* b) {
      if (!b) return true;
      const auto it = uses.find(b->get());
      return it != uses.end() && it->second.release;
    });
}

class StoryComposer {
 public:
  StoryComposer(ComposedStory& out, const Document& doc, const Story& story,
                const std::vector<FrameSlot>& slots, const ComposeOptions& options, FontCatalogue& catalogue)
      : out_(out),
        doc_(doc),
        story_(story),
        slots_(slots),
        options_(options),
        fonts_(font_set_for_id(catalogue, doc.font_set_id)),
        catalogue_(catalogue),
        marker_texts_(doc, story, options) {}

  void run(const ComposeResume* resume);
  std::uint64_t rollbacks() const { return rollbacks_; }
  void take_trail(ComposeTrail& trail);

 private:
  // --- flow ---------------------------------------------------------------------
  bool in_chain() const { return flow_.frame < slots_.size(); }
  std::size_t column_count(std::uint64_t frame) const {
    return frame < columns_.size() ? std::max<std::size_t>(columns_[frame].size(), 1) : 1;
  }
  void advance_column() {
    ++flow_.column;
    if (in_chain() && flow_.column >= column_count(flow_.frame)) {
      ++flow_.frame;
      flow_.column = 0;
    }
  }
  void next_frame() {
    ++flow_.frame;
    flow_.column = 0;
  }
  void clear_column_state() {
    flow_.hasContent = false;
    flow_.pendingSpace = 0;
  }
  Rect column_rect(std::uint64_t frame, std::uint64_t column) const {
    const auto& cols = columns_[frame];
    if (cols.empty()) return slots_[frame].contentRect;
    return cols[std::min<std::size_t>(column, cols.size() - 1)];
  }
  const FrameSlot* current_slot() const {
    if (slots_.empty()) return nullptr;
    return &slots_[std::min<std::size_t>(flow_.frame, slots_.size() - 1)];
  }
  FlowPosition flow_position(double column_top) const {
    return {flow_.hasContent, flow_.lastBaseline, flow_.lastAdjust, flow_.pendingSpace, column_top};
  }
  // The current column, widened for a paragraph that spans columns.
  Rect paragraph_column(const ParaProps& para) const;

  // --- steps --------------------------------------------------------------------
  void setup();
  void reset();
  // Returns false when it gave up resuming.
  bool paragraph_loop();
  void push_checkpoint(std::uint64_t p);
  void rollback(std::uint64_t q);
  // `known`: the paragraph's breaks from an earlier composition, used
  // when it starts a pass in a column of their x and width.
  PlaceOutcome place_paragraph(std::uint64_t p, const ResolvedPara& resolved, const PreparedParagraph& prep,
                               ByteRange range, const AheadParagraph* ahead,
                               const Shared<ParagraphBreaks>* known);
  // Places paragraph p with the earlier composition's lines of it, when
  // they are its lines here too and all fit the column; false otherwise,
  // with nothing changed.
  bool take_placed_lines(std::uint64_t p, const ParaProps& para, ByteRange range);
  // A line of the earlier composition: its list, index and frame.
  struct OldLine {
    const ComposedLines* list = nullptr;
    std::size_t index = 0;
    std::size_t frame = 0;
  };
  // Fills old_lines_ for paragraph p (empty when there are none to take).
  void collect_old_lines(std::uint64_t p);
  // The one of them that is line `line` here, if any.
  const OldLine* old_line_like(std::uint64_t text_start, std::uint64_t text_end, const ComposedLine& line,
                               const FrameSlot& slot) const;
  // Whether paragraph p's lines, just placed, may be taken over later.
  bool lines_reusable(std::uint64_t p, const ParaProps& para, ByteRange range) const;
  // Whether paragraph p's breaks depend on nothing but its clusters and the
  // column, so that they may be kept for a later composition.
  bool breaks_keepable(std::uint64_t p, const ParaProps& para, ByteRange range, bool labelled) const;
  // The earlier composition's breaks of paragraph p, when its text and
  // format are the same here (none otherwise).
  const Shared<ParagraphBreaks>* earlier_breaks(std::uint64_t p) const;
  void start_lookahead(std::uint64_t first);
  bool ahead_usable(std::uint64_t p, const ListLabel& label) const;
  // False when the table did not fit: the story is overset from its paragraph.
  bool place_table(std::uint64_t p, const Table& table, const ParaProps& para, ByteRange range);
  void add_rules(std::uint64_t p, const ParaProps& para);
  void shade_paragraph(std::uint64_t p, const ParaProps& para);

  // --- resuming after an edit ------------------------------------------------------
  bool plan_resume();
  bool try_converge(std::uint64_t p);
  bool resumable() const;
  // Whether the composition stops before paragraph p (ComposeOptions'
  // stopAfterFrame and cancel).
  bool stop_here(std::uint64_t p) const;

  ComposedStory& out_;
  const Document& doc_;
  const Story& story_;
  const std::vector<FrameSlot>& slots_;
  const ComposeOptions& options_;
  FontSet fonts_;
  ClusterStyleTable style_table_;

  std::vector<std::vector<Rect>> columns_;
  std::vector<ByteRange> paragraphs_;
  HyphenationExceptions exceptions_;
  FontCatalogue& catalogue_;  // notes and table cells are composed with it
  MarkerTexts marker_texts_;
  FootnoteState footnotes_;
  std::vector<FootnoteCheckpoint> note_checkpoints_;  // one per paragraph reached
  std::vector<NamedListNumber> named_lists_;
  std::vector<ForcedBreak> forced_;
  std::vector<bool> start_next_;
  std::vector<ParagraphCheckpoint> checkpoints_;
  std::vector<KeepRecord> keeps_;
  std::vector<KeepOptions> keep_options_;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> rollback_events_;

  // Resuming: the earlier composition, the first paragraph composed afresh,
  // and where the old lines may be taken over again.
  const ComposeResume* resume_ = nullptr;
  std::uint64_t start_ = 0;
  std::uint64_t converge_from_ = 0;
  std::int64_t byte_shift_ = 0;       // new offset - old offset after the edit
  std::int64_t paragraph_shift_ = 0;  // new index - old index after the edit
  // From this paragraph on, text and formats are the earlier composition's
  // (shifted): its lines of a paragraph may be taken over where they fit.
  std::uint64_t reuse_from_ = 0;
  std::vector<PlacedLines> placed_;
  ParagraphBreaksTable breaks_;  // one per paragraph
  // The breaks of the current paragraph's first pass, when it had no text
  // wrap.
  Shared<ParagraphBreaks> first_pass_;
  std::vector<double> baselines_;  // of the lines being taken over
  // The earlier composition's lines of the paragraph being placed, in
  // order, when its text and format are the same there: a line it breaks
  // into here as it did there is taken over, not set again.
  std::vector<OldLine> old_lines_;
  std::uint64_t single_lines_taken_over_ = 0;
  std::uint64_t lines_taken_over_ = 0;
  std::uint64_t breaks_taken_over_ = 0;
  bool stopped_ = false;  // before the end of the text, by stop_here

  StoryShapeContext markers_;  // of the current paragraph

  FlowState flow_;
  std::uint64_t list_counter_ = 0;
  std::uint64_t rollbacks_ = 0;
  std::uint64_t budget_ = 0;

  // The current paragraph: where it started, its lines (L) and those placed
  // in earlier columns (Lprev).
  std::uint64_t para_start_frame_ = 0;
  std::uint64_t para_start_column_ = 0;
  bool para_at_top_ = false;
  std::uint64_t para_lines_ = 0;
  std::uint64_t para_lines_before_ = 0;
  bool para_adjusted_ = false;  // a line's leading reference is off its baseline

  // Where the current paragraph's first line went, for the rule above.
  struct FirstLine {
    bool placed = false;
    std::uint64_t frame = 0;
    double baseline = 0;
    double ascent = 0;
  } first_line_;

  // Last, so that its helpers stop before what they read goes.
  std::unique_ptr<ParagraphLookahead> lookahead_;
};

void StoryComposer::push_checkpoint(std::uint64_t p) {
  checkpoints_.resize(p);
  ParagraphCheckpoint cp{flow_, list_counter_};
  if (in_chain()) {
    const ComposedFrame& f = out_.frames[flow_.frame];
    cp.lines = f.lines.size();
    cp.decorations = f.decorations.size();
    cp.tables = f.tables.size();
  }
  checkpoints_.push_back(cp);
  note_checkpoints_.resize(p);
  note_checkpoints_.push_back(footnote_checkpoint(footnotes_));
  keeps_.resize(p);
}

void StoryComposer::rollback(std::uint64_t q) {
  for (std::size_t i = q + 1; i < forced_.size(); ++i) {
    forced_[i] = {};
    start_next_[i] = false;
  }
  const ParagraphCheckpoint& cp = checkpoints_[q];
  for (std::size_t f = cp.flow.frame; f < out_.frames.size(); ++f) {
    ComposedFrame& frame = out_.frames[f];
    if (f == cp.flow.frame) {
      frame.lines.resize(std::min(frame.lines.size(), cp.lines));
      frame.decorations.resize(std::min(frame.decorations.size(), cp.decorations));
      frame.tables.resize(std::min(frame.tables.size(), cp.tables));
      std::erase_if(frame.anchoredObjects,
                    [&](const AnchoredPlacement& a) { return a.lineIndex >= cp.lines; });
    } else {
      frame.lines.clear();
      frame.decorations.clear();
      frame.tables.clear();
      frame.footnotes.clear();
      frame.anchoredObjects.clear();
    }
  }
  flow_ = cp.flow;
  list_counter_ = cp.listCounter;
  if (q < note_checkpoints_.size()) restore_footnote_checkpoint(footnotes_, note_checkpoints_[q]);
  out_.overset.reset();
  ++rollbacks_;
}

// Shading and borders, looked for only in the frames the paragraph reached.
void StoryComposer::shade_paragraph(std::uint64_t p, const ParaProps& para) {
  const std::size_t from = std::min<std::size_t>(para_start_frame_, out_.frames.size());
  const std::size_t to = std::min<std::size_t>(flow_.frame + 1, out_.frames.size());
  if (from < to) add_paragraph_shading_and_borders(std::span(out_.frames).subspan(from, to - from), p, para);
}

void StoryComposer::add_rules(std::uint64_t p, const ParaProps& para) {
  // Rule above, in the frame of the paragraph's first line.
  if (para.ruleAbove.on && first_line_.placed && first_line_.frame < out_.frames.size()) {
    ComposedFrame& frame = out_.frames[first_line_.frame];
    double x0 = 0, x1 = 0;
    // Peeked: reading the lines whole would make the ones taken over.
    for (std::size_t i = frame.lines.size(); i-- > 0;) {
      const auto line = frame.lines.peek(i);
      if (line.paragraphIndex() == p) {
        x0 = line->leftX;
        x1 = line->rightX;
        break;
      }
    }
    const Rule& r = para.ruleAbove;
    const double top = first_line_.baseline - first_line_.ascent;
    const double y1 = top - r.offset;
    frame.decorations.push_back({r.color, x0 + r.leftIndent, y1 - r.weight, x1 - r.rightIndent, y1, r.tint});
  }
  shade_paragraph(p, para);
  // Rule below, on the paragraph's last line in the frame of the flow.
  if (para.ruleBelow.on && !out_.frames.empty()) {
    ComposedFrame& frame = out_.frames[std::min<std::size_t>(flow_.frame, out_.frames.size() - 1)];
    for (std::size_t i = frame.lines.size(); i-- > 0;) {
      const auto line = frame.lines.peek(i);
      if (line.paragraphIndex() != p) continue;
      const Rule& r = para.ruleBelow;
      const double y0 = line.baseline + r.offset;
      frame.decorations.push_back({r.color, line->leftX + r.leftIndent, y0,
                                   (r.columnWidth ? line->rightX : line->endX) - r.rightIndent, y0 + r.weight,
                                   r.tint});
      break;
    }
  }
}

Rect StoryComposer::paragraph_column(const ParaProps& para) const {
  Rect col = column_rect(flow_.frame, flow_.column);
  if (flow_.column == 0) {
    if (const auto* span = std::get_if<SpanSpan>(&para.spanColumns)) {
      const std::size_t count = column_count(flow_.frame);
      const std::size_t last = span->value == 0 ? count - 1 : std::min<std::size_t>(count, span->value) - 1;
      const Rect far = column_rect(flow_.frame, last);
      col.x0 = std::min(col.x0, far.x0);
      col.x1 = std::max(col.x1, far.x1);
    }
  }
  return col;
}

PlaceOutcome StoryComposer::place_paragraph(std::uint64_t p, const ResolvedPara& resolved,
                                            const PreparedParagraph& prep, ByteRange range,
                                            const AheadParagraph* ahead,
                                            const Shared<ParagraphBreaks>* known) {
  const ParaProps& para = resolved.para;
  const std::vector<ShapedCluster>& clusters = prep.clusters;
  const double s = prep.size;
  const KeepOptions keep = keep_options(para);
  std::uint64_t& L = para_lines_;
  std::uint64_t& Lprev = para_lines_before_;
  L = Lprev = 0;
  para_adjusted_ = false;
  first_pass_.reset();
  std::size_t first = 0;  // first cluster still to place
  // A paragraph moved across a column's end keeps most of its lines: only
  // the part broken again can differ.
  old_lines_.clear();
  if (known && story_.objects.empty()) collect_old_lines(p);

  while (true) {
    if (!in_chain()) {
      out_.overset =
          first < clusters.size() ? clusters[first].textOffset : (L > 0 ? range.second : range.first);
      shade_paragraph(p, para);
      return Overset{};
    }
    const FrameSlot& slot = slots_[flow_.frame];

    // F1.
    const Rect col = paragraph_column(para);

    // F2, F3: free spans around text wrap, one per coming line.
    std::vector<FreeSpan> spans;
    if (!slot.obstacles.empty()) {
      double y = estimated_first_baseline(flow_position(col.y0), slot, s, prep.leading);
      double width = 0;
      for (std::size_t i = first; i < clusters.size(); ++i) width += clusters[i].advance;
      const double per_line = 0.5 * std::max(col.x1 - col.x0, 10.0);
      const double wanted = std::ceil(width / per_line) + 2;
      const std::size_t count =
          wanted >= static_cast<double>(kMaxWrapSlots) ? kMaxWrapSlots : static_cast<std::size_t>(wanted);
      spans.reserve(count);
      for (std::size_t k = 0; k < count; ++k) {
        std::optional<FreeSpan> hit;
        for (int step = 0; step < kMaxWrapSteps && y <= col.y1; ++step) {
          hit = free_span_in_band(slot.obstacles, col.x0, col.x1, y - 0.8 * s, y + 0.25 * s, s);
          if (hit) break;
          y += 1;
        }
        spans.push_back(hit.value_or(FreeSpan{col.x0, col.x1}));
        y += prep.leading;
      }
    }

    // F4: break what remains.
    const std::span<const ShapedCluster> rest(clusters.data() + first, clusters.size() - first);
    const std::span<const std::uint8_t> rest_hyphens =
        first < prep.hyphens.size() ? std::span<const std::uint8_t>(prep.hyphens).subspan(first)
                                    : std::span<const std::uint8_t>();
    const double indents = para.leftIndent + para.rightIndent;
    const auto width = [&](std::size_t k) {
      const double sx0 = k < spans.size() ? spans[k].left : col.x0;
      const double sx1 = k < spans.size() ? spans[k].right : col.x1;
      return std::max(sx1 - sx0 - (indents + (k + L == 0 ? para.firstLineIndent : 0)), 1.0);
    };
    // Broken by an earlier composition in a column of this x and width, or
    // ahead at this very width, when the paragraph starts its column.
    const bool first_pass = first == 0 && L == 0 && spans.empty();
    const bool broken_before = known && first_pass && (*known)->x0 == col.x0 && (*known)->x1 == col.x1;
    const bool broken_ahead = !broken_before && ahead && ahead->lines && first_pass && lookahead_ &&
                              lookahead_->column_width() && col.x1 - col.x0 == *lookahead_->column_width();
    std::vector<LineBreak> broken;
    if (!broken_ahead && !broken_before) {
      const LineBreakerFn breaker =
          choose_line_breaker(para.composer, para.align, para.balanceRagged, prep.hasTab, rest.size());
      broken = breaker(rest, rest_hyphens, prep.params, LineWidth(width));
    }
    const std::vector<LineBreak>& lines = broken_ahead    ? *ahead->lines
                                          : broken_before ? (*known)->lines
                                                          : broken;
    if (first_pass) first_pass_ = broken_before ? *known : share(ParagraphBreaks{col.x0, col.x1, lines});

    bool rebreak = false;
    for (std::size_t k = 0; k < lines.size() && !rebreak; ++k) {
      const LineBreak& lb = lines[k];
      const std::size_t a = first + lb.start, b = first + lb.end;
      const bool last_of_pass = k + 1 == lines.size();

      // L1, L2: measure and place the baseline.
      const std::span<const ShapedCluster> line_span =
          a < b                 ? std::span<const ShapedCluster>(clusters.data() + a, b - a)
          : a < clusters.size() ? std::span<const ShapedCluster>(clusters.data() + a, 1)
                                : std::span<const ShapedCluster>();
      const LineMetrics m = broken_ahead && k < ahead->metrics.size()
                                ? ahead->metrics[k]
                                : line_metrics(line_span, s, prep.leading, fonts_, resolved.chars.fontFamily,
                                               resolved.chars.fontStyle);
      double y = line_baseline(m, flow_position(col.y0), slot, para.gridAlign, L == 0);
      para_adjusted_ = para_adjusted_ || m.adjust != 0;

      // L3: text wrap.
      double band_x0 = col.x0, band_x1 = col.x1;
      if (!slot.obstacles.empty()) {
        for (int step = 0; step < kMaxWrapSteps && y <= col.y1; ++step) {
          if (const auto hit =
                  free_span_in_band(slot.obstacles, col.x0, col.x1, y - m.ascent, y + m.descent, s)) {
            band_x0 = hit->left;
            band_x1 = hit->right;
            break;
          }
          y += 1;
        }
      }

      // L4, L6: a forced break from the keep options, and the fit test.
      const bool forced_here = forced_[p].set && L == forced_[p].lines && Lprev < L;
      // L5: room for the notes already waiting in the column and for this
      // line's own, measured at the column's width without span widening.
      std::vector<std::uint64_t> line_notes;
      double note_room = 0, note_width = 0;
      if (footnotes_active(footnotes_)) {
        const Rect own = column_rect(flow_.frame, flow_.column);
        note_width = own.x1 - own.x0;
        line_notes = footnotes_in_line(
            footnotes_, std::span<const ShapedCluster>(clusters.data() + a, a < b ? b - a : 0));
        note_room = footnote_room(footnotes_, doc_, flow_.frame, flow_.column, line_notes, note_width, &slot,
                                  options_, catalogue_);
      }
      const bool fits = y + m.descent <= col.y1 - note_room + 0.01 && !forced_here;
      if (!fits) {
        // Step O.
        KeepDecision decision = KeepNextColumn{};
        if (!forced_here && rollbacks_ < budget_) {
          KeepSituation situation;
          situation.paragraph = p;
          situation.options = keep;
          situation.placed = L;
          situation.placedBefore = Lprev;
          situation.remaining = lines.size() - k;
          situation.frame = flow_.frame;
          situation.column = flow_.column;
          situation.startFrame = para_start_frame_;
          situation.startColumn = para_start_column_;
          situation.startedAtTop = para_at_top_;
          situation.records = &keeps_;
          situation.forcedBreaks = &forced_;
          situation.startInNextColumn = &start_next_;
          decision = keep_decision(situation);
        }
        if (const auto* f = std::get_if<KeepForceBreak>(&decision)) {
          forced_[f->paragraph] = {true, f->lines};
          return Rollback{f->paragraph};
        }
        if (const auto* n = std::get_if<KeepStartInNextColumn>(&decision)) {
          start_next_[n->paragraph] = true;
          return Rollback{n->paragraph};
        }
        advance_column();
        clear_column_state();
        Lprev = L;
        first = a;
        rebreak = true;
        break;
      }

      const std::uint64_t end_offset =
          last_of_pass
              ? range.second
              : (first + lb.next < clusters.size() ? clusters[first + lb.next].textOffset : range.second);
      const std::uint64_t own_start = a < clusters.size() ? clusters[a].textOffset : end_offset;
      const std::uint64_t text_start = L == 0 ? range.first : std::min(own_start, end_offset);

      // The earlier composition's line, when this is it: the same text,
      // band and metrics in a column like its own.
      const OldLine* taken = nullptr;
      if (!old_lines_.empty() && line_notes.empty() && slot.obstacles.empty()) {
        ComposedLine like;
        like.leftX = band_x0;
        like.rightX = band_x1;
        like.ascent = m.ascent;
        like.descent = m.descent;
        like.leading = m.leading;
        like.hyphenated = lb.hyphenated;
        like.firstLine = L == 0;
        like.endsHere = last_of_pass;
        taken = old_line_like(text_start, end_offset, like, slot);
      }
      if (L == 0) {
        first_line_ = {true, flow_.frame, y, m.ascent};
        // A first line that did not fit where the paragraph began starts it
        // at the top of a later column.
        if (flow_.frame != para_start_frame_ || flow_.column != para_start_column_) {
          para_start_frame_ = flow_.frame;
          para_start_column_ = flow_.column;
          para_at_top_ = true;
        }
      }
      if (taken) {
        const ComposedLines::Peek kept = taken->list->peek(taken->index);
        ComposedLines::Shift moved;
        moved.bytes = static_cast<std::uint64_t>(byte_shift_);
        moved.paragraphs = p - kept.paragraphIndex();
        moved.baselines = &y;
        moved.column = static_cast<std::int64_t>(flow_.column);
        moved.clearKeepMarks = true;
        out_.frames[flow_.frame].lines.append_from(*taken->list, taken->index, 1, moved);
        ++single_lines_taken_over_;
      } else {
        // L7: set the line.
        const LineGeometry geometry{band_x0 + para.leftIndent + (L == 0 ? para.firstLineIndent : 0),
                                    band_x1 - para.rightIndent, col.x0};
        BuiltLine built = build_paragraph_lines(clusters, a, b, lb.hyphenated, geometry, para, prep.params,
                                                last_of_pass || lb.forced, slot.leftHandPage, prep.bidi);
        apply_ruby_and_kenten(fonts_, style_table_.styles, built.clusters, doc_.settings.glyphFallback);

        // L8: record it.
        ComposedFrame& frame = out_.frames[flow_.frame];
        ComposedLine line;
        line.clusters = std::move(built.clusters);
        line.tcyGroups = std::move(built.tcyGroups);
        line.baseline = y;
        line.leftX = band_x0;
        line.rightX = band_x1;
        line.ascent = m.ascent;
        line.descent = m.descent;
        line.leading = m.leading;
        line.textStart = text_start;
        line.textEnd = end_offset;
        line.paragraphIndex = p;
        line.endX = built.endX;
        line.wordSpaceRatio = built.wordSpaceRatio;
        line.column = static_cast<std::uint32_t>(flow_.column);
        line.hyphenated = lb.hyphenated;
        line.firstLine = L == 0;
        line.endsHere = last_of_pass;
        line.spacingGrade = spacing_grade(built.wordSpaceRatio, para.wordSpaceMin, para.wordSpaceMax);

        // L9: the line's notes wait for the end of the story to be placed.
        if (!line_notes.empty())
          accept_line_footnotes(footnotes_, doc_, flow_.frame, flow_.column, line_notes, note_width, &slot,
                                options_, catalogue_);

        // Anchored objects carried by the line.
        if (!story_.objects.empty()) {
          double object_ascent = 0;
          bool any = false;
          for (std::size_t i = a; i < b; ++i) {
            if (clusters[i].ch == kMarkObject) continue;
            object_ascent = any ? std::max(object_ascent, clusters[i].ascent) : clusters[i].ascent;
            any = true;
          }
          if (!any) object_ascent = 0.75 * s;
          for (const GlyphCluster& g : line.clusters) {
            if (g.textLength == 0) continue;
            const auto measured = markers_.anchoredObjects.find(g.textStart);
            if (measured == markers_.anchoredObjects.end()) continue;
            const std::uint64_t index = count_marker(story_.text, g.textStart, kMarkObject);
            if (index >= story_.objects.size()) continue;
            AnchoredPlacement placed;
            placed.width = measured->second.width;
            placed.height = measured->second.height;
            placed.objectIndex = index;
            placed.lineIndex = frame.lines.size();
            placed.markerX = g.x;
            placed.lineAscent = object_ascent;
            frame.anchoredObjects.push_back(placed);
          }
        }
        frame.lines.push_back(std::move(line));
      }

      // L10.
      flow_.hasContent = true;
      flow_.lastBaseline = y;
      flow_.lastDescent = m.descent;
      flow_.lastAdjust = m.adjust;
      flow_.pendingSpace = 0;
      ++L;

      // L11: a break character at the line end moves the flow.
      if (lb.forced && b > a) {
        const std::uint32_t ch = clusters[b - 1].ch;
        const bool frame_break = ch == kMarkFrameBreak || ch == kMarkPageBreak;
        if (frame_break || ch == kMarkColumnBreak) {
          if (frame_break)
            next_frame();
          else
            advance_column();
          clear_column_state();
          Lprev = L;
          if (!last_of_pass) {
            first = first + lb.next;
            rebreak = true;
          }
        }
      }
    }
    if (!rebreak) return Placed{};
  }
}

bool StoryComposer::place_table(std::uint64_t p, const Table& table, const ParaProps& para, ByteRange range) {
  // Like a text paragraph's start, but never with space before.
  bool at_top = true;
  if (flow_.hasContent) {
    if (para.startParagraph == StartParagraph::Anywhere) {
      at_top = false;
    } else {
      if (para.startParagraph == StartParagraph::NextColumn)
        advance_column();
      else
        next_frame();
      clear_column_state();
    }
  }
  KeepRecord record;
  record.startFrame = flow_.frame;
  record.startColumn = flow_.column;
  TableSetting setting;
  setting.doc = &doc_;
  setting.table = &table;
  setting.anchorOffset = table_anchor_offset(story_.text, range.first, range.second);
  setting.paragraph = p;
  setting.para = &para;
  setting.slots = slots_;
  setting.columns = columns_;
  setting.options = &options_;
  setting.catalogue = &catalogue_;
  setting.compose = compose_nested;
  if (!compose_table(setting, flow_, out_.frames)) {
    out_.overset = range.first;
    return false;
  }
  record.endFrame = flow_.frame;
  record.endColumn = flow_.column;
  record.lines = record.linesInLastColumn = 1;
  record.startsAtTop = at_top;
  keeps_.push_back(record);
  flow_.pendingSpace += para.spaceAfter;
  return true;
}

void StoryComposer::setup() {
  out_.storyId = story_.id;
  out_.revision = story_.rev;
  out_.textLength = story_.text.size();
  for (const FrameSlot& slot : slots_) {
    std::vector<Rect> cols = frame_column_rects(slot);
    if (story_.direction == TextDirection::RightToLeft && !slot.vertical)
      std::reverse(cols.begin(), cols.end());
    ComposedFrame frame;
    frame.frameId = slot.frameId;
    frame.vertical = slot.vertical;
    frame.columns = cols;
    out_.frames.push_back(std::move(frame));
    columns_.push_back(std::move(cols));
  }
  paragraphs_ = story_paragraph_ranges(story_);
  exceptions_ = hyphenation_exception_map(doc_.hyphenationExceptions);
  named_lists_ = named_list_numbers(doc_, story_);
  const std::size_t n = paragraphs_.size();
  forced_.assign(n, {});
  start_next_.assign(n, false);
  keep_options_.assign(n, KeepOptions{});
  placed_.assign(n, {});
  breaks_.assign(n);
  reuse_from_ = n;
  budget_ = rollback_budget(n);
  footnotes_ = start_footnote_state(doc_, story_);
  footnotes_.compose = compose_nested;
}

// Back to an empty composition, for composing from scratch after resuming
// was given up.
void StoryComposer::reset() {
  for (ComposedFrame& f : out_.frames) {
    f.lines.clear();
    f.decorations.clear();
    f.tables.clear();
    f.footnotes.clear();
    f.anchoredObjects.clear();
  }
  out_.overset.reset();
  out_.tookOverFrom = 0;
  lookahead_.reset();  // its results were mapped into the table about to go
  style_table_ = {};
  const std::size_t n = paragraphs_.size();
  forced_.assign(n, {});
  start_next_.assign(n, false);
  keep_options_.assign(n, KeepOptions{});
  placed_.assign(n, {});
  breaks_.assign(n);
  reuse_from_ = n;
  lines_taken_over_ = 0;
  single_lines_taken_over_ = 0;
  breaks_taken_over_ = 0;
  checkpoints_.clear();
  keeps_.clear();
  rollback_events_.clear();
  flow_ = {};
  list_counter_ = 0;
  rollbacks_ = 0;
  start_ = 0;
  resume_ = nullptr;
  footnotes_ = start_footnote_state(doc_, story_);
  footnotes_.compose = compose_nested;
  note_checkpoints_.clear();
}

void StoryComposer::run(const ComposeResume* resume) {
  setup();
  resume_ = resume;
  if (resume_ && !plan_resume()) reset();
  if (!paragraph_loop()) {
    reset();
    paragraph_loop();
  }
  lookahead_.reset();
  if (stopped_) {
    // Only the frames asked for are final; what the stop left in later ones
    // is dropped, so no reader takes it for their content.
    const std::size_t last = options_.stopAfterFrame.value_or(0);
    for (std::size_t f = last + 1; f < out_.frames.size(); ++f) {
      ComposedFrame& frame = out_.frames[f];
      frame.lines.clear();
      frame.decorations.clear();
      frame.tables.clear();
      frame.footnotes.clear();
      frame.anchoredObjects.clear();
    }
    out_.overset.reset();
    out_.stoppedAfter = last;
  }
  const auto keeps = [&](std::uint64_t paragraph) {
    if (paragraph < keep_options_.size() && paragraph < keeps_.size() + 1) return keep_options_[paragraph];
    return keep_options(resolve_para_format(*doc_.styles, paragraph_format(story_, paragraph)).para);
  };
  finish_composed_frames(out_, slots_, story_, keeps, &doc_, &footnotes_);
  // A key that only moved the text of the frames taken over whole leaves
  // their buffers as used as they were.
  // A part is soon followed by the whole: it only lets go of what it must.
  std::size_t lines = 0;
  for (const ComposedFrame& f : out_.frames) lines += f.lines.size();
  seal_buffers(out_.frames, lines_taken_over_ > 0 || single_lines_taken_over_ > 0, stopped_ ? 0 : lines / 16);
  out_.runStyles = style_table_.styles;
}

bool StoryComposer::paragraph_loop() {
  const std::size_t n = paragraphs_.size();
  for (std::uint64_t p = start_; p < n;) {
    if (resume_ && try_converge(p)) return true;
    if (stop_here(p)) {
      stopped_ = true;
      return true;
    }

    // P1, P2.
    push_checkpoint(p);
    const ResolvedPara resolved = resolve_para_format(*doc_.styles, paragraph_format(story_, p));
    const ParaProps& para = resolved.para;
    const ByteRange range = paragraphs_[p];
    keep_options_[p] = keep_options(para);

    // P3: a table paragraph (one naming a table the story lacks stays text).
    if (const Table* table = paragraph_table(story_, p)) {
      placed_[p] = {};
      if (!place_table(p, *table, para, range)) {
        std::fill(placed_.begin() + static_cast<std::ptrdiff_t>(p), placed_.end(), PlacedLines{});
        break;
      }
      ++p;
      continue;
    }

    // P6: where the paragraph starts, before its marker texts, so page
    // numbers and footnote numbers count on the page it moves to.
    bool at_top = true;
    if (start_next_[p]) {
      advance_column();
      clear_column_state();
    } else if (flow_.hasContent) {
      switch (para.startParagraph) {
        case StartParagraph::Anywhere:
          flow_.pendingSpace += para.spaceBefore;
          at_top = false;
          break;
        case StartParagraph::NextColumn:
          advance_column();
          clear_column_state();
          break;
        default:  // next frame, page, odd page, even page: no page parity
          next_frame();
          clear_column_state();
          break;
      }
    }
    para_start_frame_ = flow_.frame;
    para_start_column_ = flow_.column;
    para_at_top_ = at_top;
    first_line_ = {};

    // P4, P5: marker texts, the list label and the shaped paragraph.
    markers_ = marker_texts_.paragraph_context(range.first, range.second, current_slot(), &footnotes_);
    const ListLabel label = list_label(para, named_lists_, p, list_counter_);
    list_counter_ = label.counter;
    ParagraphText text;
    text.start = range.first;
    text.end = range.second;
    if (label.text) text.listLabel = *label.text;
    if (p == 0 && options_.leadText) text.leadText = *options_.leadText;
    if (in_chain()) text.column = column_rect(flow_.frame, flow_.column);
    const bool labelled = label.text && !label.text->empty();
    if (!labelled && take_placed_lines(p, para, range)) {
      ++lines_taken_over_;
      if (const Shared<ParagraphBreaks>* known = earlier_breaks(p)) breaks_.set(p, *known);
    } else {
      if (!lookahead_ && options_.prepareAhead && p >= start_ + kSerialParagraphs &&
          n - p > kSerialParagraphs)
        start_lookahead(p + 1);
      AheadParagraph* ahead = lookahead_ ? lookahead_->take(p) : nullptr;
      if (ahead && !ahead_usable(p, label)) ahead = nullptr;
      PreparedParagraph own;
      if (ahead)
        adopt_ahead_styles(*ahead, style_table_);
      else
        own = prepare_paragraph(doc_, story_, text, para, resolved.chars, markers_, fonts_, style_table_,
                                exceptions_);
      const PreparedParagraph& prep = ahead ? ahead->prep : own;

      // P7.
      const bool keepable = breaks_keepable(p, para, range, labelled);
      const Shared<ParagraphBreaks>* known = keepable ? earlier_breaks(p) : nullptr;
      const PlaceOutcome outcome = place_paragraph(p, resolved, prep, range, ahead, known);
      if (std::holds_alternative<Overset>(outcome)) {
        std::fill(placed_.begin() + static_cast<std::ptrdiff_t>(p), placed_.end(), PlacedLines{});
        break;
      }
      if (const auto* back = std::get_if<Rollback>(&outcome)) {
        // Resuming keeps everything before its first paragraph; a rollback
        // further back needs a composition from scratch.
        if (back->to < start_) return false;
        rollback_events_.emplace_back(p, back->to);
        rollback(back->to);
        p = back->to;
        continue;
      }
      placed_[p] = {};
      if (keepable && first_pass_ && known && same(first_pass_, *known)) ++breaks_taken_over_;
      breaks_.set(p, keepable ? std::move(first_pass_) : nullptr);
      if (!labelled && lines_reusable(p, para, range)) {
        const auto count = static_cast<std::uint32_t>(para_lines_);
        placed_[p] = {static_cast<std::uint32_t>(flow_.frame),
                      static_cast<std::uint32_t>(out_.frames[flow_.frame].lines.size()) - count, count};
      }
    }

    // P8.
    KeepRecord record;
    record.startFrame = para_start_frame_;
    record.startColumn = para_start_column_;
    record.endFrame = flow_.frame;
    record.endColumn = flow_.column;
    record.lines = para_lines_;
    record.linesInLastColumn = para_lines_ - para_lines_before_;
    record.keepFirst = para.keepFirst;
    record.keepLast = para.keepLast;
    record.keepWithNext = para.keepWithNext;
    record.startsAtTop = para_at_top_;
    record.keepLinesTogether = para.keepLinesTogether;
    record.keepAllLines = para.keepAllLines;
    keeps_.push_back(record);
    add_rules(p, para);
    flow_.pendingSpace += para.spaceAfter;
    ++p;
  }
  return true;
}

// --- lines taken over from the earlier composition ----------------------------------

namespace {

// Whether the bytes hold a character from U+E000 (marker characters).
bool has_private_use(std::string_view bytes) {
  for (const char c : bytes)
    if (static_cast<unsigned char>(c) == 0xEE || static_cast<unsigned char>(c) == 0xEF) return true;
  return false;
}

}  // namespace

bool StoryComposer::lines_reusable(std::uint64_t p, const ParaProps& para, ByteRange range) const {
  if (!in_chain() || para_lines_ == 0 || para_lines_before_ != 0 || para_adjusted_) return false;
  if (para_start_frame_ != flow_.frame || para_start_column_ != flow_.column) return false;
  if (forced_[p].set || footnotes_active(footnotes_) || !para.nestedLineStyles.empty()) return false;
  if (p == 0 && options_.leadText) return false;
  if (!slots_[flow_.frame].obstacles.empty()) return false;
  if (flow_.frame > UINT32_MAX || out_.frames[flow_.frame].lines.size() > UINT32_MAX) return false;
  const std::string_view text = story_.text;
  return range.first <= range.second && range.second <= text.size() &&
         !has_private_use(text.substr(range.first, range.second - range.first));
}

bool StoryComposer::breaks_keepable(std::uint64_t p, const ParaProps& para, ByteRange range,
                                    bool labelled) const {
  // Marker characters (page numbers, variables) and nested line styles
  // depend on where the paragraph stands; notes on the room left.
  if (labelled || (p == 0 && options_.leadText) || footnotes_active(footnotes_) ||
      !para.nestedLineStyles.empty())
    return false;
  const std::string_view text = story_.text;
  return range.first <= range.second && range.second <= text.size() &&
         !has_private_use(text.substr(range.first, range.second - range.first));
}

const Shared<ParagraphBreaks>* StoryComposer::earlier_breaks(std::uint64_t p) const {
  if (!resume_ || p < reuse_from_) return nullptr;
  const std::int64_t old_index = static_cast<std::int64_t>(p) - paragraph_shift_;
  const ComposeTrail& ot = *resume_->trail;
  if (old_index < 0 || static_cast<std::uint64_t>(old_index) >= ot.breaks.size()) return nullptr;
  const Shared<ParagraphBreaks>& known = ot.breaks[static_cast<std::size_t>(old_index)];
  return known ? &known : nullptr;
}

void StoryComposer::collect_old_lines(std::uint64_t p) {
  old_lines_.clear();
  if (!resume_ || p < reuse_from_ || footnotes_active(footnotes_)) return;
  const std::int64_t old_index = static_cast<std::int64_t>(p) - paragraph_shift_;
  const ComposeTrail& ot = *resume_->trail;
  if (old_index < 0 || static_cast<std::uint64_t>(old_index) >= ot.checkpoints.size()) return;
  const auto q = static_cast<std::uint64_t>(old_index);
  const ComposedStory& oc = *resume_->composed;
  // From where the paragraph began, through the frames it ran into.
  constexpr std::size_t kMaxFrames = 4;
  const ParagraphCheckpoint& cp = ot.checkpoints[q];
  std::size_t from = cp.lines;
  for (std::size_t f = cp.flow.frame; f < oc.frames.size() && f < cp.flow.frame + kMaxFrames; ++f, from = 0) {
    const ComposedLines& lines = oc.frames[f].lines;
    for (std::size_t i = from; i < lines.size(); ++i) {
      const std::uint64_t index = lines.peek(i).paragraphIndex();
      if (index < q) continue;
      if (index > q) return;
      old_lines_.push_back({&lines, i, f});
    }
  }
}

const StoryComposer::OldLine* StoryComposer::old_line_like(std::uint64_t text_start, std::uint64_t text_end,
                                                           const ComposedLine& line,
                                                           const FrameSlot& slot) const {
  const ComposeTrail& ot = *resume_->trail;
  const auto bytes = static_cast<std::uint64_t>(byte_shift_);
  for (const OldLine& o : old_lines_) {
    const ComposedLines::Peek k = o.list->peek(o.index);
    if (k.textStart() + bytes != text_start) continue;
    if (o.frame >= ot.slots.size()) return nullptr;
    const FrameSlot& old_slot = ot.slots[o.frame];
    const bool same = k.textEnd() + bytes == text_end && k->leftX == line.leftX && k->rightX == line.rightX &&
                      k->ascent == line.ascent && k->descent == line.descent && k->leading == line.leading &&
                      k->hyphenated == line.hyphenated && k->firstLine == line.firstLine &&
                      k->endsHere == line.endsHere && old_slot.obstacles.empty() &&
                      old_slot.leftHandPage == slot.leftHandPage && old_slot.vertical == slot.vertical;
    return same ? &o : nullptr;
  }
  return nullptr;
}

bool StoryComposer::take_placed_lines(std::uint64_t p, const ParaProps& para, ByteRange range) {
  if (!resume_ || p < reuse_from_ || !in_chain()) return false;
  const std::int64_t old_index = static_cast<std::int64_t>(p) - paragraph_shift_;
  const ComposeTrail& ot = *resume_->trail;
  if (old_index < 0 || static_cast<std::uint64_t>(old_index) >= ot.placed.size()) return false;
  const PlacedLines at = ot.placed[static_cast<std::size_t>(old_index)];
  if (at.count == 0 || forced_[p].set || footnotes_active(footnotes_) || (p == 0 && options_.leadText))
    return false;
  const ComposedStory& oc = *resume_->composed;
  if (at.frame >= oc.frames.size() || at.frame >= ot.slots.size()) return false;
  const ComposedLines& old = oc.frames[at.frame].lines;
  if (std::uint64_t(at.line) + at.count > old.size()) return false;
  const FrameSlot& slot = slots_[flow_.frame];
  const FrameSlot& old_slot = ot.slots[at.frame];
  if (!slot.obstacles.empty() || slot.leftHandPage != old_slot.leftHandPage ||
      slot.vertical != old_slot.vertical)
    return false;
  const Rect col = paragraph_column(para);
  const ComposedLines::Peek head = old.peek(at.line);
  const auto bytes = static_cast<std::uint64_t>(byte_shift_);
  if (head->leftX != col.x0 || head->rightX != col.x1 || head.textStart() + bytes != range.first)
    return false;

  // The baselines the lines get here, as placing them sets them; all must
  // fit the column, or the paragraph is set afresh.
  FlowState flow = flow_;
  baselines_.clear();
  for (std::uint32_t k = 0; k < at.count; ++k) {
    const ComposedLine& line = *old.peek(at.line + k).kept;
    const LineMetrics m{line.ascent, line.descent, line.leading, 0};
    const FlowPosition where{flow.hasContent, flow.lastBaseline, flow.lastAdjust, flow.pendingSpace, col.y0};
    const double y = line_baseline(m, where, slot, para.gridAlign, k == 0);
    if (!(y + m.descent <= col.y1 + 0.01)) return false;
    baselines_.push_back(y);
    flow.hasContent = true;
    flow.lastBaseline = y;
    flow.lastDescent = m.descent;
    flow.lastAdjust = 0;
    flow.pendingSpace = 0;
  }

  // Shared with the earlier composition, not copied: only what differs
  // here is kept beside them.
  ComposedFrame& frame = out_.frames[flow_.frame];
  ComposedLines::Shift moved;
  moved.bytes = bytes;
  moved.paragraphs = p - head.paragraphIndex();
  moved.baselines = baselines_.data();
  moved.column = static_cast<std::int64_t>(flow_.column);
  moved.clearKeepMarks = true;
  frame.lines.append_from(old, at.line, at.count, moved);
  first_line_ = {true, flow_.frame, baselines_.front(), head->ascent};
  flow_ = flow;
  para_lines_ = at.count;
  para_lines_before_ = 0;
  placed_[p] = {static_cast<std::uint32_t>(flow_.frame),
                static_cast<std::uint32_t>(frame.lines.size()) - at.count, at.count};
  return true;
}

// --- paragraphs prepared ahead ----------------------------------------------------

void StoryComposer::start_lookahead(std::uint64_t first) {
  const std::size_t helpers = ParagraphLookahead::helper_count(paragraphs_.size() - first);
  if (helpers == 0) return;
  LookaheadInputs in;
  in.doc = &doc_;
  in.story = &story_;
  in.paragraphs = &paragraphs_;
  in.exceptions = &exceptions_;
  in.fonts = fonts_;
  in.context = new_marker_context();
  in.context.hiddenConditions = markers_.hiddenConditions;
  in.context.vertical = markers_.vertical;
  // Breaks are made ahead only when every column has the same width.
  std::optional<double> width;
  bool same = true;
  for (std::size_t f = 0; f < slots_.size() && same; ++f)
    for (std::size_t c = 0; c < column_count(f) && same; ++c) {
      const Rect r = column_rect(f, c);
      const double w = r.x1 - r.x0;
      if (!width)
        width = w;
      else
        same = w == *width;
    }
  if (same) in.columnWidth = width;
  // Helpers leave the paragraphs whose lines will likely be taken over
  // (those the earlier composition set in one column).
  if (resume_ && reuse_from_ < paragraphs_.size()) {
    const ComposeTrail& ot = *resume_->trail;
    in.skip.assign(paragraphs_.size(), false);
    for (std::uint64_t p = std::max<std::uint64_t>(first, reuse_from_); p < paragraphs_.size(); ++p) {
      const std::uint64_t old = p - static_cast<std::uint64_t>(paragraph_shift_);
      in.skip[p] = old < ot.placed.size() && ot.placed[old].count > 0;
    }
  }
  lookahead_ = std::make_unique<ParagraphLookahead>(std::move(in), first, helpers);
}

// Whether what the composer knows of the paragraph's place matches what it
// was prepared ahead with.
bool StoryComposer::ahead_usable(std::uint64_t p, const ListLabel& label) const {
  if (label.text && !label.text->empty()) return false;
  if (p == 0 && options_.leadText) return false;
  if (footnotes_active(footnotes_)) return false;
  const StoryShapeContext& c = lookahead_->context();
  return markers_.vertical == c.vertical && markers_.hiddenConditions == c.hiddenConditions;
}

// --- resuming after an edit -------------------------------------------------------

namespace {

// Formats are large: those a story copy shares with the original compare
// by address first.
template <class T>
bool same_value(const T& a, const T& b) {
  return &a == &b || a == b;
}

// The runs cut to [from, to) of the text, as (length, format) pieces.
std::vector<std::pair<std::uint64_t, const CharFormat*>> runs_between(const Story& s, std::uint64_t from,
                                                                      std::uint64_t to) {
  std::vector<std::pair<std::uint64_t, const CharFormat*>> out;
  std::uint64_t at = 0;
  for (const CharRun& r : s.chars) {
    const std::uint64_t a = std::max(at, from), b = std::min(at + r.len, to);
    if (a < b) out.emplace_back(b - a, &r.format);
    at += r.len;
    if (at >= to) break;
  }
  return out;
}

bool same_runs(const std::vector<std::pair<std::uint64_t, const CharFormat*>>& a,
               const std::vector<std::pair<std::uint64_t, const CharFormat*>>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i].first != b[i].first || !same_value(*a[i].second, *b[i].second)) return false;
  return true;
}

// The smallest offset x of the new text from which the runs of the new and
// the old story agree up to their ends (the old text shifted by `shift`).
std::uint64_t runs_agree_from(const Story& now, const Story& old, std::int64_t shift) {
  std::uint64_t end_now = now.text.size();
  auto a = now.chars.rbegin();
  auto b = old.chars.rbegin();
  // Skip empty runs.
  while (a != now.chars.rend() && b != old.chars.rend()) {
    if (a->len == 0) {
      ++a;
      continue;
    }
    if (b->len == 0) {
      ++b;
      continue;
    }
    if (!same_value(a->format, b->format)) break;
    const std::uint64_t common = std::min(a->len, b->len);
    end_now -= common;
    if (a->len != b->len) break;  // the shorter one is consumed; the formats before may differ
    ++a;
    ++b;
  }
  (void)shift;
  return end_now;
}

}  // namespace

bool StoryComposer::stop_here(std::uint64_t p) const {
  if (options_.cancel && options_.cancel->load(std::memory_order_relaxed)) return true;
  if (!options_.stopAfterFrame || p == 0 || flow_.frame <= *options_.stopAfterFrame) return false;
  // As for falling back into step: the paragraph before does not keep with
  // this one, so no keep decision further on looks back past it, and no
  // note or table is placed at the story's end.
  return keeps_.size() == p && keeps_[p - 1].keepWithNext == 0 && resumable();
}

bool StoryComposer::resumable() const {
  if (!story_.tables.empty() || !story_.notes.empty()) return false;
  for (const FrameSlot& slot : slots_)
    if (slot.options.verticalJustification != VerticalJustification::Top) return false;
  return true;
}

bool StoryComposer::plan_resume() {
  const Story& old = *resume_->story;
  const ComposedStory& oc = *resume_->composed;
  const ComposeTrail& ot = *resume_->trail;
  if (!ot.resumable || !resumable()) return false;
  if (old.direction != story_.direction || old.vertical != story_.vertical) return false;
  // Marker entries unchanged: numbers, texts and objects stay where they were.
  if (old.notes != story_.notes || old.endnotes != story_.endnotes || old.anchors != story_.anchors ||
      old.xrefs != story_.xrefs || old.indexRefs != story_.indexRefs || old.objects != story_.objects ||
      old.editorial != story_.editorial || old.tables != story_.tables)
    return false;
  // The frames both chains hold alike, from the first: a chain that grew or
  // shrank at its end keeps what stood in them.
  if (oc.frames.size() != ot.slots.size() || ot.checkpoints.empty()) return false;
  std::size_t common = 0;
  while (common < ot.slots.size() && common < slots_.size() && ot.slots[common] == slots_[common]) ++common;
  if (common == 0) return false;
  const bool same_frames = common == ot.slots.size() && common == slots_.size();

  const std::string_view a = old.text, b = story_.text;
  const auto [pre, suf] = common_text_ends(a, b);
  if (has_private_use(a.substr(pre, a.size() - suf - pre)) ||
      has_private_use(b.substr(pre, b.size() - suf - pre)))
    return false;

  // The paragraph the edit begins in; everything before it is unchanged.
  std::uint64_t p0 = 0;
  while (p0 + 1 < paragraphs_.size() && paragraphs_[p0 + 1].first <= pre) ++p0;
  const std::uint64_t p0_start = paragraphs_[p0].first;
  if (old.paras.size() < p0 || story_.paras.size() < p0) return false;
  for (std::uint64_t i = 0; i < p0; ++i)
    if (!same_value(old.paras[i], story_.paras[i])) return false;
  if (!same_runs(runs_between(old, 0, p0_start), runs_between(story_, 0, p0_start))) return false;
  for (std::uint64_t i = 0; i < p0 && i < ot.namedLists.size() && i < named_lists_.size(); ++i)
    if (!(ot.namedLists[i] == named_lists_[i])) return false;

  // Start no later than the paragraph the old composition ended on (an
  // overset one included) and inside the shared frames.
  std::uint64_t s = std::min<std::uint64_t>(p0, ot.checkpoints.size() - 1);
  while (s > 0 && ot.checkpoints[s].flow.frame >= common) --s;
  if (ot.checkpoints[s].flow.frame >= common) return false;
  // A rollback of the old composition from the recomposed part back before
  // it may not happen now: start from its target.
  for (bool moved = true; moved;) {
    moved = false;
    for (const auto& [from, to] : ot.rollbacks)
      if (from >= s && to < s) {
        s = to;
        moved = true;
      }
  }
  if (s > ot.keeps.size() || s > ot.keepOptions.size()) return false;

  // Where old lines may be taken over again: a paragraph wholly in the
  // unchanged tail, with the same format, runs and list number.
  byte_shift_ = static_cast<std::int64_t>(b.size()) - static_cast<std::int64_t>(a.size());
  paragraph_shift_ =
      static_cast<std::int64_t>(story_.paras.size()) - static_cast<std::int64_t>(old.paras.size());
  const std::uint64_t runs_from = runs_agree_from(story_, old, byte_shift_);
  std::uint64_t paras_from = story_.paras.size();
  while (
      paras_from > 0 && static_cast<std::int64_t>(paras_from) - 1 - paragraph_shift_ >= 0 &&
      same_value(
          story_.paras[paras_from - 1],
          old.paras[static_cast<std::size_t>(static_cast<std::int64_t>(paras_from) - 1 - paragraph_shift_)]))
    --paras_from;
  std::uint64_t lists_from = named_lists_.size();
  while (lists_from > 0 && static_cast<std::int64_t>(lists_from) - 1 - paragraph_shift_ >= 0 &&
         static_cast<std::int64_t>(lists_from) - 1 - paragraph_shift_ <
             static_cast<std::int64_t>(ot.namedLists.size()) &&
         named_lists_[lists_from - 1] == ot.namedLists[static_cast<std::size_t>(
                                             static_cast<std::int64_t>(lists_from) - 1 - paragraph_shift_)])
    --lists_from;
  reuse_from_ = paragraphs_.size();  // never, unless found below
  for (std::uint64_t j = p0 + 1; j < paragraphs_.size(); ++j) {
    const std::uint64_t start = paragraphs_[j].first;
    if (start == 0 || start - 1 < b.size() - suf || start < runs_from || j < paras_from || j < lists_from)
      continue;
    if (static_cast<std::int64_t>(j) - paragraph_shift_ <= 0) continue;
    reuse_from_ = j;
    break;
  }
  converge_from_ = same_frames ? reuse_from_ : paragraphs_.size();

  // Take over the old composition before paragraph s.
  const ParagraphCheckpoint& cp = ot.checkpoints[s];
  for (std::size_t f = 0; f < out_.frames.size() && f <= cp.flow.frame; ++f) {
    const ComposedFrame& from = oc.frames[f];
    ComposedFrame& to = out_.frames[f];
    if (f < cp.flow.frame) {
      to.lines = from.lines;
      to.decorations = from.decorations;
      to.tables = from.tables;
      to.anchoredObjects = from.anchoredObjects;
    } else {
      to.lines.append_from(from.lines, 0, std::min(cp.lines, from.lines.size()), {});
      to.decorations.assign(from.decorations.begin(),
                            from.decorations.begin() + std::min(cp.decorations, from.decorations.size()));
      for (const AnchoredPlacement& ap : from.anchoredObjects)
        if (ap.lineIndex < cp.lines) to.anchoredObjects.push_back(ap);
    }
  }
  checkpoints_.assign(ot.checkpoints.begin(), ot.checkpoints.begin() + s);
  keeps_.assign(ot.keeps.begin(), ot.keeps.begin() + s);
  for (std::uint64_t i = 0; i < s; ++i) {
    forced_[i] = i < ot.forced.size() ? ot.forced[i] : ForcedBreak{};
    start_next_[i] = i < ot.startNext.size() && ot.startNext[i];
    keep_options_[i] = ot.keepOptions[i];
    if (i < ot.placed.size()) placed_[i] = ot.placed[i];
  }
  breaks_.copy_from(ot.breaks, 0, s, 0);
  for (const auto& event : ot.rollbacks)
    if (event.first < s) rollback_events_.push_back(event);
  rollbacks_ = rollback_events_.size();
  flow_ = cp.flow;
  list_counter_ = cp.listCounter;
  style_table_.styles = oc.runStyles;
  start_ = s;
  return true;
}

// At the start of paragraph p of the tail: when the flow stands exactly as
// it stood before the same paragraph in the old composition, the rest of
// the old composition is taken over, shifted.
bool StoryComposer::try_converge(std::uint64_t p) {
  if (p < converge_from_ || p == 0) return false;
  const ComposedStory& oc = *resume_->composed;
  const ComposeTrail& ot = *resume_->trail;
  const std::int64_t old_index = static_cast<std::int64_t>(p) - paragraph_shift_;
  if (old_index <= 0 || static_cast<std::uint64_t>(old_index) >= ot.checkpoints.size()) return false;
  const auto q = static_cast<std::uint64_t>(old_index);
  const ParagraphCheckpoint& cp = ot.checkpoints[q];
  if (!(cp.flow == flow_) || cp.listCounter != list_counter_) return false;
  if (in_chain()) {
    const ComposedFrame& f = out_.frames[flow_.frame];
    if (f.lines.size() != cp.lines || f.decorations.size() != cp.decorations || f.tables.size() != cp.tables)
      return false;
  }
  // The previous paragraph must not keep with this one: keep decisions
  // further on then never look back past it.
  if (keeps_.size() != p || q > ot.keeps.size() || !(keeps_[p - 1] == ot.keeps[q - 1]) ||
      keeps_[p - 1].keepWithNext != 0)
    return false;
  for (const auto& [from, to] : ot.rollbacks)
    if (from >= q && to < q) return false;

  // Take over the rest, shifted.
  out_.tookOverFrom = oc.serial;
  out_.tookOverAfter = flow_.frame;
  const auto shift = static_cast<std::uint64_t>(byte_shift_);
  const auto pshift = static_cast<std::uint64_t>(paragraph_shift_);
  for (std::size_t f = flow_.frame; f < out_.frames.size(); ++f) {
    const ComposedFrame& from = oc.frames[f];
    ComposedFrame& to = out_.frames[f];
    const bool first = f == flow_.frame;
    const std::size_t line0 = first ? cp.lines : 0;
    if (line0 == 0 && to.lines.empty())
      to.lines = ComposedLines::shifted(from.lines, shift, pshift);
    else if (line0 < from.lines.size())
      to.lines.append_from(from.lines, line0, from.lines.size() - line0, {shift, pshift});
    to.decorations.insert(to.decorations.end(), from.decorations.begin() + (first ? cp.decorations : 0),
                          from.decorations.end());
    for (const AnchoredPlacement& ap : from.anchoredObjects)
      if (ap.lineIndex >= line0) to.anchoredObjects.push_back(ap);
  }
  out_.overset.reset();
  if (oc.overset) out_.overset = *oc.overset + shift;

  for (std::uint64_t i = q; i < ot.checkpoints.size(); ++i) checkpoints_.push_back(ot.checkpoints[i]);
  for (std::uint64_t i = q; i < ot.keeps.size(); ++i) keeps_.push_back(ot.keeps[i]);
  for (std::uint64_t i = p; i < paragraphs_.size(); ++i) {
    const std::uint64_t o = i - pshift;
    forced_[i] = o < ot.forced.size() ? ot.forced[o] : ForcedBreak{};
    start_next_[i] = o < ot.startNext.size() && ot.startNext[o];
    if (o < ot.keepOptions.size()) keep_options_[i] = ot.keepOptions[o];
    placed_[i] = o < ot.placed.size() ? ot.placed[o] : PlacedLines{};
  }
  breaks_.copy_from(ot.breaks, p, paragraphs_.size(), paragraph_shift_);
  for (const auto& [from, to] : ot.rollbacks)
    if (from >= q) rollback_events_.emplace_back(from + pshift, to + pshift);
  return true;
}

void StoryComposer::take_trail(ComposeTrail& trail) {
  trail.checkpoints = std::move(checkpoints_);
  trail.keeps = std::move(keeps_);
  trail.forced = std::move(forced_);
  trail.startNext = std::move(start_next_);
  trail.rollbacks = std::move(rollback_events_);
  trail.namedLists = std::move(named_lists_);
  trail.keepOptions = std::move(keep_options_);
  trail.placed = std::move(placed_);
  trail.breaks = std::move(breaks_);
  trail.linesTakenOver = lines_taken_over_;
  trail.breaksTakenOver = breaks_taken_over_;
  trail.slots = slots_;
  trail.resumedAt = start_;
  // A composition that spent its rollback budget might not be reproduced.
  trail.resumable = resumable() && rollbacks_ < budget_ && !stopped_;
}

}  // namespace

std::uint8_t spacing_grade(double ratio, double word_space_min, double word_space_max) {
  double q = 0;
  if (ratio > word_space_max + 1e-6)
    q = ratio / std::max(word_space_max, 1e-6);
  else if (ratio < word_space_min - 1e-6)
    q = word_space_min / std::max(ratio, 1e-6);
  else
    return 0;
  return q < 1.1 ? 1 : q < 1.25 ? 2 : 3;
}

void compose_story_into_frames(ComposedStory& out, const Document& doc, const Story& story,
                               const std::vector<FrameSlot>& slots, const ComposeOptions& options,
                               FontCatalogue& catalogue, std::uint64_t* rollbacks, ComposeTrail* trail,
                               const ComposeResume* resume) {
  static std::atomic<std::uint64_t> serials{0};
  out.serial = ++serials;
  out.tookOverFrom = 0;
  StoryComposer composer(out, doc, story, slots, options, catalogue);
  composer.run(resume);
  if (rollbacks) *rollbacks = composer.rollbacks();
  if (trail) composer.take_trail(*trail);
}

}  // namespace pm
