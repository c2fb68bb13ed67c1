#pragma once
// The readers every IDML pass and the story, style and page-item readers
// share: colour references to swatches, strokes, the object-style chain,
// style references, character and paragraph attributes, and a few small
// words and records. None fails: what does not read stays unset or takes
// its default.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "doc/enums.h"
#include "doc/stroke.h"
#include "doc/table_format.h"
#include "doc/text_attrs.h"
#include "idml/import/import_context.h"
#include "idml/xml_tree.h"

namespace pm {

// A tint in percent as a fraction held to 0..1; IDML writes -1 for none,
// which gives 1.
float idml_percent_tint(double percent);
// The swatch an IDML colour or swatch id stands for, "[None]" when none;
// a hidden colour or gradient becomes a swatch the first time it is named.
std::string swatch_ref(IdmlImportContext& ctx, std::string_view reference);
// The same for the reference written as `attribute` of `element`, where the
// name this program's writer kept in its label comes first (a swatch the
// document did not hold).
std::string swatch_ref_of(IdmlImportContext& ctx, const XmlElement& element, std::string_view attribute,
                          std::string_view reference);
// `start` with the stroke values found under `prefix` ("TopBorder") replaced.
CellStroke read_idml_cell_stroke(IdmlImportContext& ctx, const XmlElement& element, std::string_view prefix,
                                 CellStroke start);
// "FittingOnEmptyFrame"; no value gives fillProportionally.
Fitting fitting_from_idml(std::optional<std::string_view> word);
// The whole file, or nothing on any failure.
std::optional<std::string> read_linked_file(std::string_view path);

// An attribute of a page item, else of its object style chain (16 styles
// at most).
std::optional<std::string> object_style_attribute(const IdmlImportContext& ctx,
                                                  const XmlAttributes& attributes, std::string_view name);
Stroke read_idml_stroke(IdmlImportContext& ctx, const XmlAttributes& attributes, bool useObjectStyles);
std::string object_style_ref(const IdmlImportContext& ctx, std::string_view reference);
std::string character_style_ref(const IdmlImportContext& ctx, std::string_view reference);
std::string paragraph_style_ref(const IdmlImportContext& ctx, std::string_view reference);

// The "ListItem" entries of "AllNestedStyles", "AllNestedLineStyles" and
// "AllGREPStyles".
std::vector<NestedStyle> read_nested_styles(std::span<const XmlNode> children, std::string_view item,
                                            const IdmlImportContext& ctx);
std::vector<NestedLineStyle> read_nested_line_styles(std::span<const XmlNode> children, std::string_view item,
                                                     const IdmlImportContext& ctx);
std::vector<GrepStyle> read_grep_styles(std::span<const XmlNode> children, std::string_view item,
                                        const IdmlImportContext& ctx);

CharAttrs read_idml_char_attrs(IdmlImportContext& ctx, const XmlElement& element);
ParaAttrs read_idml_para_attrs(IdmlImportContext& ctx, const XmlElement& element);
// "RuleAbove" or "RuleBelow"; none when neither the flag nor the weight is there.
std::optional<Rule> read_idml_rule(IdmlImportContext& ctx, const XmlElement& element,
                                   std::string_view prefix);
// The built-in kinsoku set an IDML "KinsokuTable/$ID/…" id names, or none.
std::optional<Kinsoku> kinsoku_table_from_idml_name(std::string_view id);

}  // namespace pm
