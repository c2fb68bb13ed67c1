#include "ui/lib/text_layout.h"

#include <imgui_internal.h>
#include <unicode/uchar.h>

#include <algorithm>

#include "base/utf8.h"
#include "ui/lib/fonts.h"

namespace pm::ui {

void LayoutJob::append(std::string_view more, float leading_space, TextFormat format) {
  std::size_t begin = text.size();
  text.append(more);
  sections.push_back({leading_space, begin, text.size(), std::move(format)});
}

LayoutJob LayoutJob::single(std::string_view text, TextFormat format, float max_width) {
  LayoutJob job;
  job.append(text, 0, std::move(format));
  job.wrap.max_width = max_width;
  return job;
}

std::u32string Galley::visual_text() const {
  std::u32string out;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    if (r > 0) out += U'\n';
    for (const GalleyGlyph& g : rows[r].glyphs) {
      // A shaped cluster may draw several glyphs for one character.
      if (g.shaped && !out.empty() && &g != rows[r].glyphs.data() && (&g - 1)->shaped &&
          (&g - 1)->byte == g.byte)
        continue;
      out += g.ch;
    }
  }
  return out;
}

namespace {

// Characters that take no room and draw nothing: directional marks,
// embeddings, isolates, zero-width spaces and joiners, the byte-order mark.
bool is_invisible_format(char32_t c) {
  return (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) || (c >= 0x2060 && c <= 0x2069) ||
         c == 0xFEFF || c == 0x061C || c == 0x00AD;
}

char32_t mirrored_char(char32_t c) { return char32_t(u_charMirror(UChar32(c))); }

bool is_space(char32_t c) {
  return c == ' ' || c == '\t' || c == 0x00A0 || c == 0x202F || c == 0x3000 || (c >= 0x2000 && c <= 0x200A);
}

// The smallest unit of a row: one character, or one shaped cluster.
struct Atom {
  std::uint32_t begin = 0;  // byte range in the job's text
  std::uint32_t end = 0;
  std::uint32_t section = 0;
  float lead = 0;   // the section's leading space, on its first atom
  float width = 0;  // advance, letter spacing included
  bool space = false;
  bool newline = false;
  std::vector<GalleyGlyph> glyphs;  // x relative to the atom's start, y on the baseline
};

struct SectionMetrics {
  ResolvedFont font;
  float ascent = 0;
  float descent = 0;
  float line_height = 0;
};

SectionMetrics metrics_for(ImGuiContext& ctx, const TextFormat& format) {
  SectionMetrics m;
  m.font = resolve_font(ctx, format.family, format.size);
  if (m.font.shaped) {
    auto [a, d] = shaped_face_metrics(*m.font.shaped, m.font.size);
    m.ascent = a;
    m.descent = d;
  } else {
    m.ascent = m.font.atlas_font->Ascent * m.font.scale;
    m.descent = -m.font.atlas_font->Descent * m.font.scale;
  }
  m.line_height = format.line_height ? *format.line_height : std::max(m.font.size, m.ascent + m.descent);
  return m;
}

Atom atlas_atom(const SectionMetrics& m, const TextFormat& format, std::uint32_t section, std::uint32_t begin,
                std::uint32_t end, char32_t c) {
  Atom a;
  a.begin = begin;
  a.end = end;
  a.section = section;
  if (c == '\n') {
    a.newline = true;
    return a;
  }
  if (is_invisible_format(c)) return a;
  a.space = is_space(c);
  char32_t shown = c == '\t' ? U' ' : c;
  ImWchar wc = shown <= 0xFFFF ? ImWchar(shown) : ImWchar(0xFFFD);
  float advance = m.font.atlas_font->GetCharAdvance(wc) * m.font.scale;
  if (c == '\t') advance *= 4;
  a.width = advance + format.extra_letter_spacing;
  {
    GalleyGlyph g;  // spaces too: they draw nothing but keep the visual text whole
    g.advance = advance;
    g.ch = c == '\t' ? U' ' : c;
    g.byte = begin;
    g.size = m.font.size;
    g.color = format.color;
    g.font = m.font.atlas_font;
    a.glyphs.push_back(g);
  }
  return a;
}

// Atoms for the shaped clusters of text[o, stop) (no line feeds), in visual
// order.
void shaped_atoms(const ShapedFace& face, float size, const TextFormat& format, std::uint32_t index,
                  std::string_view text, std::size_t o, std::size_t stop, std::vector<Atom>& out) {
  std::string stretch(text.substr(o, stop - o));
  std::replace(stretch.begin(), stretch.end(), '\n', ' ');
  std::replace(stretch.begin(), stretch.end(), '\r', ' ');
  std::vector<ShapedGlyphPos> glyphs = shape_run(face, stretch, size, format.variations);
  for (std::size_t i = 0; i < glyphs.size();) {
    std::size_t j = i + 1;
    while (j < glyphs.size() && glyphs[j].cluster == glyphs[i].cluster) ++j;
    std::uint32_t cluster = glyphs[i].cluster;
    Atom a;
    a.section = index;
    a.begin = std::uint32_t(o + cluster);
    // The cluster ends where the next larger cluster value starts.
    std::size_t cend = stretch.size();
    for (const ShapedGlyphPos& g : glyphs)
      if (g.cluster > cluster && g.cluster < cend) cend = g.cluster;
    a.end = std::uint32_t(o + cend);
    char32_t c = utf8::decode(stretch, cluster).cp;
    a.space = is_space(c);
    bool invisible = is_invisible_format(c);
    // The shaper draws a right-to-left bracket mirrored: record what is seen.
    if (glyphs[i].right_to_left) c = mirrored_char(c);
    float x = 0;
    for (std::size_t k = i; k < j; ++k) {
      GalleyGlyph g;
      g.pos = ImVec2(x + glyphs[k].x_offset, -glyphs[k].y_offset);
      g.advance = glyphs[k].x_advance;
      g.ch = c;
      g.glyph = glyphs[k].glyph;
      g.byte = a.begin;
      g.size = size;
      g.color = format.color;
      g.font = &face;
      g.shaped = true;
      if (!invisible) a.glyphs.push_back(g);
      x += glyphs[k].x_advance;
    }
    a.width = x + format.extra_letter_spacing;
    out.push_back(std::move(a));
    i = j;
  }
}

// The atoms of one section, in order: characters for atlas families (with
// the Arabic face standing in for characters the atlas lacks); shaped
// clusters (visual order within each stretch between line feeds) otherwise.
void section_atoms(ImGuiContext& ctx, const LayoutJob& job, std::uint32_t index, const SectionMetrics& m,
                   bool break_on_newline, std::vector<Atom>& out) {
  const LayoutSection& s = job.sections[index];
  std::size_t begin = std::min(s.begin, job.text.size());
  std::size_t end = std::clamp(s.end, begin, job.text.size());
  std::size_t first = out.size();
  std::string_view text = job.text;
  if (!m.font.shaped) {
    const ShapedFace* fallback = nullptr;
    bool looked_up = false;
    for (std::size_t o = begin; o < end;) {
      utf8::Decoded d = utf8::decode(text, o);
      char32_t c = d.cp;
      if ((c == '\n' || c == '\r') && !break_on_newline) c = ' ';
      if (c == '\r') c = 0x200B;  // a carriage return shows as nothing
      bool missing = c > 0x7F && !is_invisible_format(c) && !is_space(c) &&
                     (c > 0xFFFF || !m.font.atlas_font->FindGlyphNoFallback(ImWchar(c)));
      if (missing && !looked_up) {
        fallback = resolve_font(ctx, "arabic", m.font.size).shaped;
        looked_up = true;
      }
      if (missing && fallback) {
        // Shape the whole stretch of missing characters, so that Arabic
        // letters and digits outside the Arabic families still join.
        std::size_t stop = o;
        while (stop < end) {
          utf8::Decoded e = utf8::decode(text, stop);
          bool gone = e.cp > 0x7F && !is_invisible_format(e.cp) &&
                      (e.cp > 0xFFFF || !m.font.atlas_font->FindGlyphNoFallback(ImWchar(e.cp)));
          if (!gone && !(is_space(e.cp) && stop > o)) break;
          stop += e.size;
        }
        while (stop > o && text[stop - 1] == ' ') --stop;  // trailing spaces stay in the body face
        shaped_atoms(*fallback, m.font.size, s.format, index, text, o, stop, out);
        o = stop;
        continue;
      }
      out.push_back(atlas_atom(m, s.format, index, std::uint32_t(o), std::uint32_t(o + d.size), c));
      o += d.size;
    }
  } else {
    std::size_t o = begin;
    while (o < end) {
      std::size_t stop = break_on_newline ? text.find('\n', o) : std::string_view::npos;
      if (stop == std::string_view::npos || stop > end) stop = end;
      shaped_atoms(*m.font.shaped, m.font.size, s.format, index, text, o, stop, out);
      o = stop;
      if (o < end && text[o] == '\n') {
        Atom nl;
        nl.section = index;
        nl.begin = std::uint32_t(o);
        nl.end = std::uint32_t(o + 1);
        nl.newline = true;
        out.push_back(nl);
        ++o;
      }
    }
  }
  if (out.size() > first) {
    out[first].lead = s.leading_space;
  } else if (s.leading_space > 0) {
    Atom gap;  // an empty section still takes its leading space
    gap.section = index;
    gap.begin = gap.end = std::uint32_t(begin);
    gap.lead = s.leading_space;
    out.push_back(gap);
  }
}

struct RowSpan {
  std::size_t first = 0;  // atoms [first, last)
  std::size_t last = 0;
  std::uint32_t start_section = 0;
  bool ends_with_newline = false;
};

float span_width(const std::vector<Atom>& atoms, std::size_t first, std::size_t last) {
  float w = 0;
  for (std::size_t i = first; i < last; ++i) w += atoms[i].lead + atoms[i].width;
  return w;
}

}  // namespace

