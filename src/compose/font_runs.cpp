#include "compose/font_runs.h"

#include <unicode/uchar.h>
#include <unicode/uscript.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/utf8.h"
#include "compose/features.h"
#include "compose/support.h"
#include "doc/story_marks.h"
#include "doc/text/digits.h"
#include "doc/text/language.h"
#include "fonts/bidi.h"
#include "fonts/fallback.h"
#include "fonts/glyphs.h"
#include "fonts/style_lookup.h"

namespace pm {

namespace {

bool is_control(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

UScriptCode script_of(char32_t c) {
  UErrorCode status = U_ZERO_ERROR;
  const UScriptCode script = uscript_getScript(UChar32(c), &status);
  return U_SUCCESS(status) ? script : USCRIPT_UNKNOWN;
}

bool is_white_space(char32_t c) {
  if (c < 0x80) return c == 0x20 || (c >= 0x09 && c <= 0x0D);
  return u_hasBinaryProperty(UChar32(c), UCHAR_WHITE_SPACE) != 0;
}

// Bidi classes of ASCII, looked up once.
BidiClass fast_bidi_class(char32_t c) {
  static const auto ascii = [] {
    std::array<BidiClass, 128> t{};
    for (char32_t i = 0; i < 128; ++i) t[i] = bidi_class(i);
    return t;
  }();
  return c < 0x80 ? ascii[c] : bidi_class(c);
}

// Characters shaped as a text or a placeholder of their own.
bool is_marker(char32_t c) {
  return c == 0x09 || c == 0x2028 || (c >= kMarkFirstVariable && c <= kMarkLastVariable) ||
         (c >= kMarkPageNumber && c <= kMarkEditorial);
}

// Last strong direction before `start` in its paragraph: 2 none, 1 Arabic
// letter, 0 left-to-right or Hebrew-type letter.
int initial_digit_context(std::string_view text, std::uint64_t start) {
  std::size_t o = start;
  while (o > 0) {
    o = utf8::prev_char(text, o);
    char32_t c = utf8::decode(text, o).cp;
    if (c == '\n' || c == '\r') break;
    BidiClass b = bidi_class(c);
    if (b == BidiClass::AL) return 1;
    if (b == BidiClass::L || b == BidiClass::R) return 0;
  }
  return 2;
}

struct Bounds {
  double x0 = std::numeric_limits<double>::infinity();
  double x1 = -std::numeric_limits<double>::infinity();
  bool any = false;
  void add(Point p) {
    x0 = std::min(x0, p.x);
    x1 = std::max(x1, p.x);
    any = true;
  }
};

// Horizontal extent of an outline in font units (control points included:
// glyph outlines keep their extrema on points).
Bounds outline_bounds(const GlyphOutline& outline) {
  Bounds b;
  for (const auto& el : outline) {
    std::visit(
        [&](const auto& e) {
          using T = std::decay_t<decltype(e)>;
          if constexpr (std::is_same_v<T, MoveTo> || std::is_same_v<T, LineTo>) {
            b.add(e.p);
          } else if constexpr (std::is_same_v<T, QuadTo>) {
            b.add(e.c);
            b.add(e.p);
          } else if constexpr (std::is_same_v<T, CurveTo>) {
            b.add(e.c1);
            b.add(e.c2);
            b.add(e.p);
          }
        },
        el);
  }
  return b;
}

}  // namespace

ShapedCluster marker_cluster(const FontFace& face, const CharProps& p, const TextShapingSettings& settings,
                             std::uint32_t styleIndex, std::uint64_t offset, char32_t ch) {
  ShapedCluster c = run_cluster(face, p, settings, styleIndex);
  c.glyph = glyph_for_char(face, 0x20);
  c.textOffset = offset;
  c.textLength = utf8::encoded_size(ch);
  c.ch = c.displayChar = std::uint32_t(ch);
  c.ascent = face.ascent * c.unitsScaleY;
  c.descent = face.descent * c.unitsScaleY;
  return c;
}

ShapedCluster hyphen_cluster(const ShapedCluster& s) {
  ShapedCluster h = s;
  std::uint32_t g = 0;
  if (s.face) {
    g = glyph_for_char(*s.face, 0x2D);
    if (g == 0) g = glyph_for_char(*s.face, 0x2010);
  }
  h.glyph = g;
  h.ch = 0x2D;
  h.textOffset = s.textOffset + s.textLength;
  h.textLength = 0;
  h.advance = s.face ? glyph_advance(*s.face, g) * s.unitsScale : 0;
  h.xOffset = 0;
  h.yOffset = 0;
  return h;
}

void shape_font_run(const FontSet& fonts, std::string_view text, std::uint64_t start, std::uint64_t end,
                    const CharProps& p, const TextShapingSettings& settings, std::uint32_t styleIndex,
                    const StoryShapeContext& context, std::vector<ShapedCluster>& out) {
  const std::size_t first_new = out.size();
  FaceRef primary = face_or_fallback(fonts, p.fontFamily, p.fontStyle);
  const FontFace& primary_ref = static_face_ref(primary);
  std::optional<std::string_view> lang = language_to_bcp47(p.language);
  const bool fallback = settings.glyphFallback;
  const bool native_digits = substitute_digit(Digits::Native, U'0', p.language) != U'0';
  int digit_context = initial_digit_context(text, start);
  const auto& coverage = primary_ref.bmp_coverage();
  auto primary_covers = [&](char32_t c) {
    return c <= 0xFFFF ? ((coverage[c / 64] >> (c % 64)) & 1) != 0
                       : face_covers_char(primary_ref, std::uint32_t(c));
  };

  std::uint64_t run_start = start;
  const FontFace* run_face = &primary_ref;
  auto shape_pending = [&](std::uint64_t until) {
    if (until > run_start)
      otf_features_for_run(text, run_start, until, std::nullopt, p, *run_face, settings, styleIndex, out,
                           context.vertical);
  };
  auto fallback_face = [&](char32_t c) -> const FontFace* {
    FaceRef f = find_family(fonts, std::uint32_t(c), primary->face_id, lang);
    return f ? &static_face_ref(f) : &primary_ref;
  };
  // A run of one script takes one face where one face maps all of it that
  // the primary face lacks: the face the first such character finds
  // first, character by character, need not have the next. The run ends
  // where another script starts; common characters (spaces, punctuation)
  // belong to the run around them.
  std::uint64_t script_run_end = start;
  const FontFace* script_run_face = nullptr;
  auto fallback_face_at = [&](std::uint64_t o, char32_t c) -> const FontFace* {
    if (o >= script_run_end) {
      script_run_face = nullptr;
      script_run_end = o;
      const UScriptCode script = script_of(c);
      if (script != USCRIPT_COMMON && script != USCRIPT_INHERITED && script != USCRIPT_UNKNOWN) {
        std::vector<std::uint32_t> wanted;
        std::uint64_t q = o;
        while (q < end) {
          const auto d = utf8::decode(text, q);
          const UScriptCode s = script_of(d.cp);
          if (s != script && s != USCRIPT_COMMON && s != USCRIPT_INHERITED) break;
          if (s == script && !primary_covers(d.cp)) wanted.push_back(std::uint32_t(d.cp));
          q += d.size;
        }
        script_run_end = q;
        std::sort(wanted.begin(), wanted.end());
        wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
        if (wanted.size() > 1)
          if (FaceRef f = find_family_for_run(fonts, wanted, primary->face_id, lang))
            script_run_face = &static_face_ref(f);
      }
    }
    if (script_run_face && face_covers_char(*script_run_face, std::uint32_t(c))) return script_run_face;
    return fallback_face(c);
  };
  auto shape_replacement = [&](std::uint64_t o, std::uint64_t len, std::string_view s, const FontFace& face) {
    if (s.empty()) return;
    otf_features_for_run(text, o, o + len, s, p, face, settings, styleIndex, out, context.vertical);
  };

  // Printable ASCII but the digits that the primary face covers (the space
  // always counts as covered), as bit masks of the two halves of ASCII;
  // and the letters, which sit in the upper half.
  constexpr std::uint64_t kPrintableLow = (~std::uint64_t{0} << 0x20) & ~(std::uint64_t{0x3FF} << '0');
  constexpr std::uint64_t kPrintableHigh = ~(std::uint64_t{1} << (0x7F - 64));
  constexpr std::uint64_t kLettersHigh =
      (std::uint64_t{0x3FFFFFF} << ('A' - 64)) | (std::uint64_t{0x3FFFFFF} << ('a' - 64));
  const std::uint64_t plain_low = (coverage[0] | (std::uint64_t{1} << 0x20)) & kPrintableLow;
  const std::uint64_t plain_high = coverage[1] & kPrintableHigh;

  for (std::uint64_t o = start; o < end;) {
    if (run_face->face_id == primary_ref.face_id) {
      // A stretch of such characters leaves the run as it is; only letters
      // set the digits' context.
      std::uint64_t letters = 0;  // upper-half characters seen, as bits
      const std::uint64_t from = o;
      while (o < end) {
        const std::uint8_t b = std::uint8_t(text[o]);
        if (b >= 0x80) break;
        const std::uint64_t bit = std::uint64_t{1} << (b & 63);
        if (!((b < 64 ? plain_low : plain_high) & bit)) break;
        if (b >= 64) letters |= bit;
        ++o;
      }
      if ((letters & kLettersHigh) != 0) digit_context = 0;
      if (o != from) continue;
    }
    char32_t c;
    std::uint64_t len;
    if (std::uint8_t(text[o]) < 0x80) {
      c = std::uint8_t(text[o]);
      len = 1;
    } else {
      auto d = utf8::decode(text, o);
      c = d.cp;
      len = d.size;
    }
    if (c >= 0x20 && c < 0x7F && (c < '0' || c > '9')) {
      // Printable ASCII but the digits: nothing to substitute, no marker, no
      // joiner; only letters (the strong ones of ASCII) set the digits' context.
      if ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') digit_context = 0;
      const FontFace* chosen = (c == 0x20 || primary_covers(c)) ? &primary_ref
                               : fallback                       ? fallback_face_at(o, c)
                                                                : &primary_ref;
      if (chosen->face_id != run_face->face_id) {
        shape_pending(o);
        run_start = o;
        run_face = chosen;
      }
      ++o;
      continue;
    }
    BidiClass b = fast_bidi_class(c);
    Digits mode = p.digits;
    if (b == BidiClass::AL) {
      digit_context = 1;
      if (mode == Digits::Default) mode = native_digits ? Digits::Native : Digits::Hindi;
    } else if (b == BidiClass::L || b == BidiClass::R) {
      digit_context = 0;
      if (mode == Digits::Default) mode = Digits::Arabic;
    } else if (mode == Digits::Default) {
      // clang-format off
      mode = digit_context == 0   ? Digits::Arabic
             : digit_context == 2 ? Digits::Native
             : native_digits      ? Digits::Native
                             // clang-format on
                             : Digits::Hindi;
    }
    char32_t sub = is_digit_char(c) ? substitute_digit(mode, c, p.language) : c;
    if (sub != c) {
      shape_pending(o);
      const FontFace* face = (!fallback || face_covers_char(primary_ref, std::uint32_t(sub)))
                                 ? &primary_ref
                                 : fallback_face(sub);
      shape_replacement(o, len, utf8::encode(sub), *face);
      run_start = o + len;
      o += len;
      continue;
    }

    if (is_marker(c)) {
      shape_pending(o);
      const FontFace& face = *run_face;
      auto placeholder = [&] { out.push_back(marker_cluster(face, p, settings, styleIndex, o, c)); };
      auto text_or_placeholder = [&](const std::string* s) {
        if (s && !s->empty())
          shape_replacement(o, len, *s, face);
        else
          placeholder();
      };
      if (c == kMarkPageNumber || c == kMarkNextPageNumber || c == kMarkPreviousPageNumber) {
        shape_replacement(o, len, context.pageNumberText ? std::string_view(*context.pageNumberText) : "#",
                          face);
      } else if (c == kMarkSection) {
        shape_replacement(o, len, context.sectionName ? std::string_view(*context.sectionName) : "Section",
                          face);
      } else if (c == kMarkFootnote || c == kMarkEndnote) {
        auto it = context.noteNumbers.find(o);
        shape_replacement(o, len, it != context.noteNumbers.end() ? std::string_view(it->second) : "#", face);
      } else if (c == kMarkXref) {
        auto it = context.crossReferenceTexts.find(o);
        text_or_placeholder(it != context.crossReferenceTexts.end() ? &it->second : nullptr);
      } else if (c >= kMarkFirstVariable && c <= kMarkLastVariable) {
        std::size_t n = c - kMarkFirstVariable;
        text_or_placeholder(n < context.variableTexts.size() ? &context.variableTexts[n] : nullptr);
      } else if (c == kMarkObject) {
        ShapedCluster m = marker_cluster(face, p, settings, styleIndex, o, c);
        auto it = context.anchoredObjects.find(o);
        if (it != context.anchoredObjects.end() && !it->second.outOfLine) {
          const AnchoredObjectMetrics& a = it->second;
          if (a.kind == AnchoredObjectKind::Inline) {
            m.advance = a.width;
            m.ascent = std::max(m.ascent, a.height + a.yOffset);
            m.descent = std::max(m.descent, -a.yOffset);
            if (std::holds_alternative<LeadingAuto>(p.leading))
              m.leading = std::max(m.leading, m.ascent + m.descent);
          } else {
            m.ascent += a.height + a.extraHeight;
            m.leading = std::max(m.leading, m.ascent + m.descent);
          }
        }
        out.push_back(m);
      } else {
        placeholder();
      }
      run_start = o + len;
      o += len;
      continue;
    }

    const FontFace* chosen;
    if (c == 0x200C || c == 0x200D || b == BidiClass::NSM) {
      chosen = run_face;
    } else if (is_white_space(c) || is_control(c) || c == 0xAD || primary_covers(c)) {
      chosen = &primary_ref;
    } else {
      chosen = fallback ? fallback_face_at(o, c) : &primary_ref;
    }
    if (chosen->face_id != run_face->face_id) {
      shape_pending(o);
      run_start = o;
      run_face = chosen;
    }
    o += len;
  }
  shape_pending(end);

  // CJK spacing: aki before and after, tsume out of the side bearings.
  const double em = p.size * p.hScale;
  const double lead_aki = std::clamp(p.leadingAki.value_or(0.0), 0.0, 100.0) * em;
  const double trail_aki = std::clamp(p.trailingAki.value_or(0.0), 0.0, 100.0) * em;
  const double k = std::clamp(p.tsume, 0.0, 1.0);
  if (lead_aki != 0 || trail_aki != 0 || k > 0) {
    for (std::size_t i = first_new; i < out.size(); ++i) {
      ShapedCluster& c = out[i];
      if (!(c.advance > 0) || is_control(c.ch)) continue;
      double l = 0, r = 0;
      if (k > 0 && !is_white_space(c.ch) && c.face) {
        Bounds bb = outline_bounds(build_glyph_outline(*c.face, c.glyph));
        if (bb.any) {
          l = std::clamp(bb.x0 * c.unitsScale + c.xOffset, 0.0, c.advance);
          r = std::clamp(c.advance - c.xOffset - c.unitsScale * bb.x1, 0.0, c.advance - l);
        }
      }
      c.xOffset += lead_aki - l * k;
      c.advance = c.advance + lead_aki + trail_aki - (l + r) * k;
    }
  }

  // Jidori: fit the text into n ems.
  if (p.jidori != 0 && out.size() > first_new) {
    bool printable = true;
    for (std::size_t i = first_new; i < out.size(); ++i) printable = printable && !is_control(out[i].ch);
    if (printable) {
      const std::vector<std::size_t> texts =
          text_cluster_positions(std::span<const ShapedCluster>(out).subspan(first_new), first_new);
      const std::size_t m = texts.size();
      double w = 0;
      for (std::size_t i = first_new; i < out.size(); ++i) w += out[i].advance;
      double extra = em * double(std::min<std::uint32_t>(p.jidori, 10000)) - w;
      if (m == 1) {
        out[first_new].advance += extra;
        out[first_new].xOffset += extra / 2;
      } else if (m > 1) {
        // Spread over the gaps before each text cluster but the first.
        const double share = extra / double(m - 1);
        for (std::size_t k = 1; k < m; ++k) out[texts[k] - 1].advance += share;
      }
      if (out.size() - first_new > 1)
        for (std::size_t i = first_new; i + 1 < out.size(); ++i) out[i].breakClass = 0;
    }
  }
}

}  // namespace pm
