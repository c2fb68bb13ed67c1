// Reading a part that comes in pieces: the same tree and the same faults as
// from the whole text, wherever the pieces are cut, and bounds on what the
// tree keeps of it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "base/strings.h"
#include "idml/xml_dom_reader.h"
#include "idml/xml_tree.h"
#include "support/peak_meter.h"

namespace pm {
namespace {

std::string written(const Result<XmlElement>& tree) {
  if (!tree) return "ERR:" + tree.error().message;
  std::string out;
  write_xml_dom(*tree, out, 0);
  return out;
}

// The text handed out `size` bytes at a time.
XmlPieces pieces_of(std::string_view text, std::size_t size) {
  return [text, size, at = std::size_t{0}]() mutable -> Result<std::string_view> {
    const std::string_view piece = text.substr(std::min(at, text.size()), size);
    at += piece.size();
    return piece;
  };
}

TEST(XmlPieces, EveryCutGivesTheTreeAndTheFaultOfTheWholeText) {
  const std::vector<std::string> texts{
      "\xEF\xBB\xBF<a/>",
      "<?xml version=\"1.0\"?>\n<a>x</a>",
      "<a>\n\t<b/>\n</a>",
      "<a>1 &lt; 2 &amp;&#65;&nosuch;</a>",
      "<a><![CDATA[x<y]]>z<!-- c -> -->w</a>",
      "<!DOCTYPE a [<!ENTITY e \"]>\">]><a v=\"a&nosuch;b\" w=\"&#x41;\" q='>'/>",
      "<a><?pi   some data  ?>caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80</a>",
      "<x:r xmlns:x=\"u\"><x:c q='\"'/></x:r>",
      "<a>",
      "<a><b>",
      "",
      "<!-- only -->",
      "</a>",
      "<a x=\"1\" x=\"2\"/>",
      "<a>&amp</a>",
      "<a><!-- open",
      "<a><![CDATA[open",
      "<a></b>",
      "<a>x</a",
      "<a v=\"open/>",
      "<?pi open",
      "<!DOCTYPE",
      "<!",
      "<a>&#0;</a>",
  };
  for (const std::string& text : texts) {
    const std::string whole = written(parse_xml_dom(text));
    for (const std::size_t size : {1, 2, 3, 5, 64})
      EXPECT_EQ(written(parse_xml_dom_pieces(pieces_of(text, size))), whole) << text << " by " << size;
  }
}

TEST(XmlPieces, WhatTheTreeKeepsIsBounded) {
  XmlReadLimits limits;
  limits.max_text = 8;
  limits.long_text_elements = {"Contents"};
  limits.max_markup = 32;
  const std::string long_text(20, 'x');
  const std::string spaces(20, ' ');
  const struct {
    std::string text;
    std::string fault;  // none: read as the whole text is, or as `tree`
    std::string tree = {};
  } cases[] = {
      {"<a>12345678</a>", ""},
      {"<a>1234<b/>5678</a>", ""},
      {"<a>123456789</a>", "ERR:XML error at 3: the text of <a> is longer than 8 bytes"},
      {"<a>12345<![CDATA[6789]]></a>", "ERR:XML error at 3: the text of <a> is longer than 8 bytes"},
      {"<a>1234&amp;5678</a>", "ERR:XML error at 3: the text of <a> is longer than 8 bytes"},
      // White space past the bound between elements is left out, not so an
      // element's text.
      {"<a>  " + spaces + "<b/>" + spaces + "</a>", "", "<a>\n     \t<b/>\n       </a>\n"},
      {"<a>" + spaces + "</a>", "ERR:XML error at 3: the text of <a> is longer than 8 bytes"},
      {"<a><b/>" + spaces + "x</a>", "ERR:XML error at 7: the text of <a> is longer than 8 bytes"},
      {"<a><![CDATA[" + long_text + long_text + "]]></a>",
       "ERR:XML error at 3: the text of <a> is longer than 8 bytes"},
      {"<a>1<![CDATA[" + long_text + long_text + "]]></a>",
       "ERR:XML error at 3: the text of <a> is longer than 8 bytes"},
      {"<Contents>" + long_text + "</Contents>", ""},
      {"<p:Contents><![CDATA[" + long_text + "]]></p:Contents>", ""},
      {"<a v=\"" + long_text + "\"/>", ""},
      {"<a v=\"" + long_text + long_text + "\"/>", "ERR:XML error at 0: markup longer than 32 bytes"},
      {"<a><!--" + long_text + long_text + "--></a>", "ERR:XML error at 3: markup longer than 32 bytes"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(written(parse_xml_dom_pieces(pieces_of(c.text, 4), limits)),
              !c.fault.empty()  ? c.fault
              : !c.tree.empty() ? c.tree
                                : written(parse_xml_dom(c.text)))
        << c.text;
}

// A text of 64 MiB of white space is refused at its bound, read through
// but never held.
TEST(XmlPieces, ALongTextCostsItsBoundNotItsLength) {
  const std::string piece(1 << 20, ' ');
  std::size_t given = 0;
  const XmlPieces spaces = [&]() -> Result<std::string_view> {
    if (given == 66) return std::string_view();
    ++given;
    return given == 1 ? std::string_view("<a>") : given == 66 ? std::string_view("</a>") : piece;
  };
  XmlReadLimits limits;
  limits.max_text = 1 << 20;
  test::PeakMeter meter;
  EXPECT_EQ(written(parse_xml_dom_pieces(spaces, limits)),
            "ERR:XML error at 3: the text of <a> is longer than 1048576 bytes");
  EXPECT_EQ(given, 66u);
  EXPECT_LT(meter.peak(), std::int64_t{8} << 20);
}

}  // namespace
}  // namespace pm