void update_galley_bounds(Galley& galley) {
  if (galley.rows.empty()) {
    galley.min = galley.max = ImVec2(0, 0);
    return;
  }
  ImVec2 lo = galley.rows[0].min, hi = galley.rows[0].max;
  for (const GalleyRow& r : galley.rows) {
    lo = ImVec2(std::min(lo.x, r.min.x), std::min(lo.y, r.min.y));
    hi = ImVec2(std::max(hi.x, r.max.x), std::max(hi.y, r.max.y));
  }
  galley.min = lo;
  galley.max = hi;
}

GalleyRef ctx_layout_job(ImGuiContext& ctx, LayoutJob job_in) {
  auto job = std::make_shared<const LayoutJob>(std::move(job_in));
  auto galley = std::make_shared<Galley>();
  galley->job = job;
  galley->pixels_per_point = 1.0f;

  std::vector<SectionMetrics> metrics;
  metrics.reserve(job->sections.size());
  for (const LayoutSection& s : job->sections) metrics.push_back(metrics_for(ctx, s.format));
  SectionMetrics fallback = metrics_for(ctx, TextFormat{});

  std::vector<Atom> atoms;
  for (std::uint32_t i = 0; i < job->sections.size(); ++i)
    section_atoms(ctx, *job, i, metrics[i], job->break_on_newline, atoms);

  // Rows: line feeds, then wrapping at the maximum width.
  const float max_width = job->wrap.max_width;
  const bool wraps = std::isfinite(max_width);
  std::vector<RowSpan> rows;
  RowSpan row;
  float x = 0;
  std::size_t candidate = 0;  // break after a space: the first atom of the next row
  for (std::size_t i = 0; i < atoms.size(); ++i) {
    const Atom& a = atoms[i];
    if (a.newline) {
      row.last = i;
      row.ends_with_newline = true;
      rows.push_back(row);
      row = RowSpan{i + 1, i + 1, a.section, false};
      x = 0;
      candidate = 0;
      continue;
    }
    if (row.first == i) row.start_section = a.section;
    float w = a.lead + a.width;
    if (wraps && i > row.first && x + w > max_width && !a.space) {
      std::size_t cut = (!job->wrap.break_anywhere && candidate > row.first) ? candidate : i;
      row.last = cut;
      rows.push_back(row);
      row = RowSpan{cut, cut, atoms[cut].section, false};
      x = span_width(atoms, cut, i);
      candidate = 0;
    }
    x += w;
    if (a.space) candidate = i + 1;
  }
  row.last = atoms.size();
  rows.push_back(row);
  if (job->sections.empty()) rows.back().start_section = 0;

  // The row limit: the last row kept ends in the overflow character, cut
  // until it fits.
  if (rows.size() > job->wrap.max_rows) {
    rows.resize(job->wrap.max_rows);
    galley->elided = true;
    if (!rows.empty() && job->wrap.overflow_character) {
      RowSpan& last = rows.back();
      last.ends_with_newline = false;
      std::uint32_t sec = last.last > last.first ? atoms[last.last - 1].section : last.start_section;
      const SectionMetrics& m = sec < metrics.size() ? metrics[sec] : fallback;
      TextFormat fmt = sec < job->sections.size() ? job->sections[sec].format : TextFormat{};
      Atom overflow;
      if (m.font.shaped) {
        std::vector<ShapedGlyphPos> g = shape_run(*m.font.shaped, utf8::encode(*job->wrap.overflow_character),
                                                  m.font.size, fmt.variations);
        for (const ShapedGlyphPos& p : g) {
          GalleyGlyph gg;
          gg.pos = ImVec2(overflow.width + p.x_offset, -p.y_offset);
          gg.advance = p.x_advance;
          gg.ch = *job->wrap.overflow_character;
          gg.glyph = p.glyph;
          gg.byte = std::uint32_t(job->text.size());
          gg.size = m.font.size;
          gg.color = fmt.color;
          gg.font = m.font.shaped;
          gg.shaped = true;
          overflow.glyphs.push_back(gg);
          overflow.width += p.x_advance;
        }
        overflow.section = sec;
      } else {
        overflow = atlas_atom(m, fmt, sec, std::uint32_t(job->text.size()), std::uint32_t(job->text.size()),
                              *job->wrap.overflow_character);
      }
      overflow.begin = overflow.end = std::uint32_t(job->text.size());
      while (last.last > last.first && wraps &&
             span_width(atoms, last.first, last.last) + overflow.width > max_width)
        --last.last;
      atoms.insert(atoms.begin() + std::ptrdiff_t(last.last), std::move(overflow));
      ++last.last;
    }
  }

  // Geometry.
  float y = 0;
  float widest = 0;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const RowSpan& span = rows[r];
    GalleyRow out;
    out.ends_with_newline = span.ends_with_newline;
    float ascent = 0, descent = 0, height = 0;
    auto take = [&](const SectionMetrics& m) {
      ascent = std::max(ascent, m.ascent);
      descent = std::max(descent, m.descent);
      height = std::max(height, m.line_height);
    };
    if (span.last == span.first) {
      take(span.start_section < metrics.size() ? metrics[span.start_section] : fallback);
    }
    for (std::size_t i = span.first; i < span.last; ++i)
      take(atoms[i].section < metrics.size() ? metrics[atoms[i].section] : fallback);
    height = std::max(height, ascent + descent);
    if (r == 0) height = std::max(height, job->first_row_min_height);
    float baseline = y + (height - (ascent + descent)) * 0.5f + ascent;
    float pen = 0;
    for (std::size_t i = span.first; i < span.last; ++i) {
      const Atom& a = atoms[i];
      pen += a.lead;
      const TextFormat* fmt = a.section < job->sections.size() ? &job->sections[a.section].format : nullptr;
      if (fmt && (fmt->background & IM_COL32_A_MASK) != 0)
        out.backgrounds.push_back({ImVec2(pen, y), ImVec2(pen + a.width, y + height), fmt->background});
      for (GalleyGlyph g : a.glyphs) {
        g.pos = ImVec2(pen + g.pos.x, baseline + g.pos.y);
        out.glyphs.push_back(g);
      }
      if (fmt && (fmt->underline || fmt->strikethrough) && a.width > 0) {
        float size = fmt->size;
        float thick = std::max(1.0f, size / 14.0f);
        if (fmt->underline)
          out.lines.push_back({ImVec2(pen, baseline + size * 0.12f),
                               ImVec2(pen + a.width, baseline + size * 0.12f + thick), fmt->color});
        if (fmt->strikethrough)
          out.lines.push_back({ImVec2(pen, baseline - size * 0.3f),
                               ImVec2(pen + a.width, baseline - size * 0.3f + thick), fmt->color});
      }
      pen += a.width;
    }
    out.min = ImVec2(0, y);
    out.max = ImVec2(pen, y + height);
    if (job->round_output_to_pixels) out.max = ImVec2(std::ceil(out.max.x), std::ceil(out.max.y));
    out.baseline = baseline;
    widest = std::max(widest, out.width());
    y = out.max.y;
    galley->rows.push_back(std::move(out));
  }

  // Alignment within the maximum width (or the widest row).
  if (job->halign != HAlign::Left) {
    float frame = wraps ? std::max(max_width, widest) : widest;
    for (GalleyRow& r : galley->rows) {
      float dx = frame - r.width();
      if (job->halign == HAlign::Center) dx *= 0.5f;
      shift_galley_row(r, dx);
    }
  }
  update_galley_bounds(*galley);
  return galley;
}

