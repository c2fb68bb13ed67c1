// A print shop's template PDF: its trim size and bleed, and the page shown
// behind every document page as a locked, non-printing guide.

#include <cmath>
#include <cstdio>

#include "base/strings.h"
#include "base/utf8.h"
#include "doc/edit/doc_items.h"
#include "engine/args.h"
#include "engine/cmd/kestrova/kestrova.h"
#include "engine/edit.h"
#include "engine/engine.h"
#include "engine/kestrova/bleed_background.h"
#include "engine/kestrova/template_builders.h"
#include "engine/runner.h"
#include "geom/shapes.h"
#include "images/pdf.h"
#include "platform/regular_file.h"

namespace pm {

namespace {

using json::Value;

constexpr std::string_view kPrinterTemplate = "kestrova.printerTemplate";
// The guide layer and its pictures are named in the document's language; a
// layer of either name is the guide layer.
constexpr std::string_view kGuideLayer = "Gabarit imprimeur (non imprimé)";
constexpr std::string_view kGuideLayerEnglish = "Printer template (not printed)";

std::string one_decimal(double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%.1f", v);
  return text;
}

double round1(double v) { return std::round(v * 10) / 10; }

bool same_box(const PdfBox& a, const PdfBox& b) {
  return std::abs(a.x - b.x) <= 0.01 && std::abs(a.y - b.y) <= 0.01 && std::abs(a.width - b.width) <= 0.01 &&
         std::abs(a.height - b.height) <= 0.01;
}

struct PrinterTemplateGuide {
  std::array<double, 4> bleed_mm{};  // top, bottom, left, right
  bool guide = true;
  std::uint32_t page = 0;
  std::string name;
  std::string path;
  Shared<Bytes> bytes;
  double crop_w = 0, crop_h = 0;
  PdfBox trim;
  bool french = true;
};

CommandResult install_printer_template_guide(Engine& engine, const PrinterTemplateGuide& g) {
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    doc.settings.bleed = {g.bleed_mm[0] * kMmToPt, g.bleed_mm[1] * kMmToPt, g.bleed_mm[2] * kMmToPt,
                          g.bleed_mm[3] * kMmToPt};
    std::vector<std::pair<Id, std::optional<Id>>> old;
    for (const auto& spread : doc.spreads)
      for (const auto& item : spread->items)
        if (item->label == kPrinterTemplateLabel) {
          const auto* graphic = std::get_if<Graphic>(&item->content);
          old.emplace_back(item->id, graphic ? std::optional<Id>(graphic->asset) : std::nullopt);
        }
    for (const auto& [id, asset] : old) {
      if (auto r = remove_item(doc, id); !r) return Err(command_error_from_doc_error(r.error()));
      if (asset) doc.assets.erase(*asset);
    }
    if (!g.guide) return Value();
    Id layer = 0;
    for (const Layer& l : doc.layers)
      if (l.name == kGuideLayer || l.name == kGuideLayerEnglish) {
        layer = l.id;
        break;
      }
    std::size_t pages = 0;
    for (const auto& s : doc.spreads) pages += s->pages.size();
    if (auto ids = require_ids(doc, 2 + pages); !ids) return Err(command_error_from_doc_error(ids.error()));
    if (layer == 0) {
      Layer l;
      l.id = issue_id(doc);
      l.name = std::string(g.french ? kGuideLayer : kGuideLayerEnglish);
      l.locked = true;
      l.printable = false;
      l.color = {100, 188, 221};
      layer = l.id;
      doc.layers.insert(doc.layers.begin(), std::move(l));
    }
    Asset asset;
    asset.id = issue_id(doc);
    asset.name = g.name;
    asset.mime = "application/pdf";
    asset.link = g.path;
    auto side = [](double v) {
      return static_cast<std::uint32_t>(std::clamp(std::round(v), 1.0, 4294967295.0));
    };
    asset.pixels = std::pair<std::uint32_t, std::uint32_t>{side(g.crop_w), side(g.crop_h)};
    asset.page = g.page;
    asset.bytes = g.bytes;
    const Id asset_id = asset.id;
    doc.assets.insert_or_assign(asset_id, share(std::move(asset)));
    for (std::size_t s = 0; s < doc.spreads.size(); ++s) {
      const std::vector<Page> page_list = doc.spreads[s]->pages;
      for (const Page& p : page_list) {
        const double x0 = p.x - g.trim.x, y0 = -g.trim.y;
        Item item = new_item(issue_id(doc), layer, Shape::Rectangle,
                             rect_path({x0, y0, x0 + g.crop_w, y0 + g.crop_h}));
        Graphic graphic;
        graphic.asset = asset_id;
        graphic.size = {g.crop_w, g.crop_h};
        graphic.xf = Affine::translate(x0, y0);
        graphic.autoFit = Fitting::None;
        item.content = graphic;
        item.name = g.french ? "Gabarit imprimeur" : "Printer template";
        item.label = std::string(kPrinterTemplateLabel);
        item.opacity = 0.5f;
        item.locked = true;
        item.nonprinting = true;
        if (auto r = insert_item(doc, SpreadList::Doc, s, std::move(item)); !r)
          return Err(command_error_from_doc_error(r.error()));
      }
    }
    return Value();
  });
}

}  // namespace

