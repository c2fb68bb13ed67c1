#include <gtest/gtest.h>

#include "doc/note_options.h"
#include "doc/text_variable.h"
#include "support/json_support.h"

namespace pm {
namespace {

using test::compact;
using test::read_message;
using test::read_ok;

TextVariable variable(std::string name, VarKind kind) {
  TextVariable v;
  v.name = std::move(name);
  v.kind = std::move(kind);
  return v;
}

TEST(TextVariable, WrittenFormAndRoundTrip) {
  const std::vector<std::pair<TextVariable, std::string>> cases = {
      {variable("V", VarCustom{"abc"}), R"({"name":"V","type":"custom","text":"abc"})"},
      {variable("V", VarChapterNumber{}), R"({"name":"V","type":"chapterNumber"})"},
      {variable("V", VarLastPageNumber{true}), R"({"name":"V","type":"lastPageNumber","section":true})"},
      {variable("V", VarFileName{}), R"({"name":"V","type":"fileName","extension":false})"},
      {variable("V", VarCreationDate{"MM/dd/yy"}),
       R"({"name":"V","type":"creationDate","format":"MM/dd/yy"})"},
      {variable("V", VarModificationDate{"d"}), R"({"name":"V","type":"modificationDate","format":"d"})"},
      {variable("V", VarOutputDate{"yy"}), R"({"name":"V","type":"outputDate","format":"yy"})"},
      {variable("V", VarRunningHeader{"Heading 1", RunningHeaderUse::LastOnPage, true}),
       R"({"name":"V","type":"runningHeader","style":"Heading 1","use":"lastOnPage","character":true})"},
  };
  for (const auto& [v, text] : cases) {
    EXPECT_EQ(compact(v), text);
    EXPECT_EQ(read_ok<TextVariable>(text), v) << text;
  }
  TextVariable around = variable("V", VarChapterNumber{});
  around.before = "Chapter ";
  around.after = ".";
  EXPECT_EQ(compact(around), R"({"name":"V","type":"chapterNumber","before":"Chapter ","after":"."})");
  EXPECT_EQ(read_ok<TextVariable>(compact(around)), around);
}

TEST(TextVariable, Reading) {
  EXPECT_EQ(read_ok<TextVariable>(R"({"name": "V", "type": "chapterNumber", "text": "x"})"),
            variable("V", VarChapterNumber{}));
  EXPECT_EQ(read_ok<TextVariable>(R"({"name": "V", "type": 0, "text": "abc"})"),
            variable("V", VarCustom{"abc"}));
  EXPECT_EQ(read_ok<TextVariable>(R"({"name": "V", "type": "custom", "text": "abc", "format": 5})"),
            variable("V", VarCustom{"abc"}));
  EXPECT_EQ(read_ok<TextVariable>(R"({"name": "V", "type": "runningHeader", "style": "H",
                                      "use": {"lastOnPage": null}})"),
            variable("V", VarRunningHeader{"H", RunningHeaderUse::LastOnPage, false}));

