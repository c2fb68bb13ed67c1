// Text that comes from outside, by every way it comes in (every reader among
// them), makes no marks of the characters a story keeps for them (the marks
// table of story_marks.h; icon fonts use the range): they are replaced, and
// the warnings say how many. Bytes that are not UTF-8 never reach a save.

#include "doc/text/outside_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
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
#include "engine/engine.h"
#include "engine/registry.h"
#include "engine/runner.h"
#include "engine_fixtures.h"
#include "format/project.h"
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

}  // namespace
}  // namespace pm