CommandResult handle_kestrova_printer_template(Engine& engine, Value args) {
  const auto path_text = json_get_str(args, "path");
  if (!path_text) return Err(invalid_params_error(kPrinterTemplate, "missing path"));
  auto read = platform::read_regular_file(path_from_utf8(*path_text), kEditionFileLimit);
  if (!read) return Err(CommandError::msg(cat(*path_text, ": ", read.error().message)));
  Shared<Bytes> bytes = share(Bytes(read->begin(), read->end()));
  if (bytes->size() < 4 || std::string_view(*read).substr(0, 4) != "%PDF")
    return Err(invalid_params_error(kPrinterTemplate, "the printer template must be a PDF"));
  const ByteView view(bytes->data(), bytes->size());
  const std::uint32_t count = pdf_page_count(view).value_or(0);
  const std::uint64_t page_arg = arg_u64(args, "page").value_or(1);
  if (page_arg == 0 || page_arg - 1 >= count)
    return Err(invalid_params_error_owned(kPrinterTemplate, cat("the PDF has ", count, " page(s)")));
  const auto page = static_cast<std::uint32_t>(page_arg - 1);
  const auto crop = pdf_page_box(view, page, "crop");
  const auto trim_box = pdf_page_box(view, page, "trim");
  const auto bleed_box = pdf_page_box(view, page, "bleed");
  if (!crop || !trim_box || !bleed_box)
    return Err(invalid_params_error(kPrinterTemplate, "can't read that PDF page"));
  PdfBox trim, outer;
  std::string source;
  const auto tw_arg = arg_f64(args, "trimWidth"), th_arg = arg_f64(args, "trimHeight");
  if (tw_arg && th_arg) {
    auto good = [](double v) { return std::isfinite(v) && v >= 10 && v <= 2000; };
    if (!good(*tw_arg) || !good(*th_arg))
      return Err(
          invalid_params_error(kPrinterTemplate, "trimWidth and trimHeight must be between 10 and 2000 mm"));
    const double tw = *tw_arg * kMmToPt, th = *th_arg * kMmToPt;
    if (tw > crop->width + 0.01 || th > crop->height + 0.01)
      return Err(invalid_params_error(kPrinterTemplate, "the trim size is larger than the PDF page"));
    trim = {crop->x + (crop->width - tw) * 0.5, crop->y + (crop->height - th) * 0.5, tw, th};
    outer = *crop;
    source = "given";
  } else {
    trim = *trim_box;
    if (same_box(trim, *crop))
      return Err(invalid_params_error_owned(
          kPrinterTemplate,
          cat("this PDF doesn't say its trim size (no TrimBox): give trimWidth and trimHeight "
              "(mm); the page is ",
              one_decimal(crop->width / kMmToPt), " × ", one_decimal(crop->height / kMmToPt), " mm")));
    source = "trimBox";
    outer = same_box(*bleed_box, trim) ? *crop : *bleed_box;
  }
  std::array<double, 4> bleed = {trim.y - outer.y, (outer.y + outer.height) - (trim.y + trim.height),
                                 trim.x - outer.x, (outer.x + outer.width) - (trim.x + trim.width)};
  for (double& b : bleed) b = round1(std::max(0.0, b / kMmToPt));
  Value warning;
  if (std::any_of(bleed.begin(), bleed.end(), [](double b) { return b > 20; }))
    warning = Value(
        "more than 20 mm around the trim: the template probably holds crop marks; the bleed is limited to 20 "
        "mm, "
        "check it against the printer's specifications");
  else if (std::all_of(bleed.begin(), bleed.end(), [](double b) { return b == 0; }))
    warning = Value("no bleed around the trim in this template");
  for (double& b : bleed) b = std::min(b, 20.0);
  const double trim_w = round1(trim.width / kMmToPt), trim_h = round1(trim.height / kMmToPt);
  json::Object out;
  out.insert_or_assign("trimWidth", Value(trim_w));
  out.insert_or_assign("trimHeight", Value(trim_h));
  out.insert_or_assign(
      "bleed", Value(json::Array{Value(bleed[0]), Value(bleed[1]), Value(bleed[2]), Value(bleed[3])}));
  out.insert_or_assign("source", Value(source));
  out.insert_or_assign("warning", warning);
  out.insert_or_assign("pdfPages", Value(static_cast<std::uint64_t>(count)));
  if (!arg_bool(args, "apply").value_or(true)) return Value(std::move(out));

  const DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  const DocSettings& settings = slot->document->settings;
  if (std::abs(settings.pageWidth - trim_w * kMmToPt) > 0.05 ||
      std::abs(settings.pageHeight - trim_h * kMmToPt) > 0.05) {
    json::Object setup;
    setup.insert_or_assign("width", Value(trim_w * kMmToPt));
    setup.insert_or_assign("height", Value(trim_h * kMmToPt));
    setup.insert_or_assign("adjustLayout", Value(arg_bool(args, "adjustLayout").value_or(true)));
    // Part of this command: the size and the guide are one undo step.
    PM_TRY(run_handler(engine, "layout.documentSetup", Value(std::move(setup))));
  }
  PrinterTemplateGuide g;
  g.bleed_mm = bleed;
  g.guide = arg_bool(args, "guide").value_or(true);
  g.page = page;
  const std::filesystem::path path = path_from_utf8(*path_text);
  g.name = path.has_filename() ? utf8::sanitize(utf8_from_path(path.filename())) : std::string(*path_text);
  g.path = std::string(*path_text);
  g.bytes = std::move(bytes);
  g.crop_w = crop->width;
  g.crop_h = crop->height;
  g.trim = trim;
  // Absent or not empty: French, as the edition's other commands read "lang".
  g.french = json_get_str(args, "lang").value_or("fr") != "";
  PM_TRY(install_printer_template_guide(engine, g));
  return Value(std::move(out));
}

}  // namespace pm
