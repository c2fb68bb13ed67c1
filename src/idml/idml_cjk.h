#pragma once
// Readers of IDML's CJK records: the overrides of a mojikumi table, the
// entries of a composite font and the emphasis-mark character of a kenten
// kind. None fails: what is missing or unreadable takes its default.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "doc/composite_font.h"
#include "idml/xml_tree.h"

namespace pm {

// One record per child element of local name `entry`, in document order.
std::vector<MojikumiAki> read_mojikumi_overrides(std::span<const XmlNode> children, std::string_view entry);
std::vector<CompositeFontEntry> read_composite_font_entries(std::span<const XmlNode> children,
                                                            std::string_view entry);
// None: the kind is not known; empty: no mark; else the one mark character.
std::optional<std::string> kenten_character_for_kind(std::string_view kind);

}  // namespace pm
