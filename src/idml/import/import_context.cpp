#include "idml/import/import_context.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string_view>
#include <vector>

#include "base/json/mapping.h"
#include "base/json/value.h"
#include "base/strings.h"
#include "doc/edit/options_default.h"
#include "doc/edit/style_ops.h"
#include "idml/idml_names.h"
#include "idml/import/idml_elements.h"
#include "idml/import/idml_import.h"

namespace pm {

std::string IdmlError::text() const {
  switch (kind) {
    case Kind::Package:
      return cat("not an IDML package: ", message);
    case Kind::Part:
      return cat("IDML part ", part, ": ", message);
    case Kind::Invalid:
      return cat("invalid IDML document: ", message);
  }
  return message;
}

IdmlError xml_part_error(std::string_view path, std::string_view message) {
  return {IdmlError::Kind::Part, std::string(path), std::string(message)};
}

IdmlError invalid_document_error(const Error& error) { return {IdmlError::Kind::Invalid, {}, error.message}; }

bool IdmlImportContext::fits(std::initializer_list<double> values) {
  for (double v : values)
    if (!std::isfinite(v)) {
      ++droppedGeometry;
      return false;
    }
  return true;
}

bool IdmlImportContext::within_reach(std::initializer_list<double> coordinates) {
  for (double v : coordinates)
    if (!(std::abs(v) <= kIdmlMaxPosition)) {
      ++droppedGeometry;
      return false;
    }
  return true;
}

std::string IdmlImportContext::own_name(std::string_view kind, const XmlElement& element, std::string name) {
  IdmlTakenNames& taken = takenNames[std::string(kind)];
  const bool mended = element.mendedValues > 0 && name.find("\xEF\xBF\xBD") != std::string::npos;
  auto it = taken.find(name);
  if (it == taken.end()) {
    taken.emplace(name, mended);
    return name;
  }
  if (!mended && !it->second) return name;  // the package's own repeat, as before
  std::string given;
  std::uint64_t& n = twinNumbers[std::string(kind)].try_emplace(name, 2).first->second;
  for (;; ++n)
    if (given = cat(name, " ", n); !taken.contains(given)) break;
  ++n;
  taken.emplace(given, mended);
  renamedRecords.emplace_back(std::string(kind), name, given);
  return given;
}

IdmlImportContext new_import_context(IdmlLinkResolver link_resolver) {
  IdmlImportContext ctx;
  ctx.settings.glyphFallback = false;  // an imported document starts with it off
  for (Swatch& s : default_swatches())
    if (s.locked) ctx.swatches.push_back(std::move(s));
  ctx.styles = default_styles();
  for (ParagraphStyle& p : ctx.styles.paragraph) p.basedOn.reset();
  ctx.footnoteOptions = footnote_options_default();
  ctx.xrefFormats = default_xref_formats();
  ctx.swatchIds = {{"Swatch/None", "[None]"},
                   {"Color/Paper", "[Paper]"},
                   {"Color/Black", "[Black]"},
                   {"Color/Registration", "[Registration]"}};
  ctx.linkResolver = std::move(link_resolver);
  return ctx;
}

namespace {

// An upper bound of the paragraphs the stories make (one each, one more per
// paragraph break and per table, cells and notes included), counted before
// any is built.
std::uint64_t story_paragraphs(IdmlElements elements) {
  std::uint64_t n = 0;
  std::vector<const XmlElement*> stack;
  for (const XmlElement& e : elements)
    if (xml_local_name(e.name) == "Story") {
      ++n;
      stack.push_back(&e);
    }
  while (!stack.empty()) {
    const XmlElement* e = stack.back();
    stack.pop_back();
    for (const XmlNode& node : e->children)
      if (const XmlElement* c = node.element()) {
        const std::string_view name = xml_local_name(c->name);
        if (name == "Br" || name == "Table" || name == "Cell" || name == "Footnote") ++n;
        stack.push_back(c);
      }
  }
  return n;
}

}  // namespace

Result<void, IdmlError> import_designmap(IdmlImportContext& ctx, IdmlElements elements) {
  if (const std::uint64_t paragraphs = story_paragraphs(elements); paragraphs > ctx.maxParagraphs)
    return Err(IdmlError{
        IdmlError::Kind::Invalid,
        {},
        cat("the package makes ", paragraphs, " paragraphs; one import takes at most ", ctx.maxParagraphs)});
  import_preferences(ctx, elements);
  // The settings this program's writer keeps in the document's label (its
  // "Properties", a child of the designmap root); a value that does not
  // read leaves the setting as it is.
  for (const XmlElement& e : elements) {
    if (xml_local_name(e.name) != "Properties") continue;
    for (const XmlNode& n : e.children) {
      const XmlElement* label = n.element();
      if (!label || xml_local_name(label->name) != "Label") continue;
      for (const XmlNode& m : label->children) {
        const XmlElement* pair = m.element();
        const auto key = pair ? find_xml_attribute(*pair, "Key") : std::nullopt;
        if (key && key->starts_with(kIdmlDocumentKeyPrefix)) {
          ctx.documentLabels.emplace_back(key->substr(kIdmlDocumentKeyPrefix.size()),
                                          find_xml_attribute(*pair, "Value").value_or(""));
          continue;
        }
        if (!key || !key->starts_with(kIdmlSettingKeyPrefix)) continue;
        const std::string_view field = key->substr(kIdmlSettingKeyPrefix.size());
        const auto& fields = json::record_desc<DocSettings>().fields;
        // The key exactly as the writer spells it, not as a loose match.
        if (!idml_setting_in_label(field) ||
            std::none_of(fields.begin(), fields.end(),
                         [&](const json::FieldDesc& f) { return f.key == field; }))
          continue;
        if (auto value = json::parse(find_xml_attribute(*pair, "Value").value_or("")))
          (void)json::set_by_key(ctx.settings, field, std::move(*value));
      }
    }
    break;
  }
  import_composite_fonts(ctx, elements);
  import_kinsoku_tables(ctx, elements);
  import_mojikumi_tables(ctx, elements);
  std::vector<PendingSwatch> pending;
  import_colors(ctx, elements, pending);
  import_tints(ctx, elements, pending);
  import_stroke_styles(ctx, elements);
  import_inks(ctx, elements);
  import_gradients(ctx, elements, pending);
  merge_pending_swatches(ctx, elements, std::move(pending));
  import_color_groups(ctx, elements);
  import_styles(ctx, elements);
  import_footnote_options(ctx, elements);
  import_layers(ctx, elements);
  import_xref_formats(ctx, elements);
  import_index_topics(ctx, elements);
  import_stories(ctx, elements);
  place_index_cross_references(ctx);
  link_cross_references(ctx, elements);
  import_parent_spreads(ctx, elements);
  import_spreads(ctx, elements);
  import_sections(ctx, elements);
  order_frame_threads(ctx);
  return {};
}

}  // namespace pm
