// Page transitions, the layers of placed PDFs and media options; the
// registry rows of the interactive families; and the records they make,
// through save and open and through PDF export as qpdf reads it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "base/json/value.h"
#include "doc/asset.h"
#include "doc/edit/validate.h"
#include "engine/args.h"
#include "engine/cmd/articles/articles.h"
#include "engine/cmd/buttons/buttons.h"
#include "engine/cmd/interactive/hyperlinks.h"
#include "engine/cmd/media/media.h"
#include "engine/cmd/pdflayers/pdf_layers.h"
#include "engine/cmd/states/states.h"
#include "engine/cmd/transitions/transitions.h"
#include "engine_fixtures.h"
#include "output_fixtures.h"
#include "story_fixtures.h"
#include "support/classic_pdf.h"
#include "text_fixtures.h"

namespace pm {
namespace {

using test::run;
using test::run_edit;
using test::run_refused;

TEST(InteractiveRegistry, RowsAreExact) {
  struct Row {
    const char* id;
    const char* title;
    const char* menu;  // joined by " > "
    const char* help;
    Availability available;
    bool changes, edits;
  };
  const Row rows[] = {
      {"article.list", "Articles", "", "{} \u2192 [{name, items, export}]", require_document, false, false},
      {"article.new", "New Article", "Window > Articles",
       "{name?, ids? (default: the selection)} \u2192 {name}", require_document, true, true},
      {"article.add", "Add Selection to Article", "",
       "{name, ids? (default: the selection)} \u2014 appended in order", require_document, true, true},
      {"article.remove", "Remove from Article", "", "{name, ids}", require_document, true, true},
      {"article.options", "Article Options", "",
       "{name, to?: new name, export?: bool, order?: [ids] (reorder)}", require_document, true, true},
      {"article.delete", "Delete Article", "", "{name}", require_document, true, true},
      {"button.set", "Convert to Button", "Object > Interactive",
       "{ids?, action: page|firstPage|lastPage|nextPage|previousPage|url|none, page?, url?} \u2014 the "
       "selected "
       "objects act on release in interactive PDF",
       require_selection, true, true},
      {"button.clear", "Convert to Object", "Object > Interactive", "{ids?}", require_selection, true, true},
      {"form.set", "Convert to Form Field", "Object > Interactive",
       "{ids?, kind: textField|checkBox|comboBox|listBox|signature, name?, value?, options?: [string], "
       "multiline?, "
       "required?, fontSize?} \u2014 interactive PDF form fields",
       require_selection, true, true},
      {"form.clear", "Convert to Object", "", "{ids?} \u2014 no longer a form field", require_selection, true,
       true},
      {"form.list", "Form Fields", "", "{} \u2192 [{id, kind, name, value, options}]", require_document,
       false, false},
      {"button.list", "Buttons", "", "{} \u2192 [{id, name, action}]", require_document, false, false},
      {"media.options", "Media Options", "",
       "{ids?, playOnPageLoad?, loop?, controls?, poster?: {path | base64+name} | null (placeholder)} \u2014 "
       "for "
       "placed video and sound",
       require_selection, true, true},
      {"media.get", "Media", "", "{id?} \u2192 {kind, name, playOnPageLoad, loop, controls, poster}",
       require_selection, false, false},
      {"object.pdfLayers", "Object Layers", "",
       "{id?} \u2192 [{name, visible, default}] \u2014 the layers of the selected placed PDF",
       require_selection, false, false},
      {"object.layerOptions", "Object Layer Options\u2026", "Object",
       "{ids?, hidden: [layer name]} \u2014 layers of placed PDFs to hide ([] = the file's own settings)",
       require_selection, true, true},
      {"states.create", "Convert Selection to Multi-State Object", "Window > Interactive > Object States",
       "{ids? (default: the selection; one group's objects or several objects become states)} \u2192 {id, "
       "states}",
       require_selection, true, true},
      {"states.list", "Object States", "", "{id?} \u2192 {states, active}", require_selection, false, false},
      {"states.show", "Show State", "", "{id?, index? | name?}", require_selection, true, true},
      {"states.rename", "State Options", "", "{id?, index, name}", require_selection, true, true},
      {"states.release", "Release State to Objects", "",
       "{id?} \u2014 back to a plain group (every state shows)", require_selection, true, true},
      {"page.transition", "Page Transition", "",
       "{pages?: [1-based] | spread? | all?: bool, kind: "
       "blinds|box|comb|cover|dissolve|fade|push|split|uncover|wipe|zoomIn|zoomOut|none, duration?: seconds "
       "(1), "
       "horizontal?: bool} \u2014 for interactive PDF",
       require_document, true, true},
      {"page.transitions", "Page Transitions", "", "{} \u2192 [{spread, kind, duration, horizontal}]",
       require_document, false, false},
      {"hyperlink.create", "New Hyperlink\u2026", "Type > Hyperlinks & Cross-References",
       "{url? | email? | page? (1-based), name?, ids?} \u2014 from the selected text, or the selected frames",
       require_document, true, true},
      {"hyperlink.delete", "Delete Hyperlink", "", "{id}", require_document, true, true},
      {"hyperlink.list", "Hyperlinks", "", "{}", require_document, false, false},
      {"hyperlink.edit", "Hyperlink Options\u2026", "", "{id, name?, url? | email? | page? (1-based)}",
       require_document, true, true},
      {"hyperlink.goToSource", "Go To Source", "", "{id} \u2014 selects the hyperlink's text or frame",
       require_document, true, false},
      {"bookmark.rename", "Rename Bookmark", "", "{index, name}", require_document, true, true},
      {"bookmark.add", "New Bookmark", "", "{name?, page? (1-based; default: current selection's page or 1)}",
       require_document, true, true},
      {"bookmark.delete", "Delete Bookmark", "", "{index}", require_document, true, true},
      {"bookmark.list", "Bookmarks", "", "{}", require_document, false, false},
  };
  for (const Row& row : rows) {
    const CommandSpec* spec = find_command(row.id);
    ASSERT_NE(spec, nullptr) << row.id;
    EXPECT_FALSE(spec->shortcut.has_value()) << row.id;
    EXPECT_EQ(spec->title, row.title) << row.id;
    std::string menu;
    for (std::string_view part : spec->menu) menu += cat(menu.empty() ? "" : " > ", part);
    EXPECT_EQ(menu, row.menu) << row.id;
    EXPECT_EQ(spec->help, row.help) << row.id;
    EXPECT_EQ(spec->available, row.available) << row.id;
    EXPECT_EQ(spec->changes_state, row.changes) << row.id;
    EXPECT_EQ(spec->edits_document, row.edits) << row.id;
  }
  // The family builders' own orders.
  auto ids_of = [](const std::vector<CommandSpec>& specs) {
    std::vector<std::string_view> ids;
    for (const CommandSpec& s : specs) ids.push_back(s.id);
    return ids;
  };
  EXPECT_EQ(ids_of(register_hyperlink_commands()),
            (std::vector<std::string_view>{"hyperlink.create", "hyperlink.delete", "hyperlink.list",
                                           "hyperlink.edit", "hyperlink.goToSource", "bookmark.rename",
                                           "bookmark.add", "bookmark.delete", "bookmark.list"}));
  EXPECT_EQ(ids_of(register_button_commands()),
            (std::vector<std::string_view>{"button.set", "button.clear", "form.set", "form.clear",
                                           "form.list", "button.list"}));
  EXPECT_EQ(ids_of(register_article_commands()).size(), 6u);
  EXPECT_EQ(ids_of(register_states_commands()).size(), 5u);
}

// Spreads of 1, 2 and 2 pages.
Document transition_document() {
  Document doc = test::sample_document(5, 0);
  Spread& second = spread_make_mut(doc.spreads[1]);
  Spread& third = spread_make_mut(doc.spreads[3]);
  second.pages.push_back(doc.spreads[2]->pages.front());
  third.pages.push_back(doc.spreads[4]->pages.front());
  doc.spreads.erase(doc.spreads.begin() + 4);
  doc.spreads.erase(doc.spreads.begin() + 2);
  return doc;
}

TEST(PageTransitions, TargetsDurationsAndTheList) {
  Engine engine = test::engine_with(test::text_command_table(), transition_document());
  ASSERT_EQ(test::doc_of(engine).spreads.size(), 3u);
  struct Case {
    const char* args;
    const char* result;
    const char* list;
  };
  const Case cases[] = {
      {R"({"pages": [2, 3, 4], "kind": "fade", "duration": 90})", R"({"spreads":2})",
       R"([{"duration":60.0,"horizontal":false,"kind":"fade","spread":1},)"
       R"({"duration":60.0,"horizontal":false,"kind":"fade","spread":2}])"},
      {R"({"pages": [3, 1], "kind": "zoomIn", "duration": -2, "horizontal": true})", R"({"spreads":2})",
       R"([{"duration":0.0,"horizontal":true,"kind":"zoomIn","spread":0},)"
       R"({"duration":0.0,"horizontal":true,"kind":"zoomIn","spread":1},)"
       R"({"duration":60.0,"horizontal":false,"kind":"fade","spread":2}])"},
      {R"({"pages": [0, 99], "kind": "box"})", R"({"spreads":0})",
       R"([{"duration":0.0,"horizontal":true,"kind":"zoomIn","spread":0},)"
       R"({"duration":0.0,"horizontal":true,"kind":"zoomIn","spread":1},)"
       R"({"duration":60.0,"horizontal":false,"kind":"fade","spread":2}])"},
      {R"({"spread": 1, "all": false, "kind": "wipe", "duration": "5", "horizontal": 1})", R"({"spreads":1})",
       R"([{"duration":0.0,"horizontal":true,"kind":"zoomIn","spread":0},)"
       R"({"duration":1.0,"horizontal":false,"kind":"wipe","spread":1},)"
       R"({"duration":60.0,"horizontal":false,"kind":"fade","spread":2}])"},
      {R"({"spread": 0, "kind": "none", "duration": 5})", R"({"spreads":1})",
       R"([{"duration":1.0,"horizontal":false,"kind":"wipe","spread":1},)"
       R"({"duration":60.0,"horizontal":false,"kind":"fade","spread":2}])"},
      {R"({"all": true})", R"({"spreads":3})", "[]"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(run_edit(engine, "page.transition", c.args, /*check_undo=*/true), c.result) << c.args;
    EXPECT_EQ(run(engine, "page.transitions"), c.list) << c.args;
  }
  // Only a spread's first page counts.
  Document doc = test::doc_of(engine);
  spread_make_mut(doc.spreads[1]).pages[1].transition = PageTransition{TransitionKind::Push, 2, false};
  engine.active_slot()->document = share(std::move(doc));
  EXPECT_EQ(run(engine, "page.transitions"), "[]");

  const struct {
    const char* args;
    const char* error;
  } refusals[] = {
      {R"({"all": true, "kind": "Fade"})", "invalid parameters for `page.transition`: unknown kind `Fade`"},
      {R"({"kind": "fade"})",
       "invalid parameters for `page.transition`: give `pages` (1-based), `spread` or `all`"},
      {R"({"kind": "fade", "all": false, "pages": []})",
       "invalid parameters for `page.transition`: give `pages` (1-based), `spread` or `all`"},
      {R"({"kind": "fade", "pages": ["2"]})",
       "invalid parameters for `page.transition`: give `pages` (1-based), `spread` or `all`"},
      {R"({"kind": "fade", "spread": 5})", "invalid parameters for `page.transition`: no spread 5"},
  };
  for (const auto& r : refusals) EXPECT_EQ(run_refused(engine, "page.transition", r.args), r.error) << r.args;
}

// Layer A shown and layer B hidden by default.
std::string two_layer_pdf() {
  return test::classic_pdf({
      "<</Type/Catalog/Pages 2 0 R/OCProperties<</OCGs[5 0 R 6 0 R]/D<</OFF[6 0 R]>>>>>>",
      "<</Type/Pages/Kids[3 0 R]/Count 1>>",
      "<</Type/Page/Parent 2 0 R/MediaBox[0 0 100 100]/Contents 4 0 R>>",
      "<</Length 0>>\nstream\n\nendstream",
      "<</Type/OCG/Name(A)>>",
      "<</Type/OCG/Name(B)>>",
  });
}

// A graphic frame showing a new asset with these bytes and MIME type.
Id add_placed_test_graphic(Document& doc, std::string bytes, std::string mime, std::string name, bool media) {
  Asset asset;
  asset.id = issue_id(doc);
  asset.name = std::move(name);
  asset.mime = std::move(mime);
  asset.bytes = share(Bytes(bytes.begin(), bytes.end()));
  const Id asset_id = asset.id;
  doc.assets.insert_or_assign(asset_id, share(std::move(asset)));
  Item frame = new_item(issue_id(doc), doc.layers.front().id, Shape::Rectangle, rect_path({0, 0, 50, 50}));
  Graphic graphic;
  graphic.asset = asset_id;
  frame.content = graphic;
  if (media) frame.media = MediaOptions{};
  const Id id = frame.id;
  EXPECT_TRUE(insert_item(doc, SpreadList::Doc, 0, std::move(frame)).has_value());
  return id;
}

struct PlacedFiles : ::testing::Test {
  Id pdf = 0, bad_pdf = 0, image = 0, video = 0, sound = 0, lost = 0, rect = 0;
  Engine engine = test::engine_with(test::text_command_table(), make_document());

  Document make_document() {
    Document doc = test::sample_document(1, 1);
    rect = test::item_ids(doc).front();
    pdf = add_placed_test_graphic(doc, two_layer_pdf(), "application/pdf", "layers.pdf", false);
    bad_pdf = add_placed_test_graphic(doc, "%PDF-1.4 not really", "application/pdf", "bad.pdf", false);
    image = add_placed_test_graphic(doc, "<svg xmlns='http://www.w3.org/2000/svg' width='8' height='8'/>",
                                    "image/svg+xml", "dot.svg", false);
    video = add_placed_test_graphic(doc, "....ftypisom", "video/mp4", "clip.mp4", true);
    sound = add_placed_test_graphic(doc, "ID3", "audio/mpeg", "song.mp3", true);
    lost = add_placed_test_graphic(doc, "", "video/mp4", "lost.mp4", true);
    doc.assets.erase(std::get<Graphic>(item_by_id(doc, lost)->content).asset);
    return doc;
  }
  void select(std::vector<Id> ids) {
    engine.active_slot()->selection = Selection{};
    engine.active_slot()->selection.items = std::move(ids);
  }
  const Item& item(Id id) { return *item_by_id(test::doc_of(engine), id); }
};

TEST_F(PlacedFiles, PdfLayersFollowTheHiddenList) {
  select({pdf});
  struct Case {
    const char* hidden;
    const char* stored;
    const char* listed;
  };
  const Case cases[] = {
      {"[]", R"({"hidden":[]})",
       R"([{"default":true,"name":"A","visible":true},{"default":false,"name":"B","visible":false}])"},
      {R"(["B"])", R"({"hidden":["B"]})",
       R"([{"default":true,"name":"A","visible":true},{"default":false,"name":"B","visible":false}])"},
      {R"(["A"])", R"({"hidden":["A"]})",
       R"([{"default":true,"name":"A","visible":false},{"default":false,"name":"B","visible":true}])"},
      {R"([1, "B", null, "Z"])", R"({"hidden":["B","Z"]})",
       R"([{"default":true,"name":"A","visible":true},{"default":false,"name":"B","visible":false}])"},
      {R"("A")", R"({"hidden":[]})",
       R"([{"default":true,"name":"A","visible":true},{"default":false,"name":"B","visible":false}])"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(run_edit(engine, "object.layerOptions", cat(R"({"hidden": )", c.hidden, "}"), true), c.stored)
        << c.hidden;
    EXPECT_EQ(run(engine, "object.pdfLayers"), c.listed) << c.hidden;
  }
  // A PDF and a frame that is none both take the list.
  run_edit(engine, "object.layerOptions", cat(R"({"ids": [)", pdf, ", ", rect, R"(], "hidden": ["A"]})"));
  EXPECT_EQ(item(rect).pdfHiddenLayers, std::vector<std::string>{"A"});
  EXPECT_EQ(run(engine, "object.pdfLayers", cat(R"({"id": )", bad_pdf, "}")), "[]");

  EXPECT_EQ(run_refused(engine, "object.layerOptions",
                        cat(R"({"ids": [)", image, ", ", video, R"(], "hidden": []})")),
            "invalid parameters for `object.layerOptions`: select a placed PDF");
  for (Id id : {image, rect, Id{999}})
    EXPECT_EQ(run(engine, "object.pdfLayers", cat(R"({"id": )", id, "}")),
              "invalid parameters for `object.pdfLayers`: not a placed PDF");
  select({});
  EXPECT_EQ(run(engine, "object.pdfLayers", cat(R"({"id": )", pdf, "}")),
            "command `object.pdfLayers` is not available right now: nothing selected");
}

TEST_F(PlacedFiles, MediaOptionsAndPosters) {
  test::TempFolder folder;
  const auto notes = folder / "notes.txt";
  test::write_text_file(notes, "not an image");
  const auto missing = folder / "missing.png";
  const std::string svg = "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='40'/>";
  test::write_text_file(folder / "poster.svg", svg);
  select({video, rect});
  const Id next = test::doc_of(engine).nextId;

  run_edit(engine, "media.options", R"({"loop": true, "controls": 1, "playOnPageLoad": "true"})", true);
  EXPECT_EQ(
      run(engine, "media.get"),
      R"({"controls":false,"kind":"video","loop":true,"name":"clip.mp4","playOnPageLoad":false,"poster":null})");
  run_edit(engine, "media.options",
           cat(R"({"poster": {"path": ")", (folder / "poster.svg").string(), R"("}})"), true);
  const Item& with_poster = item(video);
  ASSERT_TRUE(with_poster.media->poster);
  EXPECT_EQ(*with_poster.media->poster, next + 1);
  const Asset& poster = *test::doc_of(engine).assets.at(next + 1);
  EXPECT_EQ(poster.name, "poster.svg");
  EXPECT_EQ(poster.mime, "image/svg+xml");
  EXPECT_EQ(poster.link, (folder / "poster.svg").string());
  EXPECT_EQ(poster.pixels, (std::pair<std::uint32_t, std::uint32_t>{75, 30}));
  // One asset serves every target; a base64 poster without a name is "image".
  run_edit(
      engine, "media.options",
      cat(R"({"ids": [)", video, ", ", sound, R"(], "poster": {"base64": ")", base64_encode(svg), R"("}})"),
      true);
  EXPECT_EQ(item(video).media->poster, item(sound).media->poster);
  EXPECT_EQ(test::doc_of(engine).assets.at(*item(sound).media->poster)->name, "image");
  // A poster that is no object is ignored; null removes it, the asset stays.
  run_edit(engine, "media.options", cat(R"({"ids": [)", sound, R"(], "poster": "x.png", "controls": true})"));
  EXPECT_TRUE(item(sound).media->poster);
  run_edit(engine, "media.options", cat(R"({"ids": [)", sound, R"(], "poster": null})"));
  EXPECT_FALSE(item(sound).media->poster);
  EXPECT_TRUE(test::doc_of(engine).assets.contains(*item(video).media->poster));
  EXPECT_EQ(
      run(engine, "media.get", cat(R"({"id": )", sound, "}")),
      R"({"controls":true,"kind":"audio","loop":false,"name":"song.mp3","playOnPageLoad":false,"poster":null})");
  EXPECT_EQ(
      run(engine, "media.get", cat(R"({"id": )", lost, "}")),
      R"({"controls":false,"kind":null,"loop":false,"name":null,"playOnPageLoad":false,"poster":null})");

  const struct {
    std::string args;
    std::string error;
  } refusals[] = {
      {cat(R"({"poster": {"path": ")", notes.string(), R"("}})"),
       "invalid parameters for `media.options`: the poster isn't a readable image"},
      {cat(R"({"poster": {"path": ")", missing.string(), R"("}})"),
       cat(missing.string(), ": No such file or directory")},
      {R"({"poster": {"name": "x"}})", "invalid parameters for `place`: missing `path` or `base64`"},
      {cat(R"({"ids": [)", rect, ", ", image, R"(], "loop": true, "poster": {"base64": ")",
           base64_encode(svg), R"("}})"),
       "invalid parameters for `media.options`: select a video or sound"},
  };
  for (const auto& r : refusals) EXPECT_EQ(run_refused(engine, "media.options", r.args), r.error) << r.args;
  for (Id id : {image, rect})
    EXPECT_EQ(run(engine, "media.get", cat(R"({"id": )", id, "}")),
              "invalid parameters for `media.get`: not a video or sound");
  EXPECT_EQ(run(engine, "media.get", R"({"id": 999})"), "invalid parameters for `media.get`: no such object");
}

// The document a user makes with every interactive command, on 3 pages.
struct InteractiveDocument : ::testing::Test {
  Engine engine = test::engine_with(test::text_command_table(), test::sample_document(3, 3));
  std::vector<Id> items = test::item_ids(test::doc_of(engine));

