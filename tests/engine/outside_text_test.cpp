// Text that comes from outside, by every way it comes in (every reader among
// them), makes no marks of the characters a story keeps for them (the marks
// table of story_marks.h; icon fonts use the range): they are replaced, and
// the warnings say how many. Bytes that are not UTF-8 never reach a save.

#include "doc/text/outside_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "base/base64.h"
#include "base/strings.h"
#include "base/utf8.h"
#include "base/zip.h"
#include "doc/document.h"
#include "doc/edit/doc_frames.h"
#include "doc/edit/doc_new.h"
#include "doc/story_marks.h"
#include "doc/text/story_ops.h"
#include "engine/command_error.h"
#include "engine/edit.h"
#include "engine/engine.h"
#include "engine/registry.h"
#include "engine/runner.h"
#include "engine_fixtures.h"
#include "format/project.h"
#include "output_fixtures.h"
#include "outside_fixtures.h"
#include "textimport/textimport_fixtures.h"

namespace pm {
namespace {

using json::Value;
using test::obj;

std::size_t reserved_count = 0;
std::string reserved_text() { return test::marks_table_text(reserved_count); }

// RTF spells characters above U+7FFF as negative \u numbers.
std::string rtf_of(std::string_view text) {
  std::string out = "{\\rtf1\\ansi ";
  for (std::size_t i = 0; i < text.size();) {
    const utf8::Decoded d = utf8::decode(text, i);
    out += d.cp < 0x80 ? std::string(1, static_cast<char>(d.cp))
                       : cat("\\u", static_cast<std::int64_t>(d.cp) - (d.cp > 0x7FFF ? 65536 : 0), "?");
    i += d.size;
  }
  return out + "}";
}

std::string idml_of(std::string_view text, std::string_view designmap_extra = {},
                    std::string_view story_extra = {}) {
  zip::Writer w;
  EXPECT_TRUE(w.add("mimetype", "application/vnd.adobe.indesign-idml-package", zip::Method::Store));
  EXPECT_TRUE(
      w.add("designmap.xml",
            cat("<?xml version=\"1.0\"?><Document><Layer Self=\"l1\"/><Spread Self=\"s1\"><Page Self=\"p1\"/>"
                "<TextFrame Self=\"f1\" ParentStory=\"st1\"><Properties><PathGeometry><GeometryPathType "
                "PathOpen=\"false\"><PathPointArray><PathPointType Anchor=\"0 0\"/><PathPointType Anchor=\"0 "
                "300\"/><PathPointType Anchor=\"300 300\"/><PathPointType Anchor=\"300 0\"/></PathPointArray>"
                "</GeometryPathType></PathGeometry></Properties></TextFrame></Spread>",
                designmap_extra, "<idPkg:Story src=\"Stories/Story_st1.xml\"/></Document>"),
            zip::Method::Deflate));
  EXPECT_TRUE(w.add(
      "Stories/Story_st1.xml",
      cat("<idPkg:Story><Story Self=\"st1\"><ParagraphStyleRange><CharacterStyleRange>", story_extra,
          "<Content>", text, "</Content></CharacterStyleRange></ParagraphStyleRange></Story></idPkg:Story>"),
      zip::Method::Deflate));
  return *w.finish();
}

// An older edition's project: one page, a text frame showing story "s1"
// and the frames of `frames`.
std::string legacy_of(std::string_view html, std::string_view frames = {}, std::string_view extra = {}) {
  return cat(R"({"format":"kvbe-1","pages":["p1"],"stories":[{"id":"s1","html":")", html,
             R"("}],"frames":[{"page":"p1","kind":"text","story":"s1","w":200,"h":200})", frames, "]", extra,
             "}");
}

CommandResult open_legacy(Engine& engine, const std::string& bytes) {
  return run_command(engine, "file.openBytes", obj({{"base64", base64_encode(bytes)}, {"name", "d.kvbe"}}));
}

Engine outside_engine() { return test::outside_fixture().engine; }

CommandResult place(Engine& engine, std::string_view name, const std::string& bytes) {
  return run_command(engine, "file.place",
                     obj({{"base64", base64_encode(bytes)}, {"name", std::string(name)}}));
}

// What the document holds, in its stories and in every record: the marks
// and U+FFFD, counted in its saved text.
struct Held {
  std::size_t marks = 0;     // entries of every kind but tables
  std::size_t reserved = 0;  // characters of the marks table
  std::size_t replaced = 0;  // U+FFFD
  std::size_t tables = 0;    // their marks are the readers' own
};

