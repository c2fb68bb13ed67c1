// The shooting notebook's pages: a cover, a title page, one page per scene
// with a table of four shots, and the back page for the pitch. Positions
// are in mm from the page's top-left corner against the page's own width
// and height, so any size the user chose works.

#include <algorithm>
#include <cmath>
#include <numbers>

#include "base/strings.h"
#include "base/utf8.h"
#include "color/color.h"
#include "color/swatch.h"
#include "doc/edit/doc_items.h"
#include "doc/edit/doc_pages.h"
#include "doc/story_marks.h"
#include "engine/autoflow.h"
#include "engine/kestrova/templates.h"
#include "geom/shapes.h"

namespace pm {

namespace {

constexpr std::string_view kLogoName = "logo-carnet-clair.png";
constexpr std::string_view kScreenSwatch = "Carnet — écran";

struct CarnetText {
  std::string_view text;
  std::string_view family;
  std::string_view style;
  std::string_view colour;
  double size = 0;
  Align align = Align::Left;
};

struct CarnetStroke {
  std::string_view colour;
  double weight = 0;
  bool dotted = false;
};

struct CarnetColumn {
  std::string_view fr, en;
  double width, x;
};
constexpr CarnetColumn kColumns[] = {{"N°", "No.", 7, 9},
                                     {"DESCRIPTION DU PLAN", "SHOT DESCRIPTION", 31, 16},
                                     {"PHRASE LUE", "SPOKEN LINE", 30, 47},
                                     {"SON · FX", "SOUND · FX", 24, 77},
                                     {"CROQUIS", "SKETCH", 38.5, 101}};
constexpr double kTableWidth = 130.5;

struct Carnet {
  TemplateContext& ctx;
  double W = 0, H = 0;

  std::string_view tr(std::string_view fr, std::string_view en) const { return ctx.french ? fr : en; }

  DocResult<PageSpot> spot(std::size_t page) const {
    auto s = find_page(ctx.doc, page);
    if (!s) return Err(no_page_error(page));
    return *s;
  }

  DocResult<Id> insert(std::size_t page, Shape shape, PathData path, const std::function<void(Item&)>& set) {
    const PageSpot s = PM_TRY(spot(page));
    PM_TRY(require_ids(ctx.doc, 1));
    transform_path(path, Affine::translate(s.page->x, 0));
    Item item = new_item(issue_id(ctx.doc), document_first_layer(ctx.doc), shape, std::move(path));
    set(item);
    return insert_item(ctx.doc, SpreadList::Doc, s.spread, std::move(item));
  }

  static PathData mm_rect(double x, double y, double w, double h) {
    return rect_path({x * kMmToPt, y * kMmToPt, (x + w) * kMmToPt, (y + h) * kMmToPt});
  }

  DocResult<Id> text(std::size_t page, double x, double y, double w, double h, const CarnetText& spec) {
    auto made = PM_TRY(add_page_text_frame(ctx.doc, page, x, y, w, h, spec.text, "[Basic Paragraph]"));
    const std::string swatch = ensure_hex_swatch(ctx.doc, spec.colour);
    if (Story* s = story_by_id_mut(ctx.doc, made.second)) {
      const std::size_t end = std::min(s->text.find('\n'), s->text.size());
      auto set = [&](CharAttrs& c) {
        c.fontFamily = std::string(spec.family);
        c.fontStyle = std::string(spec.style);
        c.size = spec.size;
        c.fill = swatch;
      };
      story_edit_paragraphs(*s, 0, 0, [&](ParaFormat& p) {
        p.para.align = spec.align;
        p.para.hyphenate = false;
        set(p.chars);
      });
      story_edit_runs(*s, 0, end, set);
    }
    return made.first;
  }

  void set_insets(std::size_t page, Id frame, double inset) {
    if (Item* item = page_item_mut(ctx.doc, page, frame))
      if (auto* tf = std::get_if<TextFrame>(&item->content)) tf->options.inset = {inset, inset, inset, inset};
  }

  Stroke stroke_of(const CarnetStroke& s) {
    Stroke stroke = default_stroke();
    stroke.swatch = ensure_hex_swatch(ctx.doc, s.colour);
    stroke.weight = s.weight;
    if (s.dotted) stroke.type = StrokeDotted{};
    return stroke;
  }

