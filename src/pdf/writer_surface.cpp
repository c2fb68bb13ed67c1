// The page surface: content streams, their resources, and the forms made
// for transparency groups and soft masks.

#include <algorithm>
#include <array>
#include <cmath>

#include "base/strings.h"
#include "pdf/writer_p.h"

namespace pm::pdf::detail {

// ---- resources ---------------------------------------------------------------

namespace {
constexpr const char* kResourceKey[] = {"/Font",       "/XObject", "/ExtGState",
                                        "/ColorSpace", "/Pattern", "/Shading"};
constexpr const char* kResourcePrefix[] = {"F", "X", "GS", "CS", "P", "Sh"};
}  // namespace

std::string Resources::name_for(Kind kind, const std::string& value) {
  auto [it, fresh] = names_[kind].try_emplace(value);
  if (fresh) {
    it->second = "/" + std::string(kResourcePrefix[kind]) + std::to_string(names_[kind].size());
    entries_[kind] += it->second;
    if (value.empty() || (value.front() != '/' && value.front() != '<' && value.front() != '['))
      entries_[kind] += ' ';
    entries_[kind] += value;
  }
  return it->second;
}

std::string Resources::dictionary() const {
  std::string out = "<<";
  for (int k = 0; k < kKinds; ++k) {
    const bool defaults = k == ColorSpace && !default_rgb_.empty();
    if (entries_[k].empty() && !defaults) continue;
    out += kResourceKey[k];
    out += "<<";
    if (defaults) out += "/DefaultRGB" + default_rgb_;
    out += entries_[k];
    out += ">>";
  }
  out += ">>";
  return out;
}

// ---- helpers --------------------------------------------------------------------

namespace {

constexpr std::string_view kGroupIsolated = "/Group<</Type/Group/S/Transparency/I true/CS/DeviceRGB>>";
constexpr std::string_view kGroupPlain = "/Group<</Type/Group/S/Transparency/CS/DeviceRGB>>";

// A colour component of 0..255 as a number of 0..1; one text per value,
// made once: every run of text sets its colour.
const std::string& unit(std::uint8_t c) {
  static const std::array<std::string, 256> texts = [] {
    std::array<std::string, 256> out;
    for (int i = 0; i < 256; ++i) out[std::size_t(i)] = pdf_number(i / 255.0);
    return out;
  }();
  return texts[c];
}

float clamp_opacity(float o) {
  if (!std::isfinite(o)) return 1;
  return std::clamp(o, 0.0f, 1.0f);
}

void append_matrix(std::string& out, const Affine& m) {
  char buf[6 * kPdfNumberRoom];
  char* p = buf;
  for (const double v : {m.a, m.b, m.c, m.d, m.e, m.f}) {
    if (p != buf) *p++ = ' ';
    p = put_pdf_number(p, v);
  }
  out.append(buf, p);
}

std::string matrix_text(const Affine& m) {
  std::string out;
  append_matrix(out, m);
  return out;
}

bool finite(const Affine& m) {
  return std::isfinite(m.a) && std::isfinite(m.b) && std::isfinite(m.c) && std::isfinite(m.d) &&
         std::isfinite(m.e) && std::isfinite(m.f);
}

// The path's construction operators; empty when it has a point that is not
// finite or its points do not match its verbs.
std::string path_text(const Path& path) {
  std::string out;
  std::size_t pi = 0;
  auto pt = [&](std::size_t count) -> bool {
    if (pi + count > path.points.size()) return false;
    for (std::size_t k = 0; k < count; ++k) {
      const auto& p = path.points[pi + k];
      if (!std::isfinite(p[0]) || !std::isfinite(p[1])) return false;
      out += num(p[0]);
      out += ' ';
      out += num(p[1]);
      out += ' ';
    }
    pi += count;
    return true;
  };
  bool started = false;
  for (auto verb : path.verbs) {
    switch (verb) {
      case Path::Verb::Move:
        if (!pt(1)) return {};
        out += "m\n";
        started = true;
        break;
      case Path::Verb::Line:
        if (!started || !pt(1)) return {};
        out += "l\n";
        break;
      case Path::Verb::Cubic:
        if (!started || !pt(3)) return {};
        out += "c\n";
        break;
      case Path::Verb::Close:
        if (!started) return {};
        out += "h\n";
        break;
    }
  }
  return out;
}

std::string components(const DeviceColor& c) {
  switch (c.space) {
    case DeviceColor::Space::Gray:
      return unit(c.c[0]);
    case DeviceColor::Space::Rgb:
      return cat(unit(c.c[0]), " ", unit(c.c[1]), " ", unit(c.c[2]));
    case DeviceColor::Space::Cmyk:
      return cat(unit(c.c[0]), " ", unit(c.c[1]), " ", unit(c.c[2]), " ", unit(c.c[3]));
  }
  return "0";
}

std::string space_name(DeviceColor::Space s, const std::string& rgb_space) {
  switch (s) {
    case DeviceColor::Space::Gray:
      return "/DeviceGray";
    case DeviceColor::Space::Rgb:
      return rgb_space;
    case DeviceColor::Space::Cmyk:
      return "/DeviceCMYK";
  }
  return rgb_space;
}

// The colour of no ink in a space.
std::string blank_components(DeviceColor::Space s) {
  switch (s) {
    case DeviceColor::Space::Gray:
      return "1";
    case DeviceColor::Space::Rgb:
      return "1 1 1";
    case DeviceColor::Space::Cmyk:
      return "0 0 0 0";
  }
  return "1";
}

std::string separation_space(std::string_view ink, const DeviceColor& alternate,
                             const std::string& rgb_space) {
  return "[/Separation" + pdf_name(ink) + space_name(alternate.space, rgb_space) +
         "<</FunctionType 2/Domain[0 1]/C0[" + blank_components(alternate.space) + "]/C1[" +
         components(alternate) + "]/N 1>>]";
}

struct Stop {
  double offset;
  std::vector<double> comps;
};

std::string comps_text(const std::vector<double>& c) {
  std::string out;
  for (std::size_t i = 0; i < c.size(); ++i) {
    if (i) out += ' ';
    out += num(c[i]);
  }
  return out;
}

// A function of t in 0..1 through the stops: one exponential function per
// pair of neighbours, stitched. Colours beyond the first and last stops are
// those of the stops.
std::string stops_function(std::vector<Stop> stops) {
  if (stops.front().offset > 0) stops.insert(stops.begin(), Stop{0, stops.front().comps});
  if (stops.back().offset < 1) stops.push_back(Stop{1, stops.back().comps});
  auto segment = [](const Stop& a, const Stop& b) {
    return "<</FunctionType 2/Domain[0 1]/C0[" + comps_text(a.comps) + "]/C1[" + comps_text(b.comps) +
           "]/N 1>>";
  };
  if (stops.size() == 2) return segment(stops[0], stops[1]);
  std::string fns, bounds, encode;
  for (std::size_t i = 0; i + 1 < stops.size(); ++i) {
    fns += segment(stops[i], stops[i + 1]);
    if (i > 0) bounds += (bounds.empty() ? "" : " ") + num(stops[i].offset);
    encode += i ? " 0 1" : "0 1";
  }
  return "<</FunctionType 3/Domain[0 1]/Functions[" + fns + "]/Bounds[" + bounds + "]/Encode[" + encode +
         "]>>";
}

// Sorted stops with offsets in 0..1; empty when the gradient has none.
std::vector<GradientStop> clean_stops(const Gradient& g) {
  std::vector<GradientStop> stops;
  for (auto s : g.stops) {
    s.offset = std::isfinite(s.offset) ? std::clamp(s.offset, 0.0f, 1.0f) : 0.0f;
    s.opacity = clamp_opacity(s.opacity);
    stops.push_back(s);
  }
  std::stable_sort(stops.begin(), stops.end(),
                   [](const GradientStop& a, const GradientStop& b) { return a.offset < b.offset; });
  return stops;
}

bool has_alpha(const Gradient& g) {
  return std::any_of(g.stops.begin(), g.stops.end(),
                     [](const GradientStop& s) { return clamp_opacity(s.opacity) < 1; });
}

// The shading dictionary of the gradient's colours in `rgb_space` (or, with
// `alpha`, of its opacities as grey); empty when it draws nothing.
std::string shading_dict(const Gradient& g, bool alpha, const std::string& rgb_space) {
  auto stops = clean_stops(g);
  if (stops.empty()) return {};
  std::vector<Stop> fs;
  for (const auto& s : stops) {
    if (alpha)
      fs.push_back({s.offset, {s.opacity}});
    else
      fs.push_back({s.offset, {s.rgb[0] / 255.0, s.rgb[1] / 255.0, s.rgb[2] / 255.0}});
  }
  std::string coords;
  int type = 2;
  if (g.kind == Gradient::Kind::Linear) {
    coords = num(g.p0.x) + " " + num(g.p0.y) + " " + num(g.p1.x) + " " + num(g.p1.y);
  } else {
    type = 3;
    double r0 = std::isfinite(g.r0) ? std::max(0.0, g.r0) : 0,
           r1 = std::isfinite(g.r1) ? std::max(0.0, g.r1) : 0;
    coords = num(g.p0.x) + " " + num(g.p0.y) + " " + num(r0) + " " + num(g.p1.x) + " " + num(g.p1.y) + " " +
             num(r1);
  }
  return "<</ShadingType " + std::to_string(type) + "/ColorSpace" + (alpha ? "/DeviceGray" : rgb_space) +
         "/Coords[" + coords + "]/Function" + stops_function(std::move(fs)) + "/Extend[true true]>>";
}

// A gradient whose geometry cannot be shaded is painted in its last colour.
bool degenerate(const Gradient& g) {
  auto finite_pt = [](Point p) { return std::isfinite(p.x) && std::isfinite(p.y); };
  if (!finite_pt(g.p0) || !finite_pt(g.p1)) return true;
  if (g.kind == Gradient::Kind::Linear) return g.p0 == g.p1;
  return !(g.r1 > 0 || g.r0 > 0) || (g.p0 == g.p1 && g.r0 == g.r1);
}

}  // namespace

// ---- the surface ----------------------------------------------------------------

class Surface final : public PageSurface {
 public:
  Surface(DocState& doc, std::uint32_t index, const PageSettings& settings)
      : doc_(doc), index_(index), rgb_space_(doc.rgb_space()) {
    objects_.emplace_back();  // the content stream, filled by close()
    Frame page;
    page.base = Affine{};
    if (doc_.pdfx()) page.res.set_default_rgb(rgb_space_);
    frames_.push_back(std::move(page));
    // Callers draw in points with y pointing down from the top-left corner;
    // a large page counts in user units of several points.
    const double unit = page_user_unit(settings);
    width_ = settings.width / unit;
    height_ = settings.height / unit;
    ctm_ = Affine{1 / unit, 0, 0, -1 / unit, 0, height_};
    out() += matrix_text(ctm_) + " cm\n";
  }

