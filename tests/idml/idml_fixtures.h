#pragma once
// Small IDML fixtures written inline as XML text.

#include <gtest/gtest.h>

#include <string_view>

#include "idml/xml_tree.h"

namespace pm::test {

// The element a fixture text reads into; an empty one (and a failure) when
// the text does not read.
inline XmlElement parsed_xml(std::string_view text) {
  auto e = parse_xml_dom(text);
  EXPECT_TRUE(e.has_value()) << text;
  return e ? std::move(*e) : XmlElement();
}

}  // namespace pm::test