  DocResult<Id> line(std::size_t page, double x1, double y1, double x2, double y2, const CarnetStroke& s) {
    const Stroke stroke = stroke_of(s);
    return insert(page, Shape::GraphicLine,
                  line_path({x1 * kMmToPt, y1 * kMmToPt}, {x2 * kMmToPt, y2 * kMmToPt}),
                  [&](Item& item) { item.stroke = stroke; });
  }

  DocResult<Id> rect(std::size_t page, double x, double y, double w, double h,
                     std::optional<std::string_view> fill, std::optional<CarnetStroke> s) {
    const std::optional<std::string> swatch =
        fill ? std::optional<std::string>(ensure_hex_swatch(ctx.doc, *fill)) : std::nullopt;
    const std::optional<Stroke> stroke = s ? std::optional<Stroke>(stroke_of(*s)) : std::nullopt;
    return insert(page, Shape::Rectangle, mm_rect(x, y, w, h), [&](Item& item) {
      if (swatch) item.fill = fill_with_swatch(*swatch);
      item.stroke = stroke ? *stroke : no_stroke();
    });
  }

  DocResult<Id> logo(std::size_t page, double x, double y, double side) {
    Id asset = 0;
    for (const auto& [id, a] : ctx.doc.assets)
      if (a->name == kLogoName) {
        asset = id;
        break;
      }
    if (asset == 0) {
      PM_TRY(require_ids(ctx.doc, 1));
      Asset a;
      a.id = issue_id(ctx.doc);
      a.name = std::string(kLogoName);
      a.mime = "image/png";
      a.pixels = std::pair<std::uint32_t, std::uint32_t>{512, 512};
      a.bytes = share(carnet_logo_png());
      asset = a.id;
      ctx.doc.assets.insert_or_assign(asset, share(std::move(a)));
    }
    const PageSpot s = PM_TRY(spot(page));
    const double pts = side * kMmToPt;
    const std::string style = ctx.doc.styles->defaultGraphicFrame;
    return insert(page, Shape::Rectangle, mm_rect(x, y, side, side), [&](Item& item) {
      if (!style.empty()) item.objectStyle = style;
      Graphic g;
      g.asset = asset;
      g.size = {512, 512};
      g.xf = {pts / 512, 0, 0, pts / 512, s.page->x + x * kMmToPt, y * kMmToPt};
      item.content = g;
    });
  }

  DocResult<void> colour_band(std::size_t page) {
    constexpr std::string_view kBand[] = {"#c31e73", "#e6459a", "#8e4fd4", "#5566d6",
                                          "#1f7fa8", "#2ca38f", "#d94a6a"};
    for (int i = 0; i < 7; ++i)
      PM_TRY(rect(page, i * W / 7, H - 2.2, W / 7 + 0.05, 2.2, kBand[i], std::nullopt));
    return {};
  }

  DocResult<void> folio(std::size_t page) {
    PM_TRY(text(page, 9, H - 7.5, W - 18, 5,
                {utf8::encode(kMarkPageNumber), "Space Mono", "Bold", "#c31e73", 5.5, Align::Right}));
    PM_TRY(text(page, 9, H - 7.5, W - 30, 5,
                {tr("TITRE DU PROJET · NOM", "PROJECT TITLE · NAME"), "Space Mono", "Regular", "#cfcdd2", 4.6,
                 Align::Left}));
    return {};
  }

  void ensure_screen_swatch() {
    for (const Swatch& s : ctx.doc.swatches)
      if (s.name == kScreenSwatch) return;
    Gradient g;
    const std::pair<float, std::string_view> stops[] = {
        {0.0f, "#0b0910"}, {0.45f, "#3a0b27"}, {0.8f, "#c31e73"}, {1.0f, "#e6459a"}};
    for (const auto& [offset, text] : stops)
      if (auto c = parse_color_text(text)) g.stops.push_back({offset, *c, 1.0f, 0.5f});
    Swatch sw;
    sw.name = std::string(kScreenSwatch);
    sw.value = SwatchGradient{std::move(g)};
    sw.named = true;
    ctx.doc.swatches.push_back(std::move(sw));
  }

  DocResult<void> screen_background(std::size_t page, bool flipped) {
    ensure_screen_swatch();
    double a = std::atan2(H, W) * 180 / std::numbers::pi;
    if (flipped) a = 180 - a;
    PM_TRY(insert(page, Shape::Rectangle, mm_rect(0, 0, W, H), [&](Item& item) {
      item.fill = fill_with_swatch(std::string(kScreenSwatch));
      item.fill.gradientAngle = -a;
    }));
    PathData lines;
    for (int y = 0; y < H; ++y) {
      PathData one = mm_rect(0, y, W, 0.25);
      for (auto& sub : one.subpaths) lines.subpaths.push_back(std::move(sub));
    }
    PM_TRY(insert(page, Shape::Rectangle, std::move(lines), [](Item& item) {
      item.fill = fill_with_swatch("[Paper]");
      item.opacity = 0.06f;
    }));
    return {};
  }

