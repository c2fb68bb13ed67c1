#pragma once
// The seven printable templates of the edition and the one-pass build of a
// new document from one of them: settings, style sheet, page numbers and
// the template's ready-to-fill frames. The new-from-template command and the
// window's template thumbnails build documents the same way.

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/json/value.h"
#include "doc/doc_error.h"
#include "doc/document.h"
#include "engine/kestrova/template_builders.h"

namespace pm {

struct PrintableTemplate {
  std::string_view key;
  std::string_view name;  // English
  std::string_view frenchName;
  std::string_view description;
  double width = 0, height = 0;  // mm
  unsigned pages = 1;
  bool facing = false;
  std::array<double, 4> margins{};  // top, bottom, inside, outside (mm)
  double bleed = 0;                 // mm
  bool folio = false;
};

std::span<const PrintableTemplate> printable_templates();
// Exact, case-sensitive key comparison.
const PrintableTemplate* find_printable_template(std::string_view key);
json::Value printable_template_to_json(const PrintableTemplate& t);

struct TemplateOverrides {
  std::optional<double> width, height;  // mm
  std::optional<std::uint64_t> pages;
  std::optional<std::array<double, 4>> margins;
  std::optional<double> bleed;
  std::optional<bool> facing;
  bool layout = true;
  std::string lang = "fr";
};

// "unknown template `{key}`", or the first failure of a builder.
Result<Document> build_template_document(std::string_view key, const TemplateOverrides& overrides);

// The seven paragraph styles and their two swatches; the body is 9 pt for
// the carnet, 10.5 pt otherwise. Styles whose names exist already are kept.
void build_template_style_sheet(TemplateContext& ctx, std::string_view key);
// A page number in the folio style on every page of the first parent spread.
DocResult<void> add_template_folios(TemplateContext& ctx);

// Content builders.
DocResult<void> build_zine_pages(TemplateContext& ctx);
DocResult<void> build_livret_pages(TemplateContext& ctx);
DocResult<void> build_affiche_pages(TemplateContext& ctx);
DocResult<void> build_dossier_pages(TemplateContext& ctx);
DocResult<void> build_portfolio_pages(TemplateContext& ctx);
DocResult<void> build_carnet_pages(TemplateContext& ctx);

// The edition's logo, 512 × 512 RGBA PNGs: light (for dark pages, the
// carnet's) and dark.
const Bytes& carnet_logo_png();
const Bytes& edition_dark_logo_png();

}  // namespace pm
