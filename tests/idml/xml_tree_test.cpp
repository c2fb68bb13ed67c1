// The IDML element tree: reading, writing, escaping, builders and queries.

#include "idml/xml_tree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/xml/pull_reader.h"

namespace pm {
namespace {

std::string written(const XmlElement& e) {
  std::string out;
  write_xml_dom(e, out, 0);
  return out;
}

// Reads `xml` and writes it back at level 0, or "ERR:" and the message.
std::string round_trip(std::string_view xml) {
  auto tree = parse_xml_dom(xml);
  return tree ? written(*tree) : "ERR:" + tree.error().message;
}

TEST(XmlTree, ReadsAndWritesBack) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"<a/>", "<a/>\n"},
      {"<?xml version=\"1.0\"?>\n<a>x</a>", "<a>x</a>\n"},
      {"<a>\n\t<b/>\n</a>", "<a>\n\n\t\t<b/>\n\n</a>\n"},
      {"<a>1 &lt; 2 &amp;&#65;&nosuch;</a>", "<a>1 &lt; 2 &amp;A</a>\n"},
      {"<a><![CDATA[x<y]]>z</a>", "<a>x&lt;yz</a>\n"},
      {"<a v=\"a&nosuch;b\" w=\"&#x41;\"/>", "<a v=\"a&amp;nosuch;b\" w=\"A\"/>\n"},
      {"<a v=\"&#9;&#10;\">\t</a>", "<a v=\"&#x9;&#xa;\">\t</a>\n"},
      {"<a><?pi   some data  ?></a>", "<a><?pi some data?></a>\n"},
      {"<a><?pi?></a>", "<a><?pi?></a>\n"},
      {"<a/><b/>", "<a/>\n"},
      {"<?aid style=\"50\"?><x:r xmlns:x=\"u\"><x:c q='\"'/></x:r>",
       "<x:r xmlns:x=\"u\">\n\t<x:c q=\"&quot;\"/>\n</x:r>\n"},
      {"<a>\xEF\xBF\xBF\x01k</a>", "<a>\xEF\xBF\xBD\xEF\xBF\xBDk</a>\n"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(round_trip(in), out) << in;

  auto a = parse_xml_dom("<a>1 &lt; 2 &amp;&#65;&nosuch;</a>");
  ASSERT_TRUE(a.has_value());
  ASSERT_EQ(a->children.size(), 1u);
  EXPECT_EQ(std::get<XmlText>(a->children[0].value).text, "1 < 2 &A");
  auto b = parse_xml_dom("<a>\n\t<b/>\n</a>");
  ASSERT_EQ(b->children.size(), 3u);
  EXPECT_EQ(std::get<XmlText>(b->children[0].value).text, "\n\t");
}

TEST(XmlTree, FaultMessages) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"<a>",
       "XML error at 3: ill-formed document: start tag not closed: `</a>` not found before end of input"},
      {"", "empty document"},
      {"<!-- only -->", "empty document"},
      {"<?xml version=\"1.0\"?>", "empty document"},
      {"</a>", "XML error at 0: ill-formed document: close tag `</a>` does not match any open tag"},
      {"<a>x\xFFy</a>", "cannot decode input using UTF-8: invalid utf-8 sequence of 1 bytes from index 1"},
      {"<a>&#0;</a>", "invalid character reference: 0x0 character is not permitted in XML"},
      {"<a x=\"1\" x=\"2\"/>", "error while parsing attribute: position 7: duplicated attribute `x`"},
      {"<a x=1/>",
       "error while parsing attribute: position 3: attribute value must be enclosed in `\"` or `'`"},
      {"<a>&amp</a>",
       "XML error at 3: ill-formed document: entity or character reference not closed: `;` not found before "
       "end of input"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(round_trip(in), "ERR:" + out) << in;
  // Invalid UTF-8 outside character data is replaced, not refused.
  EXPECT_EQ(round_trip("<a\xFF v=\"\xFF\"><![CDATA[\xFF]]></a\xFF>"),
            "<a\xEF\xBF\xBD v=\"\xEF\xBF\xBD\">\xEF\xBF\xBD</a\xEF\xBF\xBD>\n");
}