  DocResult<void> cover() {
    PM_TRY(screen_background(0, false));
    PM_TRY(logo(0, W - 21, 7, 12));
    PM_TRY(text(0, 9, 6.5, 100, 5,
                {tr("CARNET DE TOURNAGE · 2026-2027", "SHOOTING NOTEBOOK · 2026-2027"), "Space Mono",
                 "Regular", "#e6459a", 5.4, Align::Left}));
    PM_TRY(text(0, 9, 11, W - 32, 10,
                {tr("Titre du projet // sous-titre", "Project title // subtitle"), "Bricolage Grotesque",
                 "ExtraBold", "#f4f0f6", 16, Align::Left}));
    constexpr double kKeyWidth = 52.0 * 16 / 9;
    PM_TRY(add_page_rect(ctx.doc, 0, (W - kKeyWidth) / 2, 26, kKeyWidth, 52));
    PM_TRY(text(
        0, 9, 81, W - 18, 9,
        {tr("Nom de l'étudiant·e", "Student's name"), "Newsreader", "Italic", "#f4f0f6", 11, Align::Center}));
    return colour_band(0);
  }

  DocResult<void> title_page() {
    PM_TRY(rect(2, 0, 0, W, 3, "#c31e73", std::nullopt));
    PM_TRY(text(2, 9, 7.5, W - 18, 5,
                {tr("CARNET DE TOURNAGE", "SHOOTING NOTEBOOK"), "Space Mono", "Regular", "#c31e73", 5.2,
                 Align::Left}));
    PM_TRY(text(2, 9, 12, W - 18, 9,
                {tr("Nom de l'étudiant·e", "Student's name"), "Bricolage Grotesque", "ExtraBold", "#181b1c",
                 14, Align::Left}));
    PM_TRY(text(2, 9, 20.5, W - 18, 6,
                {tr("Titre du projet // sous-titre", "Project title // subtitle"), "Newsreader", "Italic",
                 "#7d8183", 8, Align::Left}));
    const Id frame = PM_TRY(add_page_rect(ctx.doc, 2, 9, 29, W - 18, H - 40));
    const std::string fill = ensure_hex_swatch(ctx.doc, "#f3f1f4");
    const Stroke stroke = stroke_of({"#cfcdd2", 0.5, false});
    if (Item* item = page_item_mut(ctx.doc, 2, frame)) {
      item->fill = fill_with_swatch(fill);
      item->stroke = stroke;
    }
    return folio(2);
  }