void add_strings(const Value& v, Held& held) {
  if (v.is_string()) {
    for (auto [at, c] : utf8::chars(v.as_string())) {
      held.reserved += is_reserved_mark(c) ? 1 : 0;
      held.replaced += c == 0xFFFD ? 1 : 0;
    }
  } else if (v.is_array()) {
    for (const Value& item : v.as_array()) add_strings(item, held);
  } else if (v.is_object()) {
    // A data source's rows are its file's cells as read: a merge mends
    // them where it puts them.
    const bool source = v.find("fields") && v.find("rows");
    for (const auto& [key, member] : v.as_object())
      if (!source || key != "rows") add_strings(member, held);
  }
}

void add_story(const Story& story, Held& held) {
  held.marks += story.notes.size() + story.endnotes.size() + story.anchors.size() + story.xrefs.size() +
                story.indexRefs.size() + story.objects.size() + story.editorial.size();
  held.tables += story.tables.size();
  for (const auto* list : {&story.notes, &story.endnotes})
    for (const auto& note : *list) add_story(note->text, held);
  for (const auto& [id, table] : story.tables)
    for (const Cell& cell : table->cells) add_story(cell.text, held);
}

struct Way {
  const char* way;
  std::function<CommandResult(Engine&, const std::string&)> run;
  std::size_t marks = 0;  // the notes the way makes on purpose
  std::size_t shown = 1;  // times U+FFFD shows: the endnote list shows an endnote's text again
  bool left_out = false;  // text that cannot keep even U+FFFD
  std::size_t kept = 0;   // marks kept on purpose: Insert Special Character's
};

const std::vector<Way>& ways() {
  static const std::vector<Way> all = {
      {"a placed .txt", [](Engine& e, const std::string& text) { return place(e, "t.txt", text); }},
      {"a placed .md", [](Engine& e, const std::string& text) { return place(e, "t.md", "# " + text); }},
      {"a placed .rtf", [](Engine& e, const std::string& text) { return place(e, "t.rtf", rtf_of(text)); }},
      {"a placed .docx",
       [](Engine& e, const std::string& text) {
         return place(e, "t.docx", test::docx_of(test::para(text)));
       }},
      {"a .docx table cell",
       [](Engine& e, const std::string& text) {
         return place(e, "t.docx",
                      test::docx_of("<w:tbl><w:tr><w:tc>" + test::para(text) + "</w:tc></w:tr></w:tbl>"));
       }},
      {"placed tagged text",
       [](Engine& e, const std::string& text) { return place(e, "t.txt", "<UNICODE-MAC>\n" + text); }},
      {"a placed .xlsx",
       [](Engine& e, const std::string& text) {
         return place(e, "t.xlsx", test::xlsx_of("<row><c r=\"A1\" t=\"s\"><v>0</v></c></row>", {text}));
       }},
      {"pasted outside text",
       [](Engine& e, const std::string& text) {
         return run_command(e, "edit.paste", obj({{"text", text}}));
       }},
      {"text.insert",
       [](Engine& e, const std::string& text) {
         return run_command(e, "text.insert", obj({{"text", text}}));
       }},
      {"Insert Special Character's text.insert",
       [](Engine& e, const std::string& text) {
         return run_command(e, "text.insert", obj({{"text", text}, {"special", Value(true)}}));
       },
       // Those that need no record, and the first variable's (the document
       // defines seven): the last variable's names none.
       0, 1, false, (kMarkPreviousPageNumber - kMarkPageNumber + 1) + 1},
      {"Find/Change's change text",
       [](Engine& e, const std::string& text) {
         return run_command(e, "find.change", obj({{"find", "find"}, {"change", text}}));
       }},
      {"a data-merge field",
       [](Engine& e, const std::string& text) -> CommandResult {
         const std::string csv = "Name\n" + text + "\n";
         if (auto r = run_command(e, "data.source.select",
                                  obj({{"bytes", Value(base64_encode(csv))}, {"name", "d.csv"}}));
             !r)
           return r;
         return run_command(e, "data.merge", json::Object{});
       }},
      {"a script's frame.create",
       [](Engine& e, const std::string& text) {
         return run_command(e, "frame.create",
                            obj({{"rect", Value(json::Array{Value(10), Value(10), Value(200), Value(200)})},
                                 {"content", "text"},
                                 {"text", text}}));
       }},
      {"a script's footnote text",
       [](Engine& e, const std::string& text) {
         return run_command(e, "footnote.insert", obj({{"text", text}}));
       },
       1},
      {"a script's endnote text",
       [](Engine& e, const std::string& text) {
         return run_command(e, "endnote.insert", obj({{"text", text}}));
       },
       1, 2},
      {"a caption's template",
       [](Engine& e, const std::string& text) {
         const Id frame = *e.active_slot()->selection.text->frame;
         return run_command(e, "object.caption",
                            obj({{"text", text}, {"ids", Value(json::Array{Value(frame)})}}));
       }},
      {"an IDML Content",
       [](Engine& e, const std::string& text) {
         return run_command(e, "file.openBytes",
                            obj({{"base64", base64_encode(idml_of(text))}, {"name", "d.idml"}}));
       }},
      {"an IDML topic's name",
       [](Engine& e, const std::string& text) {
         const std::string name = cat("<Index><Topic Self=\"t1\" Name=\"", text, "\"/></Index>");
         return run_command(
             e, "file.openBytes",
             obj({{"base64", base64_encode(idml_of("x", name,
                                                   "<PageReference Self=\"r1\" ReferencedTopic=\"t1\" "
                                                   "PageReferenceType=\"CurrentPage\"/>"))},
                  {"name", "d.idml"}}));
       },
       1},
      {"a data source's field names",
       [](Engine& e, const std::string& text) {
         return run_command(e, "data.source.select",
                            obj({{"bytes", Value(base64_encode(text + "\nv\n"))}, {"name", "d.csv"}}));
       }},
      {"imported XML",
       [](Engine& e, const std::string& text) -> CommandResult {
         const Id frame = *e.active_slot()->selection.text->frame;
         if (auto r =
                 run_command(e, "xml.tag", obj({{"tag", "a"}, {"ids", Value(json::Array{Value(frame)})}}));
             !r)
           return r;
         return run_command(e, "file.importXml", obj({{"text", cat("<r><a>", text, "</a></r>")}}));
       },
       0, 0, true},
      {"an older project's story",
       [](Engine& e, const std::string& text) {
         return open_legacy(e, legacy_of(cat("<p>", text, "</p>")));
       }},
      {"an older project's page title",
       [](Engine& e, const std::string& text) {
         return open_legacy(e, legacy_of("<p>x</p>", {}, cat(R"(,"page_titles":{"p1":")", text, "\"}")));
       }},
      {"an older project's font name",
       [](Engine& e, const std::string& text) {
         return open_legacy(e, legacy_of(cat(R"(<p style=\"font-family: )", text, R"(\">x</p>)")));
       }},
      {"an older project's picture name",
       [](Engine& e, const std::string& text) {
         return open_legacy(
             e, legacy_of("<p>x</p>",
                          cat(R"(,{"page":"p1","kind":"image","w":50,"h":50,"image":"asset:)", text, "\"}")));
       }},
  };
  return all;
}

