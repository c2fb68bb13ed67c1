#include "engine/kestrova/template_builders.h"

#include <algorithm>

#include "base/strings.h"
#include "base/utf8.h"
#include "color/color.h"
#include "color/swatch.h"
#include "doc/edit/doc_frames.h"
#include "doc/edit/doc_items.h"
#include "doc/story_marks.h"
#include "doc/text/story_edit.h"
#include "engine/autoflow.h"
#include "geom/shapes.h"

namespace pm {

namespace {

void raise_story_rev(Story& story) {
  if (story.rev != UINT64_MAX) ++story.rev;
}

std::size_t clamp_offset(const Story& story, std::uint64_t offset) {
  return utf8::floor_char_boundary(story.text, std::min<std::uint64_t>(offset, story.text.size()));
}

std::size_t paragraph_of(const Story& story, std::size_t offset) {
  return static_cast<std::size_t>(
      std::count(story.text.begin(), story.text.begin() + static_cast<std::ptrdiff_t>(offset), '\n'));
}

}  // namespace

std::array<std::string, 7> template_style_names(bool french) {
  if (french) return {"Titre", "Sous-titre", "Titre 1", "Titre 2", "Texte courant", "Légende", "Folio"};
  return {"Title", "Subtitle", "Heading 1", "Heading 2", "Body Text", "Caption", "Folio"};
}

TemplateContext template_context(Document& doc, bool french) {
  return TemplateContext{doc, template_style_names(french), french};
}

std::string ensure_hex_swatch(Document& doc, std::string_view text) {
  std::string name(text);
  for (char& c : name)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  for (const Swatch& s : doc.swatches)
    if (s.name == name) return name;
  if (auto color = parse_color_text(text)) doc.swatches.push_back(new_color_swatch(name, *color));
  return name;
}

std::optional<PageSpot> find_page(const Document& doc, std::size_t page) {
  auto at = locate_page(doc, page);
  if (!at) return std::nullopt;
  return PageSpot{at->first, at->second, &doc.spreads[at->first]->pages[at->second]};
}

Item* page_item_mut(Document& doc, std::size_t page, Id id) {
  auto spot = find_page(doc, page);
  if (!spot) return nullptr;
  Spread* spread = spread_make_mut(doc, SpreadList::Doc, spot->spread);
  for (auto it = spread->items.rbegin(); it != spread->items.rend(); ++it)
    if ((*it)->id == id) return &item_make_mut(*it);
  return nullptr;
}

DocError no_page_error(std::size_t page) { return DocError::msg(cat("no page ", page + 1)); }

std::optional<std::array<double, 4>> page_margin_box_mm(const Document& doc, std::size_t page) {
  auto spot = find_page(doc, page);
  if (!spot) return std::nullopt;
  const Page& p = *spot->page;
  const bool left = p.side == PageSide::Left;
  const double l = left ? p.margins.outside : p.margins.inside;
  const double r = left ? p.margins.inside : p.margins.outside;
  const double w = std::max(0.0, p.width - l - r);
  const double h = std::max(0.0, p.height - p.margins.top - p.margins.bottom);
  return std::array<double, 4>{l / kMmToPt, p.margins.top / kMmToPt, w / kMmToPt, h / kMmToPt};
}

DocResult<Id> add_spread_rect(Document& doc, std::size_t spread, const Rect& rect) {
  PM_TRY(require_ids(doc, 1));
  if (spread >= doc.spreads.size()) return Err(DocError::msg(cat("no spread Doc(", spread, ")")));
  Item item = new_item(issue_id(doc), document_first_layer(doc), Shape::Rectangle, rect_path(rect));
  if (!doc.styles->defaultGraphicFrame.empty()) item.objectStyle = doc.styles->defaultGraphicFrame;
  return insert_item(doc, SpreadList::Doc, spread, std::move(item));
}

DocResult<Id> add_page_rect(Document& doc, std::size_t page, double x, double y, double w, double h) {
  auto spot = find_page(doc, page);
  if (!spot) return Err(no_page_error(page));
  const double px = spot->page->x;
  const double x0 = px + x * kMmToPt, y0 = y * kMmToPt;
  return add_spread_rect(doc, spot->spread, {x0, y0, x0 + w * kMmToPt, y0 + h * kMmToPt});
}

DocResult<std::pair<Id, Id>> add_page_text_frame(Document& doc, std::size_t page, double x, double y,
                                                 double w, double h, std::string_view text,
                                                 std::string_view style) {
  auto spot = find_page(doc, page);
  if (!spot) return Err(no_page_error(page));
  const double x0 = spot->page->x + x * kMmToPt, y0 = y * kMmToPt;
  ParaFormat format;
  format.style = std::string(style);
  return new_text_frame(doc, SpreadList::Doc, spot->spread, {x0, y0, x0 + w * kMmToPt, y0 + h * kMmToPt},
                        document_first_layer(doc), text, format);
}

DocResult<Id> add_bleed_rect(Document& doc, std::size_t page) {
  auto spot = find_page(doc, page);
  if (!spot) return Err(no_page_error(page));
  const Page& p = *spot->page;
  const double b = doc.settings.bleed[0];
  double left = b, right = b;
  if (doc.settings.facingPages) {
    left = p.side == PageSide::Left ? b : 0;
    right = p.side == PageSide::Left ? 0 : b;
  }
  return add_spread_rect(doc, spot->spread, {p.x - left, -b, p.x + p.width + right, p.height + b});
}

DocResult<Id> add_cover_background(TemplateContext& ctx) {
  const Id id = PM_TRY(add_bleed_rect(ctx.doc, 0));
  const std::string swatch = ensure_hex_swatch(ctx.doc, "#2a2f31");
  if (Item* item = page_item_mut(ctx.doc, 0, id)) item->fill = fill_with_swatch(swatch);
  return id;
}

void set_story_paper_text(Document& doc, Id story) {
  Story* s = story_by_id_mut(doc, story);
  if (!s) return;
  for (CharRun& run : s->chars.mut()) run.format.over.fill = "[Paper]";
  raise_story_rev(*s);
}

void style_second_paragraph(Document& doc, Id story, std::string_view style) {
  Story* s = story_by_id_mut(doc, story);
  if (!s) return;
  const std::size_t nl = s->text.find('\n');
  if (nl == std::string::npos) return;
  story_apply_paragraph_style(*s, nl + 1, nl + 1, style);
}

void fill_sample_text(TemplateContext& ctx, Id frame) {
  Shared<Item> item = item_by_id(ctx.doc, frame);
  if (!item) return;
  const auto* tf = std::get_if<TextFrame>(&item->content);
  if (!tf) return;
  Story* s = story_by_id_mut(ctx.doc, tf->story);
  if (!s) return;
  const std::string_view sample =
      ctx.french ? "Votre texte ici. Ce bloc est chaîné aux suivants : le texte coule de page en page. "
                   "Remplacez-le par le vôtre, ou importez un fichier texte (Fichier › Importer…)."
                 : "Your text here. This frame is threaded to the next ones: the text flows from page to "
                   "page. Replace it with yours, or place a text file (File › Place…).";
  const std::string_view hint =
      ctx.french ? "Les titres en style « Titre 1 » et « Titre 2 » apparaissent dans la table des matières "
                   "(Page › Insérer une table des matières)."
                 : "Headings in the “Heading 1” and “Heading 2” styles appear in the table of contents "
                   "(Layout › Insert Table of Contents).";
  story_replace_text(*s, 0, s->text.size(), cat("Introduction\n", sample, "\n", hint));
  story_apply_paragraph_style(*s, 0, 0, ctx.heading1());
  std::size_t at = 0;
  while ((at = s->text.find('\n', at)) != std::string::npos) {
    ++at;
    story_apply_paragraph_style(*s, at, at, ctx.body());
  }
}

void story_edit_paragraphs(Story& story, std::uint64_t start, std::uint64_t end,
                           const std::function<void(ParaFormat&)>& edit) {
  const std::size_t from = clamp_offset(story, start);
  const std::size_t to = clamp_offset(story, std::max(start, end));
  const std::size_t first = paragraph_of(story, from), last = paragraph_of(story, to);
  story.paras.edit_range(first, last + 1, edit);
  raise_story_rev(story);
}

void story_edit_runs(Story& story, std::uint64_t start, std::uint64_t end,
                     const std::function<void(CharAttrs&)>& edit) {
  const std::size_t from = clamp_offset(story, start), to = clamp_offset(story, end);
  if (from >= to) return;
  story_split_run_at(story, from);
  story_split_run_at(story, to);
  std::uint64_t at = 0;
  for (CharRun& run : story.chars.mut()) {
    const std::uint64_t run_end = at + run.len;
    if (run.len > 0 && at >= from && run_end <= to) edit(run.format.over);
    at = run_end;
  }
  story_merge_runs(story);
  raise_story_rev(story);
}

void story_apply_paragraph_style(Story& story, std::uint64_t start, std::uint64_t end,
                                 std::string_view style) {
  story_edit_paragraphs(story, start, end, [&](ParaFormat& p) {
    ParaFormat fresh;
    fresh.style = std::string(style);
    fresh.table = p.table;
    p = std::move(fresh);
  });
}

void story_align_paragraphs(Story& story, std::uint64_t start, std::uint64_t end, Align align) {
  story_edit_paragraphs(story, start, end, [&](ParaFormat& p) { p.para.align = align; });
}

void story_set_run_fill(Story& story, std::uint64_t start, std::uint64_t end, std::string_view swatch) {
  story_edit_runs(story, start, end, [&](CharAttrs& c) { c.fill = std::string(swatch); });
}

}  // namespace pm
