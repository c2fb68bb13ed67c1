// Composite fonts, kinsoku tables and mojikumi tables of an IDML package.

#include "idml/idml_cjk.h"
#include "idml/idml_names.h"
#include "idml/import/idml_elements.h"
#include "idml/import/import_context.h"

namespace pm {

namespace {
std::string idml_raw(const XmlElement& e, std::string_view name) {
  return std::string(find_xml_attribute(e, name).value_or(""));
}
}  // namespace

void import_composite_fonts(IdmlImportContext& ctx, IdmlElements elements) {
  for (const XmlElement& e : elements) {
    if (xml_local_name(e.name) != "CompositeFont") continue;
    ctx.styles.compositeFonts.push_back(
        CompositeFont{idml_record_name(e, unescape_idml_name(idml_raw(e, "Name"))),
                      read_composite_font_entries(e.children, "CompositeFontEntry")});
  }
}

void import_kinsoku_tables(IdmlImportContext& ctx, IdmlElements elements) {
  for (const XmlElement& e : elements) {
    if (xml_local_name(e.name) != "KinsokuTable") continue;
    if (!find_xml_attribute(e, "CantBeginLineChars") && !find_xml_attribute(e, "CantEndLineChars")) continue;
    ctx.kinsokuSets[idml_raw(e, "Self")] =
        Kinsoku{idml_record_name(e, idml_raw(e, "Name")), idml_raw(e, "CantBeginLineChars"),
                idml_raw(e, "CantEndLineChars"), idml_raw(e, "CantBeSeparatedChars"),
                idml_raw(e, "HangingPunctuationChars")};
  }
}

void import_mojikumi_tables(IdmlImportContext& ctx, IdmlElements elements) {
  for (const XmlElement& e : elements) {
    if (xml_local_name(e.name) != "MojikumiTable") continue;
    MojikumiTable t;
    if (const XmlElement* list = xml_child(e, "OverrideMojikumiAkiList"))
      t.overrides = read_mojikumi_overrides(list->children, "OverrideMojikumiAkiType");
    t.name = idml_record_name(e, unescape_idml_name(idml_raw(e, "Name")));
    t.basedOn = idml_raw(e, "BasedOnMojikumiSet");
    ctx.styles.mojikumiTables.push_back(std::move(t));
  }
}

}  // namespace pm
