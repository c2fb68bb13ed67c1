#include "epub/markup.h"

#include <gtest/gtest.h>

#include "doc/edit/doc_new.h"
#include "doc/edit/presets.h"

namespace pm {
namespace {

TEST(EpubMarkup, EscapesStoryText) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"x<y & z", "x&lt;y &amp; z"},
      {"\"it's\"", "&quot;it's&quot;"},
      {"soft\u00ADhyphen", "soft&#173;hyphen"},
      {"line\u2028break", "line<br/>break"},
      {"a\uE00Ab\uE101c\uE200", "abc\uE200"},
      // What XML 1.0 forbids goes; tab, line feed and carriage return stay.
      {"t\x01i\x1Ft\uFFFEl\uFFFFe\t\n\r", "title\t\n\r"},
      {"bad \xff byte", "bad \uFFFD byte"},
  };
  for (const auto& [text, escaped] : cases) EXPECT_EQ(escape_html_text(text), escaped) << text;
  EXPECT_EQ(escape_html_attribute("a\u2028b<&\"\x01"), "a b&lt;&amp;&quot;");
}

TEST(EpubMarkup, CssStringsCannotLeaveTheirRule) {
  EXPECT_EQ(css_string("Source Serif 4"), "\"Source Serif 4\"");
  EXPECT_EQ(css_string("x</style><script>alert(1)</script>"),
            "\"x\\3c /style\\3e \\3c script\\3e alert(1)\\3c /script\\3e \"");
  EXPECT_EQ(css_string("a\"b\\c\nd"), "\"a\\22 b\\5c c\\a d\"");
}

TEST(EpubMarkup, ClassNames) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"Heading 1", "heading-1"},
      {"[Basic Paragraph]", "basic-paragraph"},
      {"Body  Text", "body--text"},
      {"L\u00E9gende", "l-gende"},
      {"2 columns", "s-2-columns"},
      {"***", "basic"},
      {"", "basic"},
      {"---", "basic"},
      {"9", "s-9"},
      {"\u00DCn\u00EFcode", "n-code"},
  };
  for (const auto& [name, cls] : cases) EXPECT_EQ(css_class_name(name), cls) << name;
  EXPECT_EQ(ascii_slug("A\u00E9!"), "a--");

  const ClassMap notes = assign_class_names({"Note", "note", "NOTE!"});
  EXPECT_EQ(notes.at("Note"), "note");
  EXPECT_EQ(notes.at("note"), "note-2");
  EXPECT_EQ(notes.at("NOTE!"), "note-3");
  const ClassMap tested = assign_class_names({"A", "a-2", "a"});
  EXPECT_EQ(tested.at("A"), "a");
  EXPECT_EQ(tested.at("a-2"), "a-2");
  EXPECT_EQ(tested.at("a"), "a-3");
}

TEST(EpubMarkup, ExportElementsAndMediaTypes) {
  EXPECT_TRUE(is_allowed_export_element("h1", false));
  EXPECT_TRUE(is_allowed_export_element("figcaption", false));
  EXPECT_FALSE(is_allowed_export_element("H1", false));
  EXPECT_FALSE(is_allowed_export_element("em", false));
  EXPECT_TRUE(is_allowed_export_element("em", true));
  EXPECT_FALSE(is_allowed_export_element("script", true));
  EXPECT_FALSE(is_allowed_export_element("", true));

  EXPECT_EQ(extension_for_media_type("image/jpeg"), "jpg");
  EXPECT_EQ(extension_for_media_type("video/mp4"), "mp4");
  EXPECT_EQ(extension_for_media_type("audio/mp4"), "m4a");
  EXPECT_EQ(extension_for_media_type("image/tiff"), "png");
  EXPECT_EQ(normalize_media_type("IMAGE/JPEG"), "image/jpeg");
  EXPECT_EQ(normalize_media_type("image/jpg"), "image/jpeg");
  EXPECT_EQ(normalize_media_type(" Image/PNG; charset=x"), "image/png");
}

TEST(EpubMarkup, TextVariablesAndPrefixes) {
  Document doc = document_new(new_document_options_default());
  ASSERT_FALSE(doc.textVariables.empty());
  const std::string expanded = expand_text_variables(doc, "[\uE100][\uE1FF]\uE00A");
  EXPECT_NE(expanded, "[][]\uE00A");
  EXPECT_TRUE(expanded.ends_with("][]\uE00A"));
  EXPECT_EQ(plain_text_prefix("\uE00Aab\uE100cd", 3), "ab\uE100");
  EXPECT_EQ(plain_text_prefix("  x", 60), "  x");
}

TEST(EpubMarkup, LanguageTags) {
  for (std::string_view ok : {"en", "fr-CA", "zh-Hant-TW", "de-CH-1901", "sl-rozaj-biske", "x-private",
                              "en-a-bbb-x-c", "zh-yue-HK", "es-419"})
    EXPECT_TRUE(is_language_tag(ok)) << ok;
  for (std::string_view bad :
       {"", "e", "en-", "-en", "en\"><script>", "en US", "toolongtag", "en-a", "en-x", "1en"})
    EXPECT_FALSE(is_language_tag(bad)) << bad;
}

}  // namespace
}  // namespace pm