TEST(OutsideText, MakesNoMarksByAnyWayIn) {
  const std::string text = reserved_text();
  for (const Way& w : ways()) {
    Engine engine = outside_engine();
    const CommandResult r = w.run(engine, text);
    ASSERT_TRUE(r) << w.way << ": " << fmt_command_error(r.error());
    const Document& doc = *engine.active_slot()->document;
    Held held;
    for (const auto& [id, story] : doc.stories) add_story(*story, held);
    auto tree = json::parse(document_to_pretty_json(doc));
    ASSERT_TRUE(tree) << w.way;
    add_strings(*tree, held);
    EXPECT_EQ(held.marks, w.marks) << w.way;
    EXPECT_EQ(held.reserved, w.marks + held.tables + w.kept) << w.way;
    EXPECT_EQ(held.replaced, w.shown * (reserved_count - w.kept)) << w.way;
    std::vector<std::string> warnings;
    if (const Value* list = r->find("warnings"); list && list->is_array())
      for (const Value& s : list->as_array()) warnings.push_back(s.as_string());
    const std::size_t replaced = reserved_count - w.kept;
    const std::string said =
        w.left_out ? reserved_marks_left_out_warning(replaced) : reserved_marks_warning(replaced);
    EXPECT_NE(std::find(warnings.begin(), warnings.end(), said), warnings.end())
        << w.way << ": " << json::to_compact(*r);
    auto bytes = write_project(doc);
    ASSERT_TRUE(bytes.has_value()) << w.way;
    EXPECT_TRUE(read_project(*bytes).has_value()) << w.way;
  }
}