  DocResult<void> scene_page(std::size_t p) {
    PM_TRY(rect(p, 0, 0, W, 1.2, "#c31e73", std::nullopt));
    PM_TRY(text(p, 9, 6.2, 14, 5, {tr("SCÈNE", "SCENE"), "Space Mono", "Bold", "#c31e73", 5.4, Align::Left}));
    PM_TRY(text(p, 20.5, 5.4, 10, 6, {"", "Bricolage Grotesque", "ExtraBold", "#181b1c", 9, Align::Left}));
    PM_TRY(line(p, 21, 11, 29, 11, {"#cfcdd2", 0.5, true}));
    PM_TRY(text(p, 32, 6.2, 34, 5,
                {tr("TITRE DE LA SCÈNE", "SCENE TITLE"), "Space Mono", "Bold", "#c31e73", 5.4, Align::Left}));
    PM_TRY(text(p, 66, 5.4, W - 75, 6, {"", "Bricolage Grotesque", "ExtraBold", "#181b1c", 8, Align::Left}));
    PM_TRY(line(p, 66, 11, W - 9, 11, {"#cfcdd2", 0.5, true}));
    PM_TRY(rect(p, 9, 15, kTableWidth, 5, "#181b1c", std::nullopt));
    for (const CarnetColumn& c : kColumns) {
      const Id label = PM_TRY(text(p, c.x + 1.2, 15.6, c.width - 1.5, 4.4,
                                   {tr(c.fr, c.en), "Space Mono", "Bold", "#f4f0f6", 4.6, Align::Left}));
      set_insets(p, label, 0);
    }
    PM_TRY(rect(p, 9, 15, kTableWidth, H - 24, std::nullopt, CarnetStroke{"#181b1c", 0.6, false}));
    for (int c = 1; c < 5; ++c)
      PM_TRY(line(p, kColumns[c].x, 20, kColumns[c].x, H - 9, {"#cfcdd2", 0.4, false}));
    const double r = (H - 29) / 4;
    for (int k = 0; k < 4; ++k) {
      const double yk = 20 + k * r;
      if (k >= 1) PM_TRY(line(p, 9, yk, 139.5, yk, {"#cfcdd2", 0.4, false}));
      const Id number = PM_TRY(
          text(p, 9, yk + r / 2 - 3.2, 7, 6.5,
               {std::to_string(k + 1), "Bricolage Grotesque", "ExtraBold", "#c31e73", 10, Align::Center}));
      set_insets(p, number, 0);
      for (int j = 1; j <= 3; ++j)
        for (int c = 1; c <= 3; ++c)
          PM_TRY(line(p, kColumns[c].x + 1.5, yk + j * r / 4, kColumns[c].x + kColumns[c].width - 1.5,
                      yk + j * r / 4, {"#e2dfe4", 0.3, true}));
      for (int c = 1; c <= 3; ++c) {
        const Id frame = PM_TRY(text(p, kColumns[c].x + 1, yk + 0.6, kColumns[c].width - 2, r - 1.2,
                                     {"", "Newsreader", "Regular", "#181b1c", 6.5, Align::Left}));
        set_insets(p, frame, 0.4);
      }
      const double s = std::min((r - 2.6) * 16 / 9, 35.5);
      const Id sketch =
          PM_TRY(add_page_rect(ctx.doc, p, 101 + (38.5 - s) / 2, yk + (r - s * 9 / 16) / 2, s, s * 9 / 16));
      const Stroke stroke = stroke_of({"#7d8183", 0.5, false});
      if (Item* item = page_item_mut(ctx.doc, p, sketch)) item->stroke = stroke;
    }
    return folio(p);
  }

  DocResult<void> back_page(std::size_t p) {
    PM_TRY(screen_background(p, true));
    PM_TRY(text(p, 9, 7.5, W - 18, 8,
                {tr("De quoi parle ma vidéo ?", "What is my video about?"), "Bricolage Grotesque",
                 "ExtraBold", "#f4f0f6", 13, Align::Left}));
    PM_TRY(text(p, 9, 15.5, W - 18, 6,
                {tr("En quelques lignes : qui, quoi, où, quel enjeu.",
                    "In a few lines: who, what, where, what is at stake."),
                 "Newsreader", "Italic", "#f0d6e4", 7.5, Align::Left}));
    const Id panel = PM_TRY(rect(p, 9, 23, W - 18, H - 43, "#f4f0f6", std::nullopt));
    if (Item* item = page_item_mut(ctx.doc, p, panel)) {
      item->opacity = 0.94f;
      for (Corner& c : item->corners.corners) c = {CornerShape::Rounded, 1.2 * kMmToPt};
    }
    for (double y = 29.5; y < H - 22; y += 6) PM_TRY(line(p, 12, y, W - 12, y, {"#b9a9b5", 0.35, true}));
    const Id pitch =
        PM_TRY(text(p, 12, 25, W - 24, H - 47, {"", "Newsreader", "Regular", "#181b1c", 9, Align::Left}));
    if (Item* item = page_item_mut(ctx.doc, p, pitch))
      if (auto* tf = std::get_if<TextFrame>(&item->content))
        tf->options.verticalJustification = VerticalJustification::Top;
    PM_TRY(text(p, 9, H - 15, 100, 5,
                {"ORVANDE SCHOOL OF ARTS · CORVELLE", "Space Mono", "Regular", "#e9e3ea", 4.6, Align::Left}));
    PM_TRY(logo(p, W - 19, H - 19, 10));
    return colour_band(p);
  }
};

}  // namespace

DocResult<void> build_carnet_pages(TemplateContext& ctx) {
  auto first = find_page(ctx.doc, 0);
  if (!first) return {};
  Carnet c{ctx, first->page->width / kMmToPt, first->page->height / kMmToPt};
  const std::size_t n = document_page_count(ctx.doc);
  PM_TRY(c.cover());
  if (n < 4) return {};
  if (n >= 5) PM_TRY(c.title_page());
  for (std::size_t p = 3; p + 3 <= n; ++p) PM_TRY(c.scene_page(p));
  return c.back_page(n - 1);
}

}  // namespace pm