void shift_galley_row(GalleyRow& row, float dx) {
  row.min.x += dx;
  row.max.x += dx;
  for (GalleyGlyph& g : row.glyphs) g.pos.x += dx;
  for (GalleyRect& b : row.backgrounds) b.min.x += dx, b.max.x += dx;
  for (GalleyRect& b : row.lines) b.min.x += dx, b.max.x += dx;
}

GalleyRef ctx_layout_text(ImGuiContext& ctx, std::string_view text, const TextFormat& format,
                          float max_width) {
  return ctx_layout_job(ctx, LayoutJob::single(text, format, max_width));
}

Galley join_galleys(const std::vector<GalleyRef>& parts, std::shared_ptr<const LayoutJob> job) {
  Galley out;
  out.job = std::move(job);
  float y = 0;
  for (const GalleyRef& part : parts) {
    if (!part) continue;
    out.elided = out.elided || part->elided;
    float dy = y - part->min.y;
    for (GalleyRow r : part->rows) {
      r.min.y += dy;
      r.max.y += dy;
      r.baseline += dy;
      for (GalleyGlyph& g : r.glyphs) g.pos.y += dy;
      for (GalleyRect& b : r.backgrounds) b.min.y += dy, b.max.y += dy;
      for (GalleyRect& b : r.lines) b.min.y += dy, b.max.y += dy;
      out.rows.push_back(std::move(r));
    }
    y += part->size().y;
  }
  update_galley_bounds(out);
  return out;
}