// Every reader refuses a paragraph past the shared bound, in its words (an
// IDML part names the element whose text passes it), before composing it,
// and so does every edit that would make one, so that no export writes what
// its reader refuses. The ways whose text makes no paragraph, or one cut
// short of the bound (a caption, cut at 64 KB and said), are named: any
// other way added is held to the bound.
TEST(OutsideText, EveryWayInRefusesAParagraphPastTheBound) {
  const std::set<std::string_view> no_paragraph = {
      "a caption's template",          "an IDML topic's name",         "a data source's field names",
      "an older project's page title", "an older project's font name", "an older project's picture name"};
  const std::string text(kMaxOutsideParagraphBytes + 1, 'a');
  const std::string bound = cat(" bytes; one paragraph may hold at most ", kMaxOutsideParagraphBytes,
                                ": break it into shorter paragraphs");
  for (const Way& w : ways()) {
    if (no_paragraph.count(w.way)) continue;
    Engine engine = outside_engine();
    const CommandResult r = w.run(engine, text);
    EXPECT_FALSE(r) << w.way;
    if (r) continue;
    const std::string said = fmt_command_error(r.error());
    EXPECT_TRUE((said.find(" holds a paragraph of ") != std::string::npos && said.ends_with(bound)) ||
                said.ends_with(cat(" is longer than ", kMaxOutsideParagraphBytes, " bytes")))
        << w.way << ": " << said;
  }
}

