// Math expressions: the notation reader, the layout, the SVG writer and the
// two commands that place or return a formula.

#include "engine/cmd/math/math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "doc/edit/doc_frames.h"
#include "doc/edit/doc_geometry.h"
#include "doc/edit/doc_items.h"
#include "doc/edit/doc_new.h"
#include "doc/edit/validate.h"
#include "doc/text/story_ops.h"
#include "engine/cmd/math/math_svg.h"
#include "engine/registry.h"
#include "engine/runner.h"
#include "engine_fixtures.h"
#include "fonts/catalogue.h"

namespace pm {
namespace {

using json::Value;
using test::obj;

// A compact picture of a tree: atoms by text (class letter after a colon
// when not ordinary), rows in brackets, other kinds by name.
std::string dump(const MathNode& n);
std::string dump_items(const std::vector<MathNode>& items) {
  std::string out = "[";
  for (std::size_t i = 0; i < items.size(); ++i) out += (i ? " " : "") + dump(items[i]);
  return out + "]";
}
std::string dump(const MathNode& n) {
  return std::visit(
      [](const auto& v) -> std::string {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, MathAtom>) {
          static const char* kClass[] = {":l", ":n", ":b", ":r", ":p", ""};
          return v.text + kClass[static_cast<int>(v.cls)];
        } else if constexpr (std::is_same_v<T, MathRow>) {
          return dump_items(v.items);
        } else if constexpr (std::is_same_v<T, MathFraction>) {
          return "frac(" + dump(*v.numerator) + "," + dump(*v.denominator) + ")";
        } else if constexpr (std::is_same_v<T, MathRadical>) {
          return "sqrt(" + (v.index ? dump(*v.index) + "," : std::string()) + dump(*v.body) + ")";
        } else if constexpr (std::is_same_v<T, MathScripts>) {
          return "scripts(" + dump(*v.base) + "," + (v.superscript ? dump(*v.superscript) : "-") + "," +
                 (v.subscript ? dump(*v.subscript) : "-") + ")";
        } else if constexpr (std::is_same_v<T, MathText>) {
          return "text'" + v.text + "'";
        } else if constexpr (std::is_same_v<T, MathSpace>) {
          std::ostringstream s;
          s << "space" << v.width;
          return s.str();
        } else if constexpr (std::is_same_v<T, MathBigOp>) {
          return "op" + v.symbol;
        } else {
          return "delim(" + v.left + "|" + dump_items(v.body.items) + "|" + v.right + ")";
        }
      },
      n.v);
}

std::string read(std::string_view source) { return dump_items(parse_math_text(source).items); }

TEST(MathReader, SourcesTable) {
  const std::pair<const char*, const char*> cases[] = {
      {"", "[]"},
      {"{a", "[[a:l]]"},
      {"a}", "[a:l }]"},
      {"\\frac{1}{2}", "[frac([1:n],[2:n])]"},
      {"\\frac 1 2", "[frac(1:n,2:n)]"},
      {"\\frac12", "[frac(12:n,[])]"},
      {"\\sqrt[3]{x}", "[sqrt([3:n],[x:l])]"},
      {"\\sqrt[a[b]x", "[sqrt([a:l [ b:l],x:l)]"},
      {"\\left( x \\right)", "[delim((|[x:l]|))]"},
      {"\\left. x \\right|", "[delim(|[x:l]||)]"},
      {"\\left\\{ x \\right\\}", "[delim({|[x:l]|})]"},
      {"\\left\\lbrace x \\right.", "[delim(|[x:l]|)]"},
      {"\\left( a \\rightarrow b \\right)", "[delim((|[a:l →:r b:l]|))]"},
      {"\\left( x", "[delim((|[x:l]|)]"},
      {"\\mathbf{x}", "[text'\\mathbf' [x:l]]"},
      {"\\text{if } x", "[text'if ' x:l]"},
      {"\\text{a {b} c}", "[text'a {b} c']"},
      {"12.5.3 2x", "[12.5.3:n 2:n x:l]"},
      {"\\alpha_i^2", "[scripts(α:l,2:n,i:l)]"},
      {"x^2_1", "[scripts(x:l,2:n,1:n)]"},
      {"x^2^3", "[scripts(x:l,3:n,-)]"},
      {"^2", "[scripts([],2:n,-)]"},
      {"x'", "[x:l ′]"},
      {"a-b*c", "[a:l −:b b:l ∗:b c:l]"},
      {"a,b;\\{", "[a:l ,:p b:l ;:p {:p]"},
      {"\\sum_{i=1}^n", "[scripts(op∑,n:l,[i:l =:r 1:n])]"},
      {"\\lim_x \\sin", "[scripts(text'lim',-,x:l) text'sin']"},
      {"\\,\\!\\quad", "[space0.166667 space-0.166667 space1]"},
      {"\\| \\1 \\", "[text'\\|' text'\\1' text'\\']"},
      {"\\right", "[text'\\right']"},
      {"é\u3000\u00B1", "[é:l ±]"},
  };
  for (const auto& [source, expected] : cases) EXPECT_EQ(read(source), expected) << source;
}

// Fonts of the program alone, the same on every machine: every face is the
// compiled-in sans.
const MathFonts& builtin_fonts() {
  static auto catalogue = build_font_catalogue({});
  static const MathFonts fonts = math_fonts(FontSet{catalogue.get(), nullptr});
  return fonts;
}

MathBox lay(std::string_view source, double size) {
  return layout_math_node(MathNode{parse_math_text(source)}, builtin_fonts(), size);
}

double glyph_x(const MathBox& box, std::size_t i) { return std::get<MathGlyphs>(box.elements.at(i)).x; }
double advance(std::string_view text, double size, int face = 0) {
  return layout_glyph_run(builtin_fonts(), std::string(text), size, face).width;
}

TEST(MathLayout, ProportionsOfTheSize) {
  const MathBox x = lay("x", 12);
  ASSERT_EQ(x.elements.size(), 1u);
  const auto& g = std::get<MathGlyphs>(x.elements[0]);
  EXPECT_EQ(g.face, 1);
  EXPECT_EQ(g.size, 12);
  EXPECT_DOUBLE_EQ(x.ascent, 8.64);
  EXPECT_DOUBLE_EQ(x.descent, 2.64);

  EXPECT_EQ(lay("", 12).elements.size(), 0u);
  EXPECT_EQ(lay("", 12).width, 0);

  // Binary operators are spaced between operands, tight after a relation.
  const MathBox sum = lay("a+b", 10);
  EXPECT_NEAR(glyph_x(sum, 1), advance("a", 10, 1) + 4.0 / 18 * 10, 1e-9);
  EXPECT_NEAR(glyph_x(sum, 2) - glyph_x(sum, 1), advance("+", 10) + 4.0 / 18 * 10, 1e-9);
  const MathBox unary = lay("+b", 10);
  EXPECT_NEAR(glyph_x(unary, 1), advance("+", 10), 1e-9);
  const MathBox rel = lay("a=-b", 10);
  EXPECT_NEAR(glyph_x(rel, 3) - glyph_x(rel, 2), advance("\u2212", 10), 1e-9);
  const MathBox comma = lay("a,b", 10);
  EXPECT_NEAR(glyph_x(comma, 1), advance("a", 10, 1), 1e-9);
  EXPECT_NEAR(glyph_x(comma, 2) - glyph_x(comma, 1), advance(",", 10) + 3.0 / 18 * 10, 1e-9);

  const MathBox power = lay("x^2", 10);
  const auto& two = std::get<MathGlyphs>(power.elements.at(1));
  EXPECT_EQ(two.size, 7);
  EXPECT_NEAR(two.y, -4.2, 1e-9);
  EXPECT_NEAR(two.x, advance("x", 10, 1) + 0.5, 1e-9);

  const MathBox half = lay("\\frac{1}{2}", 10);
  const auto& rule = std::get<MathRule>(half.elements.at(0));
  EXPECT_NEAR(rule.height, 0.6, 1e-9);
  EXPECT_NEAR(rule.y + rule.height / 2, -2.5, 1e-9);
  EXPECT_NEAR(rule.width, advance("1", 8.5) + 2, 1e-9);
  const auto& one = std::get<MathGlyphs>(half.elements.at(1));
  EXPECT_EQ(one.size, 8.5);
  EXPECT_NEAR(rule.y - (one.y + 0.22 * 8.5), 1.5, 1e-9);
  EXPECT_NEAR(std::get<MathRule>(lay("\\frac{1}{2}", 5).elements.at(0)).height, 0.4, 1e-9);

  // Limits centred on the enlarged operator; \lim scripts sit to its right.
  const MathBox big = lay("\\sum_{i}^{n}", 10);
  const auto& sigma = std::get<MathGlyphs>(big.elements.at(0));
  const auto& n = std::get<MathGlyphs>(big.elements.at(1));
  EXPECT_EQ(sigma.size, 15);
  EXPECT_NEAR(n.x + advance("n", 7, 1) / 2, sigma.x + advance("\u2211", 15) / 2, 1e-9);
  const MathBox lim = lay("\\lim_x", 10);
  EXPECT_NEAR(glyph_x(lim, 1), advance("lim", 10) + 0.5, 1e-9);

  // Delimiters grow with a tall body and are at least the size.
  const MathBox paren = lay("\\left( x \\right)", 10);
  EXPECT_EQ(std::get<MathGlyphs>(paren.elements.at(0)).size, 10);
  const MathBox tall = lay("\\left( \\frac{a}{b} \\right)", 10);
  const auto& open = std::get<MathGlyphs>(tall.elements.at(0));
  EXPECT_GT(open.size, 10);
}

std::string golden(const char* name) {
  std::ifstream in(std::string("tests/data/engine/") + name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(MathSvg, Goldens) {
  const MathSvg empty = typeset_math_svg_with(builtin_fonts(), "", 12);
  EXPECT_EQ(empty.svg, golden("math_empty_12pt.svg"));
  EXPECT_DOUBLE_EQ(empty.width, 2.4);
  EXPECT_DOUBLE_EQ(empty.height, 2.4);
  const MathSvg x = typeset_math_svg_with(builtin_fonts(), "x", 10);
  EXPECT_EQ(x.svg, golden("math_x_10pt.svg"));
  EXPECT_NEAR(x.width, advance("x", 10, 1) + 2, 1e-9);
  EXPECT_NEAR(x.height, 11.4, 1e-9);
}

TEST(MathSvg, EscapesMarkupAndDropsControlCharacters) {
  const MathSvg lt = typeset_math_svg_with(builtin_fonts(), "a<b \\text{\"&\"}", 10);
  EXPECT_NE(lt.svg.find(">&lt;</text>"), std::string::npos);
  EXPECT_NE(lt.svg.find(">&amp;</text>"), std::string::npos);
  EXPECT_NE(lt.svg.find(">\"</text>"), std::string::npos);
  const MathSvg ctrl = typeset_math_svg_with(builtin_fonts(), "\\text{a\x01\tb\x7f}\x02", 10);
  for (char c : ctrl.svg) EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20 || c == 0x7f) << int(c);
  EXPECT_NE(ctrl.svg.find(">a</text>"), std::string::npos);
  EXPECT_NE(ctrl.svg.find(">b</text>"), std::string::npos);
  // A fraction draws its rule before its digits; a root its sign before its body.
  const MathSvg frac = typeset_math_svg_with(builtin_fonts(), "\\frac{1}{2}\\sqrt{x}", 10);
  EXPECT_LT(frac.svg.find("<rect "), frac.svg.find("<text "));
  EXPECT_LT(frac.svg.find("<polyline "), frac.svg.rfind("<text "));
}

TEST(MathSvg, HostileNestingEndsWithoutCrashing) {
  // 100,000 nested braces, and 20,000 of each other nesting construct.
  for (std::string_view unit : {"{", "\\frac", "x^{", "\\left(", "\\sqrt[", "\\sqrt{"}) {
    std::string source;
    for (int i = 0, n = unit == "{" ? 100'000 : 20'000; i < n; ++i) source += unit;
    const MathSvg svg = typeset_math_svg_with(builtin_fonts(), source, 12);
    EXPECT_EQ(svg.svg.rfind("</svg>"), svg.svg.size() - 6) << unit;
    EXPECT_TRUE(std::isfinite(svg.width)) << unit;
  }
}

// --- Commands -------------------------------------------------------------------------

std::string error_of(const CommandResult& r) { return r ? std::string("ok") : fmt_command_error(r.error()); }

struct Fixture {
  Engine engine;
  Id story = 0;
  Id frame = 0;
};

Fixture with_story() {
  NewDocumentOptions options;
  options.pages = 1;
  options.width = 612;
  options.height = 792;
  options.margins = {36, 36, 36, 36};
  Document doc = document_new(options);
  auto made = new_text_frame(doc, SpreadList::Doc, 0, {36, 36, 300, 300}, std::nullopt, "0123456789",
                             para_format_default());
  EXPECT_TRUE(made.has_value());
  return {test::engine_with(command_registry(), std::move(doc)), made->second, made->first};
}

const Document& doc_of(const Engine& engine) { return *engine.active_slot()->document; }

TEST(MathCommands, InlineAtTheCaretReplacingTheSelection) {
  Fixture f = with_story();
  TextSelection sel;
  sel.ref.story = f.story;
  sel.frame = f.frame;
  sel.anchor = 9;
  sel.focus = 5;
  f.engine.active_slot()->selection.text = sel;
  auto r = run_command(f.engine, "math.insert", obj({{"latex", "x^2"}}));
  ASSERT_TRUE(r) << error_of(r);
  EXPECT_EQ(*r, obj({{"inline", true}, {"pos", 8u}}));
  const Story& story = *story_by_id(doc_of(f.engine), f.story);
  EXPECT_EQ(story.text, "01234\uE00E9");
  ASSERT_EQ(story.objects.size(), 1u);
  const Item& item = story.objects[0]->item;
  EXPECT_EQ(item.altText, "x^2");
  EXPECT_EQ(item.name, "Math");
  const auto& graphic = std::get<Graphic>(item.content);
  EXPECT_EQ(doc_of(f.engine).assets.at(graphic.asset)->mime, "image/svg+xml");
  EXPECT_EQ(f.engine.active_slot()->selection.text->focus, 8u);
  EXPECT_EQ(f.engine.active_slot()->selection.text->anchor, 8u);
}

TEST(MathCommands, FramesSizesAndEdits) {
  Fixture f = with_story();
  // No caret: a frame at the first page's margin corner; size clamped.
  auto small = run_command(f.engine, "math.insert", obj({{"latex", ""}, {"size", 1}, {"id", -1}}));
  ASSERT_TRUE(small) << error_of(small);
  const Id id = small->find("id")->as_u64();
  const Shared<Item> item = item_by_id(doc_of(f.engine), id);
  ASSERT_NE(item, nullptr);
  const Rect bounds = item_bounds(*item);
  EXPECT_NEAR(bounds.x0, 36, 1e-9);
  EXPECT_NEAR(bounds.y0, 36, 1e-9);
  EXPECT_NEAR(bounds.x1 - bounds.x0, 0.4, 1e-9);  // the border of a 2-point formula
  EXPECT_EQ(f.engine.active_slot()->selection.items, std::vector<Id>{id});
  auto big = run_command(f.engine, "math.insert", obj({{"latex", ""}, {"size", 500}, {"x", 0}, {"id", 2.5}}));
  ASSERT_TRUE(big);
  const Rect big_bounds = item_bounds(*item_by_id(doc_of(f.engine), big->find("id")->as_u64()));
  EXPECT_NEAR(big_bounds.x1 - big_bounds.x0, 80, 1e-9);
  EXPECT_NEAR(big_bounds.x0, 0, 1e-9);

  // Editing by id keeps the item and its name; the old asset stays.
  const std::size_t assets = doc_of(f.engine).assets.size();
  auto edited = run_command(f.engine, "math.insert", obj({{"id", id}, {"latex", "y"}}));
  ASSERT_TRUE(edited) << error_of(edited);
  EXPECT_EQ(*edited, obj({{"id", id}}));
  EXPECT_EQ(item_by_id(doc_of(f.engine), id)->altText, "y");
  EXPECT_EQ(doc_of(f.engine).assets.size(), assets + 1);

  // A text frame holding text, or a picture, is refused: its text or picture
  // would go.
  const Shared<Document> before = f.engine.active_slot()->document;
  auto refused = run_command(f.engine, "math.insert", obj({{"id", f.frame}, {"latex", "z"}}));
  ASSERT_FALSE(refused);
  EXPECT_EQ(fmt_command_error(refused.error()),
            "invalid parameters for `math.insert`: object " + std::to_string(f.frame) +
                " is a text frame holding text; only an equation or an empty frame becomes one");
  EXPECT_TRUE(same(f.engine.active_slot()->document, before));
  EXPECT_TRUE(doc_of(f.engine).stories.contains(f.story));
  // Emptied, the text frame becomes a formula too, keeping its name and
  // transform.
  ASSERT_TRUE(run_command(f.engine, "story.setText", obj({{"story", f.story}, {"text", ""}})));
  auto frame = run_command(f.engine, "math.insert", obj({{"id", f.frame}, {"latex", "z"}}));
  ASSERT_TRUE(frame) << error_of(frame);
  EXPECT_TRUE(std::holds_alternative<Graphic>(item_by_id(doc_of(f.engine), f.frame)->content));
  // ...and leaves its story's thread, so the document still validates.
  EXPECT_FALSE(doc_of(f.engine).stories.contains(f.story));
  EXPECT_TRUE(validate_document(doc_of(f.engine)).has_value());

  auto svg = run_command(f.engine, "math.svg", obj({{"latex", ""}, {"size", 1}}));
  ASSERT_TRUE(svg);
  EXPECT_NEAR(svg->find("width")->as_f64(), 0.2, 1e-9);
  EXPECT_NE(svg->find("svg")->as_string().find("width=\"0.20pt\""), std::string::npos);
}

TEST(MathCommands, Refusals) {
  const std::pair<const char*, Value> cases[] = {
      {"invalid parameters for `math.insert`: `latex` required", obj({{"latex", 3}})},
      {"invalid parameters for `math.insert`: no such object", obj({{"latex", "x"}, {"id", 999999u}})},
  };
  for (const auto& [error, args] : cases) {
    Fixture f = with_story();
    const Shared<Document> before = f.engine.active_slot()->document;
    auto r = run_command(f.engine, "math.insert", args);
    ASSERT_FALSE(r);
    EXPECT_EQ(fmt_command_error(r.error()), error);
    EXPECT_TRUE(same(f.engine.active_slot()->document, before));
  }
  Fixture f = with_story();
  auto svg = run_command(f.engine, "math.svg", Value("x"));
  ASSERT_FALSE(svg);
  EXPECT_EQ(fmt_command_error(svg.error()), "invalid parameters for `math.svg`: `latex` required");
}

}  // namespace
}  // namespace pm
