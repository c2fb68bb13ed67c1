// The XML pull reader: its events, its fault texts, and hostile inputs that
// must neither expand, fetch nor crash.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/xml/pull_reader.h"

namespace pm::xml {
namespace {

// Every event as "kind:name|text" until the end, or "ERR:" and the fault.
std::vector<std::string> xml_events_of(std::string_view input) {
  std::vector<std::string> out;
  PullReader reader(input);
  for (int guard = 0; guard < 1000000; ++guard) {
    auto e = reader.next();
    if (!e) {
      out.push_back("ERR:" + e.error().text());
      return out;
    }
    static const char* names[] = {"start", "end", "empty",   "text", "cdata", "comment",
                                  "decl",  "pi",  "doctype", "ref",  "eof"};
    std::string line = names[static_cast<int>(e->kind)];
    if (e->kind == EventKind::Eof) {
      out.push_back(line);
      return out;
    }
    line += ":" + std::string(e->name) + "|" + std::string(e->text);
    out.push_back(line);
  }
  return out;
}

std::string xml_fault_of(std::string_view input) {
  const auto events = xml_events_of(input);
  return events.back().rfind("ERR:", 0) == 0 ? events.back().substr(4) : std::string("no error");
}

TEST(XmlReader, ReportsEveryKindOfEventInOrder) {
  const auto events = xml_events_of(
      "\xEF\xBB\xBF<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY x \"y>\">]><r a=\"1\"><!--c--><?pi  data?>"
      "t&amp;&#65;<![CDATA[<x>]]><e/></r >");
  const std::vector<std::string> want{"decl:|",       "doctype:| r [<!ENTITY x \"y>\">]",
                                      "start:r|",     "comment:|c",
                                      "pi:pi|  data", "text:|t",
                                      "ref:amp|",     "ref:#65|",
                                      "cdata:|<x>",   "empty:e|",
                                      "end:r|",       "eof"};
  EXPECT_EQ(events, want);
}

TEST(XmlReader, FaultTextsAreWordForWord) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"<r><a></b></r>", "ill-formed document: expected `</a>`, but `</b>` was found"},
      {"</b>", "ill-formed document: close tag `</b>` does not match any open tag"},
      {"<r><a>", "ill-formed document: start tag not closed: `</a>` not found before end of input"},
      {"<r>&amp</r>",
       "ill-formed document: entity or character reference not closed: `;` not found before end of input"},
      {"<r", "syntax error: tag not closed: `>` not found before end of input"},
      {"<r a='>", "syntax error: tag not closed: `>` not found before end of input"},
      {"<!-- x", "syntax error: comment not closed: `-->` not found before end of input"},
      {"<r><![CDATA[x", "syntax error: CDATA not closed: `]]>` not found before end of input"},
      {"<!DOCTYPE r [", "syntax error: DOCTYPE not closed: `>` not found before end of input"},
      {"<?pi",
       "syntax error: processing instruction or xml declaration not closed: `?>` not found before end of "
       "input"},
      {"<!x>", "syntax error: unknown or missed symbol in markup"},
      {"<?xml encoding=\"UTF-8\"?><r/>",
       "ill-formed document: an XML declaration must start with `version` attribute, but in starts with "
       "`encoding`"},
      {"<?xml ?><r/>", "ill-formed document: an XML declaration does not contain `version` attribute"},
      {"<!DOCTYPE>",
       "ill-formed document: `<!DOCTYPE>` declaration does not contain a name of a document type"},
  };
  for (const auto& [input, fault] : cases) EXPECT_EQ(xml_fault_of(input), fault) << input;
}

TEST(XmlReader, CharacterReferencesAndEscapes) {
  EXPECT_EQ(*char_ref_value("65"), U'A');
  EXPECT_EQ(*char_ref_value("x1F600"), U'\U0001F600');
  const std::vector<std::pair<std::string, std::string>> faults{
      {"-5", "invalid character reference: unexpected number sign"},
      {"x110000", "invalid character reference: `1114112` is not a valid codepoint"},
      {"xD800", "invalid character reference: `55296` is not a valid codepoint"},
      {"0", "invalid character reference: 0x0 character is not permitted in XML"},
      {"xFFFE", "invalid character reference: 0xfffe character is not permitted in XML"},
      {"12a", "invalid character reference: `12a` is not a valid codepoint"},
      {"99999999999999999999999",
       "invalid character reference: `99999999999999999999999` is not a valid codepoint"},
  };
  for (const auto& [body, fault] : faults) EXPECT_EQ(char_ref_value(body).error().text(), fault) << body;
  EXPECT_EQ(*unescape_value("a&lt;&#x42;&quot;"), "a<B\"");
  EXPECT_FALSE(unescape_value("a&nosuch;b").has_value());
  EXPECT_EQ(decode_utf8("ab\xC3").error().text(),
            "cannot decode input using UTF-8: incomplete utf-8 byte sequence from index 2");
  EXPECT_EQ(decode_utf8("a\xFF").error().text(),
            "cannot decode input using UTF-8: invalid utf-8 sequence of 1 bytes from index 1");
}