// Every edit that would make a paragraph longer than the readers take, in
// the story, a cell or a footnote, or by joining two, is refused in the
// readers' words and leaves the document as it was; one at the bound is
// taken, and so is an editorial note's text, which is no paragraph of the
// layout and which every export carries whole.
TEST(OutsideText, AnEditThatWouldMakeAParagraphPastTheBoundIsRefused) {
  const std::string text(1'152'000, 'a');
  const std::string half(600'000, 'b');
  const auto story_of = [](Engine& e) { return e.active_slot()->selection.text->ref.story; };
  const struct {
    const char* what;
    std::function<void(Engine&)> before;  // what the edit starts from
    std::function<CommandResult(Engine&)> edit;
  } cases[] = {
      {"text.insert",
       {},
       [&](Engine& e) {
         return run_command(e, "text.insert", obj({{"text", text}}));
       }},
      {"story.setText",
       {},
       [&](Engine& e) {
         return run_command(e, "story.setText", obj({{"story", Value(story_of(e))}, {"text", text}}));
       }},
      {"story.replaceRange",
       {},
       [&](Engine& e) {
         return run_command(
             e, "story.replaceRange",
             obj({{"story", Value(story_of(e))}, {"start", Value(0)}, {"end", Value(4)}, {"text", text}}));
       }},
      {"edit.paste",
       {},
       [&](Engine& e) {
         return run_command(e, "edit.paste", obj({{"text", text}}));
       }},
      {"table.setCell",
       [](Engine& e) {
         ASSERT_TRUE(run_command(e, "table.insert", obj({{"rows", Value(2)}, {"cols", Value(2)}})));
       },
       [&](Engine& e) {
         return run_command(e, "table.setCell", obj({{"text", text}}));
       }},
      {"footnote.insert",
       {},
       [&](Engine& e) {
         return run_command(e, "footnote.insert", obj({{"text", text}}));
       }},
      {"endnote.insert",
       {},
       [&](Engine& e) {
         return run_command(e, "endnote.insert", obj({{"text", text}}));
       }},
      {"find.change",
       {},
       [&](Engine& e) {
         return run_command(e, "find.change", obj({{"find", "find"}, {"change", text}}));
       }},
      {"text.delete of the break between two paragraphs",
       [&](Engine& e) {
         ASSERT_TRUE(run_command(e, "story.setText",
                                 obj({{"story", Value(story_of(e))}, {"text", half + "\n" + half}})));
         ASSERT_TRUE(run_command(e, "text.select",
                                 obj({{"story", Value(story_of(e))}, {"anchor", Value(half.size() + 1)}})));
       },
       [&](Engine& e) { return run_command(e, "text.delete", obj({})); }},
  };
  const std::string bound = cat(" bytes; one paragraph may hold at most ", kMaxOutsideParagraphBytes,
                                ": break it into shorter paragraphs");
  for (const auto& c : cases) {
    Engine engine = outside_engine();
    if (c.before) c.before(engine);
    const auto* was = engine.active_slot()->document.get();
    const CommandResult r = c.edit(engine);
    ASSERT_FALSE(r) << c.what;
    const std::string said = fmt_command_error(r.error());
    EXPECT_TRUE(said.starts_with("the change was not made: the text holds a paragraph of ") &&
                said.ends_with(bound))
        << c.what << ": " << said;
    EXPECT_EQ(engine.active_slot()->document.get(), was) << c.what;
  }
  Engine noted = outside_engine();
  EXPECT_TRUE(run_command(noted, "note.new", obj({{"text", text}})));
  Engine engine = outside_engine();
  const std::string at_bound(kMaxOutsideParagraphBytes - 13, 'a');
  EXPECT_TRUE(run_command(engine, "text.insert", obj({{"text", at_bound}})));
  const Document& doc = *engine.active_slot()->document;
  EXPECT_EQ(longest_paragraph_bytes(*doc.stories.at(story_of(engine))), kMaxOutsideParagraphBytes);
}

// The edits whose written text is known at the edit are held to the bound
// as the writers write the paragraph, each text variable as its text: a
// variable placed in a long paragraph (once, twice, a file's name), and one
// redefined where it stands (its text, its `before`), each refused in the
// readers' words with the document as it was; one that brings its
// paragraph to the bound is taken.
TEST(OutsideText, AVariableThatWouldBeWrittenPastTheBoundIsRefused) {
  const std::string ten = "0123456789";
  const auto story_of = [](Engine& e) { return e.active_slot()->selection.text->ref.story; };
  const auto ok = [](Engine& e, std::string_view id, Value args) {
    const CommandResult r = run_command(e, id, std::move(args));
    ASSERT_TRUE(r) << id << ": " << fmt_command_error(r.error());
  };
  // The paragraph set to `length` bytes, the caret at its end.
  const auto paragraph = [&](Engine& e, std::size_t length) {
    const Id story = story_of(e);
    ok(e, "story.setText", obj({{"story", Value(story)}, {"text", std::string(length, 'a')}}));
    ok(e, "text.select", obj({{"story", Value(story)}, {"anchor", Value(length)}}));
  };
  // A variable of one byte placed at the end of a paragraph six bytes short of the bound.
  const auto placed_variable = [&](Engine& e) {
    ok(e, "variables.define", obj({{"name", "V"}, {"text", "v"}}));
    paragraph(e, kMaxOutsideParagraphBytes - 6);
    ok(e, "variables.insert", obj({{"name", "V"}}));
  };
  test::TempFolder folder;
  const struct {
    const char* what;
    std::function<void(Engine&)> before;
    std::function<CommandResult(Engine&)> edit;
  } cases[] = {
      {"variables.insert into a long paragraph",
       [&](Engine& e) {
         ok(e, "variables.define", obj({{"name", "V"}, {"text", ten}}));
         paragraph(e, kMaxOutsideParagraphBytes - 6);
       },
       [](Engine& e) {
         return run_command(e, "variables.insert", obj({{"name", "V"}}));
       }},
      {"variables.insert a second time",
       [&](Engine& e) {
         ok(e, "variables.define", obj({{"name", "V"}, {"text", ten}}));
         paragraph(e, kMaxOutsideParagraphBytes - 16);
         ok(e, "variables.insert", obj({{"name", "V"}}));
       },
       [](Engine& e) {
         return run_command(e, "variables.insert", obj({{"name", "V"}}));
       }},
      {"variables.insert of a file's name",
       [&](Engine& e) {
         ok(e, "file.saveAs", obj({{"path", utf8_from_path(folder / "twelve_bytes.pressmere")}}));
         ok(e, "variables.define", obj({{"name", "F"}, {"type", "fileName"}}));
         paragraph(e, kMaxOutsideParagraphBytes - 6);
       },
       [](Engine& e) {
         return run_command(e, "variables.insert", obj({{"name", "F"}}));
       }},
      {"variables.define growing a placed variable's text", placed_variable,
       [&](Engine& e) {
         return run_command(e, "variables.define", obj({{"name", "V"}, {"text", ten}}));
       }},
      {"variables.define growing a placed variable's before", placed_variable,
       [&](Engine& e) {
         return run_command(e, "variables.define", obj({{"name", "V"}, {"text", "v"}, {"before", ten}}));
       }},
  };
  const std::string bound = cat(" bytes; one paragraph may hold at most ", kMaxOutsideParagraphBytes,
                                ": break it into shorter paragraphs");
  for (const auto& c : cases) {
    Engine engine = outside_engine();
    c.before(engine);
    if (::testing::Test::HasFatalFailure()) return;
    const auto* was = engine.active_slot()->document.get();
    const CommandResult r = c.edit(engine);
    ASSERT_FALSE(r) << c.what;
    const std::string said = fmt_command_error(r.error());
    EXPECT_TRUE(said.starts_with("the change was not made: the text, each text variable written as its text, "
                                 "holds a paragraph of ") &&
                said.ends_with(bound))
        << c.what << ": " << said;
    EXPECT_EQ(engine.active_slot()->document.get(), was) << c.what;
  }
  Engine engine = outside_engine();
  ok(engine, "variables.define", obj({{"name", "V"}, {"text", ten}}));
  paragraph(engine, kMaxOutsideParagraphBytes - 10);
  ok(engine, "variables.insert", obj({{"name", "V"}}));
  ok(engine, "variables.define", obj({{"name", "V"}, {"text", "012345678"}, {"before", "9"}}));
}

// Bytes that are not UTF-8, by the same ways: refused, or mended so that the
// document still saves.
TEST(OutsideText, LetsNoTextInThatNoSaveCanWrite) {
  const std::string text =
      "a\xFF"
      "b\xC3(c\xED\xA0\x80"
      "d";
  std::size_t taken = 0;
  for (const Way& w : ways()) {
    Engine engine = outside_engine();
    const CommandResult r = w.run(engine, text);
    if (!r) continue;
    ++taken;
    const Document& doc = *engine.active_slot()->document;
    auto bytes = write_project(doc);
    ASSERT_TRUE(bytes.has_value()) << w.way << ": " << bytes.error().text;
    EXPECT_TRUE(read_project(*bytes).has_value()) << w.way;
  }
  EXPECT_GT(taken, ways().size() / 2);
}

std::vector<std::string> warnings_of(const CommandResult& r) {
  std::vector<std::string> out;
  if (!r) return out;
  if (const Value* list = r->find("warnings"); list && list->is_array())
    for (const Value& w : list->as_array()) out.push_back(w.as_string());
  return out;
}

bool says(const CommandResult& r, const std::string& warning) {
  const std::vector<std::string> all = warnings_of(r);
  return std::find(all.begin(), all.end(), warning) != all.end();
}

// The characters of the marks table the document holds, in its stories and
// every record, as it saves them.
std::size_t reserved_held(const Engine& engine) {
  Held held;
  auto tree = json::parse(document_to_pretty_json(*engine.active_slot()->document));
  if (tree) add_strings(*tree, held);
  return held.reserved;
}

bool a_story_shows(const Engine& engine, std::string_view text) {
  for (const auto& [id, story] : engine.active_slot()->document->stories)
    if (story->text.find(text) != std::string::npos) return true;
  return false;
}

// Five ways a command's text reaches a story long after the command: a
// section's prefix and marker (a table of contents, a last page number made
// text), a variable's before, after and date format (made text when the
// variable is deleted), an index cross-reference's target (the generated
// index), an autocorrect replacement (typed a key at a time, set by a
// command or kept in the settings). Each followed to the story it reaches
// holds what the same way makes of the mended text: no mark.
TEST(OutsideText, TextThatReachesAStoryLaterMakesNoMarks) {
  const std::string marked = "a\uE00Ab\uE00Ec\uE009d";
  const std::string mended = "a\uFFFDb\uFFFDc\uFFFDd";
  const auto ok = [](Engine& e, std::string_view id, Value args) {
    const CommandResult r = run_command(e, id, std::move(args));
    EXPECT_TRUE(r) << id << ": " << (r ? "" : fmt_command_error(r.error()));
    return r;
  };
  const auto type_keys = [&](Engine& e, std::string_view keys) {
    CommandResult last = Value();
    for (char k : keys) last = ok(e, "text.insert", obj({{"text", std::string(1, k)}}));
    return last;
  };
  using Way = std::function<CommandResult(Engine&, const std::string&)>;
  const struct {
    const char* way;
    Way run;  // the answer of the command that took the text
  } ways[] = {
      {"a section's prefix and marker, through a table of contents and a last page number",
       [&](Engine& e, const std::string& t) {
         const CommandResult r =
             ok(e, "layout.section",
                obj({{"page", Value(1)}, {"prefix", t}, {"includePrefix", Value(true)}, {"marker", t}}));
         (void)ok(e, "text.insert", obj({{"text", "\uE000\uE001"}, {"special", Value(true)}}));
         (void)ok(e, "variables.define", obj({{"name", "L"}, {"type", "lastPageNumber"}}));
         (void)ok(e, "variables.insert", obj({{"name", "L"}}));
         (void)ok(e, "variables.delete", obj({{"name", "L"}}));
         (void)ok(e, "style.paragraph.create", obj({{"name", "Head"}}));
         (void)ok(e, "style.paragraph.apply", obj({{"name", "Head"}}));
         (void)ok(e, "toc.generate",
                  obj({{"styles", Value(json::Array{Value("Head")})}, {"page", Value(1)}}));
         EXPECT_TRUE(a_story_shows(e, "\ta\uFFFDb\uFFFDc\uFFFDd1")) << "the contents' page number";
         return r;
       }},
      {"a variable's before and after, made text",
       [&](Engine& e, const std::string& t) {
         const CommandResult r =
             ok(e, "variables.define",
                obj({{"name", "V"}, {"type", "custom"}, {"text", "v"}, {"before", t}, {"after", t}}));
         (void)ok(e, "variables.insert", obj({{"name", "V"}}));
         (void)ok(e, "variables.delete", obj({{"name", "V"}}));
         return r;
       }},
      {"a date variable's format, made text",
       [&](Engine& e, const std::string& t) {
         const CommandResult r =
             ok(e, "variables.define", obj({{"name", "D"}, {"type", "creationDate"}, {"format", t}}));
         (void)ok(e, "variables.insert", obj({{"name", "D"}}));
         (void)ok(e, "variables.delete", obj({{"name", "D"}}));
         return r;
       }},
      {"an index cross-reference's target, through the index",
       [&](Engine& e, const std::string& t) {
         const CommandResult r =
             ok(e, "index.addReference",
                obj({{"topics", Value(json::Array{Value("topic")})}, {"range", "see"}, {"target", t}}));
         (void)ok(e, "index.generate", obj({{"page", Value(1)}}));
         return r;
       }},
      {"an autocorrect replacement set by a command, typed a key at a time",
       [&](Engine& e, const std::string& t) {
         const CommandResult r =
             ok(e, "prefs.set",
                obj({{"autocorrect", Value(true)},
                     {"autocorrectList", Value(json::Array{Value(json::Array{Value("teh"), Value(t)})})}}));
         (void)type_keys(e, " teh ");
         return r;
       }},
      {"a variable's before kept in a stored document, made text",
       [&](Engine& e, const std::string& t) {
         (void)ok(e, "variables.define", obj({{"name", "S"}, {"type", "custom"}, {"text", "v"}}));
         Document doc = clone_document(*e.active_slot()->document);
         doc.textVariables.back().before = t;
         e.active_slot()->document = share(std::move(doc));
         (void)ok(e, "variables.insert", obj({{"name", "S"}}));
         return ok(e, "variables.delete", obj({{"name", "S"}}));
       }},
      {"an autocorrect replacement kept in the settings, typed a key at a time",
       [&](Engine& e, const std::string& t) {
         e.prefs.autocorrect = true;
         e.prefs.autocorrectList = {{"teh", t}};
         (void)type_keys(e, " teh");
         return type_keys(e, " ");
       }},
  };
  for (const auto& w : ways) {
    Engine plain = outside_engine();
    (void)w.run(plain, mended);
    Engine engine = outside_engine();
    const CommandResult r = w.run(engine, marked);
    EXPECT_TRUE(a_story_shows(engine, "\uFFFDb\uFFFDc")) << w.way << ": the text reaches a story";
    EXPECT_EQ(reserved_held(engine), reserved_held(plain)) << w.way;
    EXPECT_FALSE(a_story_shows(engine, "\uE00A")) << w.way;
    EXPECT_TRUE(says(r, reserved_marks_warning(3)) || says(r, reserved_marks_warning(6)))
        << w.way << ": " << (r ? json::to_compact(*r) : "");
    auto bytes = write_project(*engine.active_slot()->document);
    ASSERT_TRUE(bytes.has_value()) << w.way;
    EXPECT_TRUE(read_project(*bytes).has_value()) << w.way;
  }
}

// Bytes that are not UTF-8 in a placed file are replaced each by U+FFFD and
// counted; a Word run keeps its valid text; a reader's fault that quotes the
// file's bytes answers in UTF-8.
TEST(OutsideText, NamesTheInvalidBytesItReplaces) {
  // A lone FF, a cut three-byte sequence, an overlong form (two bytes, each
  // no character).
  const std::string bad =
      "one \xFF two \xE2\x82 three \xC0\xAF"
      " four";
  {
    Engine engine = outside_engine();
    const CommandResult r = place(engine, "t.txt", bad);
    ASSERT_TRUE(r) << fmt_command_error(r.error());
    EXPECT_TRUE(says(r, invalid_utf8_warning(4))) << json::to_compact(*r);
    EXPECT_TRUE(a_story_shows(engine, "one \uFFFD two \uFFFD three \uFFFD\uFFFD four"));
  }
  {
    Engine engine = outside_engine();
    const CommandResult r = place(engine, "t.docx", test::docx_of(test::para("keptA \xFF keptB")));
    ASSERT_TRUE(r) << fmt_command_error(r.error());
    EXPECT_TRUE(says(r, invalid_utf8_warning(1))) << json::to_compact(*r);
    EXPECT_TRUE(a_story_shows(engine, "keptA \uFFFD keptB"));
  }
  {
    Engine engine = outside_engine();
    const std::string document = cat("<?xml version=\"1.0\"?><w:document ", test::kW, "><w:body>",
                                     test::para("x"), "</w:body></w:documentkeptA \xFF keptB>");
    const CommandResult r = place(engine, "t.docx", test::zip_of({{"word/document.xml", document}}));
    ASSERT_FALSE(r);
    const std::string said = fmt_command_error(r.error());
    EXPECT_TRUE(is_valid_utf8(said)) << said;
    EXPECT_NE(said.find("keptA \uFFFD keptB"), std::string::npos) << said;
  }
}

// The story's own text, set again or in a range, keeps the marks whose
// records it keeps; a mark that would stand for a record made from nothing
// (a note, an anchored object with nothing in it, a table mark with no
// table, a variable the document lacks) is outside text.
TEST(OutsideText, AStorysTextKeepsOnlyTheMarksWithRecords) {
  const std::string f = marker_text(kMarkFootnote);
  for (const bool as_range : {false, true}) {
    const char* how = as_range ? "story.replaceRange" : "story.setText";
    Engine engine = outside_engine();
    ASSERT_TRUE(run_command(engine, "footnote.insert", obj({{"text", "kept"}})));
    const DocSlot& slot = *engine.active_slot();
    Id body = 0;
    for (const auto& [id, s] : slot.document->stories)
      if (s->text.find(f) != std::string::npos) body = id;
    ASSERT_NE(body, 0u);
    const std::string was = story_by_id(*slot.document, body)->text;
    const std::size_t variables = slot.document->textVariables.size();
    const std::string added = "\uE00A\uE00E\uE009" + marker_text(kMarkFirstVariable + char32_t(variables)) +
                              marker_text(kMarkFirstVariable) + "\uE000";
    json::Object args;
    args.insert_or_assign("story", Value(body));
    args.insert_or_assign("text", Value(as_range ? added : was + added));
    if (as_range) {
      args.insert_or_assign("start", Value(std::uint64_t(was.size())));
      args.insert_or_assign("end", Value(std::uint64_t(was.size())));
    }
    const CommandResult r = run_command(engine, how, Value(std::move(args)));
    ASSERT_TRUE(r) << fmt_command_error(r.error());
    EXPECT_TRUE(says(r, reserved_marks_warning(4))) << how << ": " << json::to_compact(*r);
    const Story& now = *story_by_id(*engine.active_slot()->document, body);
    EXPECT_EQ(now.text, was + "\uFFFD\uFFFD\uFFFD\uFFFD" + marker_text(kMarkFirstVariable) + "\uE000") << how;
    ASSERT_EQ(now.notes.size(), 1u) << how;
    EXPECT_EQ(now.notes[0]->text.text, "kept") << how;
    EXPECT_TRUE(now.objects.empty()) << how;
    auto bytes = write_project(*engine.active_slot()->document);
    ASSERT_TRUE(bytes.has_value()) << how;
    EXPECT_TRUE(read_project(*bytes).has_value()) << how;
  }
}

// The routine's one pass judges UTF-8 as the decoder does, byte for byte.
TEST(OutsideTextRoutine, JudgesUtf8AsTheDecoderDoes) {
  std::uint32_t seed = 12345;
  const auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0xFF; };
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    const std::size_t n = 1 + next() % 40;
    for (std::size_t i = 0; i < n; ++i) {
      const unsigned b = next();
      // Mostly the bytes around the edges of the forms.
      text += static_cast<char>(b < 64    ? 0x80 + b % 64
                                : b < 128 ? 0xC0 + b % 64
                                : b < 160 ? b - 128 + 0x20
                                          : b);
    }
    EXPECT_EQ(is_valid_utf8(text), utf8::is_valid(text)) << base64_encode(text);
    // Runs of two-byte characters, whole or broken anywhere.
    std::string run;
    for (std::size_t i = 0; i < n; ++i) run += i == n / 2 && round % 3 == 0 ? text.substr(0, 1) : "\u00e9";
    EXPECT_EQ(is_valid_utf8(run), utf8::is_valid(run)) << base64_encode(run);
    std::string mended = text;
    mend_invalid_utf8(mended);
    EXPECT_TRUE(utf8::is_valid(mended));
  }
}

}  // namespace
}  // namespace pm