  void push_transform(const Affine& m) override {
    Entry e = save_entry();
    if (!finite(m)) {
      e.hides = true;
      ++hidden_;
    }
    out() += "q\n";
    if (!e.hides) {
      append_matrix(out(), m);
      out() += " cm\n";
      ctm_ = affine_multiply(ctm_, m);
    }
    stack_.push_back(std::move(e));
  }

  void push_clip(const Path& path, FillRule rule) override {
    Entry e = save_entry();
    out() += "q\n";
    std::string p = path_text(path);
    if (p.empty()) {
      // Nothing drawable remains inside an empty clip.
      e.hides = true;
      ++hidden_;
    } else {
      out() += p;
      out() += rule == FillRule::EvenOdd ? "W* n\n" : "W n\n";
    }
    stack_.push_back(std::move(e));
  }

  void push_opacity_group(float opacity) override {
    float o = clamp_opacity(opacity);
    push_group(false, o < 1 ? "/ca " + num(o) + "/CA " + num(o) : "");
  }
  void push_blend_group(BlendMode mode) override {
    push_group(false, mode == BlendMode::Normal ? "" : "/BM/" + std::string(blend_mode_name(mode)));
  }
  void push_isolated_group() override { push_group(true, ""); }

  void push_luminosity_mask(const std::function<void(PageSurface&)>& draw_mask) override {
    Entry e = save_entry();
    out() += "q\n";
    auto mask = draw_into_form(false, [&] {
      if (draw_mask) draw_mask(*this);
    });
    if (mask) {
      transparency_ = true;
      std::string gs = frame().res.name_for(
          Resources::ExtGState, "<</Type/ExtGState/SMask<</Type/Mask/S/Luminosity/G " + *mask + ">>>>");
      out() += gs + " gs\n";
    } else {
      e.hides = true;
      ++hidden_;
    }
    stack_.push_back(std::move(e));
  }