  const std::vector<std::pair<std::string, std::string>> cases = {
      {R"({"name": "V", "text": "abc"})", "missing field `type`"},
      {R"({"type": "custom", "text": "abc"})", "missing field `name`"},
      {R"({"type": "bogus"})", "missing field `name`"},
      {R"({"name": "V", "type": "custom"})", "missing field `text`"},
      {R"({"name": "V", "type": "creationDate"})", "missing field `format`"},
      {R"({"name": "V", "type": "runningHeader"})", "missing field `style`"},
      {R"({"name": "V", "type": "fileName", "extension": 1})",
       "invalid type: integer `1`, expected a boolean"},
      {R"({"name": "V", "type": 8})", "invalid value: integer `8`, expected variant index 0 <= i < 8"},
      {R"({"name": "V", "type": true})", "invalid type: boolean `true`, expected variant identifier"},
      {R"({"name": "V", "type": "Custom"})",
       "unknown variant `Custom`, expected one of `custom`, `lastPageNumber`, `chapterNumber`, `fileName`, "
       "`creationDate`, `modificationDate`, `outputDate`, `runningHeader`"},
      {R"({"name": "V", "type": "runningHeader", "style": "H", "use": 1})",
       "invalid type: integer `1`, expected string or map"},
      {R"({"name": "V", "type": "custom", "before": 5})", "invalid type: integer `5`, expected a string"},
      {R"(["V", "custom", "abc"])", "invalid type: sequence, expected struct TextVariable"},
  };
  for (const auto& [text, want] : cases) EXPECT_EQ(read_message<TextVariable>(text), want) << text;
  EXPECT_EQ(read_message<XrefFormat>("[]"), "invalid length 0, expected struct XrefFormat with 2 elements");
  EXPECT_EQ(read_message<XrefFormat>(R"({"name": "N"})"), "missing field `definition`");
  EXPECT_EQ(read_ok<XrefFormat>(R"(["", ""])"), XrefFormat{});
  EXPECT_EQ(compact(XrefFormat{"Page Number", "page <pageNum />"}),
            R"({"name":"Page Number","definition":"page <pageNum />"})");
}

TEST(NoteOptions, DefaultsWrittenFormAndReading) {
  EXPECT_EQ(json::to_text(EndnoteOptions{}), R"({
  "style": "arabic",
  "startAt": 1,
  "prefix": "",
  "suffix": "",
  "heading": "Endnotes",
  "headingStyle": "[Basic Paragraph]",
  "paraStyle": "[Basic Paragraph]",
  "separator": "\t"
})");
  EXPECT_EQ(
      compact(FootnoteOptions{}),
      R"({"style":"arabic","startAt":1,"restart":"never","prefix":"","suffix":"","affixIn":"none",)"
      R"("refPosition":"superscript","refCharStyle":"[None]","paraStyle":"[Basic Paragraph]","separator":"\t",)"
      R"("spaceBefore":0.0,"spaceBetween":0.0,"firstBaseline":"leading","firstBaselineMin":0.0,)"
      R"("spanColumns":false,"rule":{"on":true,"weight":1.0,"color":"[Black]","tint":1.0,"width":72.0,)"
      R"("offset":0.0,"leftIndent":0.0}})");
  EXPECT_EQ(compact(IndexSpec{}),
            // clang-format off
            R"({"story":0,"title":"Index","sectionHeadings":true,"runIn":false,"followingTopic":"  ",)"
            // clang-format on
            R"("betweenPages":", ","pageRange":")"
            "\u2013"
            R"(","betweenEntries":"; ","beforeCrossRef":". "})");

  EXPECT_EQ(read_ok<FootnoteOptions>("{}"), FootnoteOptions{});
  EXPECT_EQ(read_ok<FootnoteOptions>("[]"), FootnoteOptions{});
  FootnoteOptions off;
  off.rule.on = false;
  EXPECT_EQ(read_ok<FootnoteOptions>(R"({"rule": {"on": false}})"), off);
  FootnoteOptions roman;
  roman.style = NumberStyle::LowerRoman;
  roman.startAt = 0;
  EXPECT_EQ(read_ok<FootnoteOptions>(R"(["lowerRoman", 0])"), roman);
  EndnoteOptions from5;
  from5.startAt = 5;
  EXPECT_EQ(read_ok<EndnoteOptions>(R"({"startAt": 5, "extra": [1]})"), from5);
  EXPECT_EQ(read_ok<EndnoteOptions>(R"({"style": "symbols"})").style, NumberStyle::Symbols);
  IndexSpec register5;
  register5.story = 5;
  register5.title = "Register";
  EXPECT_EQ(read_ok<IndexSpec>(R"([5, "Register"])"), register5);
  EXPECT_EQ(read_ok<IndexSpec>(R"({"pageRange": ""})").pageRange, "");

  const std::vector<std::pair<std::string, std::string>> footnote_cases = {
      {R"({"rule": null})", "invalid type: null, expected struct NoteRule"},
      {R"({"spanColumns": {"kind": "span"}})", "invalid type: map, expected a boolean"},
      {R"({"restart": "weekly"})",
       "unknown variant `weekly`, expected one of `never`, `page`, `spread`, `section`"},
      {R"({"startAt": -1})", "invalid value: integer `-1`, expected u32"},
      {R"([null])", "invalid type: null, expected string or map"},
      {"[0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0]", "invalid type: integer `0`, expected string or map"},
  };
  for (const auto& [text, want] : footnote_cases)
    EXPECT_EQ(read_message<FootnoteOptions>(text), want) << text;
  EXPECT_EQ(read_message<EndnoteOptions>(R"({"heading": null})"), "invalid type: null, expected a string");
  EXPECT_EQ(read_message<EndnoteOptions>(R"(["roman"])"),
            "unknown variant `roman`, expected one of `arabic`, `upperRoman`, `lowerRoman`, `upperLetters`, "
            "`lowerLetters`, `arabicLeadingZero`, `symbols`");
  EXPECT_EQ(read_message<EndnoteOptions>(R"(["arabic", 1, "", "", "", "", "", "", 1])"),
            "invalid length 9, expected fewer elements in array");
  EXPECT_EQ(read_message<IndexSpec>("[null]"), "invalid type: null, expected u64");
  EXPECT_EQ(read_message<IndexSpec>("[1.0]"), "invalid type: floating point `1.0`, expected u64");
}

}  // namespace
}  // namespace pm
