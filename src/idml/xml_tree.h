#pragma once
// The element tree every IDML part is read into and built as: elements with
// their qualified names as written, attributes in order, and child nodes.
// Nothing is resolved: no namespaces, no declared entities. The reader sits
// on the pull reader of base/xml; the writer lays the tree out itself.

#include <charconv>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "base/result.h"

namespace pm {

struct XmlNode;

// (name, value) pairs in document order, or in order of first setting.
using XmlAttributes = std::vector<std::pair<std::string, std::string>>;

struct XmlElement {
  std::string name;  // prefix included ("idPkg:Story")
  XmlAttributes attributes;
  std::vector<XmlNode> children;
  // The attribute values read with U+FFFD for bytes that were not UTF-8.
  std::uint32_t mendedValues = 0;

  // Out of line, as the copies are: clang 14 (the fuzz build) would
  // otherwise need XmlNode complete here.
  XmlElement();
  explicit XmlElement(std::string n);
  XmlElement(const XmlElement&);
  XmlElement(XmlElement&&) noexcept;
  XmlElement& operator=(const XmlElement&);
  XmlElement& operator=(XmlElement&&) noexcept;
  // Frees the descendants level by level, so a deep tree does not recurse.
  ~XmlElement();
};

struct XmlText {
  std::string text;
};
// Written as a CDATA section; only builders make one.
struct XmlCData {
  std::string text;
};
struct XmlProcessingInstruction {
  std::string target;
  std::string data;
};

struct XmlNode {
  std::variant<XmlElement, XmlText, XmlCData, XmlProcessingInstruction> value;

  XmlNode(XmlElement e) : value(std::move(e)) {}
  XmlNode(XmlText t) : value(std::move(t)) {}
  XmlNode(XmlCData c) : value(std::move(c)) {}
  XmlNode(XmlProcessingInstruction p) : value(std::move(p)) {}

  const XmlElement* element() const { return std::get_if<XmlElement>(&value); }
  XmlElement* element() { return std::get_if<XmlElement>(&value); }
};

// The first line of every written part: the declaration and a line feed.
inline constexpr std::string_view kXmlDeclarationLine =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
// Elements nest at most this deep in a part the reader accepts.
inline constexpr std::size_t kMaxXmlDepth = 256;

// Reading. The bytes are UTF-8 whatever the declaration says; the error's
// message is the text users see after "IDML part {path}: ".
Result<XmlElement> parse_xml_dom(std::string_view bytes);

// Writing. Text and attribute values are escaped and mended (invalid UTF-8
// and the characters XML has not, control characters, U+FFFE and U+FFFF,
// each become U+FFFD, counted in `replaced` when given); `write_xml_dom`
// answers false when it wrote what it cannot vouch for: a name that is not
// a plain ASCII XML name, an attribute twice, elements nested past
// kMaxXmlDepth, or a processing instruction that might not read back as
// one. Such a text needs reading back.
bool write_xml_dom(const XmlElement& element, std::string& out, std::size_t depth,
                   std::size_t* replaced = nullptr);
std::string write_xml_document(const XmlElement& root, std::string_view prolog);
void escape_xml(std::string& out, std::string_view text, bool attribute, std::size_t* replaced = nullptr);

// Building: a name already present keeps its place and takes the new value.
void xml_set_attr(XmlElement& element, std::string_view name, std::string_view value);
void xml_set_attr_string(XmlElement& element, std::string_view name, std::string value);
void xml_set_attr_u64(XmlElement& element, std::string_view name, std::uint64_t value);
void xml_set_attr_i32(XmlElement& element, std::string_view name, std::int32_t value);
void xml_set_attr_u32(XmlElement& element, std::string_view name, std::uint32_t value);
XmlElement xml_with_attr_i16(XmlElement element, std::string_view name, std::int16_t value);
XmlElement xml_with_attr_u64(XmlElement element, std::string_view name, std::uint64_t value);
// The text form of a value: strings as they are, integers in decimal.
template <class T>
void xml_set_attr_display(XmlElement& element, std::string_view name, const T& value) {
  if constexpr (std::convertible_to<const T&, std::string_view>) {
    xml_set_attr(element, name, std::string_view(value));
  } else {
    static_assert(std::integral<T>, "xml_set_attr_display takes text or integers");
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    xml_set_attr(element, name, std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)));
  }
}
// Appends a new text node, even an empty one.
XmlElement xml_push_text(XmlElement element, std::string text);
XmlElement xml_push_text_str(XmlElement element, std::string_view text);

// Queries.
std::optional<std::string_view> find_xml_attribute(const XmlAttributes& attributes, std::string_view name);
std::optional<std::string_view> find_xml_attribute(const XmlElement& element, std::string_view name);
// After the last colon ("idPkg:Preferences" gives "Preferences").
std::string_view xml_local_name(std::string_view name);
// The property element `name` inside the first "Properties" child.
const XmlElement* xml_child(const XmlElement& element, std::string_view name);
// Every text and CDATA string below the element, in document order.
std::string xml_text_content(const XmlElement& element);
// The attribute, else the text of the property of that name.
std::optional<std::string> xml_attr_owned(const XmlElement& element, std::string_view name);
// The property trimmed and read as a finite number.
std::optional<double> xml_attr_f64(const XmlElement& element, std::string_view name);
// The property trimmed: exactly "true" or "false".
std::optional<bool> xml_attr_bool(const XmlElement& element, std::string_view name);

// A decimal number as IDML writes one (sign, digits, fraction, exponent),
// finite only: "inf" and "nan" count as no number. Nothing may follow.
std::optional<double> parse_idml_f64(std::string_view text);

}  // namespace pm