  void push_artifact(std::optional<std::string_view> type) override {
    if (type)
      out() += "/Artifact <</Type" + pdf_name(*type) + ">> BDC\n";
    else
      out() += "/Artifact BMC\n";
    stack_.push_back(marked_entry());
  }

  MarkedContentRef push_tagged_span(std::string_view tag) override {
    std::uint32_t mcid = mcid_count_++;
    mcid_stream_.push_back(0);
    frame().mcids.push_back(mcid);
    out() += pdf_name(tag.empty() ? "Span" : tag) + " <</MCID " + std::to_string(mcid) + ">> BDC\n";
    stack_.push_back(marked_entry());
    return {index_, mcid};
  }

  void pop() override {
    if (stack_.empty()) return;
    Entry e = std::move(stack_.back());
    stack_.pop_back();
    switch (e.kind) {
      case Entry::Marked:
        out() += "EMC\n";
        break;
      case Entry::Save:
        out() += "Q\n";
        break;
      case Entry::Group:
        end_group(e);
        break;
    }
    if (e.hides) --hidden_;
    if (e.kind != Entry::Marked) {
      ctm_ = e.ctm;
      gs_ = e.gs;
    }
  }

  void set_fill(std::optional<Paint> paint, float opacity) override {
    fill_ = std::move(paint);
    fill_opacity_ = clamp_opacity(opacity);
  }
  void set_stroke(std::optional<Paint> paint, const StrokeStyle& style, float opacity) override {
    stroke_ = std::move(paint);
    stroke_style_ = style;
    stroke_opacity_ = clamp_opacity(opacity);
  }

  void draw_path(const Path& path, FillRule rule) override {
    if (hidden_ > 0 || (!fill_ && !stroke_)) return;
    std::string p = path_text(path);
    if (p.empty()) return;
    bool fill_alpha = fill_ && alpha_gradient(*fill_);
    bool stroke_alpha = stroke_ && alpha_gradient(*stroke_);
    if (fill_ && stroke_ && (fill_alpha || stroke_alpha)) {
      // Each part needs its own soft mask.
      paint_path(p, rule, true, false);
      paint_path(p, rule, false, true);
      return;
    }
    paint_path(p, rule, fill_.has_value(), stroke_.has_value());
  }

