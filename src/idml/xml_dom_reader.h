#pragma once
// Reading a part into the element tree of xml_tree.h, from a text in memory
// (parse_xml_dom) or from pieces as they come (an archive's entry inflated a
// piece at a time), under bounds on what the tree keeps: memory then follows
// what the part holds, not how long it is.

#include <cstdint>
#include <functional>
#include <limits>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "idml/xml_tree.h"

namespace pm {

struct XmlReadLimits {
  // The longest text an element holds (its character data and CDATA, one
  // run between its child elements), but for the elements named below.
  // White space past it between elements is left out.
  std::uint64_t max_text = std::numeric_limits<std::uint64_t>::max();
  // Local names of the elements whose text may be of any length.
  std::vector<std::string_view> long_text_elements;
  // The longest tag, comment, declaration or reference.
  std::uint64_t max_markup = std::numeric_limits<std::uint64_t>::max();
  // The most elements, counted on from `*elements` when given (so that
  // several parts can share one bound).
  std::uint64_t max_elements = std::numeric_limits<std::uint64_t>::max();
};

// The next piece of the part, empty at its end, or why it cannot be had
// (that message is the error's, as it is).
using XmlPieces = std::function<Result<std::string_view>()>;

// The tree of a part that comes in pieces. A text or markup past its bound
// is refused (white space between elements left out instead): "XML error at {offset}: the text of <{name}> is
// longer than {n} bytes", "XML error at {offset}: markup longer than {n} bytes", "XML error at {offset}: more
// than {n} elements". `elements`, when given, is counted on; so is
// `mended`, the sequences of attribute values that were not UTF-8.
Result<XmlElement> parse_xml_dom_pieces(const XmlPieces& next, const XmlReadLimits& limits = {},
                                        std::uint64_t* elements = nullptr, std::uint64_t* mended = nullptr);

}  // namespace pm
