// Every writer of story text measures each paragraph as it writes it: a
// paragraph at the readers' bound made longer by what the writer puts in
// it (a variable's text, a cross-reference's, a table's cells joined, the
// footnote separator) is refused at the export, named, with nothing
// written at the path; what is written opens again with our reader.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "base/json/value.h"
#include "base/strings.h"
#include "base/utf8.h"
#include "doc/edit/doc_items.h"
#include "doc/story_marks.h"
#include "doc/text/date_format.h"
#include "doc/text/outside_text.h"
#include "doc/text/story_edit.h"
#include "engine/command_error.h"
#include "engine/engine.h"
#include "engine/registry.h"
#include "engine/runner.h"
#include "output_fixtures.h"
#include "outside_fixtures.h"
#include "textimport/dispatch.h"

namespace pm {
namespace written_paragraphs {

using json::Value;
using test::obj;

constexpr std::uint64_t kBound = kMaxOutsideParagraphBytes;

void ok(Engine& e, std::string_view id, Value args) {
  const CommandResult r = run_command(e, id, std::move(args));
  ASSERT_TRUE(r) << id << ": " << fmt_command_error(r.error());
}

void set_text(test::OutsideFixture& f, const std::string& text) {
  ok(f.engine, "story.setText", obj({{"story", Value(f.story)}, {"text", text}}));
}

void caret_at(test::OutsideFixture& f, std::size_t at) {
  ok(f.engine, "text.select", obj({{"story", Value(f.story)}, {"anchor", Value(at)}}));
}

void caret_at_end(test::OutsideFixture& f) {
  caret_at(f, f.engine.active_slot()->document->stories.at(f.story)->text.size());
}

// The document changed as a file may hold it, past the edits' checks.
void held_as_opened(test::OutsideFixture& f, const std::function<void(Document&, Story&)>& change) {
  DocSlot& slot = *f.engine.active_slot();
  Document doc = *slot.document;
  change(doc, story_make_mut(doc, doc.stories.at(f.story)));
  slot.document = share(std::move(doc));
}

struct Writer {
  std::string name;     // the row's name: "idml" or a text format
  std::string command;  // the export command
  std::string file;     // the file it writes
  Value args;           // beside the path
  // Whether the file written opens again with our reader.
  std::function<bool(const std::filesystem::path&)> reopens;
};

struct Way {
  const char* what;
  std::function<void(test::OutsideFixture&, const test::TempFolder&)> make;
  std::set<std::string> refused_by;  // writers; every other one writes a file that opens again
  std::string_view named;            // what the refusal names as making the paragraph long
};

std::vector<Way> ways() {
  const std::string ten = "0123456789";
  return {
      {"a paragraph at the bound, written as it stands",
       [](test::OutsideFixture& f, const test::TempFolder&) { set_text(f, std::string(kBound, 'a')); },
       {},
       {}},
      {"a 9-byte paragraph holding a variable of 1,048,586 bytes",
       [](test::OutsideFixture& f, const test::TempFolder&) {
         held_as_opened(f, [](Document& doc, Story& story) {
           doc.textVariables.push_back(
               TextVariable{"Long", VarCustom{std::string(kBound + 10, 'v')}, "", ""});
           story_replace_text(
               story, 0, story.text.size(),
               "abc" + marker_text(text_variable_marker(doc.textVariables.size() - 1)) + "def");
         });
       },
       {"idml", "txt", "rtf", "tagged"},
       "a text variable's text"},
      {"a variable that brings its paragraph to the bound",
       [ten](test::OutsideFixture& f, const test::TempFolder&) {
         ok(f.engine, "variables.define", obj({{"name", "Ten"}, {"text", ten}}));
         set_text(f, std::string(kBound - 10, 'a'));
         caret_at_end(f);
         ok(f.engine, "variables.insert", obj({{"name", "Ten"}}));
       },
       {},
       {}},
      {"a file-name variable a save makes a dozen bytes long",
       [](test::OutsideFixture& f, const test::TempFolder& folder) {
         ok(f.engine, "variables.define", obj({{"name", "File"}, {"type", "fileName"}}));
         ok(f.engine, "file.saveAs", obj({{"path", utf8_from_path(folder / "a.pressmere")}}));
         set_text(f, std::string(kBound - 6, 'a'));
         caret_at_end(f);
         ok(f.engine, "variables.insert", obj({{"name", "File"}}));
         ok(f.engine, "file.saveAs", obj({{"path", utf8_from_path(folder / "twelve_bytes.pressmere")}}));
       },
       {"idml", "txt", "rtf", "tagged"},
       "a text variable's text"},
      {"a footnote of exactly 1,048,576 bytes",
       [](test::OutsideFixture& f, const test::TempFolder&) {
         ok(f.engine, "footnote.insert", obj({{"text", std::string(kBound, 'n')}}));
       },
       {"idml"},
       "the footnote separator"},
      {"a footnote of 1,048,500 bytes after a separator of 100",
       [](test::OutsideFixture& f, const test::TempFolder&) {
         ok(f.engine, "footnote.options", obj({{"separator", std::string(100, '-')}}));
         ok(f.engine, "footnote.insert", obj({{"text", std::string(1'048'500, 'n')}}));
       },
       {"idml"},
       "the footnote separator"},
      {"a table row of two cells of 600 KB",
       [](test::OutsideFixture& f, const test::TempFolder&) {
         ok(f.engine, "table.insert", obj({{"rows", Value(1)}, {"cols", Value(2)}}));
         for (std::uint64_t col : {0, 1})
           ok(f.engine, "table.setCell",
              obj({{"row", Value(0)}, {"col", Value(col)}, {"text", std::string(600'000, 'c')}}));
       },
       {"txt", "rtf"},
       "a table's cells joined"},
      {"a cross-reference's text grown under a long paragraph",
       [](test::OutsideFixture& f, const test::TempFolder&) {
         set_text(f, "T\n" + std::string(kBound - 30, 'a'));
         caret_at_end(f);
         ok(f.engine, "xref.insert", obj({{"story", Value(f.story)}, {"para", Value(0)}}));
         const std::string& text = f.engine.active_slot()->document->stories.at(f.story)->text;
         caret_at(f, text.find('T') + 1);
         ok(f.engine, "text.insert", obj({{"text", std::string(100, 't')}}));
       },
       {"txt", "rtf", "tagged"},
       "a cross-reference's text"},
  };
}

bool idml_reopens(const std::filesystem::path& path) {
  Engine engine = engine_new();
  engine.commands = command_registry();
  const CommandResult r = run_command(engine, "file.open", obj({{"path", utf8_from_path(path)}}));
  EXPECT_TRUE(r) << fmt_command_error(r.error());
  return r.has_value();
}

bool text_reopens(const std::filesystem::path& path) {
  const auto read = open_text_file(utf8_from_path(path.filename()), test::read_text_file(path));
  EXPECT_TRUE(read) << read.error().text();
  return read.has_value();
}

// The writers of story text, from the commands that export: each export
// command either writes story text that a reader of ours takes back (a row
// here, every format the command names a row of its own) or has no reader
// of ours; a command added without a row fails.
std::vector<Writer> writers() {
  const std::set<std::string_view> no_reader_of_ours = {"file.exportPdf",       "file.exportEpub",
                                                        "file.exportFixedEpub", "file.exportHtml",
                                                        "file.exportFolded",    "book.exportPdf"};
  // Writers another command's row walks (the package's IDML is the IDML
  // export's), or that write no paragraph longer than the story holds it:
  // a snippet is a project file, its marks kept as marks; the XML export
  // writes the story's characters and no mark's text.
  const std::set<std::string_view> walked_elsewhere = {"file.package", "snippet.export", "file.exportXml"};
  // Settings named after exports, which write no file.
  const std::set<std::string_view> no_file = {"object.exportOptions", "style.exportTag"};
  std::vector<Writer> out;
  for (const CommandSpec& spec : command_registry()) {
    const std::string id(spec.id);
    if (id.find("xport") == std::string::npos && id.find("ackage") == std::string::npos) continue;
    if (no_reader_of_ours.count(id) || walked_elsewhere.count(id) || no_file.count(id)) continue;
    if (id == "file.exportIdml") {
      out.push_back({"idml", id, "out.idml", obj({}), idml_reopens});
    } else if (id == "file.exportText") {
      // The formats the command itself names when refusing one it lacks.
      test::OutsideFixture f = test::outside_fixture();
      const CommandResult r = run_command(f.engine, id, obj({{"format", "none"}}));
      EXPECT_FALSE(r);
      const std::string said = r ? std::string() : fmt_command_error(r.error());
      const std::size_t open = said.rfind('('), close = said.rfind(')');
      EXPECT_NE(open, std::string::npos) << said;
      if (open == std::string::npos || close < open) continue;
      for (std::string_view rest = std::string_view(said).substr(open + 1, close - open - 1);
           !rest.empty();) {
        const std::size_t comma = std::min(rest.find(", "), rest.size());
        const std::string format(rest.substr(0, comma));
        out.push_back(
            {format, id, format == "rtf" ? "out.rtf" : "out.txt", obj({{"format", format}}), text_reopens});
        rest.remove_prefix(std::min(rest.size(), comma + 2));
      }
    } else {
      ADD_FAILURE() << id << " exports with no row here: name the reader that takes back what it writes";
    }
  }
  return out;
}

TEST(WrittenParagraphs, EveryWriterOfTextRefusesAParagraphItsReaderWouldRefuse) {
  const std::vector<Writer> all = writers();
  std::set<std::string> names;
  for (const Writer& w : all) names.insert(w.name);
  EXPECT_EQ(names, (std::set<std::string>{"idml", "txt", "rtf", "tagged"}));
  for (const Way& way : ways())
    for (const Writer& writer : all) {
      const std::string what = cat(way.what, ", ", writer.name);
      test::TempFolder folder;
      test::OutsideFixture f = test::outside_fixture();
      way.make(f, folder);
      if (::testing::Test::HasFatalFailure()) return;
      const std::filesystem::path path = folder / writer.file;
      test::write_text_file(path, "as it was");
      Value args = writer.args;
      args.as_object().insert_or_assign("path", utf8_from_path(path));
      args.as_object().insert_or_assign("story", Value(f.story));
      const CommandResult r = run_command(f.engine, writer.command, std::move(args));
      if (way.refused_by.count(writer.name)) {
        ASSERT_FALSE(r) << what;
        const std::string said = fmt_command_error(r.error());
        EXPECT_NE(said.find(cat(" of story ", f.story)), std::string::npos) << what << ": " << said;
        EXPECT_NE(said.find(cat("with ", way.named, " in it")), std::string::npos) << what << ": " << said;
        EXPECT_EQ(test::read_text_file(path), "as it was") << what;
      } else {
        ASSERT_TRUE(r) << what << ": " << fmt_command_error(r.error());
        EXPECT_NE(test::read_text_file(path), "as it was") << what;
        EXPECT_TRUE(writer.reopens(path)) << what;
      }
    }
}

}  // namespace written_paragraphs
}  // namespace pm
