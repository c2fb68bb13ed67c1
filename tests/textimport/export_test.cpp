// Plain-text and RTF export of a story.

#include <gtest/gtest.h>

#include "base/strings.h"
#include "doc/edit/story_ops_tables.h"
#include "doc/edit/table_ops.h"
#include "doc/story_marks.h"
#include "doc/styles.h"
#include "doc/text/story_edit.h"
#include "doc/text/story_insert.h"
#include "doc/text/story_ops.h"
#include "support/story_kind_samples.h"
#include "textimport/export/text_export.h"
#include "textimport/rtf/rtf_import.h"
#include "textimport/tagged/tagged_text.h"
#include "textimport_fixtures.h"

namespace pm {
namespace {

Story with_table(std::string_view before) {
  Story s = test::story_of(before);
  story_insert_table(
      s, s.text.size(),
      table_from_cells(1, {{"A", "B"}, {"C", "x\ny"}}, 100, para_format_default(), char_format_default()));
  return s;
}

TEST(PlainExport, Text) {
  Document doc;
  doc.textVariables = {TextVariable{"V", VarCustom{"v1"}, "", ""}};
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"a\nb", "a\r\nb"},
      {"a\u2028b", "a\nb"},
      {marker_text(kMarkPageNumber) + marker_text(kMarkNextPageNumber) +
           marker_text(kMarkPreviousPageNumber) + marker_text(kMarkAnchor) + marker_text(0xE0FF) +
           marker_text(0xE100),
       "###v1"},
  };
  for (const auto& [text, want] : cases) {
    Story s = test::story_of(text);
    story_sync_marks(s);
    EXPECT_EQ(*export_plain_text(doc, s), want);
  }
  EXPECT_EQ(*export_plain_text(doc, with_table("t")), "t\r\nA\tB\r\nC\tx y\r\n");
  Story orphan = test::story_of(marker_text(kMarkTable));
  EXPECT_EQ(*export_plain_text(doc, orphan), "");
}

TEST(PlainExport, DeletedRunsByTheirOwnMark) {
  Story s = test::story_of("keep");
  CharFormat gone = char_format_default();
  gone.over.change = ChangeMark::Deleted;
  story_insert_formatted_text(s, 2, "XX", gone);
  CharFormat hidden = char_format_default();
  hidden.over.conditions = std::vector<std::string>{"Hidden"};
  story_insert_formatted_text(s, s.text.size(), "!", hidden);
  EXPECT_EQ(*export_plain_text(Document{}, s), "keep!");
  EXPECT_EQ(deleted_run_ranges(s.chars), (std::vector<std::pair<std::size_t, std::size_t>>{{2, 4}}));
}

Document doc_with_styles() {
  Document doc;
  doc.styles = share(Styles{});
  return doc;
}

