// Export tagging of paragraph and character styles.

#include <gtest/gtest.h>

#include "doc/edit/style_ops.h"
#include "engine/cmd/style/color_rows.h"
#include "engine/cmd/style/export_tag_commands.h"
#include "engine_fixtures.h"
#include "text_fixtures.h"

namespace pm {
namespace {

using test::run;

std::span<const CommandSpec> export_tag_rows() {
  static const std::vector<CommandSpec> r = color_style_rows();
  return r;
}

const std::map<std::string, ExportTag>& tags_of(const Engine& e) {
  return e.active_slot()->document->styles->exportTags;
}

Document styled_document() {
  Document doc = test::sample_document();
  ParagraphStyle heading;
  heading.name = "Heading";
  styles_mut(doc).paragraph.push_back(heading);
  CharacterStyle em;
  em.name = "Em";
  styles_mut(doc).character.push_back(em);
  return doc;
}

TEST(ExportTag, SetKeepClearAndRemove) {
  Engine e = test::engine_with(export_tag_rows(), styled_document());
  EXPECT_EQ(run(e, "style.exportTag", R"({"style": "Heading", "tag": "h1"})"), R"({"class":"","tag":"h1"})");
  EXPECT_EQ(tags_of(e).at("p:Heading"), (ExportTag{"h1", ""}));
  EXPECT_EQ(run(e, "style.exportTag", R"({"style": "Heading", "class": "Lead ", "tag": 5})"),
            R"({"class":"Lead ","tag":"h1"})");
  EXPECT_EQ(run(e, "style.exportTag", R"({"style": "Em", "character": true, "tag": "my-Elem"})"),
            R"({"class":"","tag":"my-Elem"})");
  EXPECT_EQ(tags_of(e).at("c:Em"), (ExportTag{"my-Elem", ""}));
  EXPECT_EQ(run(e, "style.exportTag", R"({"style": "Em", "character": true, "tag": ""})"),
            R"({"class":"","tag":""})");
  EXPECT_EQ(tags_of(e).count("c:Em"), 0u);
  // Nothing asked on a style without an entry: no entry, but still an edit.
  const std::uint64_t rev = e.active_slot()->revision;
  EXPECT_EQ(run(e, "style.exportTag", R"({"style": "[Basic Paragraph]"})"), R"({"class":"","tag":""})");
  EXPECT_EQ(tags_of(e).size(), 1u);
  EXPECT_EQ(e.active_slot()->revision, rev + 1);
}

TEST(ExportTag, Refusals) {
  Engine e = test::engine_with(export_tag_rows(), styled_document());
  const std::uint64_t rev = e.active_slot()->revision;
  struct Case {
    const char* args;
    const char* msg;
  };
  const Case cases[] = {
      {R"({"tag": "p"})", "`style` required"},
      {R"({"style": 3})", "`style` required"},
      {R"({"style": null})", "`style` required"},
      {R"({"style": "Heading", "character": true, "tag": "b"})", "no style `Heading`"},
      {R"({"style": "Em", "character": "true", "tag": "b"})", "no style `Em`"},
      {R"({"style": "heading", "tag": "b"})", "no style `heading`"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(run(e, "style.exportTag", c.args),
              std::string("invalid parameters for `style.exportTag`: ") + c.msg);
  EXPECT_EQ(e.active_slot()->revision, rev);
  EXPECT_TRUE(tags_of(e).empty());
}

}  // namespace
}  // namespace pm
