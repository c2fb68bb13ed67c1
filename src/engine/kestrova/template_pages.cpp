// The ready-to-fill frames of the zine, booklet, poster, report and
// portfolio templates. Every position comes from the page's margin box, so
// any page size, margin and page count the user chose works.

#include <array>
#include <vector>

#include "doc/edit/doc_frames.h"
#include "doc/edit/doc_items.h"
#include "doc/edit/doc_pages.h"
#include "engine/kestrova/templates.h"

namespace pm {

namespace {

struct TemplateTexts {
  std::string_view en, fr;
  std::string_view in(const TemplateContext& ctx) const { return ctx.french ? fr : en; }
};

constexpr TemplateTexts kZineBack{"Printed at the Orvande School of Arts",
                                  "Imprimé aux Orvande School of Arts"};
constexpr TemplateTexts kLivretCover{"Book title\nFirst Name Last Name", "Titre du livre\nNom Prénom"};
constexpr TemplateTexts kLivretColophon{
    "Colophon — Orvande School of Arts, 2026.\nLaid out with Kestrova Dive Ridider.",
    "Colophon — Orvande School of Arts, 2026.\nMise en page avec Kestrova Dive Ridider."};
constexpr TemplateTexts kLivretBack{"Back cover: a few lines of presentation.",
                                    "Quatrième de couverture : quelques lignes de présentation."};
constexpr TemplateTexts kImageCaption{"Image caption", "Légende de l'image"};
constexpr TemplateTexts kPosterTitle{"EVENT TITLE", "TITRE DE L'ÉVÉNEMENT"};
constexpr TemplateTexts kPosterDetails{"Date · venue · times", "Date · lieu · horaires"};
constexpr TemplateTexts kReportCover{"Report title\nFirst Name Last Name — Course, 2026–2027",
                                     "Titre du dossier\nNom Prénom — Cours, année 2026–2027"};
constexpr TemplateTexts kPortfolioCover{"Portfolio\nFirst Name Last Name · 2026",
                                        "Portfolio\nNom Prénom · 2026"};
constexpr TemplateTexts kWorkCaption{"Title of the work, year, medium, dimensions",
                                     "Titre de l'œuvre, année, technique, dimensions"};

// The margin box (L, T, W, H) of a page in mm.
using Box = std::array<double, 4>;

// Body frames are made empty, filled with the sample text at the end and
// threaded in page order.
struct BodyFrames {
  std::vector<Id> ids;
  DocResult<void> add(TemplateContext& ctx, std::size_t page, double x, double y, double w, double h) {
    auto made = add_page_text_frame(ctx.doc, page, x, y, w, h, "", ctx.body());
    if (!made) return Err(made.error());
    ids.push_back(made->first);
    return {};
  }
  DocResult<void> finish(TemplateContext& ctx) {
    if (ids.empty()) return {};
    fill_sample_text(ctx, ids.front());
    for (std::size_t i = 1; i < ids.size(); ++i) PM_TRY(thread_frames(ctx.doc, ids[i - 1], ids[i]));
    return {};
  }
};

Story* story_of(Document& doc, Id story) { return story_by_id_mut(doc, story); }

// A title text whose second paragraph is the subtitle.
DocResult<Id> add_titled_text(TemplateContext& ctx, std::size_t page, double x, double y, double w, double h,
                              std::string_view text) {
  auto made = PM_TRY(add_page_text_frame(ctx.doc, page, x, y, w, h, text, ctx.title()));
  style_second_paragraph(ctx.doc, made.second, ctx.subtitle());
  return made.second;
}

std::size_t page_total(const Document& doc) { return document_page_count(doc); }

}  // namespace

DocResult<void> build_zine_pages(TemplateContext& ctx) {
  const std::size_t n = page_total(ctx.doc);
  PM_TRY(add_cover_background(ctx));
  if (auto b = page_margin_box_mm(ctx.doc, 0)) {
    const Box m = *b;
    const Id story = PM_TRY(add_titled_text(ctx, 0, m[0], m[1], m[2], 0.35 * m[3], "ZINE\nn° 1"));
    set_story_paper_text(ctx.doc, story);
  }
  BodyFrames body;
  for (std::size_t p = 1; p + 1 < n; ++p) {
    if (p % 2 == 1) {
      PM_TRY(add_bleed_rect(ctx.doc, p));
    } else if (auto b = page_margin_box_mm(ctx.doc, p)) {
      PM_TRY(body.add(ctx, p, (*b)[0], (*b)[1], (*b)[2], (*b)[3]));
    }
  }
  PM_TRY(body.finish(ctx));
  if (n > 1)
    if (auto b = page_margin_box_mm(ctx.doc, n - 1)) {
      const Box m = *b;
      auto made = PM_TRY(add_page_text_frame(ctx.doc, n - 1, m[0], m[1] + 0.75 * m[3], m[2], 0.25 * m[3],
                                             kZineBack.in(ctx), ctx.caption()));
      if (Story* s = story_of(ctx.doc, made.second)) story_center_paragraphs(*s, 0, 0);
    }
  return {};
}

DocResult<void> build_livret_pages(TemplateContext& ctx) {
  const std::size_t n = page_total(ctx.doc);
  PM_TRY(add_cover_background(ctx));
  if (auto b = page_margin_box_mm(ctx.doc, 0)) {
    const Box m = *b;
    const Id story =
        PM_TRY(add_titled_text(ctx, 0, m[0], m[1] + 0.72 * m[3], m[2], 0.28 * m[3], kLivretCover.in(ctx)));
    set_story_paper_text(ctx.doc, story);
  }
  if (n > 2)
    if (auto b = page_margin_box_mm(ctx.doc, 1)) {
      const Box m = *b;
      PM_TRY(add_page_text_frame(ctx.doc, 1, m[0], m[1] + 0.8 * m[3], m[2], 0.2 * m[3],
                                 kLivretColophon.in(ctx), ctx.caption()));
    }
  std::vector<std::size_t> pages;
  if (n > 3)
    for (std::size_t p = 2; p + 2 <= n; ++p) pages.push_back(p);
  else
    for (std::size_t p = 1; p < n; ++p) pages.push_back(p);
  BodyFrames body;
  for (std::size_t i = 0; i < pages.size(); ++i) {
    auto b = page_margin_box_mm(ctx.doc, pages[i]);
    if (!b) continue;
    const Box m = *b;
    if (i % 4 == 2) {
      PM_TRY(add_page_rect(ctx.doc, pages[i], m[0], m[1], m[2], 0.85 * m[3]));
      PM_TRY(add_page_text_frame(ctx.doc, pages[i], m[0], m[1] + 0.87 * m[3], m[2], 0.13 * m[3],
                                 kImageCaption.in(ctx), ctx.caption()));
    } else {
      PM_TRY(body.add(ctx, pages[i], m[0], m[1], m[2], m[3]));
    }
  }
  PM_TRY(body.finish(ctx));
  if (n > 3)
    if (auto b = page_margin_box_mm(ctx.doc, n - 1)) {
      const Box m = *b;
      auto made = PM_TRY(add_page_text_frame(ctx.doc, n - 1, m[0], m[1] + 0.4 * m[3], m[2], 0.2 * m[3],
                                             kLivretBack.in(ctx), ctx.body()));
      if (Story* s = story_of(ctx.doc, made.second)) story_center_paragraphs(*s, 0, s->text.size());
    }
  return {};
}

DocResult<void> build_affiche_pages(TemplateContext& ctx) {
  auto b = page_margin_box_mm(ctx.doc, 0);
  if (!b) return {};
  const Box m = *b;
  PM_TRY(add_page_rect(ctx.doc, 0, m[0], m[1], m[2], 0.66 * m[3]));
  auto title = PM_TRY(add_page_text_frame(ctx.doc, 0, m[0], m[1] + 0.69 * m[3], m[2], 0.2 * m[3],
                                          kPosterTitle.in(ctx), ctx.title()));
  if (Story* s = story_of(ctx.doc, title.second))
    story_edit_runs(*s, 0, s->text.size(), [](CharAttrs& c) {
      c.size = 54;
      c.leading = LeadingPoints{56};
    });
  auto info = PM_TRY(add_page_text_frame(ctx.doc, 0, m[0], m[1] + 0.9 * m[3], m[2], 0.1 * m[3],
                                         kPosterDetails.in(ctx), ctx.subtitle()));
  if (Story* s = story_of(ctx.doc, info.second))
    story_edit_runs(*s, 0, s->text.size(), [](CharAttrs& c) { c.size = 16; });
  return {};
}

DocResult<void> build_dossier_pages(TemplateContext& ctx) {
  const std::size_t n = page_total(ctx.doc);
  if (auto b = page_margin_box_mm(ctx.doc, 0)) {
    const Box m = *b;
    PM_TRY(add_page_rect(ctx.doc, 0, m[0], m[1], m[2], 0.62 * m[3]));
    PM_TRY(add_titled_text(ctx, 0, m[0], m[1] + 0.68 * m[3], m[2], 0.32 * m[3], kReportCover.in(ctx)));
  }
  BodyFrames body;
  for (std::size_t j = 1; j < n; ++j) {
    auto b = page_margin_box_mm(ctx.doc, j);
    if (!b) continue;
    const Box m = *b;
    if (j % 3 == 1) {
      PM_TRY(add_page_rect(ctx.doc, j, m[0], m[1], m[2], 0.38 * m[3]));
      PM_TRY(add_page_text_frame(ctx.doc, j, m[0], m[1] + 0.39 * m[3], m[2], 8, kImageCaption.in(ctx),
                                 ctx.caption()));
      PM_TRY(body.add(ctx, j, m[0], m[1] + 0.39 * m[3] + 10, m[2], 0.61 * m[3] - 10));
    } else {
      PM_TRY(body.add(ctx, j, m[0], m[1], m[2], m[3]));
    }
  }
  return body.finish(ctx);
}

DocResult<void> build_portfolio_pages(TemplateContext& ctx) {
  const std::size_t n = page_total(ctx.doc);
  if (auto b = page_margin_box_mm(ctx.doc, 0)) {
    const Box m = *b;
    const Id story =
        PM_TRY(add_titled_text(ctx, 0, m[0], m[1] + 0.4 * m[3], m[2], 0.3 * m[3], kPortfolioCover.in(ctx)));
    if (Story* s = story_of(ctx.doc, story)) story_center_paragraphs(*s, 0, s->text.size());
  }
  for (std::size_t j = 1; j < n; ++j) {
    auto b = page_margin_box_mm(ctx.doc, j);
    if (!b) continue;
    const Box m = *b;
    PM_TRY(add_page_rect(ctx.doc, j, m[0], m[1], m[2], 0.88 * m[3]));
    PM_TRY(add_page_text_frame(ctx.doc, j, m[0], m[1] + 0.9 * m[3], m[2], 0.1 * m[3], kWorkCaption.in(ctx),
                               ctx.caption()));
  }
  return {};
}

}  // namespace pm
