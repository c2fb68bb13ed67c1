// The printable templates: the catalogue, new documents made from them and
// their ready-to-fill pages.

#include <gtest/gtest.h>

#include <set>

#include "doc/edit/doc_geometry.h"
#include "doc/edit/doc_items.h"
#include "doc/edit/doc_pages.h"
#include "doc/edit/validate.h"
#include "engine/kestrova/templates.h"
#include "format/project.h"
#include "kestrova_fixtures.h"

namespace pm {
namespace {

using json::Value;
using test::obj;

// The texts of the text frames standing on each page.
std::map<std::size_t, std::vector<std::string>> texts_by_page(const Document& doc) {
  std::map<std::size_t, std::vector<std::string>> out;
  for (const auto& spread : doc.spreads)
    for (const auto& item : spread->items)
      if (const auto* tf = std::get_if<TextFrame>(&item->content))
        if (auto story = story_by_id(doc, tf->story))
          out[item_page_index(doc, item->id).value_or(9999)].push_back(story->text);
  return out;
}

bool page_has_text(const Document& doc, std::size_t page, std::string_view text) {
  auto all = texts_by_page(doc);
  for (const std::string& t : all[page])
    if (t == text) return true;
  return false;
}

class KestrovaTemplates : public test::KestrovaTest {};

TEST_F(KestrovaTemplates, CatalogueAndRefusalsWithoutADocument) {
  const Value list = ok("kestrova.templates");
  ASSERT_TRUE(list.is_array());
  ASSERT_EQ(list.as_array().size(), 7u);
  Value zine = list.as_array()[3];
  EXPECT_EQ(zine["key"].as_string(), "zine");
  EXPECT_EQ(zine["name"].as_string(), "A6 Zine");
  EXPECT_EQ(zine["width"].as_f64(), 105);
  EXPECT_EQ(zine["height"].as_f64(), 148);
  EXPECT_EQ(zine["pages"].as_u64(), 8u);
  EXPECT_TRUE(zine["facing"].as_bool());
  EXPECT_EQ(zine["margins"], Value(json::Array{Value(8.0), Value(10.0), Value(10.0), Value(8.0)}));
  EXPECT_EQ(zine["bleed"].as_f64(), 3);
  EXPECT_FALSE(zine["folio"].as_bool());
  EXPECT_EQ(find_printable_template("zine "), nullptr);

  EXPECT_EQ(error("kestrova.applyBleed"),
            "command `kestrova.applyBleed` is not available right now: no document open");
  EXPECT_EQ(error("kestrova.newFromTemplate", obj({{"template", Value("Zine")}})),
            "invalid parameters for `kestrova.newFromTemplate`: unknown template `Zine`");
  EXPECT_EQ(error("kestrova.newFromTemplate", obj({{"template", Value(std::uint64_t{7})}})),
            "invalid parameters for `kestrova.newFromTemplate`: missing `template`");
  EXPECT_TRUE(engine_.journal.empty());
  EXPECT_TRUE(engine_.docs.empty());
}

TEST_F(KestrovaTemplates, EveryTemplateIsValidAndReopens) {
  for (const PrintableTemplate& t : printable_templates())
    for (std::string lang : {"fr", ""})
      for (std::uint64_t pages : {1, 2, 3, 4, 16, 999}) {
        if (pages == 999 && lang.empty()) continue;  // one language is enough for the long ones
        TemplateOverrides o;
        o.pages = pages;
        o.lang = lang;
        auto doc = build_template_document(t.key, o);
        ASSERT_TRUE(doc.has_value()) << t.key << " " << pages << ": " << doc.error().message;
        EXPECT_EQ(document_page_count(*doc), pages);
        EXPECT_TRUE(validate_document(*doc).has_value()) << t.key << " " << pages;
        // 999 notebook pages take seconds to write and read back; the
        // round trip of 16 of them covers every item they hold.
        if (pages == 999 && t.key == "carnet") continue;
        auto bytes = write_project(*doc);
        ASSERT_TRUE(bytes.has_value()) << t.key;
        EXPECT_TRUE(read_project(*bytes).has_value()) << t.key << " " << lang << " " << pages;
      }
}

TEST_F(KestrovaTemplates, NewDocumentSettings) {
  EXPECT_EQ(ok("kestrova.newFromTemplate", obj({{"template", Value("zine")}}))["index"].as_u64(), 0u);
  EXPECT_EQ(doc().title, "Zine A6");
  EXPECT_FALSE(engine_.active_slot()->unsaved());
  EXPECT_TRUE(engine_.active_slot()->undo.empty());
  EXPECT_EQ(engine_.journal.size(), 1u);
  const Page& page = doc().spreads[0]->pages[0];
  EXPECT_NEAR(page.width, 297.64, 0.005);
  EXPECT_NEAR(page.height, 419.53, 0.005);
  EXPECT_EQ(document_page_count(doc()), 8u);
  EXPECT_TRUE(doc().settings.facingPages);
  EXPECT_DOUBLE_EQ(doc().settings.bleed[0], 3 * 72 / 25.4);
  for (const auto& spread : doc().spreads)
    for (const Page& p : spread->pages) EXPECT_FALSE(p.parent.has_value());

  open_template("dossier", obj({{"lang", Value("")}}));
  EXPECT_EQ(doc().title, "A4 Report");
  EXPECT_FALSE(doc().spreads[0]->pages[0].parent.has_value());
  EXPECT_TRUE(doc().spreads[1]->pages[0].parent.has_value());
  const auto& folios = doc().parents[0]->items;
  ASSERT_EQ(folios.size(), 1u);
  const Id folio_story = std::get<TextFrame>(folios[0]->content).story;
  EXPECT_EQ(story_by_id(doc(), folio_story)->paras[0].para.align, Align::Right);
  EXPECT_EQ(story_by_id(doc(), folio_story)->paras[0].style, "Folio");

  struct Case {
    std::string key;
    Value args;
    double width_mm;
    std::size_t pages;
    std::array<double, 4> margins_mm;
    double bleed_mm;
  } cases[] = {
      {"vierge",
       obj({{"width", Value(10.0)}, {"pages", Value(std::uint64_t{0})}}),
       20,
       1,
       {15, 15, 15, 15},
       3},
      {"vierge", obj({{"pages", Value(std::uint64_t{5000})}}), 210, 999, {15, 15, 15, 15}, 3},
      {"vierge", obj({{"pages", Value(2.5)}}), 210, 1, {15, 15, 15, 15}, 3},
      {"livret",
       obj({{"margins", Value(json::Array{Value(5.0), Value(5.0), Value(5.0)})}}),
       148,
       16,
       {15, 20, 18, 14},
       3},
      {"livret",
       obj({{"margins", Value(json::Array{Value(5.0), Value("x"), Value(5.0), Value(5.0), Value(5.0)})}}),
       148,
       16,
       {5, 5, 5, 5},
       3},
      {"affiche", obj({{"bleed", Value(50.0)}}), 297, 1, {15, 15, 15, 15}, 20},
      {"affiche", obj({{"bleed", Value(-3.0)}}), 297, 1, {15, 15, 15, 15}, 0},
  };
  for (const Case& c : cases) {
    open_template(c.key, c.args);
    const Page& p = doc().spreads[0]->pages[0];
    EXPECT_NEAR(p.width / (72 / 25.4), c.width_mm, 1e-9) << c.key;
    EXPECT_EQ(document_page_count(doc()), c.pages) << c.key;
    EXPECT_NEAR(p.margins.top / (72 / 25.4), c.margins_mm[0], 1e-9) << c.key;
    EXPECT_NEAR(p.margins.bottom / (72 / 25.4), c.margins_mm[1], 1e-9) << c.key;
    EXPECT_NEAR(doc().settings.bleed[2] / (72 / 25.4), c.bleed_mm, 1e-9) << c.key;
  }
  open_template("livret", obj({{"layout", Value(false)}}));
  std::size_t items = 0;
  for (const auto& s : doc().spreads) items += s->items.size();
  EXPECT_EQ(items, 0u);
  EXPECT_EQ(doc().parents[0]->items.size(), 2u);  // a number on the left and the right parent page
}

TEST_F(KestrovaTemplates, StyleSheetKeepsExistingNames) {
  Document doc = test::sample_document(1, 0);
  TemplateContext en = template_context(doc, false);
  build_template_style_sheet(en, "carnet");
  const std::size_t styles = doc.styles->paragraph.size(), swatches = doc.swatches.size();
  build_template_style_sheet(en, "carnet");
  EXPECT_EQ(doc.styles->paragraph.size(), styles);
  EXPECT_EQ(doc.swatches.size(), swatches);
  TemplateContext fr = template_context(doc, true);
  build_template_style_sheet(fr, "zine");
  EXPECT_EQ(doc.styles->paragraph.size(), styles + 6);
  EXPECT_EQ(doc.swatches.size(), swatches);
  for (const ParagraphStyle& s : doc.styles->paragraph) {
    if (s.name == "Body Text") {
      EXPECT_EQ(s.chars.size, 9.0);
    }
    if (s.name == "Texte courant") {
      EXPECT_EQ(s.chars.size, 10.5);
      EXPECT_DOUBLE_EQ(std::get<LeadingPoints>(*s.chars.leading).value, 14.175);
    }
  }
  EXPECT_EQ(ensure_hex_swatch(doc, "#5c6163"), "#5C6163");
}

TEST_F(KestrovaTemplates, PageLayouts) {
  open_template("zine", obj({{"lang", Value("")}}));
  const auto zine = texts_by_page(doc());
  EXPECT_EQ(zine.at(0), std::vector<std::string>{"ZINE\nn° 1"});
  EXPECT_EQ(zine.at(2)[0].substr(0, 13), "Introduction\n");
  EXPECT_EQ(zine.at(7), std::vector<std::string>{"Printed at the Orvande School of Arts"});
  open_template("zine", obj({{"pages", Value(std::uint64_t{2})}}));
  EXPECT_EQ(texts_by_page(doc()).at(1), std::vector<std::string>{"Imprimé aux Orvande School of Arts"});

  open_template("livret", obj({{"pages", Value(std::uint64_t{3})}}));
  const auto livret = texts_by_page(doc());
  ASSERT_EQ(livret.at(1).size(), 2u);  // colophon and the threaded body frame
  EXPECT_EQ(livret.count(2), 1u);
  EXPECT_EQ(livret.at(2).size(), 1u);

  open_template("portfolio");
  std::size_t graphics = 0, threaded = 0;
  for (const auto& s : doc().spreads)
    for (const auto& item : s->items) {
      if (std::holds_alternative<Unassigned>(item->content)) ++graphics;
      if (const auto* tf = std::get_if<TextFrame>(&item->content))
        threaded += story_by_id(doc(), tf->story)->frames.size() > 1;
    }
  EXPECT_EQ(graphics, 11u);
  EXPECT_EQ(threaded, 0u);

  open_template("affiche", obj({{"lang", Value("")}}));
  for (const auto& item : doc().spreads[0]->items)
    if (const auto* tf = std::get_if<TextFrame>(&item->content)) {
      auto story = story_by_id(doc(), tf->story);
      if (story->text == "EVENT TITLE") {
        EXPECT_EQ(story->chars[0].format.over.size, 54.0);
      }
    }
}

TEST_F(KestrovaTemplates, ShootingNotebook) {
  open_template("carnet");
  const Document& d = doc();
  EXPECT_TRUE(page_has_text(d, 2, "CARNET DE TOURNAGE"));
  for (std::size_t p = 3; p <= 13; ++p) EXPECT_TRUE(page_has_text(d, p, "SCÈNE")) << p;
  EXPECT_FALSE(page_has_text(d, 14, "SCÈNE"));
  EXPECT_TRUE(page_has_text(d, 15, "De quoi parle ma vidéo ?"));
  const auto all = texts_by_page(d);
  EXPECT_EQ(all.count(1), 0u);
  EXPECT_EQ(all.count(14), 0u);
  ASSERT_EQ(d.assets.size(), 1u);
  EXPECT_EQ(d.assets.begin()->second->name, "logo-carnet-clair.png");
  EXPECT_EQ(d.assets.begin()->second->mime, "image/png");
  std::size_t screens = 0;
  for (const Swatch& s : d.swatches) screens += s.name == "Carnet — écran";
  EXPECT_EQ(screens, 1u);

  open_template("carnet", obj({{"pages", Value(std::uint64_t{5})}, {"lang", Value("")}}));
  EXPECT_TRUE(page_has_text(doc(), 2, "SHOOTING NOTEBOOK"));
  EXPECT_TRUE(page_has_text(doc(), 4, "What is my video about?"));
  EXPECT_FALSE(page_has_text(doc(), 3, "SCENE"));
}

}  // namespace
}  // namespace pm