  void build() {
    auto ok = [&](std::string_view id, std::string args) { run_edit(engine, id, args); };
    ok("hyperlink.create", cat(R"({"url": "https://example.org/a", "ids": [)", items[0], "]}"));
    ok("hyperlink.create", cat(R"({"page": 3, "name": "To the end", "ids": [)", items[1], "]}"));
    ok("bookmark.add", R"({"name": "Part", "page": 1})");
    ok("bookmark.add", R"({"name": "End", "page": 3})");
    // Nested entries come only from files; put one in the way a file would.
    Document doc = test::doc_of(engine);
    doc.bookmarks.front().children.push_back(Bookmark{"Chapter", 1, {}});
    engine.active_slot()->document = share(std::move(doc));
    ok("form.set", cat(R"({"ids": [)", items[0], R"(], "name": "Name", "value": "Ann"})"));
    ok("form.set", cat(R"({"ids": [)", items[1],
                       R"(], "name": "Colour", "kind": "comboBox", "options": ["Red", "Green"]})"));
    ok("form.set", cat(R"({"ids": [)", items[2], R"(], "name": "Agree", "kind": "checkBox"})"));
    ok("button.set", cat(R"({"ids": [)", items[2], R"(], "action": "url", "url": "https://example.org/b"})"));
    ok("article.new", cat(R"({"name": "Story", "ids": [)", items[2], ", ", items[0], "]}"));
    ok("page.transition", R"({"pages": [2], "kind": "dissolve", "duration": 2.5, "horizontal": true})");
  }
};

TEST_F(InteractiveDocument, EveryRecordSurvivesSaveAndOpen) {
  ASSERT_NO_FATAL_FAILURE(build());
  // Records whose commands need placed files, put in place directly.
  Document doc = test::doc_of(engine);
  item_by_id_mut(doc, items[1])->pdfHiddenLayers = {"B"};
  Item* multi = item_by_id_mut(doc, items[0]);
  multi->states = {"Closed", "Open"};
  multi->activeState = 1;
  multi->media = MediaOptions{true, false, true, 42};
  engine.active_slot()->document = share(std::move(doc));
  const Document& before = test::doc_of(engine);
  ASSERT_TRUE(validate_document(before).has_value());

  auto serialized = run_command(engine, "file.serialize", json::Value(json::Object{}));
  ASSERT_TRUE(serialized.has_value()) << fmt_command_error(serialized.error());
  auto opened =
      run_command(engine, "file.openBytes",
                  test::obj({{"base64", *serialized->find("base64")}, {"name", json::Value("Again")}}));
  ASSERT_TRUE(opened.has_value()) << fmt_command_error(opened.error());
  const Document& after = test::doc_of(engine);
  ASSERT_NE(&after, &before);
  EXPECT_EQ(after.hyperlinks, before.hyperlinks);
  EXPECT_EQ(after.bookmarks, before.bookmarks);
  EXPECT_EQ(after.articles, before.articles);
  EXPECT_EQ(after.spreads[1]->pages.front().transition, before.spreads[1]->pages.front().transition);
  for (Id id : items) {
    const Item& was = *item_by_id(before, id);
    const Item& is = *item_by_id(after, id);
    EXPECT_EQ(is.button, was.button) << id;
    EXPECT_EQ(is.formField, was.formField) << id;
    EXPECT_EQ(is.states, was.states) << id;
    EXPECT_EQ(is.activeState, was.activeState) << id;
    EXPECT_EQ(is.media, was.media) << id;
    EXPECT_EQ(is.pdfHiddenLayers, was.pdfHiddenLayers) << id;
  }
}

// Runs a program on a file; its exit status and standard output.
std::pair<int, std::string> run_pdf_judge(const std::string& command) {
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) return {-1, ""};
  std::string out;
  char buffer[4096];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe.get())) out.append(buffer, n);
  const int status = pclose(pipe.release());
  return {status, out};
}

TEST_F(InteractiveDocument, ExportedPdfCarriesLinksOutlineAndFields) {
  if (std::system("qpdf --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "qpdf is not installed";
  ASSERT_NO_FATAL_FAILURE(build());
  test::TempFolder folder;
  const std::string path = (folder / "interactive.pdf").string();
  auto written = run_command(engine, "file.exportPdf", test::obj({{"path", json::Value(path)}}));
  ASSERT_TRUE(written.has_value()) << fmt_command_error(written.error());

  const auto [check_status, check_output] = run_pdf_judge(cat("qpdf --check '", path, "' 2>&1"));
  EXPECT_EQ(check_status, 0) << check_output;
  EXPECT_EQ(check_output.find("WARNING"), std::string::npos) << check_output;

  const auto [status, text] =
      run_pdf_judge(cat("qpdf --json --json-key=outlines --json-key=acroform --json-key=qpdf '", path, "'"));
  ASSERT_EQ(status, 0);
  auto parsed = json::parse(text);
  ASSERT_TRUE(parsed.has_value());
  ASSERT_NE(parsed->find("outlines"), nullptr);
  const json::Value& outlines = *parsed->find("outlines");
  ASSERT_EQ(outlines.as_array().size(), 2u);
  auto entry = [](const json::Value& e) {
    return cat(e.find("title")->as_string(), "@", e.find("destpageposfrom1")->as_u64());
  };
  EXPECT_EQ(entry(outlines.as_array()[0]), "Part@1");
  EXPECT_EQ(entry(outlines.as_array()[1]), "End@3");
  ASSERT_EQ(outlines.as_array()[0].find("kids")->as_array().size(), 1u);
  EXPECT_EQ(entry(outlines.as_array()[0].find("kids")->as_array()[0]), "Chapter@2");

  ASSERT_NE(parsed->find("acroform"), nullptr);
  ASSERT_NE(parsed->find("acroform")->find("fields"), nullptr);
  const json::Value& fields = *parsed->find("acroform")->find("fields");
  std::vector<std::string> described;
  for (const json::Value& f : fields.as_array()) {
    std::string line = cat(f.find("fullname")->as_string(), " ", f.find("fieldtype")->as_string());
    for (const json::Value& choice : f.find("choices")->as_array()) line += cat(" ", choice.as_string());
    described.push_back(line);
  }
  std::sort(described.begin(), described.end());
  EXPECT_EQ(described, (std::vector<std::string>{"Agree /Btn", "Colour /Ch Red Green", "Name /Tx"}));
  // The link annotations: one opens the address, one goes to page 3.
  const json::Value* objects_list = parsed->find("qpdf");
  ASSERT_TRUE(objects_list && objects_list->is_array() && objects_list->as_array().size() == 2);
  const json::Value& objects = objects_list->as_array()[1];
  auto resolve = [&](const json::Value* v) -> const json::Value* {
    if (v && v->is_string() && v->as_string().ends_with(" R")) {
      const json::Value* o = objects.find(cat("obj:", v->as_string()));
      return o ? o->find("value") : nullptr;
    }
    return v;
  };
  std::vector<std::string> kids;
  const json::Value* catalog = resolve(objects.find("trailer")->find("value")->find("/Root"));
  for (const json::Value& kid : resolve(catalog->find("/Pages"))->find("/Kids")->as_array())
    kids.push_back(kid.as_string());
  ASSERT_EQ(kids.size(), 3u);
  std::vector<std::string> links;
  for (const auto& [key, object] : objects.as_object()) {
    const json::Value* value = object.find("value");
    const json::Value* subtype = value ? value->find("/Subtype") : nullptr;
    if (!subtype || !subtype->is_string() || subtype->as_string() != "/Link") continue;
    if (const json::Value* action = resolve(value->find("/A")); action && action->find("/URI")) {
      links.push_back(cat("uri ", action->find("/URI")->as_string()));
      continue;
    }
    const json::Value* dest = resolve(value->find("/Dest"));
    if (const json::Value* action = resolve(value->find("/A")); !dest && action)
      dest = resolve(action->find("/D"));
    ASSERT_TRUE(dest && dest->is_array() && !dest->as_array().empty()) << key;
    const auto page = std::find(kids.begin(), kids.end(), dest->as_array()[0].as_string());
    links.push_back(cat("page ", page - kids.begin() + 1));
  }
  std::sort(links.begin(), links.end());
  EXPECT_EQ(links, (std::vector<std::string>{"page 3", "uri u:https://example.org/a"}));
}

}  // namespace
}  // namespace pm