void painter_galley(ImDrawList& list, ImVec2 pos, const Galley& galley, std::optional<ImU32> color) {
  ImGuiContext& ctx = *ImGui::GetCurrentContext();
  ImVec2 origin(pos.x - galley.min.x, pos.y - galley.min.y);
  auto at = [&](ImVec2 p) { return ImVec2(origin.x + p.x, origin.y + p.y); };
  for (const GalleyRow& r : galley.rows)
    for (const GalleyRect& b : r.backgrounds) list.AddRectFilled(at(b.min), at(b.max), b.color);
  // Atlas glyphs first, then shaped ones: two texture changes per galley.
  bool any_shaped = false;
  const ImFont* pushed = nullptr;
  for (const GalleyRow& r : galley.rows) {
    for (const GalleyGlyph& g : r.glyphs) {
      if (g.shaped) {
        any_shaped = true;
        continue;
      }
      const ImFont* font = static_cast<const ImFont*>(g.font);
      if (!font) continue;
      float scale = g.size / font->FontSize;
      ImVec2 top = at(ImVec2(g.pos.x, g.pos.y - font->Ascent * scale));
      ImWchar wc = g.ch <= 0xFFFF ? ImWchar(g.ch) : ImWchar(0xFFFD);
      if (font != pushed) {
        if (pushed) list.PopTextureID();
        list.PushTextureID(font->ContainerAtlas->TexID);
        pushed = font;
      }
      font->RenderChar(&list, g.size, ImVec2(std::floor(top.x + 0.5f), std::floor(top.y + 0.5f)),
                       color.value_or(g.color), wc);
    }
  }
  if (pushed) list.PopTextureID();
  if (any_shaped) {
    ImTextureID tex = glyph_texture_id(ctx);
    list.PushTextureID(tex);
    for (const GalleyRow& r : galley.rows) {
      for (const GalleyGlyph& g : r.glyphs) {
        if (!g.shaped || !g.font) continue;
        GlyphQuad q = glyph_texture_quad(ctx, *static_cast<const ShapedFace*>(g.font), g.glyph, g.size);
        if (q.size.x <= 0) continue;
        ImVec2 p = at(g.pos);
        ImVec2 a(std::floor(p.x + q.offset.x + 0.5f), std::floor(p.y + 0.5f) + q.offset.y);
        list.PrimReserve(6, 4);
        list.PrimRectUV(a, ImVec2(a.x + q.size.x, a.y + q.size.y), q.uv0, q.uv1, color.value_or(g.color));
      }
    }
    list.PopTextureID();
  }
  for (const GalleyRow& r : galley.rows)
    for (const GalleyRect& b : r.lines) list.AddRectFilled(at(b.min), at(b.max), color.value_or(b.color));
}

Response galley_label(const Galley& galley, std::string_view id) {
  ImVec2 size = galley.size();
  ImVec2 pos = ImGui::GetCursorScreenPos();
  std::string key(id);
  ImGui::InvisibleButton(key.c_str(), ImVec2(std::max(size.x, 1.0f), std::max(size.y, 1.0f)));
  Response r = Response::last_item();
  if (ImGui::IsItemVisible()) painter_galley(*ImGui::GetWindowDrawList(), pos, galley);
  return r;
}

}  // namespace pm::ui