  void draw_glyphs(FontRef font, float size, Point origin, std::span<const RunGlyph> glyphs,
                   std::string_view text) override {
    if (hidden_ > 0 || glyphs.empty() || (!fill_ && !stroke_)) return;
    if (!std::isfinite(size) || !std::isfinite(origin.x) || !std::isfinite(origin.y)) return;
    if (!doc_.fonts.contains(font)) return;

    // Runs of glyphs on one baseline share a text matrix; a glyph raised
    // or lowered starts a new one. Offsets along the baseline go into TJ.
    struct Segment {
      std::size_t begin, end;
      double x, y;
      bool finite_dx = true;
    };
    // Equal offsets give equal baselines; the pen is summed (in the same
    // order) only where a segment starts.
    std::vector<Segment> segments;
    double pen = origin.x;
    std::size_t pen_at = 0;  // the glyphs whose advances `pen` holds
    auto offset_of = [](const RunGlyph& g) { return std::isfinite(g.dy) ? g.dy : 0.0f; };
    float dy = offset_of(glyphs[0]), last_dy = glyphs[0].dy;
    Segment segment{0, 0, pen, origin.y - double(dy) * size};
    // Zero times an x offset is zero, or not a number for one that is not
    // finite: the sum tells whether the segment's offsets need mending.
    float dx_check = 0;
    auto close_segment = [&](std::size_t end) {
      segment.end = end;
      segment.finite_dx = dx_check == 0;
      segments.push_back(segment);
      dx_check = 0;
    };
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
      const RunGlyph& g = glyphs[i];
      // Mostly the raw offset of the glyph before (a NaN never is).
      if (g.dy != last_dy) {
        last_dy = g.dy;
        if (const float next = offset_of(g); next != dy) {
          dy = next;
          if (const double y = origin.y - double(dy) * size; y != segment.y) {
            close_segment(i);
            for (; pen_at < i; ++pen_at)
              if (std::isfinite(glyphs[pen_at].advance))
                pen += glyphs[pen_at].advance * static_cast<double>(size);
            segment = Segment{i, i, pen, y};
          }
        }
      }
      dx_check += g.dx * 0.0f;
    }
    close_segment(glyphs.size());

    // Each segment's glyphs as shown (the segment's baseline carries the
    // vertical offset); copied only where an offset along it needs mending.
    std::vector<std::vector<RunGlyph>> mended;
    std::vector<std::span<const RunGlyph>> parts;
    parts.reserve(segments.size());
    for (const auto& seg : segments) {
      const std::span<const RunGlyph> part = glyphs.subspan(seg.begin, seg.end - seg.begin);
      if (seg.finite_dx) {
        parts.push_back(part);
        continue;
      }
      if (mended.empty()) mended.reserve(segments.size());  // the spans point into it
      std::vector<RunGlyph>& copy = mended.emplace_back(part.begin(), part.end());
      for (auto& g : copy)
        if (!std::isfinite(g.dx)) g.dx = 0;
      parts.push_back(copy);
    }

    std::optional<std::pair<std::uint32_t, std::string>>& named = frame().last_font;
    if (!named || named->first != font.index) {
      named.emplace(font.index, frame().res.name_for(Resources::Font, font_ref(font)));
      use({SharedUse::Font, font.index});
    }
    const std::string& font_name = named->second;
    bool fill_alpha = fill_ && alpha_gradient(*fill_);
    bool stroke_alpha = stroke_ && alpha_gradient(*stroke_);
    const bool two_passes = fill_ && stroke_ && (fill_alpha || stroke_alpha);