TEST(RtfExport, Document) {
  const Document doc = doc_with_styles();
  EXPECT_EQ(*export_rtf(doc, story_new(0)),
            "{\\rtf1\\ansi\\ansicpg1252\\uc1\\deff0\n{\\fonttbl{\\f0\\fnil Source Serif 4;}}\n"
            "\\pard\\ql\\li0\\ri0\\fi0\\sb0\\sa0\\plain\\f0\\fs24 \\par\n}");
  EXPECT_EQ(*export_rtf(doc, test::story_of("Hi")),
            "{\\rtf1\\ansi\\ansicpg1252\\uc1\\deff0\n{\\fonttbl{\\f0\\fnil Source Serif 4;}}\n"
            "\\pard\\ql\\li0\\ri0\\fi0\\sb0\\sa0{\\plain\\f0\\fs24 Hi}\\par\n}");

  Story s = test::story_of("");
  s.paras.mut()[0].para.leftIndent = 18;
  s.paras.mut()[0].para.firstLineIndent = -9;
  s.paras.mut()[0].para.align = Align::FullyJustified;
  CharFormat f = char_format_default();
  f.over.fontStyle = "Bold Italic";
  f.over.size = 10.5;
  f.over.underline = true;
  f.over.position = Position::Superscript;
  f.over.fontFamily = "X";
  story_insert_formatted_text(
      s, 0, "a{b}\\c\té\uFFFD\U0001F600\u2028" + marker_text(kMarkPageNumber) + marker_text(kMarkFootnote),
      f);
  story_sync_marks(s);
  f.over = {};
  f.over.fontFamily = "Y}";
  f.over.fontStyle = "Heavy Oblique";
  f.over.size = 10.25;
  story_insert_formatted_text(s, s.text.size(), "\nz", f);
  const std::string out = *export_rtf(doc, s);
  EXPECT_NE(out.find("{\\fonttbl{\\f0\\fnil X;}{\\f1\\fnil Y\\};}}"), std::string::npos) << out;
  EXPECT_NE(out.find("\\pard\\qj\\li360\\ri0\\fi-180\\sb0\\sa0{\\plain\\f0\\fs21\\b\\i\\ul\\super "
                     "a\\{b\\}\\\\c\\tab \\u233?\\u-3?\\u-10179?\\u-8704?\\line #}\\par"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("{\\plain\\f1\\fs21\\b\\i z}"), std::string::npos) << out;
}

TEST(RtfExport, FacesTablesAndLeftOutRuns) {
  Document doc = doc_with_styles();
  doc.conditions.push_back(Condition{"Hidden", {}, false});
  for (const auto& [face, bold] : std::initializer_list<std::pair<const char*, bool>>{
           {"SemiBold", true}, {"ExtraBold", true}, {"Black", true}, {"Medium", false}, {"Book", false}}) {
    Story s = test::story_of("");
    CharFormat f = char_format_default();
    f.over.fontStyle = face;
    story_insert_formatted_text(s, 0, "x", f);
    EXPECT_EQ(export_rtf(doc, s)->find("\\fs24\\b x") != std::string::npos, bold) << face;
  }
  EXPECT_NE(export_rtf(doc, with_table(""))->find("A\\tab B\\line C\\tab x y"), std::string::npos);

  Story s = test::story_of("");
  CharFormat hidden = char_format_default();
  hidden.over.conditions = std::vector<std::string>{"Hidden"};
  story_insert_formatted_text(s, 0, "h", hidden);
  hidden.over.conditions = std::vector<std::string>{"Hidden", "Undefined"};
  story_insert_formatted_text(s, 1, "v", hidden);
  CharFormat deleted = char_format_default();
  deleted.over.change = ChangeMark::Deleted;
  story_insert_formatted_text(s, 2, "d", deleted);
  const std::string out = *export_rtf(doc, s);
  EXPECT_EQ(out.find(" h}"), std::string::npos);
  EXPECT_NE(out.find(" v}"), std::string::npos);
  EXPECT_EQ(out.find(" d}"), std::string::npos);
}

// Neither format carries notes: the notes left out, markers and text, are
// named, once for each export, as the tagged export names them.
TEST(TextExport, NotesLeftOutAreNamed) {
  const Document doc = doc_with_styles();
  Story s = test::story_of("ab");
  story_insert_footnote(s, 1, "first note", para_format_default());
  story_insert_footnote(s, 0, "second", para_format_default());
  story_insert_endnote(s, s.text.size(), "at the end", para_format_default());
  const std::vector<std::string> named{"The markers and text of 3 footnote(s) and endnote(s) were left out."};
  std::vector<std::string> plain;
  EXPECT_EQ(*export_plain_text(doc, s, &plain), "ab");
  EXPECT_EQ(plain, named);
  std::vector<std::string> rtf;
  const std::string out = *export_rtf(doc, s, &rtf);
  EXPECT_EQ(out.find("note"), std::string::npos) << out;
  EXPECT_EQ(rtf, named);
  std::vector<std::string> none;
  (void)*export_plain_text(doc, test::story_of("ab"), &none);
  (void)*export_rtf(doc, test::story_of("ab"), &none);
  EXPECT_TRUE(none.empty()) << ::testing::PrintToString(none);
}

// Each text export writes or names every kind of thing story text carries,
// the program's own list, by its row: a named kind gives its warning with
// its count, a written one none; no marker is written as it is, and a
// variable's text stands in for its marker.
TEST(TextExport, WritesOrNamesEveryStoryKind) {
  using Writer = std::string (*)(const Document&, const Story&, std::vector<std::string>*);
  const struct {
    const char* format;
    const std::array<StoryKindRow, kStoryKindCount>& rows;
    Writer write;
  } formats[] = {
      {"plain", kPlainTextStoryKinds,
       [](const Document& d, const Story& s, std::vector<std::string>* w) {
         return *export_plain_text(d, s, w);
       }},
      {"rtf", kRtfStoryKinds,
       [](const Document& d, const Story& s, std::vector<std::string>* w) { return *export_rtf(d, s, w); }},
      {"tagged", kTaggedTextStoryKinds,
       [](const Document& d, const Story& s, std::vector<std::string>* w) {
         return *export_tagged_text(d, s, w);
       }},
  };
  for (const auto& f : formats)
    for (std::size_t k = 0; k < kStoryKindCount; ++k) {
      const StoryKind kind = static_cast<StoryKind>(k);
      const StoryKindRow& row = f.rows[k];
      const std::string what = cat(f.format, ": ", kStoryKindNames[k]);
      const test::StoryKindSample sample = test::story_kind_sample(kind);
      std::vector<std::string> warnings;
      const std::string out = f.write(sample.doc, sample.text(), &warnings);
      if (row.out == KindOut::Named) {
        const std::size_t at = row.what.find("{}");
        ASSERT_NE(at, std::string_view::npos) << what;
        const std::string named = cat(row.what.substr(0, at), 1, row.what.substr(at + 2));
        EXPECT_NE(std::find(warnings.begin(), warnings.end(), named), warnings.end())
            << what << ": " << ::testing::PrintToString(warnings);
      } else {
        EXPECT_EQ(warnings, std::vector<std::string>{}) << what;
      }
      EXPECT_FALSE(has_variable_marker(out)) << what;
      for (const char32_t c : {kMarkAnchor, kMarkXref, kMarkIndex, kMarkObject, kMarkEditorial})
        EXPECT_EQ(out.find(marker_text(c)), std::string::npos) << what;
      EXPECT_EQ(out.find("<0xE1"), std::string::npos) << what;
      for (const char* code :
           {"<0xE009>", "<0xE00A>", "<0xE00B>", "<0xE00C>", "<0xE00D>", "<0xE00E>", "<0xE00F>", "<0xE010>"})
        EXPECT_EQ(out.find(code), std::string::npos) << what;
      EXPECT_EQ(out.find("\\u-79"), std::string::npos) << what;  // U+E1xx in RTF
      if (kind == StoryKind::Variable) {
        EXPECT_NE(out.find(test::kSampleVariableText), std::string::npos) << what;
      }
    }
}

// What tagged text and RTF write, the program's own reader takes back:
// each kind a table calls written comes back as that kind, as many as were
// written; a named one is in the export's warnings. Plain text has no
// reader: its rows are walked above.
TEST(TextExport, ItsReaderTakesBackEveryKindItWrites) {
  using Writer = std::string (*)(const Document&, const Story&, std::vector<std::string>*);
  using Reader = Result<ImportedText, TextImportError> (*)(std::string_view);
  const struct {
    const char* format;
    const std::array<StoryKindRow, kStoryKindCount>& rows;
    Writer write;
    Reader read;
  } formats[] = {
      {"rtf", kRtfStoryKinds,
       [](const Document& d, const Story& s, std::vector<std::string>* w) { return *export_rtf(d, s, w); },
       import_rtf},
      {"tagged", kTaggedTextStoryKinds,
       [](const Document& d, const Story& s, std::vector<std::string>* w) {
         return *export_tagged_text(d, s, w);
       },
       import_tagged_text},
  };
  for (const auto& f : formats)
    for (std::size_t k = 0; k < kStoryKindCount; ++k) {
      const StoryKind kind = static_cast<StoryKind>(k);
      const StoryKindRow& row = f.rows[k];
      const std::string what = cat(f.format, ": ", kStoryKindNames[k]);
      const test::StoryKindSample sample = test::story_kind_sample(kind);
      StoryKindCounts written{};
      test::add_story_kinds(sample.doc, sample.text(), written);
      if (row.out == KindOut::NotMet) {
        EXPECT_EQ(written[k], 0u) << what;
        continue;
      }
      ASSERT_GT(written[k], 0u) << what;
      std::vector<std::string> warnings;
      const std::string out = f.write(sample.doc, sample.text(), &warnings);
      auto back = f.read(out);
      ASSERT_TRUE(back) << what;
      if (row.out == KindOut::Written) {
        StoryKindCounts read{};
        test::add_story_kinds(sample.doc, back->story, read);
        EXPECT_EQ(read[k], written[k]) << what << ": " << ::testing::PrintToString(back->story.text);
        EXPECT_EQ(back->notices, std::vector<std::string>{}) << what;
      } else {
        const std::size_t at = row.what.find("{}");
        const std::string named = cat(row.what.substr(0, at), 1, row.what.substr(at + 2));
        EXPECT_NE(std::find(warnings.begin(), warnings.end(), named), warnings.end())
            << what << ": " << ::testing::PrintToString(warnings);
      }
    }
}

// A cell's text goes through the same writer as the story's: its variable
// shows its text, its note is counted.
TEST(TextExport, CellsWriteTheirMarksLikeTheStory) {
  Document doc = doc_with_styles();
  doc.textVariables = {TextVariable{"V", VarCustom{"v1"}, "", ""}};
  Table t = table_from_cells(1, {{"A", "B"}}, 100, para_format_default(), char_format_default());
  story_insert_formatted_text(t.cells.mut()[1].text, 1, marker_text(kMarkFirstVariable),
                              char_format_default());
  story_insert_footnote(t.cells.mut()[0].text, 1, "note", para_format_default());
  Story s = test::story_of("t");
  story_insert_table(s, s.text.size(), std::move(t));
  std::vector<std::string> warnings;
  EXPECT_EQ(*export_plain_text(doc, s, &warnings), "t\r\nA\tBv1\r\n");
  const std::vector<std::string> named{"1 table(s) were written as rows of tab-separated cells.",
                                       "The markers and text of 1 footnote(s) and endnote(s) were left out.",
                                       "1 text variable(s) were written as their text."};
  EXPECT_EQ(warnings, named);
  warnings.clear();
  EXPECT_NE(export_rtf(doc, s, &warnings)->find("A\\tab Bv1"), std::string::npos);
  EXPECT_EQ(warnings, named);
}

}  // namespace
}  // namespace pm