TEST(XmlTree, WriterForms) {
  XmlElement cdata("a");
  cdata.children.emplace_back(XmlCData{"a]]>b"});
  EXPECT_EQ(written(cdata), "<a><![CDATA[a]]]]><![CDATA[>b]]></a>\n");
  EXPECT_EQ(written(xml_push_text_str(XmlElement("a"), "")), "<a></a>\n");

  XmlElement root("Document");
  XmlElement mid("Story");
  mid.children.emplace_back(xml_push_text_str(XmlElement("Content"), "Hello"));
  root.children.emplace_back(std::move(mid));
  EXPECT_EQ(written(root), "<Document>\n\t<Story>\n\t\t<Content>Hello</Content>\n\t</Story>\n</Document>\n");
  EXPECT_EQ(write_xml_document(XmlElement("r"), ""),
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n\n<r/>\n");
  EXPECT_EQ(kXmlDeclarationLine.size(), 56u);

  // What XML has no form for becomes U+FFFD, and is counted.
  std::string esc;
  std::size_t replaced = 0;
  escape_xml(esc, "<\"'&>\t\n\r\x02", true, &replaced);
  EXPECT_EQ(esc, "&lt;&quot;'&amp;&gt;&#x9;&#xa;&#xd;\xEF\xBF\xBD");
  esc.clear();
  escape_xml(esc, "<\"'&>\t\n\r\x02\xEF\xBF\xBE\xEF\xBF\xBF\xEF\xBF\xBD\xFF", false, &replaced);
  EXPECT_EQ(esc, "&lt;\"'&amp;&gt;\t\n\r\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
  EXPECT_EQ(replaced, 5u);
}

TEST(XmlTree, BuildersReplaceInPlace) {
  XmlElement e("e");
  xml_set_attr(e, "x", "1");
  xml_set_attr_string(e, "y", "2");
  xml_set_attr_i32(e, "x", -5);
  xml_set_attr_display(e, "z", std::string("t"));
  xml_set_attr_u32(e, "w", 0);
  e = xml_with_attr_u64(xml_with_attr_i16(std::move(e), "s", -32768), "u", 18446744073709551615ull);
  const XmlAttributes want{{"x", "-5"}, {"y", "2"},      {"z", "t"},
                           {"w", "0"},  {"s", "-32768"}, {"u", "18446744073709551615"}};
  EXPECT_EQ(e.attributes, want);
}

TEST(XmlTree, Queries) {
  auto e = parse_xml_dom(
      "<e A=\" 12.5 \" B=\"12.5pt\" C=\"true \" D=\"TRUE\" N=\"nan\" I=\"-inf\" P=\"+3\" M=\"-.5e1\">"
      "<Properties><Leading type=\"unit\">14</Leading><x:Label>a<b>b</b><![CDATA[c]]></x:Label></Properties>"
      "<Properties><Late>1</Late></Properties></e>");
  ASSERT_TRUE(e.has_value());
  EXPECT_EQ(xml_attr_f64(*e, "A"), 12.5);
  EXPECT_EQ(xml_attr_f64(*e, "B"), std::nullopt);
  EXPECT_EQ(xml_attr_f64(*e, "Leading"), 14);
  EXPECT_EQ(xml_attr_f64(*e, "N"), std::nullopt);
  EXPECT_EQ(xml_attr_f64(*e, "I"), std::nullopt);
  EXPECT_EQ(xml_attr_f64(*e, "P"), 3);
  EXPECT_EQ(xml_attr_f64(*e, "M"), -5);
  EXPECT_EQ(xml_attr_f64(*e, "Late"), std::nullopt);  // only the first "Properties" is searched
  EXPECT_EQ(xml_attr_bool(*e, "C"), true);
  EXPECT_EQ(xml_attr_bool(*e, "D"), std::nullopt);
  EXPECT_EQ(xml_attr_owned(*e, "Label"), "abc");
  EXPECT_EQ(find_xml_attribute(*e, "A"), " 12.5 ");
  EXPECT_EQ(find_xml_attribute(*e, "Leading"), std::nullopt);
  EXPECT_EQ(xml_local_name("idPkg:MasterSpread"), "MasterSpread");
  EXPECT_EQ(xml_local_name("a:b:"), "");
  EXPECT_EQ(xml_text_content(*e), "14abc1");
  for (std::string_view bad : {"", " ", "1e", "0x10", "1 2", "--1", "+-1", "+", "infinity", "1e999"})
    EXPECT_EQ(parse_idml_f64(bad), std::nullopt) << bad;
}

// Outside bytes that must neither expand, fetch, recurse nor take long.
TEST(XmlTree, HostileInputs) {
  std::string bomb = "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY a \"aaaaaaaaaa\">";
  for (char c = 'b'; c <= 'j'; ++c) {
    bomb += std::string("<!ENTITY ") + c + " \"";
    for (int i = 0; i < 10; ++i) bomb += std::string("&") + static_cast<char>(c - 1) + ";";
    bomb += "\">";
  }
  bomb += "]><r>&j;</r>";
  EXPECT_EQ(round_trip(bomb), "<r/>\n");
  EXPECT_EQ(round_trip("<!DOCTYPE r [<!ENTITY s SYSTEM \"file:///etc/passwd\">]><r>&s;</r>"), "<r/>\n");

  std::string deep;
  for (int i = 0; i < 10000; ++i) deep += "<a>";
  for (int i = 0; i < 10000; ++i) deep += "</a>";
  EXPECT_EQ(round_trip(deep), "ERR:XML error at 768: elements nest deeper than 256 levels");
  std::string limit;
  for (int i = 0; i < 256; ++i) limit += "<a>";
  for (int i = 0; i < 256; ++i) limit += "</a>";
  ASSERT_TRUE(parse_xml_dom(limit).has_value());
  EXPECT_EQ(round_trip("<r>" + limit + "</r>"), "ERR:XML error at 768: elements nest deeper than 256 levels");

  // A built tree far deeper than the reader allows is written and freed
  // without recursion.
  const auto chain_of = [](int levels) {
    XmlElement chain = xml_push_text_str(XmlElement("a"), "x");
    for (int i = 1; i < levels; ++i) {
      XmlElement up("a");
      up.children.emplace_back(std::move(chain));
      chain = std::move(up);
    }
    return chain;
  };
  EXPECT_EQ(xml_text_content(chain_of(100000)), "x");
  std::string out;
  write_xml_dom(chain_of(3000), out, 0);
  EXPECT_EQ(out.size(), 2999u * 2999u + 27000u);  // the tabs of 3000 levels and the tags

  std::string many = "<e";
  for (int i = 0; i < 1000000; ++i) many += " a" + std::to_string(i) + "=\"\"";
  auto wide = parse_xml_dom(many + "/>");
  ASSERT_TRUE(wide.has_value());
  EXPECT_EQ(wide->attributes.size(), 1000000u);
  EXPECT_EQ(round_trip("<e a=\"\" b=\"\" a=\"\"/>"),
            "ERR:error while parsing attribute: position 11: duplicated attribute `a`");
}

// The writer vouches for a text only where it reads back: values and text
// are mended as they are written, and a name, a repeated attribute, the
// nesting or an instruction it cannot vouch for says the text needs reading.
TEST(XmlTree, TheWriterVouchesOnlyForWhatReadsBack) {
  const std::string awkward =
      "\"<&>\t\n\r\x01\xC3 \xED\xA0\x80 \xEF\xBF\xBE \xC0\xAF \xF4\x90\x80\x80 \x7F\xC2\x85\xEF\xB7\x90 ]]> "
      "?>";
  const auto tag = [](std::string name, XmlAttributes attrs = {}) {
    XmlElement e(std::move(name));
    e.attributes = std::move(attrs);
    return e;
  };
  const auto holding = [](XmlNode node) {
    XmlElement e("Root");
    e.children.push_back(std::move(node));
    return e;
  };
  const auto nested = [](std::size_t levels) {
    XmlElement chain("a");
    for (std::size_t i = 1; i < levels; ++i) {
      XmlElement up("a");
      up.children.emplace_back(std::move(chain));
      chain = std::move(up);
    }
    return chain;
  };
  XmlAttributes many;
  for (int i = 0; i < 40; ++i) many.emplace_back("a" + std::to_string(i), "");
  XmlAttributes many_twice = many;
  many_twice.emplace_back("a7", "");
  const struct {
    const char* what;
    XmlElement tree;
    bool vouched;
    bool reads_back;
  } cases[] = {
      {"plain names, awkward values and text",
       xml_push_text_str(tag("idPkg:Story", {{"Self", awkward}, {"a.b-c_1", awkward}}), awkward), true, true},
      {"CDATA", holding(XmlCData{awkward}), true, true},
      {"an instruction", holding(XmlProcessingInstruction{"aid", "style=\"50\" ?"}), true, true},
      {"forty attributes", tag("e", many), true, true},
      {"256 levels", nested(256), true, true},
      {"no element name", tag(""), false, false},
      {"a space in an element name", tag("a b"), false, false},
      {"a quote in an element name", tag("a\""), false, false},
      {"a bracket in an element name", tag("a>"), false, false},
      {"no attribute name", tag("e", {{"", "v"}}), false, false},
      {"a space in an attribute name", tag("e", {{"x y", "v"}}), false, false},
      {"markup in an attribute name", tag("e", {{"a=\"1\" b", "v"}}), false, true},
      {"an attribute twice", tag("e", {{"a", "1"}, {"b", ""}, {"a", "2"}}), false, false},
      {"one of forty-one attributes twice", tag("e", many_twice), false, false},
      {"257 levels", nested(257), false, false},
      {"an instruction closed early", holding(XmlProcessingInstruction{"aid", "a ?> b"}), false, true},
      {"an instruction named xml", holding(XmlProcessingInstruction{"xml", "x=\"1\""}), false, false},
      {"an instruction without a target", holding(XmlProcessingInstruction{"", "x"}), false, true},
      {"a name starting with a digit", tag("1a"), false, true},
      {"a name past ASCII", tag("\xC3\xA9"), false, true},
  };
  for (const auto& c : cases) {
    std::string out(kXmlDeclarationLine);
    EXPECT_EQ(write_xml_dom(c.tree, out, 0), c.vouched) << c.what;
    const bool reads = xml::decode_utf8(out).has_value() && parse_xml_dom(out).has_value();
    EXPECT_EQ(reads, c.reads_back) << c.what << ": " << out.substr(0, 200);
  }
}

}  // namespace
}  // namespace pm