    std::string shown = "BT\n";
    shown += font_name;
    shown += ' ';
    append_pdf_number(shown, size);
    shown += " Tf\n";
    auto put_matrix = [&](const Segment& seg) {
      shown += "1 0 0 -1 ";
      append_pdf_number(shown, seg.x);
      shown += ' ';
      append_pdf_number(shown, seg.y);
      shown += " Tm\n";
    };
    // Most runs: one baseline and every glyph's text said by the Unicode
    // map, so no actual text and one piece.
    struct Span {
      std::size_t begin, end;
      std::uint32_t text_begin, text_end;
    };
    std::vector<Span> spans;
    const std::size_t head = shown.size();
    if (segments.size() == 1) {
      put_matrix(segments[0]);
      if (doc_.fonts.append_said_tj(shown, font, parts[0], text))
        shown += " TJ\n";
      else
        shown.resize(head);
    }
    if (shown.size() == head) {
      // Only the glyphs whose text the Unicode map cannot say (a ligature, a
      // glyph standing for another text) get an actual-text span, so that
      // search and selection see the words around them as they are. Glyphs
      // standing for one text form one cluster; neighbouring clusters that
      // need spans share one.
      const std::vector<std::uint32_t> unsaid = doc_.fonts.unsaid_glyphs(font, glyphs, text);
      auto range_of = [&](const RunGlyph& g) {
        const auto b = std::min<std::uint32_t>(g.text_begin, static_cast<std::uint32_t>(text.size()));
        return std::pair{b,
                         std::clamp<std::uint32_t>(g.text_end, b, static_cast<std::uint32_t>(text.size()))};
      };
      // Most runs have no such glyph: then there is no cluster to look at.
      for (std::size_t i = 0, next_unsaid = 0; next_unsaid < unsaid.size() && i < glyphs.size();) {
        const auto range = range_of(glyphs[i]);
        std::size_t j = i + 1;
        while (j < glyphs.size()) {
          const auto next = range_of(glyphs[j]);
          if (next != range && next.first != next.second) break;
          ++j;
        }
        const bool needs_span = unsaid[next_unsaid] < j;
        while (next_unsaid < unsaid.size() && unsaid[next_unsaid] < j) ++next_unsaid;
        if (needs_span) {
          if (!spans.empty() && spans.back().end == i) {
            spans.back().end = j;
            spans.back().text_begin = std::min(spans.back().text_begin, range.first);
            spans.back().text_end = std::max(spans.back().text_end, range.second);
          } else {
            spans.push_back({i, j, range.first, range.second});
          }
        }
        i = j;
      }

      // Texts out of order (glyphs reordered by shaping) cannot be said piece
      // by piece: the whole run gets one span, as its text stands.
      for (std::size_t i = 1; i < glyphs.size() && !spans.empty(); ++i) {
        const auto prev = range_of(glyphs[i - 1]), cur = range_of(glyphs[i]);
        if (cur != prev && cur.first != cur.second && cur.first < prev.second) {
          spans = {{0, glyphs.size(), 0, static_cast<std::uint32_t>(text.size())}};
          break;
        }
      }

      // The text operators: pieces of a segment split where spans begin and
      // end, so that a span may also run on across segments.
      std::vector<std::size_t> cuts{glyphs.size()};
      for (const auto& seg : segments) cuts.push_back(seg.begin);
      if (!two_passes)
        for (const auto& sp : spans) {
          cuts.push_back(sp.begin);
          cuts.push_back(sp.end);
        }
      std::sort(cuts.begin(), cuts.end());
      cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
      std::size_t k = 0, span = 0;
      for (std::size_t c = 0; c + 1 < cuts.size(); ++c) {
        const std::size_t a = cuts[c], b = cuts[c + 1];
        while (k + 1 < segments.size() && segments[k + 1].begin <= a) ++k;
        if (segments[k].begin == a) put_matrix(segments[k]);
        const bool in_span = !two_passes && span < spans.size() && spans[span].begin <= a;
        if (in_span && spans[span].begin == a) {
          shown += "/Span <</ActualText ";
          shown += pdf_text_string(
              text.substr(spans[span].text_begin, spans[span].text_end - spans[span].text_begin));
          shown += ">> BDC\n";
        }
        doc_.fonts.append_tj(shown, font, parts[k], text, a - segments[k].begin, b - segments[k].begin);
        shown += " TJ\n";
        if (in_span && spans[span].end == b) {
          shown += "EMC\n";
          ++span;
        }
      }
    }
    shown += "ET\n";
    auto paint_text = [&](bool fill, bool stroke) {
      paint(fill, stroke, shown, fill && stroke ? 2 : stroke ? 1 : 0);
    };
    if (two_passes) {
      // The text is painted twice; one span around both says it once.
      const bool actual_text = !spans.empty();
      if (actual_text) out() += "/Span <</ActualText " + pdf_text_string(text) + ">> BDC\n";
      paint_text(true, false);
      paint_text(false, true);
      if (actual_text) out() += "EMC\n";
    } else {
      paint_text(fill_.has_value(), stroke_.has_value());
    }
  }

  void draw_image(ImageRef image, const Rect& rect) override {
    if (hidden_ > 0) return;
    const auto info = doc_.image(image);
    if (!info) return;
    Rect r = normalized(rect);
    if (!std::isfinite(r.x0) || !std::isfinite(r.y0) || !std::isfinite(r.x1) || !std::isfinite(r.y1)) return;
    if (r.width() <= 0 || r.height() <= 0) return;
    if (info->cmyk) violation("a CMYK image");
    std::string name = frame().res.name_for(Resources::XObject, image_ref(image));
    use({SharedUse::Image, image.index});
    // Image space runs upwards from its bottom row.
    out() +=
        "q\n" + matrix_text(Affine{r.width(), 0, 0, -r.height(), r.x0, r.y1}) + " cm\n" + name + " Do\nQ\n";
  }

  void draw_pdf_page(ForeignPdfRef pdf, std::uint32_t page, double width, double height) override {
    if (hidden_ > 0) return;
    if (!(width > 0) || !(height > 0) || !std::isfinite(width) || !std::isfinite(height)) return;
    ForeignPage fp = measure_foreign_page(doc_, pdf, page);
    if (!fp.ok) return;
    Rect b = fp.extent;
    double sx = width / b.width(), sy = height / b.height();
    std::string name = frame().res.name_for(Resources::XObject, foreign_ref(pdf.index, page));
    use({SharedUse::Foreign, pdf.index, page});
    out() += "q\n" + matrix_text(Affine{sx, 0, 0, -sy, -sx * b.x0, height + sy * b.y0}) + " cm\n" + name +
             " Do\nQ\n";
  }

