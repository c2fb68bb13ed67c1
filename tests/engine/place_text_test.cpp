// Placing text files: where the text goes, the style options, autoflow.

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "compose/compose_cache.h"
#include "compose/compose_story.h"
#include "doc/edit/doc_frames.h"
#include "doc/edit/doc_geometry.h"
#include "doc/edit/doc_items.h"
#include "doc/edit/doc_new.h"
#include "doc/edit/doc_pages.h"
#include "doc/edit/story_ops_tables.h"
#include "doc/edit/style_ops.h"
#include "doc/edit/table_ops.h"
#include "doc/text/story_edit.h"
#include "doc/text/story_ops.h"
#include "engine/args.h"
#include "engine/cmd/file/text_place.h"
#include "engine/registry.h"
#include "engine/runner.h"
#include "engine_fixtures.h"
#include "geom/path.h"
#include "geom/shapes.h"
#include "output_fixtures.h"

namespace pm {
namespace {

using json::Value;
using test::obj;

// Letter pages with an outside margin wider than the inside one.
Document pages_document(std::uint64_t pages, bool facing = false) {
  NewDocumentOptions options;
  options.width = 612;
  options.height = 792;
  options.pages = pages;
  options.facingPages = facing;
  options.margins = {36, 36, 36, 54};
  return document_new(options);
}

Value file(std::string_view text, std::string_view name = "notes.txt") {
  return obj({{"base64", base64_encode(text)}, {"name", name}});
}
Value with_args(Value args, std::initializer_list<std::pair<const char*, Value>> more) {
  for (const auto& [k, v] : more) args.as_object().insert_or_assign(k, v);
  return args;
}

std::string place_text_error_of(const CommandResult& r) {
  return r ? std::string("ok") : fmt_command_error(r.error());
}
const Document& place_text_doc(const Engine& engine) { return *engine.active_slot()->document; }
Rect frame_box(const Engine& engine, Id id) {
  return path_bounds(item_by_id(place_text_doc(engine), id)->path).value_or(Rect{});
}

struct PlaceTextFixture {
  Engine engine;
  Id frame = 0, story = 0, empty = 0;
};

PlaceTextFixture fixture(std::uint64_t pages = 4, bool facing = false) {
  Document doc = pages_document(pages, facing);
  auto made = new_text_frame(doc, SpreadList::Doc, 0, {54, 36, 576, 400}, std::nullopt, "Hello world",
                             para_format_default());
  EXPECT_TRUE(made.has_value());
  Item empty = new_item(issue_id(doc), std::nullopt, Shape::Rectangle, rect_path({100, 500, 300, 700}));
  const Id empty_id = empty.id;
  EXPECT_TRUE(insert_item(doc, SpreadList::Doc, 0, std::move(empty)).has_value());
  return {test::engine_with(command_registry(), std::move(doc)), made->first, made->second, empty_id};
}

void select_text(Engine& engine, Id story, std::size_t anchor, std::size_t focus) {
  TextSelection sel;
  sel.ref.story = story;
  sel.anchor = anchor;
  sel.focus = focus;
  engine.active_slot()->selection.text = sel;
}

TEST(PlaceText, TargetsTable) {
  {  // A caret: inserted there, the caret after it; frame, page and rect ignored.
    PlaceTextFixture f = fixture();
    select_text(f.engine, f.story, 5, 5);
    auto r = run_command(f.engine, "file.place", with_args(file(", big"), {{"frame", 999u}, {"page", 3u}}));
    ASSERT_TRUE(r) << place_text_error_of(r);
    EXPECT_EQ(r->find("story")->as_u64(), f.story);
    EXPECT_EQ(story_by_id(place_text_doc(f.engine), f.story)->text, "Hello, big world");
    EXPECT_EQ(f.engine.active_slot()->selection.text->focus, 10u);
  }
  {  // A selected range is replaced.
    PlaceTextFixture f = fixture();
    select_text(f.engine, f.story, 11, 6);
    ASSERT_TRUE(run_command(f.engine, "file.place", file("there")));
    EXPECT_EQ(story_by_id(place_text_doc(f.engine), f.story)->text, "Hello there");
  }
  {  // A selected empty frame becomes a text frame and stays selected.
    PlaceTextFixture f = fixture();
    f.engine.active_slot()->selection.items = {f.empty};
    auto r = run_command(f.engine, "file.place", file("one\r\ntwo"));
    ASSERT_TRUE(r) << place_text_error_of(r);
    const auto* tf = std::get_if<TextFrame>(&item_by_id(place_text_doc(f.engine), f.empty)->content);
    ASSERT_NE(tf, nullptr);
    EXPECT_EQ(story_by_id(place_text_doc(f.engine), tf->story)->text, "one\ntwo");
    EXPECT_EQ(story_by_id(place_text_doc(f.engine), tf->story)->frames, std::vector<Id>{f.empty});
    EXPECT_EQ(f.engine.active_slot()->selection.items, std::vector<Id>{f.empty});
  }
  {  // A named text frame: its whole story is replaced.
    PlaceTextFixture f = fixture();
    ASSERT_TRUE(run_command(f.engine, "file.place", with_args(file("new"), {{"frame", f.frame}})));
    EXPECT_EQ(story_by_id(place_text_doc(f.engine), f.story)->text, "new");
  }
  {  // A caret in a table cell alone: a new frame on page 1's margin box.
    PlaceTextFixture f = fixture();
    select_text(f.engine, f.story, 0, 0);
    f.engine.active_slot()->selection.text->ref.part = TextRefPart{7, 0, 0};
    auto r = run_command(f.engine, "file.place", file("cell"));
    ASSERT_TRUE(r) << place_text_error_of(r);
    const Id frame = f.engine.active_slot()->selection.items.at(0);
    EXPECT_EQ(frame_box(f.engine, frame), (Rect{36, 36, 558, 756}));
  }
}

TEST(PlaceText, NewFramesFollowPageAndSide) {
  struct Case {
    std::uint64_t page;
    bool facing;
    std::size_t spread;
    Rect box;
  };
  const Case cases[] = {
      {3, false, 2, {36, 36, 558, 756}},
      {9, false, 3, {36, 36, 558, 756}},
      // Page 2 of a facing document is a left page: the outside margin is on its left.
      {2, true, 1, {54, 36, 576, 756}},
  };
  for (const Case& c : cases) {
    PlaceTextFixture f = fixture(4, c.facing);
    auto r = run_command(f.engine, "file.place", with_args(file("x"), {{"page", c.page}}));
    ASSERT_TRUE(r) << place_text_error_of(r);
    const Id frame = f.engine.active_slot()->selection.items.at(0);
    EXPECT_EQ(place_text_doc(f.engine).spreads[c.spread]->items.back()->id, frame) << c.page;
    EXPECT_EQ(frame_box(f.engine, frame), c.box) << c.page;
  }
}

// A frame made over a two-column page keeps to its columns, on the first
// page and on the pages autoflow adds; a frame placed in a given rectangle
// keeps the one column a frame drawn there has.
TEST(PlaceText, NewFramesTakeThePagesColumns) {
  NewDocumentOptions options;
  options.width = 612;
  options.height = 792;
  options.columns = 2;
  options.gutter = 18;
  Engine engine = test::engine_with(command_registry(), document_new(options));
  std::string text;
  for (int i = 0; i < 400; ++i) text += "A paragraph long enough to fill the columns of two pages or more.\n";
  auto placed = run_command(engine, "file.place", with_args(file(text), {{"page", 1u}, {"autoflow", true}}));
  ASSERT_TRUE(placed) << place_text_error_of(placed);
  const Document& doc = place_text_doc(engine);
  const Story& story = *story_by_id(doc, placed->find("story")->as_u64());
  ASSERT_GE(story.frames.size(), 2u);
  for (Id id : story.frames) {
    const auto* frame = std::get_if<TextFrame>(&item_by_id(doc, id)->content);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->options.columns, 2u) << id;
    EXPECT_EQ(frame->options.gutter, 18) << id;
  }
  engine.active_slot()->selection = Selection{};
  const Value rect(json::Array{Value(40), Value(40), Value(200), Value(200)});
  auto boxed = run_command(engine, "file.place", with_args(file("x"), {{"rect", rect}}));
  ASSERT_TRUE(boxed) << place_text_error_of(boxed);
  const Id in_rect = engine.active_slot()->selection.items.at(0);
  EXPECT_EQ(std::get<TextFrame>(item_by_id(place_text_doc(engine), in_rect)->content).options.columns, 1u);
}

TEST(PlaceText, RefusalsChangeNothing) {
  const std::pair<Value, const char*> cases[] = {
      {with_args(file("x"), {{"frame", 99999u}}), "invalid parameters for `file.place`: no such frame"},
      {with_args(file("x"), {{"styleConflicts", "merge"}}),
       "invalid parameters for `file.place`: unknown styleConflicts `merge` (useExisting, redefine, "
       "autoRename)"},
      {file("x", "story.rtf"), "invalid parameters for `file.place`: can't read the file: not an RTF file"},
  };
  for (const auto& [args, error] : cases) {
    PlaceTextFixture f = fixture();
    const Shared<Document> before = f.engine.active_slot()->document;
    auto r = run_command(f.engine, "file.place", args);
    ASSERT_FALSE(r);
    EXPECT_EQ(fmt_command_error(r.error()), error);
    EXPECT_TRUE(same(f.engine.active_slot()->document, before));
  }
}

// Imported text with a paragraph style "Body" (the document has one too,
// and "Body_wrd_1") and a character style "Em" without a parent.
ImportedText styled_import() {
  ImportedText in;
  in.story = story_new_with_text(0, "styled", para_format_default());
  in.story.paras.mut()[0].style = "Body";
  in.story.chars.mut()[0].format.style = "Em";
  ImportedStyle body;
  body.name = "Body";
  body.para.spaceBefore = 9;
  ImportedStyle note;
  note.name = "Note";
  in.paragraphStyles = {body, note};
  ImportedStyle em;
  em.name = "Em";
  in.characterStyles = {em};
  return in;
}

PlaceTextFixture styled_fixture() {
  PlaceTextFixture f = fixture();
  Document doc = place_text_doc(f.engine);
  Styles& styles = styles_mut(doc);
  ParagraphStyle body;
  body.name = "Body";
  styles.paragraph.push_back(body);
  body.name = "Body_wrd_1";
  styles.paragraph.push_back(body);
  f.engine.active_slot()->document = share(std::move(doc));
  f.engine.active_slot()->selection.items = {f.frame};
  return f;
}

const ParagraphStyle* para_style(const Engine& engine, std::string_view name) {
  for (const ParagraphStyle& s : place_text_doc(engine).styles->paragraph)
    if (s.name == name) return &s;
  return nullptr;
}

TEST(PlaceText, StyleOptions) {
  {
    PlaceTextFixture f = styled_fixture();
    ASSERT_TRUE(place_imported_text(f.engine, obj({{"styleConflicts", "redefine"}}), styled_import()));
    EXPECT_EQ(para_style(f.engine, "Body")->para.spaceBefore, 9.0);
    EXPECT_EQ(para_style(f.engine, "Note")->basedOn, "[Basic Paragraph]");
    const auto& chars = place_text_doc(f.engine).styles->character;
    ASSERT_TRUE(
        std::any_of(chars.begin(), chars.end(), [](const CharacterStyle& s) { return s.name == "Em"; }));
    EXPECT_EQ(std::find_if(chars.begin(), chars.end(), [](const CharacterStyle& s) { return s.name == "Em"; })
                  ->basedOn,
              std::nullopt);
  }
  {
    PlaceTextFixture f = styled_fixture();
    ASSERT_TRUE(place_imported_text(f.engine, obj({}), styled_import()));
    EXPECT_EQ(para_style(f.engine, "Body")->para.spaceBefore, std::nullopt);
  }
  {
    PlaceTextFixture f = styled_fixture();
    ASSERT_TRUE(place_imported_text(f.engine, obj({{"styleConflicts", "autoRename"}}), styled_import()));
    ASSERT_NE(para_style(f.engine, "Body_wrd_2"), nullptr);
    EXPECT_EQ(para_style(f.engine, "Body_wrd_2")->para.spaceBefore, 9.0);
    EXPECT_EQ(story_by_id(place_text_doc(f.engine), f.story)->paras[0].style, "Body_wrd_2");
  }
  {
    PlaceTextFixture f = styled_fixture();
    const std::size_t count = place_text_doc(f.engine).styles->paragraph.size();
    ASSERT_TRUE(place_imported_text(
        f.engine, obj({{"styleMap", obj({{"Note", "Body"}, {"Body", "Body_wrd_1"}})}}), styled_import()));
    EXPECT_EQ(place_text_doc(f.engine).styles->paragraph.size(), count);
    EXPECT_EQ(story_by_id(place_text_doc(f.engine), f.story)->paras[0].style, "Body_wrd_1");
  }
  {
    PlaceTextFixture f = styled_fixture();
    const std::size_t count = place_text_doc(f.engine).styles->paragraph.size();
    ASSERT_TRUE(place_imported_text(f.engine, obj({{"removeStyles", true}}), styled_import()));
    EXPECT_EQ(place_text_doc(f.engine).styles->paragraph.size(), count);
    const Story& story = *story_by_id(place_text_doc(f.engine), f.story);
    EXPECT_EQ(story.paras[0].style, "[Basic Paragraph]");
    EXPECT_EQ(story.chars[0].format.style, "[None]");
  }
}

std::string paragraphs(int n) {
  std::string text;
  for (int i = 0; i < n; ++i)
    text +=
        "Paragraph " + std::to_string(i) + " of a long file placed with autoflow so that pages are added.\n";
  return text;
}

TEST(PlaceText, AutoflowAddsPagesUntilNothingIsOverset) {
  PlaceTextFixture f = fixture(1);
  const std::string text = paragraphs(300);
  auto plain = run_command(f.engine, "file.place", with_args(file(text), {{"frame", f.frame}}));
  ASSERT_TRUE(plain) << place_text_error_of(plain);
  EXPECT_EQ(plain->find("overset")->as_bool(), true);
  EXPECT_EQ(plain->find("pagesAdded")->as_u64(), 0u);

  auto flowed =
      run_command(f.engine, "file.place", with_args(file(text), {{"frame", f.frame}, {"autoflow", true}}));
  ASSERT_TRUE(flowed) << place_text_error_of(flowed);
  EXPECT_EQ(flowed->find("overset")->as_bool(), false);
  const std::uint64_t added = flowed->find("pagesAdded")->as_u64();
  EXPECT_GT(added, 1u);
  EXPECT_EQ(document_page_count(place_text_doc(f.engine)), 1 + added);
  const Story& story = *story_by_id(place_text_doc(f.engine), f.story);
  EXPECT_EQ(story.frames.size(), 1 + added);
  EXPECT_FALSE(story_fit_state(place_text_doc(f.engine), f.story).overset.has_value());
}

TEST(Autoflow, InsertsAfterTheLastFramesPageAndHonoursTheLimit) {
  Document doc = pages_document(5);
  // The story's one frame stands on page 2 (spread 1).
  auto made = new_text_frame(doc, SpreadList::Doc, 1, {36, 36, 558, 200}, std::nullopt, paragraphs(40),
                             para_format_default());
  ASSERT_TRUE(made.has_value());
  const Id old_third = doc.spreads[2]->pages[0].id;

  Document zero = doc;
  auto refused = autoflow_story(zero, made->second, 0);
  ASSERT_FALSE(refused);
  EXPECT_EQ(fmt_command_error(refused.error()),
            "invalid parameters for `file.place`: autoflow stopped after 0 pages");

  auto added = autoflow_story(doc, made->second, 500);
  ASSERT_TRUE(added) << fmt_command_error(added.error());
  ASSERT_GT(*added, 0u);
  EXPECT_EQ(document_page_count(doc), 5 + *added);
  // The old third page now follows the added ones.
  EXPECT_EQ(doc.spreads[2 + *added]->pages[0].id, old_third);
  const Story& story = *story_by_id(doc, made->second);
  EXPECT_EQ(item_page_index(doc, story.frames.back()), 1 + *added);
  EXPECT_EQ(path_bounds(item_by_id(doc, story.frames[1])->path).value_or(Rect{}), (Rect{36, 36, 558, 756}));

  // A story that fits adds nothing.
  EXPECT_EQ(*autoflow_story(doc, made->second, 500), 0u);
}

// A story that is one long table flows in a bounded number of passes, each
// of which composes the whole table again: one pass a page grew with the
// square of the rows.
TEST(Autoflow, FlowsALongTableInFewPasses) {
  for (const std::size_t rows : {200u, 900u}) {
    Document doc = pages_document(1);
    auto made =
        new_text_frame(doc, SpreadList::Doc, 0, {36, 36, 558, 756}, std::nullopt, "", para_format_default());
    ASSERT_TRUE(made.has_value());
    Story story = *story_by_id(doc, made->second);
    Table table = new_table(issue_id(doc), rows, 3, 1, 0, 500);
    for (std::size_t i = 0; i < table.cells.size(); ++i)
      story_insert_text(table.cells.mut()[i].text, 0, "cell " + std::to_string(i));
    story_insert_table(story, 0, std::move(table));
    doc.stories.insert_or_assign(made->second, share(std::move(story)));

    const std::uint64_t passes_before = autoflow_pass_count();
    auto added = autoflow_story(doc, made->second, 1000);
    ASSERT_TRUE(added) << fmt_command_error(added.error());
    EXPECT_GT(*added, rows / 60) << rows;
    EXPECT_LE(autoflow_pass_count() - passes_before, 2u) << rows;
    EXPECT_FALSE(story_fit_state(doc, made->second).overset.has_value()) << rows;
    EXPECT_EQ(document_page_count(doc), 1 + *added) << rows;
    // No page past the table's end.
    const ComposedStory composed = compose_story(doc, made->second, ComposeOptions{});
    EXPECT_FALSE(composed.frames.back().tables.empty()) << rows;
  }
}

// Text whose first page holds less than the pages after it (a few short
// lines of a contents list before long paragraphs), or more (long paragraphs
// first, then pages of short lines), so an estimate from the first frame
// misses either way.
std::string uneven_text(std::size_t bytes, bool light_start) {
  std::string lines, body;
  for (int i = 0; lines.size() < (light_start ? 120u : 2500u); ++i)
    lines += "Part " + std::to_string(i) + "\n";
  for (int i = 0; body.size() + lines.size() < bytes; ++i)
    body += "Paragraph " + std::to_string(i) +
            " of a long file placed with autoflow, long enough to fill several lines of the frame that "
            "holds it, so that pages fill with justified text and the flow goes on over many pages.\n";
  std::string text = light_start ? lines + body : body + lines;
  text += "The last words.";
  return text;
}

// Each page's text as pdftotext extracts it; none when it is not installed.
std::optional<std::vector<std::string>> pdf_page_texts(const std::filesystem::path& pdf) {
  const std::string cmd = "pdftotext -enc UTF-8 '" + pdf.string() + "' - 2>/dev/null";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(cmd.c_str(), "r"), ::pclose);
  if (!pipe) return std::nullopt;
  std::string out;
  char buf[65536];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, pipe.get())) > 0;) out.append(buf, n);
  if (::pclose(pipe.release()) != 0) return std::nullopt;
  std::vector<std::string> pages;
  std::size_t from = 0;
  for (std::size_t ff; (ff = out.find('\f', from)) != std::string::npos; from = ff + 1)
    pages.push_back(out.substr(from, ff - from));
  return pages;
}

