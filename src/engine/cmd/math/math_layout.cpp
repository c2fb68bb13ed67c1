#include "engine/cmd/math/math_layout.h"

#include <algorithm>
#include <optional>

#include "base/utf8.h"
#include "fonts/glyphs.h"

namespace pm {

namespace {

void append_elements(MathBox& to, MathBox&& from) {
  for (MathDraw& d : from.elements) to.elements.push_back(std::move(d));
}

std::optional<AtomClass> spacing_class(const MathNode& node) {
  if (const auto* atom = std::get_if<MathAtom>(&node.v)) return atom->cls;
  if (const auto* scripts = std::get_if<MathScripts>(&node.v))
    if (const auto* base = std::get_if<MathAtom>(&scripts->base->v)) return base->cls;
  return std::nullopt;
}

MathBox layout_row(const std::vector<MathNode>& items, const MathFonts& fonts, double s) {
  std::vector<std::pair<MathBox, double>> entries;
  entries.reserve(items.size());
  std::optional<AtomClass> prev;  // effective class of the previous item
  double space_after_prev = 0;
  for (std::size_t i = 0; i < items.size(); ++i) {
    std::optional<AtomClass> cls = spacing_class(items[i]);
    double before = 0;
    if (cls == AtomClass::Relation) {
      before = 5.0 / 18 * s;
    } else if (cls == AtomClass::Binary) {
      // A sign at the start or after an operator is unary: tight.
      if (i == 0 || prev == AtomClass::Binary || prev == AtomClass::Relation ||
          prev == AtomClass::Punctuation)
        cls = AtomClass::Ordinary;
      else
        before = 4.0 / 18 * s;
    }
    double after = 0;
    if (cls == AtomClass::Binary) after = 4.0 / 18 * s;
    if (cls == AtomClass::Relation) after = 5.0 / 18 * s;
    if (cls == AtomClass::Punctuation) after = 3.0 / 18 * s;
    const double gap = i == 0 ? 0 : std::max(space_after_prev, before);
    entries.emplace_back(layout_math_node(items[i], fonts, s), gap);
    prev = cls;
    space_after_prev = after;
  }
  return pack_math_row(std::move(entries));
}

MathBox layout_fraction(const MathFraction& f, const MathFonts& fonts, double s) {
  MathBox n = layout_math_node(*f.numerator, fonts, 0.85 * s);
  MathBox d = layout_math_node(*f.denominator, fonts, 0.85 * s);
  const double t = std::max(0.06 * s, 0.4);
  const double w = std::max(n.width, d.width) + 0.2 * s;
  MathBox out;
  out.elements.emplace_back(MathRule{0, -(0.25 * s + t / 2), w, t});
  move_math_box(n, (w - n.width) / 2, -(0.4 * s + t / 2 + n.descent));
  move_math_box(d, (w - d.width) / 2, t / 2 - 0.1 * s + d.ascent);
  out.width = w;
  out.ascent = n.ascent + n.descent + 0.4 * s + t / 2;
  out.descent = d.ascent + d.descent + t / 2 - 0.1 * s;
  append_elements(out, std::move(n));
  append_elements(out, std::move(d));
  return out;
}

MathBox layout_radical(const MathRadical& r, const MathFonts& fonts, double s) {
  MathBox b = layout_math_node(*r.body, fonts, s);
  const double sign = 0.55 * s;
  const double t = std::max(0.05 * s, 0.4);
  const double a = b.ascent + 0.12 * s + t;
  const double w = b.width + sign + 0.1 * s;
  MathBox out;
  out.width = w;
  out.ascent = a;
  out.descent = b.descent;
  out.elements.emplace_back(MathPolyline{{{0, -0.6 * 0.25 * s},
                                          {0.25 * sign, -0.25 * s},
                                          {0.55 * sign, b.descent},
                                          {sign, t / 2 - a},
                                          {w, t / 2 - a}},
                                         t});
  move_math_box(b, sign, 0);
  append_elements(out, std::move(b));
  if (r.index) {
    MathBox idx = layout_math_node(*r.index, fonts, sign);
    move_math_box(idx, std::max(0.3 * sign - idx.width, 0.0), -0.35 * s);
    out.ascent = std::max(a, 0.35 * s + idx.ascent);
    append_elements(out, std::move(idx));
  }
  return out;
}

MathBox layout_scripts(const MathScripts& sc, const MathFonts& fonts, double s) {
  MathBox out = layout_math_node(*sc.base, fonts, s);
  const double base_w = out.width, base_a = out.ascent, base_d = out.descent;
  std::optional<MathBox> sup, sub;
  if (sc.superscript) sup = layout_math_node(*sc.superscript, fonts, 0.7 * s);
  if (sc.subscript) sub = layout_math_node(*sc.subscript, fonts, 0.7 * s);
  if (std::holds_alternative<MathBigOp>(sc.base->v)) {
    double width = base_w;
    if (sup) {
      move_math_box(*sup, (base_w - sup->width) / 2, -(0.1 * s + base_a + sup->descent));
      out.ascent = std::max(out.ascent, sup->ascent + sup->descent + 0.1 * s + base_a);
      width = std::max(width, sup->width);
    }
    if (sub) {
      move_math_box(*sub, (base_w - sub->width) / 2, 0.1 * s + base_d + sub->ascent);
      out.descent = std::max(out.descent, sub->ascent + sub->descent + 0.1 * s + base_d);
      width = std::max(width, sub->width);
    }
    if (sup) append_elements(out, std::move(*sup));
    if (sub) append_elements(out, std::move(*sub));
    move_math_box(out, (width - base_w) / 2, 0);
    out.width = width;
    return out;
  }
  const double x = base_w + 0.05 * s;
  double width = base_w;
  if (sup) {
    const double u = std::max(0.42 * s, base_a - 0.6 * sup->ascent);
    move_math_box(*sup, x, -u);
    out.ascent = std::max(out.ascent, sup->ascent + u);
    width = std::max(width, x + sup->width);
  }
  if (sub) {
    const double v = std::max(0.2 * s, 0.8 * base_d);
    move_math_box(*sub, x, v);
    out.descent = std::max(out.descent, sub->descent + v);
    width = std::max(width, x + sub->width);
  }
  if (sup) append_elements(out, std::move(*sup));
  if (sub) append_elements(out, std::move(*sub));
  out.width = width;
  return out;
}

MathBox layout_delimited(const MathDelimited& dl, const MathFonts& fonts, double s) {
  MathBox body = layout_row(dl.body.items, fonts, s);
  const double h = body.ascent + body.descent;
  const double d = std::max(h, s);
  const double y = 0.25 * d + (body.descent - body.ascent) / 2;
  auto delimiter = [&](const std::string& text) {
    if (text.empty()) return MathBox{};
    MathBox box = layout_glyph_run(fonts, text, d, 0);
    std::get<MathGlyphs>(box.elements.front()).y = y;
    box.ascent = std::max(body.ascent, 0.72 * s);
    box.descent = std::max(body.descent, 0.22 * s);
    return box;
  };
  std::vector<std::pair<MathBox, double>> entries;
  entries.emplace_back(delimiter(dl.left), 0.0);
  entries.emplace_back(std::move(body), 0.05 * s);
  entries.emplace_back(delimiter(dl.right), 0.05 * s);
  return pack_math_row(std::move(entries));
}

}  // namespace

int math_face_for(const MathFonts& fonts, int face, char32_t ch) {
  const FaceRef& f = fonts.faces[static_cast<std::size_t>(face)];
  return f && glyph_for_char(*f, ch) != 0 ? face : 2;
}

double math_advance(const MathFonts& fonts, int face, char32_t ch, double s) {
  const FaceRef& f = fonts.faces[static_cast<std::size_t>(math_face_for(fonts, face, ch))];
  if (!f) return 0.5 * s;
  const double advance = glyph_advance(*f, glyph_for_char(*f, ch));
  return advance * s / std::max(f->units_per_em, 1.0);
}

MathBox layout_glyph_run(const MathFonts& fonts, const std::string& text, double s, int face) {
  MathBox box;
  double width = 0;
  for (const auto [offset, ch] : utf8::chars(text)) width += math_advance(fonts, face, ch, s);
  box.elements.emplace_back(MathGlyphs{text, 0, 0, s, face});
  box.width = width;
  box.ascent = 0.72 * s;
  box.descent = 0.22 * s;
  return box;
}

MathBox pack_math_row(std::vector<std::pair<MathBox, double>> entries) {
  MathBox out;
  double x = 0;
  for (auto& [box, gap] : entries) {
    x += gap;
    move_math_box(box, x, 0);
    x += box.width;
    out.ascent = std::max(out.ascent, box.ascent);
    out.descent = std::max(out.descent, box.descent);
    append_elements(out, std::move(box));
  }
  out.width = x > 0 ? x : 0;
  return out;
}

void move_math_box(MathBox& box, double dx, double dy) {
  for (MathDraw& d : box.elements) {
    if (auto* g = std::get_if<MathGlyphs>(&d)) {
      g->x += dx;
      g->y += dy;
    } else if (auto* r = std::get_if<MathRule>(&d)) {
      r->x += dx;
      r->y += dy;
    } else if (auto* p = std::get_if<MathPolyline>(&d)) {
      for (auto& [x, y] : p->points) {
        x += dx;
        y += dy;
      }
    }
  }
}

MathBox layout_math_node(const MathNode& node, const MathFonts& fonts, double s) {
  return std::visit(
      [&](const auto& n) -> MathBox {
        using T = std::decay_t<decltype(n)>;
        if constexpr (std::is_same_v<T, MathAtom>) {
          return layout_glyph_run(fonts, n.text, s, n.cls == AtomClass::Letter ? 1 : 0);
        } else if constexpr (std::is_same_v<T, MathText>) {
          return layout_glyph_run(fonts, n.text, s, 0);
        } else if constexpr (std::is_same_v<T, MathSpace>) {
          MathBox box;
          box.width = n.width * s;
          return box;
        } else if constexpr (std::is_same_v<T, MathBigOp>) {
          MathBox box = layout_glyph_run(fonts, n.symbol, 1.5 * s, 0);
          std::get<MathGlyphs>(box.elements.front()).y = 0.32 * s;
          box.ascent = 1.05 * s;
          box.descent = 0.35 * s;
          return box;
        } else if constexpr (std::is_same_v<T, MathRow>) {
          return layout_row(n.items, fonts, s);
        } else if constexpr (std::is_same_v<T, MathFraction>) {
          return layout_fraction(n, fonts, s);
        } else if constexpr (std::is_same_v<T, MathRadical>) {
          return layout_radical(n, fonts, s);
        } else if constexpr (std::is_same_v<T, MathScripts>) {
          return layout_scripts(n, fonts, s);
        } else {
          return layout_delimited(n, fonts, s);
        }
      },
      node.v);
}

}  // namespace pm