  FinishedPage close() {
    while (!stack_.empty()) pop();
    FinishedPage done;
    done.resources = frame().res.dictionary();
    done.transparency = transparency_;
    done.mcid_count = mcid_count_;
    done.mcid_stream = std::move(mcid_stream_);
    objects_[0] = stream_object("", frame().content);
    done.objects = std::move(objects_);
    done.shared_used = std::move(shared_used_);
    done.violations = std::move(violations_);
    frames_.clear();
    return done;
  }

 private:
  // What the graphics state holds, as far as this stream set it. Empty
  // operator texts mean not known.
  struct GState {
    std::string fill, stroke, line;
    float ca = 1, CA = 1;
    int text_mode = 0;
  };
  struct Entry {
    enum Kind { Save, Marked, Group } kind = Save;
    Affine ctm;
    GState gs;
    bool hides = false;
    std::string paint_gs;  // groups: the ExtGState that paints the form
    bool isolated = false;
  };
  struct Frame {
    std::string content;
    Resources res;
    // The resource name of the font text was last shown in.
    std::optional<std::pair<std::uint32_t, std::string>> last_font;
    Affine base;                       // the CTM this stream starts with
    Rect bbox;                         // the page's extent in this stream's space
    std::vector<std::uint32_t> mcids;  // marked content begun in this stream
  };

  Frame& frame() { return frames_.back(); }
  std::string& out() { return frames_.back().content; }

  static Entry marked_entry() {
    Entry e;
    e.kind = Entry::Marked;
    return e;
  }

  Entry save_entry() {
    Entry e;
    e.kind = Entry::Save;
    e.ctm = ctm_;
    e.gs = gs_;
    return e;
  }

  void violation(std::string_view what) {
    if (!doc_.pdfa()) return;
    std::string v = "page " + std::to_string(index_ + 1) + " draws " + std::string(what);
    if (std::find(violations_.begin(), violations_.end(), v) == violations_.end()) violations_.push_back(v);
  }

  void use(const SharedUse& u) {
    if (shared_seen_.insert(u).second) shared_used_.push_back(u);
  }

  LocalObject stream_object(std::string dict, const std::string& data) {
    LocalObject o;
    o.dict = std::move(dict);
    if (doc_.settings.compress_streams) {
      o.filter = "/FlateDecode";
      o.data = deflate_bytes(data);
    } else {
      o.data = data;
    }
    return o;
  }

  // The page's extent in the current user space; none when that space is
  // flat.
  std::optional<Rect> page_extent() const {
    auto inv = affine_invert(ctm_);
    if (!inv) return std::nullopt;
    Point corners[] = {{0, 0}, {width_, 0}, {0, height_}, {width_, height_}};
    Rect r{INFINITY, INFINITY, -INFINITY, -INFINITY};
    for (Point c : corners) {
      Point p = inv->apply(c);
      r.x0 = std::min(r.x0, p.x);
      r.y0 = std::min(r.y0, p.y);
      r.x1 = std::max(r.x1, p.x);
      r.y1 = std::max(r.y1, p.y);
    }
    if (!std::isfinite(r.x0) || !std::isfinite(r.y0) || !std::isfinite(r.x1) || !std::isfinite(r.y1))
      return std::nullopt;
    return r;
  }

  void begin_frame(const Rect& bbox) {
    Frame f;
    f.base = ctm_;
    f.bbox = bbox;
    if (doc_.pdfx()) f.res.set_default_rgb(rgb_space_);
    frames_.push_back(std::move(f));
    // A form starts with the colours of where it is painted, which this
    // stream does not know, and with opacity reset.
    gs_ = GState{};
  }

  // Ends the innermost frame as a form XObject; its placeholder reference.
  std::string end_frame(bool isolated) {
    Frame f = std::move(frames_.back());
    frames_.pop_back();
    std::string dict = "/Type/XObject/Subtype/Form/BBox[" + num(f.bbox.x0) + " " + num(f.bbox.y0) + " " +
                       num(f.bbox.x1) + " " + num(f.bbox.y1) + "]" +
                       std::string(isolated ? kGroupIsolated : kGroupPlain) + "/Resources" +
                       f.res.dictionary();
    objects_.push_back(stream_object(std::move(dict), f.content));
    for (auto m : f.mcids) mcid_stream_[m] = static_cast<std::uint32_t>(objects_.size() - 1);
    return local_ref(objects_.size() - 1);
  }

  // Runs `draw` into a new form and closes it; none when the current space
  // is flat.
  template <class F>
  std::optional<std::string> draw_into_form(bool isolated, F&& draw) {
    auto extent = page_extent();
    if (!extent) return std::nullopt;
    Affine saved_ctm = ctm_;
    GState saved_gs = gs_;
    auto saved_fill = fill_;
    auto saved_stroke = stroke_;
    float saved_fo = fill_opacity_, saved_so = stroke_opacity_;
    StrokeStyle saved_style = stroke_style_;
    std::size_t depth = stack_.size();
    begin_frame(*extent);
    draw();
    while (stack_.size() > depth) pop();
    std::string ref = end_frame(isolated);
    ctm_ = saved_ctm;
    gs_ = saved_gs;
    fill_ = std::move(saved_fill);
    stroke_ = std::move(saved_stroke);
    fill_opacity_ = saved_fo;
    stroke_opacity_ = saved_so;
    stroke_style_ = saved_style;
    return ref;
  }