TEST(XmlReader, AttributesAreReadAndFaultsSkippable) {
  AttributeReader attrs(" a=\"1\" b = 'x y' c=bare d=\"2\" a=\"3\"");
  std::vector<std::string> got;
  while (auto a = attrs.next())
    got.push_back(a->has_value() ? std::string((*a)->name) + "=" + std::string((*a)->raw_value)
                                 : std::string("!") + a->error().text().substr(0, 31));
  const std::vector<std::string> want{"a=1", "b=x y", "!error while parsing attribute: ", "d=2",
                                      "!error while parsing attribute: "};
  EXPECT_EQ(got, want);
}

// Past a few dozen names the check uses a hash set; a repeat is found on
// either side of that switch, and a million names read in linear time.
TEST(XmlReader, RepeatedAttributeNamesAmongMany) {
  const auto first_fault = [](std::size_t names, std::size_t repeat_of) {
    std::string raw;
    for (std::size_t i = 0; i < names; ++i) raw += " a" + std::to_string(i) + "=\"\"";
    raw += " a" + std::to_string(repeat_of) + "=\"x\"";
    AttributeReader attrs(raw);
    std::size_t read = 0;
    while (auto a = attrs.next()) {
      if (!a->has_value()) return std::make_pair(read, a->error().text());
      ++read;
    }
    return std::make_pair(read, std::string());
  };
  for (std::size_t names : {std::size_t{3}, std::size_t{32}, std::size_t{33}, std::size_t{200}}) {
    const auto [read, fault] = first_fault(names, names - 1);
    EXPECT_EQ(read, names);
    EXPECT_NE(fault.find("duplicated attribute `a" + std::to_string(names - 1) + "`"), std::string::npos)
        << names;
  }
  const auto [read, fault] = first_fault(1000000, 0);
  EXPECT_EQ(read, 1000000u);
  EXPECT_NE(fault.find("duplicated attribute `a0`"), std::string::npos);
}

TEST(XmlReader, LocalNames) {
  EXPECT_EQ(local_name_after_first_colon("a:b:c"), "b:c");
  EXPECT_EQ(local_name_after_last_colon("a:b:c"), "c");
  EXPECT_EQ(local_name_after_last_colon("idPkg:Story"), "Story");
  EXPECT_EQ(local_name_after_last_colon("Story"), "Story");
  EXPECT_EQ(local_name_after_last_colon("a:"), "");
}

// Hostile inputs: the reader never expands a declared entity nor reads a
// file, and deep or broken markup ends in an event or a fault, not a crash.
TEST(XmlReader, HostileInputs) {
  std::string bomb = "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY a \"aaaaaaaaaa\">";
  for (char c = 'b'; c <= 'j'; ++c)
    bomb += std::string("<!ENTITY ") + c + " \"" + std::string(10, '&') + "\">";
  bomb += "]><r>&j;</r>";
  auto bomb_events = xml_events_of(bomb);
  ASSERT_EQ(bomb_events.size(), 6u);
  EXPECT_EQ(bomb_events[3], "ref:j|");

  const auto system = xml_events_of("<!DOCTYPE r [<!ENTITY s SYSTEM \"file:///etc/passwd\">]><r>&s;</r>");
  EXPECT_EQ(system[2], "ref:s|");
  EXPECT_EQ(system.back(), "eof");

  EXPECT_EQ(xml_fault_of(std::string(100000, '(')), "no error");
  std::string deep;
  for (int i = 0; i < 100000; ++i) deep += "<a>";
  EXPECT_EQ(xml_fault_of(deep),
            "ill-formed document: start tag not closed: `</a>` not found before end of input");
  for (int i = 0; i < 100000; ++i) deep += "</a>";
  EXPECT_EQ(xml_events_of(deep).back(), "eof");
  EXPECT_EQ(xml_fault_of(std::string(100000, '<')),
            "syntax error: tag not closed: `>` not found before end of input");
  EXPECT_EQ(
      xml_fault_of("<r>" + std::string(5000, '&') + "</r>"),
      "ill-formed document: entity or character reference not closed: `;` not found before end of input");
}

}  // namespace
}  // namespace pm::xml
