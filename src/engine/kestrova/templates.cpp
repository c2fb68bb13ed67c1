#include "engine/kestrova/templates.h"

#include <algorithm>
#include <cmath>

#include "base/strings.h"
#include "base/utf8.h"
#include "doc/edit/doc_frames.h"
#include "doc/edit/doc_items.h"
#include "doc/edit/doc_new.h"
#include "doc/edit/doc_pages.h"
#include "doc/edit/presets.h"
#include "doc/edit/style_ops.h"
#include "doc/story_marks.h"
#include "doc/styles.h"
#include "engine/autoflow.h"

namespace pm {

namespace {

constexpr PrintableTemplate kTemplates[] = {
    {"carnet",
     "Shooting Notebook",
     "Carnet de tournage",
     "A6 landscape, 16 pages: cover, scenes in 4 shots (description, spoken line, sound, sketch), pitch. "
     "Printed 2 strips per A4 sheet: 1 cut, 1 fold, 2 staples.",
     148.5,
     105,
     16,
     true,
     {9, 9, 9, 9},
     0,
     false},
    {"dossier",
     "A4 Report",
     "Dossier A4",
     "Research or presentation report: cover, images and body text threaded from page to page.",
     210,
     297,
     8,
     false,
     {20, 22, 22, 20},
     0,
     true},
    {"livret",
     "A5 Booklet",
     "Petit livre A5",
     "16-page booklet with facing pages and a full-bleed cover. Print it as a booklet on A4.",
     148,
     210,
     16,
     true,
     {15, 20, 18, 14},
     3,
     true},
    {"zine",
     "A6 Zine",
     "Zine A6",
     "8 pages, full-bleed images and text. Print it as a booklet on A5 or A4.",
     105,
     148,
     8,
     true,
     {8, 10, 10, 8},
     3,
     false},
    {"portfolio",
     "Square Portfolio",
     "Portfolio carré",
     "21 × 21 cm, 12 pages: one work per page with its caption.",
     210,
     210,
     12,
     true,
     {14, 14, 16, 14},
     3,
     false},
    {"affiche",
     "A3 Poster",
     "Affiche A3",
     "One page: large image, title, practical information.",
     297,
     420,
     1,
     false,
     {15, 15, 15, 15},
     3,
     false},
    {"vierge",
     "Blank Document",
     "Document vierge",
     "Size, pages and margins of your choice.",
     210,
     297,
     1,
     false,
     {15, 15, 15, 15},
     3,
     false},
};

json::Value finite_or_null(double v) { return std::isfinite(v) ? json::Value(v) : json::Value(); }

CharAttrs template_char_attrs(std::string_view family, std::string_view style, double size, double leading,
                              std::string_view colour) {
  CharAttrs c;
  c.fontFamily = std::string(family);
  c.fontStyle = std::string(style);
  c.size = size;
  c.leading = LeadingPoints{leading * size};
  c.fill = std::string(colour);
  return c;
}

ParagraphStyle template_paragraph_style(std::string name, ParaAttrs para, CharAttrs chars) {
  ParagraphStyle s;
  s.name = std::move(name);
  s.basedOn = "[Basic Paragraph]";
  s.para = std::move(para);
  s.chars = std::move(chars);
  return s;
}

ParaAttrs template_para(std::optional<double> before, double after, bool keep, Align align) {
  ParaAttrs p;
  if (before) p.spaceBefore = *before;
  p.spaceAfter = after;
  if (keep) p.keepWithNext = 1;
  p.align = align;
  p.hyphenate = false;
  return p;
}

double clamp_to(double v, double lo, double hi) { return std::min(std::max(v, lo), hi); }

}  // namespace

std::span<const PrintableTemplate> printable_templates() { return kTemplates; }

const PrintableTemplate* find_printable_template(std::string_view key) {
  for (const PrintableTemplate& t : kTemplates)
    if (t.key == key) return &t;
  return nullptr;
}

json::Value printable_template_to_json(const PrintableTemplate& t) {
  json::Object o;
  o.insert_or_assign("key", json::Value(std::string(t.key)));
  o.insert_or_assign("name", json::Value(std::string(t.name)));
  o.insert_or_assign("description", json::Value(std::string(t.description)));
  o.insert_or_assign("width", finite_or_null(t.width));
  o.insert_or_assign("height", finite_or_null(t.height));
  o.insert_or_assign("pages", json::Value(static_cast<std::uint64_t>(t.pages)));
  o.insert_or_assign("facing", json::Value(t.facing));
  json::Array margins;
  for (double m : t.margins) margins.push_back(finite_or_null(m));
  o.insert_or_assign("margins", json::Value(std::move(margins)));
  o.insert_or_assign("bleed", finite_or_null(t.bleed));
  o.insert_or_assign("folio", json::Value(t.folio));
  return json::Value(std::move(o));
}

void build_template_style_sheet(TemplateContext& ctx, std::string_view key) {
  const std::string ink = ensure_hex_swatch(ctx.doc, "#181b1c");
  const std::string grey = ensure_hex_swatch(ctx.doc, "#5c6163");
  const double body = key == "carnet" ? 9.0 : 10.5;
  const ParagraphStyle styles[] = {
      template_paragraph_style(ctx.title(), template_para(std::nullopt, 6, false, Align::Left),
                               template_char_attrs("Bricolage Grotesque", "ExtraBold", 30, 1.05, ink)),
      template_paragraph_style(ctx.subtitle(), template_para(std::nullopt, 4, false, Align::Left),
                               template_char_attrs("Newsreader", "Italic", 13, 1.25, ink)),
      template_paragraph_style(ctx.heading1(), template_para(6, 8, true, Align::Left),
                               template_char_attrs("Bricolage Grotesque", "Bold", 18, 1.1, ink)),
      template_paragraph_style(ctx.heading2(), template_para(4, 4, true, Align::Left),
                               template_char_attrs("Bricolage Grotesque", "SemiBold", 13, 1.2, ink)),
      template_paragraph_style(ctx.body(),
                               template_para(std::nullopt, 0.6 * body, false, Align::LeftJustified),
                               template_char_attrs("Newsreader", "Regular", body, 1.35, ink)),
      template_paragraph_style(ctx.caption(), template_para(std::nullopt, 0, false, Align::Left),
                               template_char_attrs("Space Mono", "Regular", 7, 1.3, grey)),
      template_paragraph_style(ctx.folio(), template_para(std::nullopt, 0, false, Align::Left),
                               template_char_attrs("Space Mono", "Regular", 7, 1.2, grey)),
  };
  auto& list = styles_mut(ctx.doc).paragraph;
  for (const ParagraphStyle& s : styles) {
    const bool taken =
        std::any_of(list.begin(), list.end(), [&](const ParagraphStyle& p) { return p.name == s.name; });
    if (!taken) list.push_back(s);
  }
}

DocResult<void> add_template_folios(TemplateContext& ctx) {
  Document& doc = ctx.doc;
  if (doc.parents.empty()) return {};
  double mb = 36, mi = 36, mo = 36;
  if (auto first = find_page(doc, 0)) {
    mb = first->page->margins.bottom;
    mi = first->page->margins.inside;
    mo = first->page->margins.outside;
  }
  const double a = 0.55 * mb;
  const std::vector<Page> pages = doc.parents.front()->pages;
  const std::string marker = utf8::encode(kMarkPageNumber);
  for (const Page& p : pages) {
    const bool left = p.side == PageSide::Left;
    const double x0 = left ? p.x + mo : p.x + mi;
    const double x1 = left ? p.x + p.width - mi : p.x + p.width - mo;
    ParaFormat format;
    format.style = ctx.folio();
    format.para.align = left ? Align::Left : Align::Right;
    PM_TRY(new_text_frame(doc, SpreadList::Parent, 0, {x0, p.height - a - 5, x1, p.height - a + 6},
                          document_first_layer(doc), marker, format));
  }
  return {};
}

Result<Document> build_template_document(std::string_view key, const TemplateOverrides& o) {
  const PrintableTemplate* t = find_printable_template(key);
  if (!t) return Err(Error(cat("unknown template `", key, "`")));
  const double w = clamp_to(o.width.value_or(t->width), 20, 2000);
  const double h = clamp_to(o.height.value_or(t->height), 20, 2000);
  std::uint64_t pages = o.pages.value_or(t->pages);
  pages = std::clamp<std::uint64_t>(pages, 1, 999);
  std::array<double, 4> margins = o.margins.value_or(t->margins);
  for (double& m : margins) m = clamp_to(m, 0, 200);
  const double bleed = clamp_to(o.bleed.value_or(t->bleed), 0, 20);
  const bool french = !o.lang.empty();

  NewDocumentOptions options;
  options.title = std::string(french ? t->frenchName : t->name);
  options.width = w * kMmToPt;
  options.height = h * kMmToPt;
  options.pages = pages;
  options.facingPages = o.facing.value_or(t->facing);
  options.margins =
      Margins{margins[0] * kMmToPt, margins[1] * kMmToPt, margins[2] * kMmToPt, margins[3] * kMmToPt};
  options.bleed = {bleed * kMmToPt, bleed * kMmToPt, bleed * kMmToPt, bleed * kMmToPt};
  options.columns = 1;
  options.gutter = 12;
  options.primaryTextFrame = false;
  options.units = Unit::Millimeters;
  Document doc = document_new(options);
  if (french) set_default_text_language(doc, "French");
  TemplateContext ctx = template_context(doc, french);
  build_template_style_sheet(ctx, key);

  std::vector<std::size_t> all(document_page_count(doc));
  for (std::size_t i = 0; i < all.size(); ++i) all[i] = i;
  if (!t->folio) {
    if (auto r = set_page_parent(doc, all, std::nullopt); !r) return Err(Error(fmt_doc_error(r.error())));
  } else {
    if (auto r = add_template_folios(ctx); !r) return Err(Error(fmt_doc_error(r.error())));
    if (auto r = set_page_parent(doc, {0}, std::nullopt); !r) return Err(Error(fmt_doc_error(r.error())));
  }
  if (o.layout) {
    DocResult<void> built;
    if (key == "zine") built = build_zine_pages(ctx);
    if (key == "livret") built = build_livret_pages(ctx);
    if (key == "affiche") built = build_affiche_pages(ctx);
    if (key == "dossier") built = build_dossier_pages(ctx);
    if (key == "portfolio") built = build_portfolio_pages(ctx);
    if (key == "carnet") built = build_carnet_pages(ctx);
    if (!built) return Err(Error(fmt_doc_error(built.error())));
  }
  return doc;
}

}  // namespace pm
