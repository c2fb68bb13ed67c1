// Image books: one page per image, each image filling or fitting the page
// with its bleed, the trimmed page or the margins.

#include <algorithm>
#include <cmath>

#include "base/strings.h"
#include "base/utf8.h"
#include "color/swatch.h"
#include "doc/edit/doc_frames.h"
#include "doc/edit/doc_geometry.h"
#include "doc/edit/doc_items.h"
#include "doc/edit/doc_pages.h"
#include "doc/text/outside_text.h"
#include "engine/args.h"
#include "engine/autoflow.h"
#include "engine/cmd/kestrova/kestrova.h"
#include "engine/edit.h"
#include "engine/engine.h"
#include "engine/kestrova/bleed_background.h"
#include "engine/kestrova/image_files.h"
#include "engine/kestrova/image_table.h"
#include "engine/kestrova/natural_order.h"
#include "engine/kestrova/templates.h"
#include "geom/shapes.h"
#include "images/pdf.h"
#include "images/sniff.h"
#include "platform/regular_file.h"

namespace pm {

namespace fs = std::filesystem;

namespace {

using json::Value;

constexpr std::string_view kImportImages = "kestrova.importImages";
constexpr std::size_t kMaxImportedImages = 2000;

struct ImportedImageFile {
  std::string path;
  std::string name;
  Shared<Bytes> data;
  std::pair<std::uint32_t, std::uint32_t> natural_size;
};

struct ImportImagesOptions {
  std::vector<ImportedImageFile> files;
  std::string placement = "bleed";
  bool fill = true, after = false, reuse = true, titles = false, image_toc = false, french = true;
  std::optional<std::uint64_t> page;
  double thumbnail_mm = 20;
  std::string table_background = "white";
  std::string text_colour = "[Black]";
  std::size_t replaced_marks = 0;  // in the files' names
  std::string font_family = "Inter";
};

std::string file_name_text(const std::string& path) {
  const fs::path p = path_from_utf8(path);
  return p.has_filename() ? utf8::sanitize(utf8_from_path(p.filename())) : path;
}

}  // namespace

std::optional<std::pair<std::size_t, Rect>> page_placement_rect(const Document& doc, std::size_t page,
                                                                std::string_view placement) {
  auto at = locate_page(doc, page);
  if (!at) return std::nullopt;
  const Page& p = doc.spreads[at->first]->pages[at->second];
  if (placement == "trim") return std::pair{at->first, Rect{p.x, 0, p.x + p.width, p.height}};
  if (placement == "margins") return std::pair{at->first, page_margin_box(p)};
  std::vector<Page> one{p};
  return std::pair{at->first, page_bleed_boxes(one, doc.settings).front()};
}

std::string title_from_file_name(std::string_view name) {
  std::string_view stem = name;
  const std::size_t dot = name.rfind('.');
  if (dot != std::string_view::npos && dot != 0 && name != "..") stem = name.substr(0, dot);
  std::string_view rest = stem;
  while (!rest.empty() && rest.front() >= '0' && rest.front() <= '9') rest.remove_prefix(1);
  while (!rest.empty() && std::string_view(" -._").find(rest.front()) != std::string_view::npos)
    rest.remove_prefix(1);
  std::string title(rest);
  std::replace(title.begin(), title.end(), '_', ' ');
  const std::size_t a = title.find_first_not_of(" \t\n\r");
  if (a == std::string::npos) return std::string(stem);
  return title.substr(a, title.find_last_not_of(" \t\n\r") - a + 1);
}

bool page_is_empty(const Document& doc, std::size_t page) {
  auto at = locate_page(doc, page);
  if (!at) return false;
  const Spread& spread = *doc.spreads[at->first];
  const Page& p = spread.pages[at->second];
  for (const auto& item : spread.items) {
    const Rect b = item_bounds(*item);
    const double cx = (b.x0 + b.x1) / 2;
    if (cx >= p.x && cx <= p.x + p.width) return false;
  }
  return true;
}

namespace {

CommandResult import_images_one_per_page(Engine& engine, const ImportImagesOptions& o) {
  return edit_active_document(engine, [&](Document& doc, Selection& selection) -> CommandResult {
    if (o.image_toc && std::none_of(doc.swatches.begin(), doc.swatches.end(),
                                    [&](const Swatch& s) { return s.name == o.text_colour; }))
      return Err(invalid_params_error(kImportImages, "unknown text colour swatch"));
    if (auto ids = require_ids(doc, 1 + o.files.size() * 4); !ids)
      return Err(command_error_from_doc_error(ids.error()));
    Layer layer;
    layer.id = issue_id(doc);
    layer.name = "Images importées et table illustrée";
    layer.color = {80, 140, 220};
    doc.layers.insert(doc.layers.begin(), layer);
    std::string heading;
    if (o.titles) {
      for (std::string_view name : {"Titre 1", "Heading 1"})
        if (heading.empty())
          for (const ParagraphStyle& s : doc.styles->paragraph)
            if (s.name == name) heading = std::string(name);
      if (heading.empty()) {
        TemplateContext ctx = template_context(doc, o.french);
        build_template_style_sheet(ctx, "");
        heading = ctx.heading1();
      }
    }
    std::size_t n = document_page_count(doc);
    std::size_t u = 0;
    if (o.after) {
      u = std::min<std::size_t>(o.page.value_or(0), n == 0 ? 0 : n - 1) + 1;
    } else {
      u = n;
      while (u > 0 && page_is_empty(doc, u - 1)) --u;
    }
    std::uint64_t first = u, low = 0;
    // The empty pages from `u` on are taken first; once a page is not empty
    // every other image gets a new page before it. Those pages go in at once:
    // each insertion re-forms every spread of the document.
    std::size_t reused = 0;
    if (o.reuse)
      while (reused < o.files.size() && u + reused < n && page_is_empty(doc, u + reused)) ++reused;
    if (const std::size_t added = o.files.size() - reused; added > 0) {
      const std::size_t at = u + reused;
      std::optional<Id> parent;
      if (auto before = locate_page(doc, at == 0 ? 0 : std::min(n == 0 ? 0 : n - 1, at - 1)))
        parent = doc.spreads[before->first]->pages[before->second].parent;
      auto inserted =
          insert_pages(doc, at == 0 ? std::nullopt : std::optional<std::size_t>(at - 1), added, parent);
      if (!inserted) return Err(command_error_from_doc_error(inserted.error()));
    }
    std::vector<Id> frames;
    std::vector<TableImage> table;
    for (const ImportedImageFile& f : o.files) {
      if (&f == &o.files.front()) first = u;
      auto place = page_placement_rect(doc, u, o.placement);
      if (!place) return Err(invalid_params_error(kImportImages, "no such page"));
      const auto [spread, r] = *place;
      const double W = r.x1 - r.x0, H = r.y1 - r.y0;
      Asset asset;
      asset.id = issue_id(doc);
      asset.name = f.name;
      asset.mime = std::string(sniff_mime(ByteView(f.data->data(), f.data->size())));
      asset.link = f.path;
      asset.pixels = f.natural_size;
      asset.bytes = f.data;
      Item item = new_item(issue_id(doc), layer.id, Shape::Rectangle, rect_path(r));
      if (!doc.styles->defaultGraphicFrame.empty()) item.objectStyle = doc.styles->defaultGraphicFrame;
      item.label = std::string(kImportedImageLabel);
      const double w = std::max<double>(f.natural_size.first, 1),
                   h = std::max<double>(f.natural_size.second, 1);
      const double s = o.fill ? std::max(W / w, H / h) : std::min(W / w, H / h);
      Graphic g;
      g.asset = asset.id;
      g.size = {static_cast<double>(f.natural_size.first), static_cast<double>(f.natural_size.second)};
      g.xf = {s, 0, 0, s, r.x0 + (W - w * s) / 2, r.y0 + (H - h * s) / 2};
      g.autoFit = o.fill ? Fitting::FillProportionally : Fitting::FitProportionally;
      g.fitAlign = 4;
      item.content = g;
      if (72 / std::max(std::abs(s), 1e-9) < 200 && !asset.mime.empty() && asset.mime.starts_with("image/") &&
          asset.mime.find("svg") == std::string::npos)
        ++low;
      const Id asset_id = asset.id;
      doc.assets.insert_or_assign(asset_id, share(std::move(asset)));
      auto inserted = insert_item(doc, SpreadList::Doc, spread, std::move(item));
      if (!inserted) return Err(command_error_from_doc_error(inserted.error()));
      frames.push_back(*inserted);
      table.push_back({f.name, asset_id, u});
      if (o.titles)
        if (auto at = locate_page(doc, u)) {
          const Rect mb = page_margin_box(doc.spreads[at->first]->pages[at->second]);
          ParaFormat format;
          format.style = heading;
          auto made = new_text_frame(doc, SpreadList::Doc, at->first,
                                     {mb.x0, mb.y0, mb.x1, std::min(mb.y0 + 28, mb.y1)}, layer.id,
                                     title_from_file_name(f.name), format);
          if (!made) return Err(command_error_from_doc_error(made.error()));
          if (Item* t = page_item_mut(doc, u, made->first)) t->nonprinting = true;
        }
      ++u;
    }
    std::uint64_t toc_pages = 0;
    if (o.image_toc)
      toc_pages = PM_TRY(
          build_image_table(doc, u, table, o.thumbnail_mm, o.table_background, o.text_colour, o.font_family));
    selection = Selection{};
    selection.items = frames;
    json::Object out;
    out.insert_or_assign("pages", Value(static_cast<std::uint64_t>(o.files.size())));
    out.insert_or_assign("first", Value(first));
    out.insert_or_assign("lowResolution", Value(low));
    out.insert_or_assign("imageTocEntries",
                         Value(static_cast<std::uint64_t>(o.image_toc ? table.size() : 0)));
    out.insert_or_assign("imageTocPages", Value(toc_pages));
    return Value(std::move(out));
  });
}

}  // namespace

CommandResult handle_kestrova_import_images(Engine& engine, Value args) {
  std::vector<std::string> paths;
  if (const Value* list = json_object_get(args, "paths"); list && list->is_array())
    for (const Value& v : list->as_array())
      if (v.is_string()) paths.push_back(v.as_string());
  if (auto folder = json_get_str(args, "folder")) {
    auto listed = PM_TRY(list_folder_images(std::string(*folder)));
    paths.insert(paths.end(), listed.begin(), listed.end());
  }
  if (paths.empty()) return Err(invalid_params_error(kImportImages, "no images"));
  if (paths.size() > kMaxImportedImages)
    return Err(invalid_params_error(kImportImages, "too many images (2000 at most at once)"));
  ImportImagesOptions o;
  o.placement = std::string(json_get_str(args, "place").value_or("bleed"));
  o.fill = json_get_str(args, "fit") != std::optional<std::string_view>("fit");
  o.after = json_get_str(args, "where") == std::optional<std::string_view>("after");
  o.reuse = arg_bool(args, "reuse").value_or(true);
  o.titles = arg_bool(args, "titles").value_or(false);
  o.image_toc = arg_bool(args, "imageToc").value_or(false);
  const double thumb = arg_f64(args, "thumbnailMm").value_or(20);
  if (!std::isfinite(thumb) || thumb < 5 || thumb > 80)
    return Err(invalid_params_error(kImportImages, "thumbnailMm must be between 5 and 80 mm"));
  const std::string background(json_get_str(args, "tableBackground").value_or("white"));
  if (background != "black" && background != "white")
    return Err(invalid_params_error(kImportImages, "tableBackground must be black or white"));
  std::string family(json_get_str(args, "fontFamily").value_or("Inter"));
  family.erase(0, family.find_first_not_of(" \t\n\r"));
  family.erase(family.find_last_not_of(" \t\n\r") + 1);
  if (family.empty() || family.size() > 256)
    return Err(invalid_params_error(kImportImages, "invalid font family"));
  o.page = arg_u64(args, "page");
  o.thumbnail_mm = thumb;
  o.table_background = background;
  o.text_colour =
      std::string(json_get_str(args, "textColor").value_or(background == "black" ? "[Paper]" : "[Black]"));
  o.font_family = family;
  const auto lang = json_get_str(args, "lang");
  o.french = !(lang && lang->empty());
  for (const std::string& p : paths) {
    auto read = platform::read_regular_file_bytes(path_from_utf8(p), kEditionFileLimit);
    if (!read) return Err(CommandError::msg(cat(p, ": ", read.error().message)));
    Shared<Bytes> data = share(std::move(*read));
    const auto size = graphic_natural_size(ByteView(data->data(), data->size()));
    if (!size)
      return Err(invalid_params_error_owned(kImportImages, cat(p, ": unsupported or corrupt image")));
    // The name goes into the titles and the image table: a file's name is
    // outside text, and makes no marks.
    std::string name = file_name_text(p);
    o.replaced_marks += replace_reserved_marks(name);
    o.files.push_back({p, std::move(name), std::move(data), *size});
  }
  CommandResult made = import_images_one_per_page(engine, o);
  if (made) add_reserved_marks_warning(*made, o.replaced_marks);
  return made;
}

}  // namespace pm
