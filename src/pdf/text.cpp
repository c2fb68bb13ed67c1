#include "pdf/text.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "base/strings.h"
#include "base/utf8.h"
#include "compose/queries.h"
#include "doc/document.h"
#include "doc/edit/doc_items.h"
#include "doc/text/resolve.h"
#include "fonts/catalogue.h"
#include "fonts/glyphs.h"
#include "fonts/style_lookup.h"
#include "pdf/colors.h"
#include "pdf/graphics.h"

namespace pm::pdf {

namespace {

using GlyphChars = std::map<std::uint32_t, char32_t>;

// The face as a reference the catalogue's outline cache accepts; faces live
// as long as the process.
FaceRef face_ref(const FontFace* face) { return FaceRef(std::shared_ptr<const void>(), face); }

std::optional<Path> rect_path(const Rect& r) {
  const Rect n = normalized(r);
  if (!std::isfinite(n.x0) || !std::isfinite(n.y0) || !std::isfinite(n.x1) || !std::isfinite(n.y1) ||
      !(n.width() > 0) || !(n.height() > 0))
    return std::nullopt;
  Path p;
  p.verbs = {Path::Verb::Move, Path::Verb::Line, Path::Verb::Line, Path::Verb::Line, Path::Verb::Close};
  p.points = {{float(n.x0), float(n.y0)},
              {float(n.x1), float(n.y0)},
              {float(n.x1), float(n.y1)},
              {float(n.x0), float(n.y1)}};
  return p;
}

void fill_rect(PageSurface& surface, const std::optional<PdfColor>& color, const Rect& r) {
  if (!color) return;
  const auto path = rect_path(r);
  if (!path) return;
  surface.set_fill(Paint{*color}, 1);
  surface.set_stroke(std::nullopt, StrokeStyle{}, 1);
  surface.draw_path(*path);
}

// The writer's font for a face, made once per export; a refusal is kept too,
// so a face is offered once. The cache stays locked while the font is made
// so that pages drawn at the same time share one font.
std::optional<FontRef> pdf_font_for_face(PdfExportContext& ctx, const FontFace& face) {
  if (!ctx.writer || !ctx.caches) return std::nullopt;
  auto& caches = *ctx.caches;
  std::lock_guard lock(caches.mutex);
  if (auto it = caches.fonts.find(face.face_id); it != caches.fonts.end()) return it->second;
  std::vector<FontVariation> variations;
  for (const VariationSetting& v : face.variations) variations.push_back({v.tag, v.value});
  auto made = ctx.writer->make_font(face.data.bytes(), face.face_index, variations);
  std::optional<FontRef> font = made ? std::optional<FontRef>(*made) : std::nullopt;
  caches.fonts.emplace(face.face_id, font);
  return font;
}

// Glyph id to the character it stands for, the lowest character winning.
std::shared_ptr<const GlyphChars> glyph_chars(PdfExportContext& ctx, const FontFace& face) {
  auto& caches = *ctx.caches;
  {
    std::lock_guard lock(caches.mutex);
    if (auto it = caches.glyphChars.find(face.face_id); it != caches.glyphChars.end()) return it->second;
  }
  auto map = std::make_shared<GlyphChars>();
  for (const auto& [ch, glyph] : face_char_map(face)) map->emplace(glyph, ch);
  std::lock_guard lock(caches.mutex);
  return caches.glyphChars.emplace(face.face_id, std::move(map)).first->second;
}

bool is_marker_char(char32_t c) { return c >= 0xE000 && c <= 0xE1FF; }

// The font family the story's formats ask for at a text offset.
std::string family_at(const Styles& styles, const Story& story, std::uint64_t offset) {
  if (story.paras.empty()) return {};
  const std::size_t at = std::size_t(std::min<std::uint64_t>(offset, story.text.size()));
  const auto para =
      std::size_t(std::count(story.text.begin(), story.text.begin() + std::ptrdiff_t(at), '\n'));
  const ResolvedPara resolved =
      resolve_para_format(styles, story.paras[std::min(para, story.paras.size() - 1)]);
  std::uint64_t pos = 0;
  for (const CharRun& run : story.chars) {
    if (offset < pos + run.len) return resolve_char_format(styles, resolved.chars, run).fontFamily;
    pos += run.len;
  }
  return resolved.chars.fontFamily;
}

// The cluster's own story text: on character boundaries, not empty and
// free of the story's marker characters.
bool own_text(std::string_view story_text, std::uint64_t start, std::uint64_t length) {
  if (length == 0 || start > story_text.size() || length > story_text.size() - start) return false;
  // Most clusters are one ASCII letter: a character starts at it, and the
  // marker characters lie outside ASCII.
  if (length == 1 && static_cast<unsigned char>(story_text[start]) < 0x80)
    return utf8::is_char_boundary(story_text, start + 1);
  const std::string_view t = story_text.substr(start, length);
  if (!utf8::is_char_boundary(story_text, start) || !utf8::is_char_boundary(story_text, start + length))
    return false;
  if (std::all_of(t.begin(), t.end(), [](char ch) { return static_cast<unsigned char>(ch) < 0x80; }))
    return true;
  for (auto [offset, cp] : utf8::chars(t)) {
    (void)offset;
    if (is_marker_char(cp)) return false;
  }
  return true;
}

struct RunPaint {
  std::optional<PdfColor> fill;
  std::optional<PdfColor> stroke;
  double strokeWeight = 0;
};

RunPaint run_paint(const PdfExportContext& ctx, const RunStyle& style) {
  RunPaint p;
  p.fill = pdf_swatch_color(ctx, style.fill, style.fillTint);
  if (style.stroke != "[None]" && style.strokeWeight > 0) {
    p.stroke = pdf_swatch_color(ctx, style.stroke, style.strokeTint);
    p.strokeWeight = style.strokeWeight;
  }
  return p;
}

void set_run_paint(PageSurface& surface, const RunPaint& paint) {
  if (paint.fill)
    surface.set_fill(Paint{*paint.fill}, 1);
  else
    surface.set_fill(std::nullopt, 1);
  StrokeStyle stroke;
  stroke.width = float(paint.strokeWeight);
  stroke.miter_limit = 10;
  stroke.cap = LineCap::Butt;
  stroke.join = LineJoin::Miter;
  if (paint.stroke)
    surface.set_stroke(Paint{*paint.stroke}, stroke, 1);
  else
    surface.set_stroke(std::nullopt, stroke, 1);
}

// Counts line feeds before text offsets; queries in increasing order cost
// only the text between them.
class ParagraphCounter {
 public:
  explicit ParagraphCounter(std::string_view text) : text_(text) {}
  std::size_t paragraph_at(std::uint64_t offset) {
    const std::size_t at =
        utf8::floor_char_boundary(text_, std::size_t(std::min<std::uint64_t>(offset, text_.size())));
    if (at >= pos_)
      count_ += std::size_t(std::count(text_.begin() + pos_, text_.begin() + at, '\n'));
    else
      count_ -= std::size_t(std::count(text_.begin() + at, text_.begin() + pos_, '\n'));
    pos_ = at;
    return count_;
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
  std::size_t count_ = 0;
};

// What one call of draw_frame_text shares between its steps.
struct FrameDraw {
  PdfExportContext& ctx;
  PageSurface& surface;
  const ComposedStory& story;
  std::string_view text;
  std::optional<Id> tagged;  // the story whose runs are tagged
  Shared<Story> taggedStory;
  std::optional<ParagraphCounter> paragraphs;
  // The paint of the last run's style: the runs of a frame mostly share one.
  std::optional<std::pair<std::uint32_t, RunPaint>> lastPaint;
};

// The run's transformation: horizontal scale and skew about the first
// cluster's baseline point.
Affine run_transform(const GlyphCluster& first, const RunStyle& style, double baseline,
                     const std::optional<Affine>& turn) {
  const double c = style.skew != 0 ? -std::tan(style.skew * std::numbers::pi / 180) : 0.0;
  const Affine m{first.xScale / first.yScale, 0, c, 1, first.x, baseline + first.yOffset};
  return turn ? affine_multiply(*turn, m) : m;
}

void draw_glyph_outlines(PageSurface& surface, std::span<const GlyphCluster> run, const Affine& transform,
                         const RunPaint& paint) {
  const GlyphCluster& first = run.front();
  const double ratio = first.xScale / first.yScale;
  BezPath all;
  FontCatalogue& catalogue = font_catalogue();
  for (const GlyphCluster& c : run) {
    const Shared<GlyphOutline> outline = catalogue.glyph_outline(face_ref(c.face), c.glyph);
    if (!outline) continue;
    const double s = c.yScale;
    const double dx = (c.x - first.x) / ratio;
    auto map = [&](Point p) { return Point{p.x * s + dx, p.y * s}; };
    for (const PathEl& el : *outline)
      std::visit(
          [&](const auto& e) {
            using T = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<T, MoveTo>)
              all.emplace_back(MoveTo{map(e.p)});
            else if constexpr (std::is_same_v<T, LineTo>)
              all.emplace_back(LineTo{map(e.p)});
            else if constexpr (std::is_same_v<T, QuadTo>)
              all.emplace_back(QuadTo{map(e.c), map(e.p)});
            else if constexpr (std::is_same_v<T, CurveTo>)
              all.emplace_back(CurveTo{map(e.c1), map(e.c2), map(e.p)});
            else
              all.emplace_back(ClosePath{});
          },
          el);
  }
  const auto path = to_pdf_path(all);
  if (!path) return;
  surface.push_transform(transform);
  set_run_paint(surface, paint);
  surface.draw_path(*path, FillRule::NonZero);
  surface.pop();
}

// An inserted hyphen reads as a hyphen-minus: viewers' searches (poppler's
// and MuPDF's) join a word over a line end only after that character, so a
// soft hyphen there hid every broken word from poppler.
constexpr std::string_view kInsertedHyphenText = "-";

void draw_glyph_run(FrameDraw& fd, std::span<const GlyphCluster> run, double baseline,
                    const std::optional<Affine>& turn, const GlyphCluster* inserted_hyphen) {
  const GlyphCluster& first = run.front();
  if (first.styleIndex >= fd.story.runStyles.size()) return;
  const RunStyle& style = fd.story.runStyles[first.styleIndex];
  if (!fd.lastPaint || fd.lastPaint->first != first.styleIndex)
    fd.lastPaint.emplace(first.styleIndex, run_paint(fd.ctx, style));
  const RunPaint& paint = fd.lastPaint->second;
  if (!paint.fill && !paint.stroke) return;
  const Affine transform = run_transform(first, style, baseline, turn);
  const FontFace& face = *first.face;
  const double size = face.units_per_em * first.yScale;

  if (first.glyph == 0) {
    draw_glyph_outlines(fd.surface, run, transform, paint);
    return;
  }
  const auto font = pdf_font_for_face(fd.ctx, face);
  if (!font) {
    add_export_warning_owned(fd.ctx, cat("font `", face.family, " ", face.style,
                                         "` could not be embedded; its text was drawn as outlines"));
    draw_glyph_outlines(fd.surface, run, transform, paint);
    return;
  }

  // Advances are the distances to the next cluster, so justified and
  // tracked spacing comes out as composed; in units of the size across.
  const double across = face.units_per_em * first.xScale;
  std::string text;
  text.reserve(run.size() + 16);
  std::vector<RunGlyph> glyphs;
  glyphs.reserve(run.size());
  std::shared_ptr<const GlyphChars> chars;
  std::optional<std::uint64_t> story_start;  // of the last glyph that took story text
  for (std::size_t i = 0; i < run.size(); ++i) {
    const GlyphCluster& c = run[i];
    RunGlyph g;
    g.gid = c.glyph;
    g.advance = float((i + 1 < run.size() ? run[i + 1].x - c.x : c.width) / across);
    auto append = [&](std::string_view t) {
      g.text_begin = std::uint32_t(text.size());
      if (t.size() == 1)
        text.push_back(t.front());  // most clusters: one letter, without a call
      else
        text.append(t);
      g.text_end = std::uint32_t(text.size());
    };
    auto share_previous = [&] {
      g.text_begin = glyphs.back().text_begin;
      g.text_end = glyphs.back().text_end;
    };
    if (&c == inserted_hyphen) {
      append(kInsertedHyphenText);
      story_start.reset();
    } else if (own_text(fd.text, c.textStart, c.textLength)) {
      append(fd.text.substr(c.textStart, c.textLength));
      story_start = c.textStart;
    } else if (c.textLength == 0 && story_start && *story_start == c.textStart && !glyphs.empty()) {
      // Another glyph drawn for the same character.
      share_previous();
    } else {
      story_start.reset();
      if (!chars) chars = glyph_chars(fd.ctx, face);
      if (auto it = chars->find(c.glyph); it != chars->end())
        append(utf8::encode(it->second));
      else if (glyphs.empty())
        append(utf8::encode(utf8::kReplacement));
      else
        share_previous();
    }
    glyphs.push_back(g);
  }

  fd.surface.push_transform(transform);
  set_run_paint(fd.surface, paint);
  fd.surface.draw_glyphs(*font, float(size), Point{0, 0}, glyphs, text);
  fd.surface.pop();
}

void draw_tagged_glyph_run(FrameDraw& fd, std::span<const GlyphCluster> run, double baseline,
                           const std::optional<Affine>& turn, const GlyphCluster* inserted_hyphen) {
  if (!fd.tagged) {
    draw_glyph_run(fd, run, baseline, turn, inserted_hyphen);
    return;
  }
  std::size_t paragraph = 0;
  if (fd.paragraphs) paragraph = fd.paragraphs->paragraph_at(run.front().textStart);
  const MarkedContentRef ref = fd.surface.push_tagged_span();
  draw_glyph_run(fd, run, baseline, turn, inserted_hyphen);
  fd.surface.pop();
  fd.ctx.paragraphContent[{*fd.tagged, paragraph}].push_back(ref);
}

void draw_border(PdfExportContext& ctx, PageSurface& surface, const StrokeSegment& s) {
  if (!(s.weight > 0) || !std::isfinite(s.weight)) return;
  const auto color = pdf_swatch_color(ctx, s.color, s.tint);
  if (!color) return;
  StrokeStyle st;
  st.width = float(s.weight);
  st.miter_limit = 10;
  st.join = LineJoin::Miter;
  st.cap = LineCap::Square;
  if (const auto* dashed = std::get_if<StrokeDashed>(&s.type)) {
    std::vector<float> dash;
    bool any = false;
    for (double d : dashed->pattern) {
      const double v = std::isfinite(d) ? std::max(d, 0.0) : 0.0;
      any = any || v > 0;
      dash.push_back(float(v));
    }
    if (any) {
      if (dash.size() % 2 == 1) dash.insert(dash.end(), dash.begin(), dash.end());
      st.dash = std::move(dash);
      st.cap = LineCap::Butt;
    }
  } else if (std::holds_alternative<StrokeDotted>(s.type)) {
    st.dash = {0, float(2 * s.weight)};
    st.cap = LineCap::Round;
  }
  Path path;
  path.verbs = {Path::Verb::Move, Path::Verb::Line};
  path.points = {{float(s.x0), float(s.y0)}, {float(s.x1), float(s.y1)}};
  surface.set_fill(std::nullopt, 1);
  surface.set_stroke(Paint{*color}, st, 1);
  surface.draw_path(path);
}

void draw_frame_tables(PdfExportContext& ctx, PageSurface& surface, const ComposedFrame& frame) {
  for (const FrameDecoration& d : frame.decorations)
    fill_rect(surface, pdf_swatch_color(ctx, d.color, d.tint), Rect{d.x0, d.y0, d.x1, d.y1});
  for (const TablePlacement& table : frame.tables) {
    for (const ComposedCell& cell : table.cells)
      if (cell.fill) fill_rect(surface, pdf_swatch_color(ctx, *cell.fill, cell.fillTint), cell.cellRect);
    for (const ComposedCell& cell : table.cells) {
      if (cell.graphic) {
        // The graphic fills the cell's content area, as on screen.
        const auto clip = rect_path(cell.contentRect);
        if (!clip) continue;
        surface.push_clip(*clip, FillRule::NonZero);
        surface.push_transform(Affine::translate(cell.contentRect.x0, cell.contentRect.y0));
        pdf_draw_graphic(ctx, surface, *cell.graphic);
        surface.pop();
        surface.pop();
      } else if (cell.composition && !cell.composition->frames.empty()) {
        surface.push_transform(Affine::translate(cell.textOrigin.x, cell.textOrigin.y));
        draw_frame_text(ctx, surface, *cell.composition, cell.composition->frames.front(),
                        cell.text ? std::string_view(cell.text->text) : std::string_view{}, cell.text.get());
        surface.pop();
      }
    }
    for (const StrokeSegment& s : table.strokes) draw_border(ctx, surface, s);
  }
}

// An underline or strike-through bar, filled after the text.
struct DecorationSegment {
  std::string swatch;
  float tint = 1;
  double offset = 0;
  double weight = 0;
  double left = 0, top = 0, right = 0, bottom = 0;
};

// Adds a bar, or extends the last bar of the same kind when it continues it.
void add_bar(std::vector<DecorationSegment>& bars, std::optional<std::size_t>& last, DecorationSegment bar) {
  if (last) {
    DecorationSegment& prev = bars[*last];
    if (prev.offset == bar.offset && prev.weight == bar.weight && prev.tint == bar.tint &&
        prev.swatch == bar.swatch && std::abs(prev.top - bar.top) <= 1e-6 &&
        std::abs(bar.left - prev.right) <= 0.5) {
      prev.right = bar.right;
      return;
    }
  }
  last = bars.size();
  bars.push_back(std::move(bar));
}

bool has_bars(const ComposedStory& story) {
  return std::any_of(story.runStyles.begin(), story.runStyles.end(),
                     [](const RunStyle& s) { return s.underline || s.strikethrough; });
}

void collect_bars(const ComposedStory& story, const ComposedLine& line,
                  std::vector<DecorationSegment>& bars) {
  // Underlines and strike-throughs merge each with their own kind, so that
  // text with both still gets one bar of each per word.
  std::optional<std::size_t> last_under, last_strike;
  for (const GlyphCluster& c : line.clusters) {
    if (!c.drawable || c.styleIndex >= story.runStyles.size()) continue;
    const RunStyle& s = story.runStyles[c.styleIndex];
    if (s.underline) {
      const double top = line.baseline + s.underlineOffset;
      add_bar(bars, last_under,
              {s.underlineColor, s.underlineTint, s.underlineOffset, s.underlineWeight, c.x, top,
               c.x + c.width, top + s.underlineWeight});
    }
    if (s.strikethrough) {
      const double top = line.baseline + s.strikethroughOffset;
      add_bar(bars, last_strike,
              {s.strikethroughColor, s.strikethroughTint, s.strikethroughOffset, s.strikethroughWeight, c.x,
               top, c.x + c.width, top + s.strikethroughWeight});
    }
  }
}

void draw_decorations_and_nested(PdfExportContext& ctx, PageSurface& surface, const ComposedFrame& frame,
                                 const std::vector<DecorationSegment>& bars) {
  for (const DecorationSegment& bar : bars)
    fill_rect(surface, pdf_swatch_color(ctx, bar.swatch, bar.tint),
              Rect{bar.left, bar.top, bar.right, bar.bottom});
  for (const PlacedFootnote& note : frame.footnotes) {
    if (!note.composition || note.composition->frames.empty()) continue;
    surface.push_transform(Affine::translate(note.originX, note.originY));
    draw_frame_text(ctx, surface, *note.composition, note.composition->frames.front(),
                    note.text ? std::string_view(*note.text) : std::string_view{});
    surface.pop();
  }
}

bool drawable_cluster(const GlyphCluster& c) { return c.drawable && c.face && c.xScale > 0 && c.yScale > 0; }

// The hyphen the composer added at the end of a hyphenated line: a glyph of
// no text of its own, standing where the line's text ends.
const GlyphCluster* inserted_hyphen(const ComposedLine& line) {
  if (!line.hyphenated) return nullptr;
  std::uint64_t end = 0;
  for (const GlyphCluster& c : line.clusters)
    if (c.textLength > 0) end = std::max(end, c.textStart + c.textLength);
  const GlyphCluster* found = nullptr;
  for (const GlyphCluster& c : line.clusters)
    if (c.textLength == 0 && c.textStart == end && c.glyph != 0 && drawable_cluster(c)) found = &c;
  return found;
}

// Whether `next` continues the run that `first` starts.
bool joins_run(const GlyphCluster& first, const GlyphCluster& next, bool vertical) {
  return next.drawable && next.face && next.glyph != 0 && next.face->face_id == first.face->face_id &&
         next.styleIndex == first.styleIndex && std::abs(next.xScale - first.xScale) <= 1e-9 &&
         std::abs(next.yScale - first.yScale) <= 1e-9 && std::abs(next.yOffset - first.yOffset) <= 1e-6 &&
         !(vertical && (next.upright || next.tcyGroup != 0));
}

}  // namespace

std::vector<ShapedGlyph> shape_plain_text(const FontFace& face, std::string_view text) {
  std::vector<ShapedGlyph> glyphs = shape_horizontal(face, text, {}, false, {});
  // Right-to-left runs come back in text order; drawing goes left to right.
  for (std::size_t i = 0; i < glyphs.size();) {
    std::size_t j = i;
    while (j < glyphs.size() && glyphs[j].right_to_left) ++j;
    if (j > i) {
      std::reverse(glyphs.begin() + std::ptrdiff_t(i), glyphs.begin() + std::ptrdiff_t(j));
      i = j;
    } else {
      ++i;
    }
  }
  return glyphs;
}

void note_missing_fonts(PdfExportContext& ctx, const ComposedStory& composed, const ComposedFrame& frame,
                        const Story* story) {
  if (!ctx.document || !ctx.caches) return;
  // Usually every family is there: the styles are far fewer than the glyphs.
  if (std::none_of(composed.runStyles.begin(), composed.runStyles.end(),
                   [](const auto& s) { return s.familyMissing; }))
    return;
  std::vector<std::pair<std::uint32_t, std::uint64_t>> first_use;  // style, text offset
  for (const ComposedLine& line : frame.lines)
    for (const GlyphCluster& c : line.clusters)
      if (c.drawable && c.styleIndex < composed.runStyles.size() &&
          composed.runStyles[c.styleIndex].familyMissing &&
          std::none_of(first_use.begin(), first_use.end(),
                       [&](const auto& u) { return u.first == c.styleIndex; }))
        first_use.emplace_back(c.styleIndex, c.textStart);
  if (first_use.empty()) return;
  {
    // Each style of a composition is looked up once per export.
    std::lock_guard lock(ctx.caches->mutex);
    std::erase_if(first_use, [&](const auto& u) {
      return !ctx.caches->missingFontStyles.emplace(&composed, u.first).second;
    });
  }
  Shared<Story> found;
  if (!story) {
    found = story_by_id(*ctx.document, composed.storyId);
    story = found.get();
  }
  // A note composed under its story's id is not that story's text.
  if (!story || story->text.size() != composed.textLength) return;
  for (const auto& [style, offset] : first_use) {
    const std::string family = family_at(*ctx.document->styles, *story, offset);
    if (!family.empty())
      add_export_warning(ctx, cat("font `", family, "` is missing; its text was set in a fallback font"));
  }
}

void draw_frame_text(PdfExportContext& ctx, PageSurface& surface, const ComposedStory& story,
                     const ComposedFrame& frame, std::string_view story_text) {
  draw_frame_text(ctx, surface, story, frame, story_text, nullptr);
}

void draw_frame_text(PdfExportContext& ctx, PageSurface& surface, const ComposedStory& story,
                     const ComposedFrame& frame, std::string_view story_text, const Story* record) {
  note_missing_fonts(ctx, story, frame, record);
  // Only this frame's own glyph runs are tagged; tables, bars and nested
  // stories are artifacts of the layout.
  const std::optional<Id> saved = ctx.currentStory;
  ctx.currentStory.reset();

  if (!frame.decorations.empty() || !frame.tables.empty()) {
    if (saved) surface.push_artifact(std::nullopt);
    draw_frame_tables(ctx, surface, frame);
    if (saved) surface.pop();
  }

  FrameDraw fd{ctx, surface, story, story_text, saved, nullptr, std::nullopt, std::nullopt};
  if (saved && ctx.document) {
    fd.taggedStory = story_by_id(*ctx.document, *saved);
    if (fd.taggedStory) fd.paragraphs.emplace(fd.taggedStory->text);
  }
  std::vector<DecorationSegment> bars;
  const bool bars_wanted = has_bars(story);
  for (const ComposedLine& line : frame.lines) {
    if (bars_wanted) collect_bars(story, line, bars);
    const std::vector<GlyphCluster>& clusters = line.clusters;
    const GlyphCluster* hyphen = inserted_hyphen(line);
    for (std::size_t i = 0; i < clusters.size();) {
      const GlyphCluster& c = clusters[i];
      if (!drawable_cluster(c)) {
        ++i;
        continue;
      }
      std::optional<Affine> turn;
      if (frame.vertical) turn = sideways_glyph_transform(line, c);
      std::size_t j = i + 1;
      if (c.glyph != 0 && !turn)
        while (j < clusters.size() && joins_run(c, clusters[j], frame.vertical)) ++j;
      ctx.currentStory = saved;
      draw_tagged_glyph_run(fd, std::span(clusters).subspan(i, j - i), line.baseline, turn, hyphen);
      ctx.currentStory.reset();
      i = j;
    }
  }

  if (!bars.empty() || !frame.footnotes.empty()) {
    if (saved) surface.push_artifact(std::nullopt);
    draw_decorations_and_nested(ctx, surface, frame, bars);
    if (saved) surface.pop();
  }
  ctx.currentStory = saved;
}

void draw_label_text(PdfExportContext& ctx, PageSurface& surface, std::string_view text, Point origin,
                     double size, const PdfColor& paint) {
  if (text.empty()) return;
  const FontSet set{&font_catalogue(), nullptr};
  const FaceRef face = face_or_fallback(set, "Source Sans 3", "Regular");
  if (!face) return;
  const auto font = pdf_font_for_face(ctx, *face);
  if (!font) return;
  const std::vector<ShapedGlyph> shaped = shape_plain_text(*face, text);
  if (shaped.empty()) return;

  // Each glyph stands for its whole shaping cluster.
  std::vector<std::uint64_t> starts;
  for (const ShapedGlyph& g : shaped) starts.push_back(std::min<std::uint64_t>(g.cluster, text.size()));
  std::sort(starts.begin(), starts.end());
  starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
  const double em = face->units_per_em > 0 ? face->units_per_em : 1000;
  std::vector<RunGlyph> glyphs;
  glyphs.reserve(shaped.size());
  for (const ShapedGlyph& s : shaped) {
    RunGlyph g;
    g.gid = s.glyph;
    g.advance = float(s.x_advance / em);
    g.dx = float(s.x_offset / em);
    g.dy = float(s.y_offset / em);
    const std::uint64_t begin = std::min<std::uint64_t>(s.cluster, text.size());
    const auto next = std::upper_bound(starts.begin(), starts.end(), begin);
    g.text_begin = std::uint32_t(begin);
    g.text_end = std::uint32_t(next == starts.end() ? text.size() : *next);
    glyphs.push_back(g);
  }
  surface.set_fill(Paint{paint}, 1);
  surface.set_stroke(std::nullopt, StrokeStyle{}, 1);
  surface.draw_glyphs(*font, float(size), origin, glyphs, text);
}

}  // namespace pm::pdf
