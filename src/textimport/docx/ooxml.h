#pragma once
// Reading Office Open XML packages (DOCX, XLSX): the ZIP package from bytes
// in memory, one part by name under a 64 MiB cap, and a small element tree
// of one part with every name reduced to its local name.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "base/result.h"
#include "base/zip.h"
#include "textimport/imported_text.h"

namespace pm {

struct OoxmlNode;

// Before the name of an attribute whose value is kept as the part gives
// it: no attribute's name holds "=".
inline constexpr char kOoxmlGivenMark = '=';

struct OoxmlElement {
  std::string name;  // local name
  // Local names and unescaped values, with invalid UTF-8 mended. After them,
  // for each value that was mended, the value as the part gives it (for a
  // name that must stay apart from its twin), named kOoxmlGivenMark and the
  // attribute's name: nearly every element has none, and costs no more.
  std::vector<std::pair<std::string, std::string>> attributes;
  std::vector<OoxmlNode> children;
};

// An element or a text; a text and each reference inside it are separate
// nodes.
struct OoxmlNode {
  std::variant<OoxmlElement, std::string> value;
  const OoxmlElement* element() const { return std::get_if<OoxmlElement>(&value); }
};

inline constexpr std::size_t kOoxmlPartCap = std::size_t{64} << 20;
// Elements nest at most this deep in a part; deeper is refused.
inline constexpr std::size_t kOoxmlMaxDepth = 256;

// The archive, or its reader's message. The reader keeps a view of the
// bytes, which must outlive it.
Result<zip::Reader, TextImportError> open_ooxml_archive(std::string_view bytes);
// The part's bytes; none when the package has no entry of that name;
// "{name} is larger than 64 MiB uncompressed", or the archive's own word
// for a damaged entry, as an Unreadable error.
Result<std::optional<std::string>, TextImportError> read_ooxml_part(const zip::Reader& archive,
                                                                    std::string_view name);
// The root element, or the XML reader's message for the first fault. Each
// invalid UTF-8 sequence of a text or an attribute value is replaced by
// U+FFFD, counted into `mended` when given.
Result<OoxmlElement, TextImportError> parse_ooxml_tree(std::string_view bytes, std::size_t* mended = nullptr);

// After the last colon; invalid UTF-8 replaced.
std::string ooxml_local_name(std::string_view qualified);
const OoxmlElement* ooxml_child(const OoxmlElement& element, std::string_view name);
// Every text node below the element, depth first.
std::string ooxml_text(const OoxmlElement& element);
// The value of the first attribute of that local name.
std::optional<std::string_view> ooxml_attr(const OoxmlElement& element, std::string_view name);

// The same as the part gives it, before its invalid UTF-8 was mended.
std::optional<std::string_view> ooxml_given_attr(const OoxmlElement& element, std::string_view name);

// Calls f(child) for every child element, in order.
template <class F>
void for_each_child(const OoxmlElement& element, F&& f) {
  for (const OoxmlNode& node : element.children)
    if (const OoxmlElement* child = node.element()) f(*child);
}

}  // namespace pm
