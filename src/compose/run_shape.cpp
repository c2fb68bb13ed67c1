#include "compose/run_shape.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "base/panic.h"
#include "base/utf8.h"
#include "compose/font_runs.h"
#include "compose/support.h"
#include "doc/story_marks.h"
#include "fonts/glyphs.h"
#include "fonts/style_lookup.h"

namespace pm {

namespace {

struct ShapePiece {
  CharProps props;
  const CharRun* run = nullptr;
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  CharProps base;
};

constexpr std::string_view kCompositePrefix = "CompositeFont/";

bool entries_equal(const CompositeFontEntry& a, const CompositeFontEntry& b) {
  return a.relativeSize == b.relativeSize && a.horizontalScale == b.horizontalScale &&
         a.verticalScale == b.verticalScale && a.baselineShift == b.baselineShift &&
         a.scaleOption == b.scaleOption && a.name == b.name && a.characters == b.characters &&
         a.family == b.family && a.style == b.style;
}

bool lists_char(std::string_view characters, char32_t c) {
  for (auto [o, cp] : utf8::chars(characters))
    if (cp == c) return true;
  return false;
}

const CompositeFontEntry* entry_for(const CompositeFont& font, char32_t c) {
  for (std::size_t i = font.entries.size(); i-- > 0;) {
    const auto& e = font.entries[i];
    if (!e.characters.empty() && lists_char(e.characters, c)) return &e;
  }
  for (const auto& e : font.entries)
    if (e.characters.empty()) return &e;
  return nullptr;
}

double clamp_scale(double v) { return std::clamp(v, 0.01, 100.0); }

// Splits a piece whose family names a composite font into parts by entry.
void split_composite(const FontSet& fonts, const Styles& styles, std::string_view text,
                     const ShapePiece& piece, std::vector<ShapePiece>& out) {
  std::string_view family = piece.props.fontFamily;
  while (family.substr(0, kCompositePrefix.size()) == kCompositePrefix)
    family.remove_prefix(kCompositePrefix.size());
  const CompositeFont* font = nullptr;
  for (const auto& f : styles.compositeFonts) {
    if (f.name == family) {
      font = &f;
      break;
    }
  }
  if (!font) {
    out.push_back(piece);
    return;
  }
  auto emit = [&](std::uint64_t s, std::uint64_t e, const CompositeFontEntry* entry) {
    ShapePiece part = piece;
    part.start = s;
    part.end = e;
    if (entry) {
      CharProps& p = part.props;
      const double size = piece.props.size, vscale = piece.props.vScale;
      p.fontFamily = entry->family;
      p.fontStyle = entry->style;
      p.size = size * clamp_scale(entry->relativeSize);
      p.hScale *= clamp_scale(entry->horizontalScale);
      p.vScale *= clamp_scale(entry->verticalScale);
      p.baselineShift += entry->baselineShift * size;
      if (entry->scaleOption) {
        FaceRef face = face_or_fallback(fonts, entry->family, entry->style);
        double a = face->ascent, d = face->descent;
        p.baselineShift += (a - d) / (2 * std::max(a + d, 1e-9)) * (size * vscale - p.size * p.vScale);
      }
    }
    out.push_back(std::move(part));
  };
  std::uint64_t part_start = piece.start;
  const CompositeFontEntry* current = nullptr;
  bool first = true;
  for (std::uint64_t o = piece.start; o < piece.end;) {
    auto d = utf8::decode(text, o);
    const CompositeFontEntry* e = entry_for(*font, d.cp);
    if (!first) {
      bool same = (e == nullptr && current == nullptr) || (e && current && entries_equal(*e, *current));
      if (!same) {
        emit(part_start, o, current);
        part_start = o;
      }
    }
    current = e;
    first = false;
    o += d.size;
  }
  if (piece.end > part_start) emit(part_start, piece.end, current);
}

bool is_hidden(const CharProps& p, const StoryShapeContext& context) {
  if (p.change == ChangeMark::Deleted) return true;
  if (p.conditions.empty() || context.hiddenConditions.empty()) return false;
  for (const auto& c : p.conditions)
    if (std::find(context.hiddenConditions.begin(), context.hiddenConditions.end(), c) ==
        context.hiddenConditions.end())
      return false;
  return true;
}

void hidden_clusters(const FontSet& fonts, std::string_view text, const ShapePiece& piece,
                     const TextShapingSettings& settings, std::uint32_t style_index,
                     std::vector<ShapedCluster>& out) {
  const FontFace& face =
      static_face_ref(face_or_fallback(fonts, piece.props.fontFamily, piece.props.fontStyle));
  for (std::uint64_t o = piece.start; o < piece.end;) {
    auto d = utf8::decode(text, o);
    if (d.cp != '\n') {
      ShapedCluster c = marker_cluster(face, piece.props, settings, style_index, o, d.cp);
      c.ch = 0x2060;
      c.displayChar = std::uint32_t(d.cp);
      c.textLength = d.size;
      c.ascent = c.descent = c.capHeight = c.xHeight = 0;
      out.push_back(c);
    }
    o += d.size;
  }
}

void place_tate_chu_yoko(std::vector<ShapedCluster>& clusters, bool vertical) {
  if (!vertical) {
    for (auto& c : clusters)
      if (c.tcy) c.tcy.reset();
    return;
  }
  for (std::size_t i = 0; i < clusters.size();) {
    if (!clusters[i].tcy) {
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < clusters.size() && clusters[j].tcy) ++j;
    const double n = double(j - i);
    double w = 0, em = 0;
    for (std::size_t k = i; k < j; ++k) {
      w += clusters[k].advance;
      if (!std::isnan(clusters[k].fontSize)) em = std::max(em, clusters[k].fontSize);
    }
    double before = 0;
    for (std::size_t k = i; k < j; ++k) {
      ShapedCluster& c = clusters[k];
      const double idx = double(k - i);
      c.tcy = TcyPlacement{em * 0.5 - idx * em / n + c.tcyYOffset,
                           c.xOffset + before - w * 0.5 + c.tcyXOffset, em};
      before += c.advance;
      c.advance = em / n;
      c.xOffset = 0;
    }
    i = j;
  }
}

}  // namespace

ShapedRun shape_run(const FontSet& fonts, const Styles& styles, const Story& story, std::uint64_t start,
                    std::uint64_t end, const CharProps& para_props, const TextShapingSettings& settings,
                    const StoryShapeContext& context, ClusterStyleTable& style_table,
                    const std::vector<NestedStyle>& nested, const std::vector<GrepStyle>& grep,
                    const std::vector<StyleOverlay>& overlays_in,
                    const StyleOverlayService& apply_style_overlays) {
  const std::string_view text = story.text;
  if (start > end || end > text.size() || !utf8::is_char_boundary(text, start) ||
      !utf8::is_char_boundary(text, end))
    panic("shaping range off the story text's character boundaries");
  ShapedRun result;
  result.start = start;
  result.end = end;
  result.clusters.reserve(end - start);
  if (start == end) return result;

  std::vector<StyleOverlay> overlays = overlays_in;
  if ((!nested.empty() || !grep.empty()) && apply_style_overlays) {
    auto more = apply_style_overlays(text, start, end, nested, grep);
    overlays.insert(overlays.end(), more.begin(), more.end());
  }

  // Pieces of one format: each run cut where an overlay starts or ends.
  std::vector<ByteRange> overlay_ranges;
  overlay_ranges.reserve(overlays.size());
  for (const StyleOverlay& ov : overlays) overlay_ranges.emplace_back(ov.start, ov.end);
  std::vector<ShapePiece> pieces;
  std::uint64_t run_offset = 0;
  std::vector<std::uint64_t> bounds;
  for (const CharRun& run : story.chars) {
    const std::uint64_t rs = std::max(run_offset, start), re = std::min(run_offset + run.len, end);
    run_offset += run.len;
    if (rs >= re) {
      if (run_offset >= end) break;
      continue;
    }
    bounds.assign({rs, re});
    const std::vector<std::uint64_t> cuts = run_cut_points(overlay_ranges, rs, re);
    bounds.insert(bounds.end(), cuts.begin(), cuts.end());
    std::sort(bounds.begin(), bounds.end());
    bounds.erase(std::unique(bounds.begin(), bounds.end()), bounds.end());
    for (std::size_t b = 0; b + 1 < bounds.size(); ++b) {
      ShapePiece piece;
      piece.run = &run;
      piece.start = bounds[b];
      piece.end = bounds[b + 1];
      const StyleOverlay* over = nullptr;
      for (std::size_t k = overlays.size(); k-- > 0;) {
        if (overlays[k].start <= piece.start && piece.start < overlays[k].end) {
          over = &overlays[k];
          break;
        }
      }
      if (over) {
        CharFormat f;
        f.style = over->style;
        piece.base = resolve_char_format(styles, para_props, f);
      } else {
        piece.base = para_props;
      }
      piece.props = resolve_char_format(styles, piece.base, run.format);
      split_composite(fonts, styles, text, piece, pieces);
    }
  }

  for (const ShapePiece& piece : pieces) {
    const std::uint32_t style_index = cluster_style_index(style_table, fonts, piece.props);
    TextShapingSettings piece_settings = settings;
    piece_settings.glyphFallback = settings.glyphFallback || style_table.styles[style_index].familyMissing;
    if (is_hidden(piece.props, context)) {
      hidden_clusters(fonts, text, piece, piece_settings, style_index, result.clusters);
      continue;
    }
    std::string_view piece_text = text.substr(piece.start, piece.end - piece.start);
    static const std::string footnote = utf8::encode(kMarkFootnote);
    static const std::string endnote = utf8::encode(kMarkEndnote);
    const bool has_markers = piece_text.find(footnote) != std::string_view::npos ||
                             piece_text.find(endnote) != std::string_view::npos;
    if (!has_markers) {
      shape_font_run(fonts, text, piece.start, piece.end, piece.props, piece_settings, style_index, context,
                     result.clusters);
      continue;
    }
    // Note reference markers take formats of their own.
    CharFormat foot_format = piece.run->format;
    if (context.footnoteReferenceStyle) foot_format.style = *context.footnoteReferenceStyle;
    foot_format.over.position = Position(context.footnoteReferencePosition);
    CharFormat end_format = piece.run->format;
    end_format.over.position = Position::Superscript;
    const CharProps foot_props = resolve_char_format(styles, piece.base, foot_format);
    const CharProps end_props = resolve_char_format(styles, piece.base, end_format);
    const std::uint32_t foot_index = cluster_style_index(style_table, fonts, foot_props);
    const std::uint32_t end_index = cluster_style_index(style_table, fonts, end_props);
    TextShapingSettings foot_settings = piece_settings, end_settings = piece_settings;
    foot_settings.glyphFallback =
        piece_settings.glyphFallback || style_table.styles[foot_index].familyMissing;
    end_settings.glyphFallback = piece_settings.glyphFallback || style_table.styles[end_index].familyMissing;

    std::uint64_t from = piece.start;
    for (std::uint64_t o = piece.start; o < piece.end;) {
      auto d = utf8::decode(text, o);
      if (d.cp == kMarkFootnote || d.cp == kMarkEndnote) {
        if (o > from)
          shape_font_run(fonts, text, from, o, piece.props, piece_settings, style_index, context,
                         result.clusters);
        if (d.cp == kMarkFootnote)
          shape_font_run(fonts, text, o, o + d.size, foot_props, foot_settings, foot_index, context,
                         result.clusters);
        else
          shape_font_run(fonts, text, o, o + d.size, end_props, end_settings, end_index, context,
                         result.clusters);
        from = o + d.size;
      }
      o += d.size;
    }
    if (piece.end > from)
      shape_font_run(fonts, text, from, piece.end, piece.props, piece_settings, style_index, context,
                     result.clusters);
  }

  // Only pieces with tate-chu-yoko make groups.
  if (std::any_of(pieces.begin(), pieces.end(), [](const ShapePiece& p) { return p.props.tateChuYoko; }))
    place_tate_chu_yoko(result.clusters, context.vertical);
  return result;
}

}  // namespace pm