bool has_visible_text(std::string_view s) { return s.find_first_not_of(" \t\n\r") != std::string_view::npos; }

struct FlowCase {
  const char* name;
  std::size_t bytes;
  bool light_start;
  std::size_t min_pages, max_pages;
  bool export_pdf;
};

// Autoflow ends on the page where the story ends, with text on every page
// before it, whichever way the estimate from the first page missed; one
// undo takes every added page away again; the composition it leaves in the
// cache is the one the export uses and equals a fresh one.
TEST(Autoflow, LeavesNoPageTheStoryDoesNotReach) {
  const FlowCase cases[] = {
      {"about 20 pages, light first page", 100'000, true, 15, 25, true},
      {"about 20 pages, dense first page", 100'000, false, 15, 30, false},
      {"about 484 pages", 2'420'000, true, 440, 530, false},
      {"about 500 pages", 2'500'000, true, 460, 550, false},
  };
  for (const FlowCase& c : cases) {
    Engine engine = test::engine_with(command_registry(), pages_document(1));
    const std::string text = uneven_text(c.bytes, c.light_start);
    auto placed =
        run_command(engine, "file.place", with_args(file(text), {{"page", 1u}, {"autoflow", true}}));
    ASSERT_TRUE(placed) << c.name << ": " << place_text_error_of(placed);
    const Document& doc = place_text_doc(engine);
    const std::size_t pages = document_page_count(doc);
    EXPECT_EQ(placed->find("overset")->as_bool(), false) << c.name;
    EXPECT_EQ(placed->find("pagesAdded")->as_u64(), pages - 1) << c.name;
    EXPECT_GE(pages, c.min_pages) << c.name;
    EXPECT_LE(pages, c.max_pages) << c.name;

    const Id story_id = placed->find("story")->as_u64();
    const Story& story = *story_by_id(doc, story_id);
    ASSERT_EQ(story.frames.size(), pages) << c.name;
    const auto cached = find_cached_composition(*engine.cache, doc, story_id);
    ASSERT_TRUE(cached.has_value()) << c.name;
    const ComposedStory& composed = **cached;
    ASSERT_EQ(composed.frames.size(), pages) << c.name;
    for (std::size_t i = 0; i < pages; ++i) {
      EXPECT_EQ(item_page_index(doc, story.frames[i]), i) << c.name << " frame " << i;
      EXPECT_FALSE(composed.frames[i].lines.empty()) << c.name << " frame " << i;
    }
    EXPECT_EQ(composed.frames.back().textEnd, text.size()) << c.name;

    if (c.export_pdf) {
      const ComposedStory fresh = compose_story(doc, story_id, ComposeOptions{});
      ASSERT_EQ(fresh.frames.size(), pages);
      for (std::size_t i = 0; i < pages; ++i) {
        EXPECT_EQ(fresh.frames[i].textStart, composed.frames[i].textStart) << c.name << " frame " << i;
        ASSERT_EQ(fresh.frames[i].lines.size(), composed.frames[i].lines.size()) << c.name << " frame " << i;
        for (std::size_t l = 0; l < fresh.frames[i].lines.size(); ++l) {
          const ComposedLine &a = fresh.frames[i].lines[l], &b = composed.frames[i].lines[l];
          EXPECT_EQ(a.textEnd, b.textEnd) << c.name << " frame " << i << " line " << l;
          EXPECT_DOUBLE_EQ(a.baseline, b.baseline) << c.name << " frame " << i << " line " << l;
        }
      }
      test::TempFolder folder;
      const auto pdf = folder / "flowed.pdf";
      auto exported = run_command(engine, "file.exportPdf", obj({{"path", pdf.string()}}));
      ASSERT_TRUE(exported) << place_text_error_of(exported);
      // The export drew the composition autoflow left, without composing again.
      EXPECT_TRUE(same(compose_story_cached(*engine.cache, place_text_doc(engine), story_id), *cached));
      if (const auto texts = pdf_page_texts(pdf)) {
        ASSERT_EQ(texts->size(), pages);
        for (std::size_t i = 0; i < pages; ++i)
          EXPECT_TRUE(has_visible_text((*texts)[i])) << "page " << i + 1;
        EXPECT_NE(texts->back().find("The last words."), std::string::npos) << texts->back();
      } else {
        std::fprintf(stderr, "pdftotext is not installed: the exported pages were not read back\n");
      }
    }

    auto undone = run_command(engine, "edit.undo", obj({}));
    ASSERT_TRUE(undone) << place_text_error_of(undone);
    EXPECT_EQ(document_page_count(place_text_doc(engine)), 1u) << c.name;
  }
}

}  // namespace
}  // namespace pm