  void push_group(bool isolated, std::string paint_gs) {
    Entry e = save_entry();
    e.kind = Entry::Group;
    e.isolated = isolated;
    e.paint_gs = std::move(paint_gs);
    transparency_ = true;
    auto extent = page_extent();
    if (!extent || hidden_ > 0) {
      // Nothing inside can show; keep the stack balanced.
      e.kind = Entry::Save;
      e.hides = true;
      ++hidden_;
      out() += "q\n";
      stack_.push_back(std::move(e));
      return;
    }
    stack_.push_back(std::move(e));
    begin_frame(*extent);
  }

  void end_group(const Entry& e) {
    std::string ref = end_frame(e.isolated);
    std::string name = frame().res.name_for(Resources::XObject, ref);
    out() += "q\n";
    if (!e.paint_gs.empty())
      out() += frame().res.name_for(Resources::ExtGState, "<</Type/ExtGState" + e.paint_gs + ">>") + " gs\n";
    out() += name + " Do\nQ\n";
  }

  static bool alpha_gradient(const Paint& p) {
    auto* g = std::get_if<Gradient>(&p);
    return g && !degenerate(*g) && has_alpha(*g);
  }

  // The operators that make `paint` current for filling or stroking.
  std::string paint_operator(const Paint& paint, bool stroke) {
    if (auto* g = std::get_if<Gradient>(&paint)) {
      auto stops = clean_stops(*g);
      if (stops.empty()) return stroke ? "1 1 1 RG\n" : "1 1 1 rg\n";
      if (degenerate(*g)) {
        const auto& last = stops.back();
        DeviceColor c{DeviceColor::Space::Rgb, {last.rgb[0], last.rgb[1], last.rgb[2], 0}};
        return color_operator(c, stroke);
      }
      std::string shading = shading_dict(*g, false, rgb_space_);
      auto inv_base = affine_invert(frame().base);
      Affine m = inv_base ? affine_multiply(*inv_base, ctm_) : ctm_;
      std::string pattern = "<</PatternType 2/Shading" + shading + "/Matrix[" + matrix_text(m) + "]>>";
      std::string name = frame().res.name_for(Resources::Pattern, pattern);
      return stroke ? "/Pattern CS " + name + " SCN\n" : "/Pattern cs " + name + " scn\n";
    }
    const auto& color = std::get<PdfColor>(paint);
    if (auto* d = std::get_if<DeviceColor>(&color)) return color_operator(*d, stroke);
    std::string space;
    std::uint8_t tint = 255;
    if (auto* s = std::get_if<SeparationColor>(&color)) {
      if (s->alternate.space == DeviceColor::Space::Cmyk)
        violation("a separation colour with a CMYK alternate");
      space = separation_space(s->ink, s->alternate, rgb_space_);
      tint = s->tint;
    } else {
      violation("the registration colour");
      space =
          separation_space("All", DeviceColor{DeviceColor::Space::Cmyk, {255, 255, 255, 255}}, rgb_space_);
      tint = std::get<RegistrationColor>(color).tint;
    }
    std::string name = frame().res.name_for(Resources::ColorSpace, space);
    return name + (stroke ? " CS " : " cs ") + unit(tint) + (stroke ? " SCN\n" : " scn\n");
  }

  std::string color_operator(const DeviceColor& c, bool stroke) {
    // Every run of text sets its colour, mostly the one before.
    std::optional<std::pair<DeviceColor, std::string>>& last = last_color_[stroke];
    if (last && last->first == c) return last->second;
    static constexpr const char* kOps[2][3] = {{"g", "rg", "k"}, {"G", "RG", "K"}};
    if (c.space == DeviceColor::Space::Cmyk) violation("device CMYK colour");
    last.emplace(c, components(c) + " " + kOps[stroke][static_cast<int>(c.space)] + "\n");
    return last->second;
  }

  std::string line_operators() const {
    const auto& s = stroke_style_;
    float w = std::isfinite(s.width) ? std::max(0.0f, s.width) : 1.0f;
    float m = std::isfinite(s.miter_limit) ? std::max(1.0f, s.miter_limit) : 10.0f;
    std::string out = num(w) + " w " + num(m) + " M " + std::to_string(static_cast<int>(s.cap)) + " J " +
                      std::to_string(static_cast<int>(s.join)) + " j [";
    // A dash pattern of zeros (or with bad numbers) would stall readers, and
    // so does one whose period is too short to see beside the stroke's own
    // weight (0.0005 0.0005 on a 12 pt stroke): thousands of dashes a point,
    // each as wide as the stroke. Both are drawn solid.
    const double shortest_dash_period = std::max(0.1, 0.1 * static_cast<double>(w));
    bool dash_ok = !s.dash.empty();
    double total = 0;
    for (float d : s.dash) {
      if (!std::isfinite(d) || d < 0) dash_ok = false;
      total += d;
    }
    if (dash_ok && total >= shortest_dash_period) {
      for (std::size_t i = 0; i < s.dash.size(); ++i) out += (i ? " " : "") + num(s.dash[i]);
      out += "] " + num(std::isfinite(s.dash_phase) ? s.dash_phase : 0) + " d\n";
    } else {
      out += "] 0 d\n";
    }
    return out;
  }

