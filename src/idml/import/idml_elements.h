#pragma once
// Picking elements out of IDML child lists by local name, colour-group
// members, names made unique, and story text cleaned of IDML's line breaks.

#include <array>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "base/shared.h"
#include "color/swatch.h"
#include "doc/item.h"
#include "idml/import/import_context.h"
#include "idml/xml_tree.h"

namespace pm {

std::vector<const XmlElement*> children_named(std::span<const XmlNode> children, std::string_view name);
// The first child element of that local name, or none.
const XmlElement* first_child_named(const XmlElement& element, std::string_view name);
std::vector<const XmlElement*> master_spread_elements(IdmlElements elements);
// The reader of one page item under a parent transform (a, b, c, d, e, f).
using IdmlPageItemReader =
    std::function<std::optional<Item>(IdmlImportContext&, const XmlElement&, const std::array<double, 6>&)>;
// The items `read` makes of the page-item children, in document order.
std::vector<Shared<Item>> import_child_page_items(IdmlImportContext& ctx, std::span<const XmlNode> children,
                                                  const IdmlPageItemReader& read);
// Appends a copy of every element child.
void clone_element_children(std::vector<XmlNode>& out, std::span<const XmlNode> children);
std::vector<std::string> read_color_group_swatches(std::span<const XmlNode> group_children,
                                                   const IdmlNameMap& swatch_ids);
std::vector<std::string> color_group_member_refs(IdmlElements elements);
// The name, or the first of "name 2", "name 3", … not taken.
std::string unique_name_in_list(std::string_view name, std::span<const Swatch> swatches);
std::string unique_name_in_set(std::string_view name, const std::unordered_set<std::string>& names);
// The value under `key` in the element's label, or none.
std::optional<std::string_view> idml_label_value(const XmlElement& element, std::string_view key);
// The exact name this program's writer kept in the label, else `name`.
std::string idml_record_name(const XmlElement& element, std::string name);
// Byte-order marks dropped; LF, CR and U+2029 become U+2028.
std::string normalize_content_text(std::string_view text);

}  // namespace pm