  // Sets the state for painting with the current fill and/or stroke, then
  // emits `painting`; wraps it in a soft mask when a gradient has
  // transparent stops (the callers paint such parts one at a time).
  void paint(bool fill, bool stroke, const std::string& painting, int text_mode = -1) {
    const Gradient* masked = nullptr;
    if (fill && alpha_gradient(*fill_)) masked = &std::get<Gradient>(*fill_);
    if (stroke && alpha_gradient(*stroke_)) masked = &std::get<Gradient>(*stroke_);
    std::optional<GState> restore;
    if (masked) {
      auto mask = alpha_mask(*masked);
      if (mask) {
        restore = gs_;
        out() += "q\n" + *mask + " gs\n";
      }
    }
    std::string ops;
    if (text_mode >= 0 && text_mode != gs_.text_mode) {
      ops += std::to_string(text_mode) + " Tr\n";
      gs_.text_mode = text_mode;
    }
    float ca = fill ? fill_opacity_ : gs_.ca, CA = stroke ? stroke_opacity_ : gs_.CA;
    if (ca != gs_.ca || CA != gs_.CA) {
      std::string gs = "<</Type/ExtGState/ca " + num(ca) + "/CA " + num(CA) + ">>";
      ops += frame().res.name_for(Resources::ExtGState, gs) + " gs\n";
      gs_.ca = ca;
      gs_.CA = CA;
      if (ca < 1 || CA < 1) transparency_ = true;
    }
    if (fill) {
      std::string f = paint_operator(*fill_, false);
      if (f != gs_.fill) ops += f;
      gs_.fill = std::get_if<Gradient>(&*fill_) ? "" : f;
    }
    if (stroke) {
      std::string s = paint_operator(*stroke_, true);
      if (s != gs_.stroke) ops += s;
      gs_.stroke = std::get_if<Gradient>(&*stroke_) ? "" : s;
      std::string l = line_operators();
      if (l != gs_.line) ops += l;
      gs_.line = l;
    }
    out() += ops;
    out() += painting;
    if (restore) {
      out() += "Q\n";
      gs_ = *restore;
    }
  }

  void paint_path(const std::string& path, FillRule rule, bool fill, bool stroke) {
    bool even_odd = rule == FillRule::EvenOdd;
    const char* op = fill && stroke ? (even_odd ? "B*\n" : "B\n")
                     : fill         ? (even_odd ? "f*\n" : "f\n")
                                    : "S\n";
    paint(fill, stroke, path + op);
  }

  // An ExtGState name whose soft mask gives the gradient's opacities.
  std::optional<std::string> alpha_mask(const Gradient& g) {
    std::string shading = shading_dict(g, true, rgb_space_);
    if (shading.empty()) return std::nullopt;
    auto form =
        draw_into_form(false, [&] { out() += frame().res.name_for(Resources::Shading, shading) + " sh\n"; });
    if (!form) return std::nullopt;
    transparency_ = true;
    return frame().res.name_for(Resources::ExtGState,
                                "<</Type/ExtGState/SMask<</Type/Mask/S/Luminosity/G " + *form + ">>>>");
  }

  DocState& doc_;
  std::uint32_t index_;
  std::optional<std::pair<DeviceColor, std::string>> last_color_[2];  // fill, stroke
  std::string rgb_space_;  // what RGB samples and colours are written in
  double width_ = 0, height_ = 0;
  std::vector<Frame> frames_;
  std::vector<Entry> stack_;
  std::vector<LocalObject> objects_;
  Affine ctm_;
  GState gs_;
  int hidden_ = 0;
  bool transparency_ = false;
  std::uint32_t mcid_count_ = 0;
  std::vector<std::uint32_t> mcid_stream_;
  std::optional<Paint> fill_, stroke_;
  float fill_opacity_ = 1, stroke_opacity_ = 1;
  StrokeStyle stroke_style_;
  // Fonts, images and placed pages in the order this page first drew them,
  // which is the order they are numbered in.
  std::set<SharedUse> shared_seen_;
  std::vector<SharedUse> shared_used_;
  std::vector<std::string> violations_;
};

SurfacePtr make_surface(DocState& doc, std::uint32_t page_index, const PageSettings& settings) {
  return SurfacePtr(new Surface(doc, page_index, settings));
}
PageSurface& surface_interface(Surface& s) { return s; }
FinishedPage close_surface(Surface& s) { return s.close(); }
void destroy_surface(Surface* s) { delete s; }

}  // namespace pm::pdf::detail
