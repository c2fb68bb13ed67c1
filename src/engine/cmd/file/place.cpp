#include "engine/cmd/file/place.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "base/strings.h"
#include "base/utf8.h"
#include "doc/edit/doc_frames.h"
#include "doc/edit/doc_geometry.h"
#include "doc/edit/doc_items.h"
#include "doc/text/story_edit.h"
#include "doc/text/story_ops.h"
#include "engine/args.h"
#include "engine/availability.h"
#include "engine/cmd/file/text_place.h"
#include "engine/cmd/shared/menus.h"
#include "engine/edit.h"
#include "engine/engine.h"
#include "engine/file_source.h"
#include "engine/output_files.h"
#include "geom/path.h"
#include "geom/shapes.h"
#include "images/eps.h"
#include "images/pdf.h"
#include "images/sniff.h"

namespace pm {

namespace {

constexpr std::string_view kPlaceFilePlace = "file.place";
constexpr std::string_view kCsvIsADataSource =
    "a CSV file is a data-merge source, not a file to place: choose it in Window › Utilities › Data Merge";

ByteView view_of(const std::string& s) { return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()}; }

bool ends_with(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

std::optional<Id> active_layer(const Engine& engine) {
  const DocSlot* slot = engine.active_slot();
  if (!slot || slot->active_layer == 0) return std::nullopt;
  return slot->active_layer;
}

// The top-left corner of the margin box of the spread's first page; (36, 36)
// for a spread without pages.
Point default_corner(const Spread& spread) {
  if (spread.pages.empty()) return {36, 36};
  const Page& page = spread.pages.front();
  const double left = page.side == PageSide::Left ? page.margins.outside : page.margins.inside;
  return {page.x + left, page.margins.top};
}

Rect path_box(const Item& item) { return path_bounds(item.path).value_or(Rect{}); }

// The scale and translation that fill the box with a W × H graphic, centred.
Affine fill_box(const Rect& box, double W, double H) {
  const double w = box.width(), h = box.height();
  double s = w / W;
  const double sh = h / H;
  if (!std::isnan(sh)) s = std::max(s, sh);
  return {s, 0, 0, s, box.x0 + (w - s * W) / 2, box.y0 + (h - s * H) / 2};
}

void select_only(Selection& sel, Id id) {
  sel.items = {id};
  sel.text.reset();
  sel.cells.reset();
  sel.points.clear();
}

Id add_asset(Document& doc, const FileSource& source, Bytes bytes, std::string mime,
             std::optional<std::pair<std::uint32_t, std::uint32_t>> pixels, std::uint32_t page) {
  Asset asset;
  asset.id = issue_id(doc);
  asset.name = source.name;
  asset.mime = std::move(mime);
  asset.link = source.link;
  asset.pixels = pixels;
  asset.page = page;
  asset.bytes = share(std::move(bytes));
  const Id id = asset.id;
  doc.assets.insert_or_assign(id, share(std::move(asset)));
  return id;
}

Bytes to_bytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

std::uint32_t clamp_size(double v) {
  if (!(v >= 1)) return 1;
  if (v >= 4294967295.0) return 4294967295u;
  return static_cast<std::uint32_t>(v);
}

struct GraphicPlacement {
  const FileSource* source = nullptr;
  Bytes bytes;
  std::pair<std::uint32_t, std::uint32_t> pixels{};
  std::uint32_t page = 0;
  double W = 0, H = 0;
  std::optional<double> width;
  std::optional<Id> frame;
  SpreadRef spread;
  std::optional<double> x, y;
  std::optional<PdfBox> crop;
  std::optional<Id> layer;
};

CommandResult place_graphic(Engine& engine, GraphicPlacement p) {
  return edit_active_document(engine, [&](Document& doc, Selection& sel) -> CommandResult {
    if (p.frame) PM_TRY(check_place_target(doc, *p.frame, kPlaceFilePlace));
    const std::string mime(sniff_mime(p.bytes));
    const Id asset = add_asset(doc, *p.source, std::move(p.bytes), mime, p.pixels, p.page);
    Graphic graphic;
    graphic.asset = asset;
    graphic.size = {p.W, p.H};
    graphic.fitAlign = 4;
    Id placed = 0;
    if (p.frame) {
      Item* item = item_by_id_mut(doc, *p.frame);
      if (!item) return Err(CommandError::msg(cat("no such item ", *p.frame)));
      graphic.xf = fill_box(path_box(*item), p.W, p.H);
      graphic.autoFit = Fitting::FillProportionally;
      item->content = graphic;
      placed = item->id;
    } else {
      const auto& spreads = spread_list(doc, p.spread.kind);
      if (p.spread.index >= spreads.size())
        return Err(CommandError::invalid_params(kPlaceFilePlace, "no such spread"));
      const Point corner = default_corner(*spreads[p.spread.index]);
      const double x = p.x.value_or(corner.x), y = p.y.value_or(corner.y);
      double width = p.W;
      if (p.width) {
        width = *p.width;
      } else if (const double cap = 0.6 * doc.settings.pageWidth; !std::isnan(cap)) {
        width = std::min(p.W, cap);
      }
      const double s = width / p.W;
      const PdfBox box = p.crop.value_or(PdfBox{0, 0, p.W, p.H});
      Item item = new_item(issue_id(doc), p.layer, Shape::Rectangle,
                           rect_path({x, y, x + box.width * s, y + box.height * s}));
      item.objectStyle = doc.styles->defaultGraphicFrame;
      graphic.xf = {s, 0, 0, s, x - s * box.x, y - s * box.y};
      item.content = graphic;
      auto inserted = insert_item(doc, p.spread.kind, p.spread.index, std::move(item));
      if (!inserted) return Err(command_error_from_doc_error(inserted.error()));
      placed = *inserted;
    }
    select_only(sel, placed);
    json::Object out;
    out.insert_or_assign("asset", asset);
    out.insert_or_assign("id", placed);
    put_source_warnings(out, *p.source);
    return json::Value(std::move(out));
  });
}

struct MediaPlacement {
  const FileSource* source = nullptr;
  Bytes bytes;
  std::string mime;
  double width = 0, height = 0;
  std::optional<Id> frame;
  SpreadRef spread;
  std::optional<double> x, y;
  std::optional<Id> layer;
};

MediaOptions placed_media_options() {
  MediaOptions options;
  options.controls = true;
  return options;
}

CommandResult place_media(Engine& engine, MediaPlacement p) {
  return edit_active_document(engine, [&](Document& doc, Selection& sel) -> CommandResult {
    if (p.frame) PM_TRY(check_place_target(doc, *p.frame, kPlaceFilePlace));
    const Id asset = add_asset(doc, *p.source, std::move(p.bytes), p.mime, std::nullopt, 0);
    Graphic graphic;
    graphic.asset = asset;
    graphic.fitAlign = 4;
    Id placed = 0;
    if (p.frame) {
      Item* item = item_by_id_mut(doc, *p.frame);
      if (!item) return Err(CommandError::msg(cat("no such item ", *p.frame)));
      const Rect box = path_box(*item);
      graphic.size = {box.width(), box.height()};
      graphic.xf = Affine::translate(box.x0, box.y0);
      item->content = graphic;
      item->media = placed_media_options();
      placed = item->id;
    } else {
      const auto& spreads = spread_list(doc, p.spread.kind);
      const Point corner = p.spread.index < spreads.size() && !spreads[p.spread.index]->pages.empty()
                               ? default_corner(*spreads[p.spread.index])
                               : Point{36, 36};
      const double x = p.x.value_or(corner.x), y = p.y.value_or(corner.y);
      Item item =
          new_item(issue_id(doc), p.layer, Shape::Rectangle, rect_path({x, y, x + p.width, y + p.height}));
      graphic.size = {p.width, p.height};
      graphic.xf = Affine::translate(x, y);
      item.content = graphic;
      item.media = placed_media_options();
      auto inserted = insert_item(doc, p.spread.kind, p.spread.index, std::move(item));
      if (!inserted) return Err(command_error_from_doc_error(inserted.error()));
      placed = *inserted;
    }
    // Media placing keeps table-cell and path-point selections.
    sel.items = {placed};
    sel.text.reset();
    json::Object out;
    out.insert_or_assign("asset", asset);
    out.insert_or_assign("id", placed);
    out.insert_or_assign("media", true);
    return json::Value(std::move(out));
  });
}

const std::string_view kCropKinds[] = {"crop", "trim", "bleed", "art", "media"};

// The files Place reads whole, as other than a picture: packages, records,
// sounds and videos, texts, EPS; the rest is read as a linked picture is.
bool placed_whole(std::string_view lower, ByteView head) {
  return ends_with(lower, ".idml") || ends_with(lower, ".pressmere") || ends_with(lower, ".kvbe") ||
         ends_with(lower, ".csv") || media_mime_type(lower) || is_importable_text_name(lower) || is_eps(head);
}

}  // namespace

// --- Shared routines ------------------------------------------------------------

std::optional<Id> place_target_frame(std::optional<Id> frame, const Engine& engine) {
  if (frame) return frame;
  const DocSlot* slot = engine.active_slot();
  if (!slot) return std::nullopt;
  for (Id id : slot->selection.items) {
    const Shared<Item> item = item_by_id(*slot->document, id);
    if (item &&
        (std::holds_alternative<Unassigned>(item->content) || std::holds_alternative<Graphic>(item->content)))
      return id;
  }
  return std::nullopt;
}

Result<void, CommandError> check_place_target(const Document& doc, Id id, std::string_view command) {
  const Shared<Item> item = item_by_id(doc, id);
  if (!item) return {};  // the edit reports the missing item
  if (std::holds_alternative<Group>(item->content))
    return Err(CommandError::invalid_params(
        command, cat("item ", id, " is a group: only an empty or a graphic frame can take a graphic")));
  if (std::holds_alternative<TextFrame>(item->content))
    return Err(CommandError::invalid_params(
        command, cat("item ", id, " is a text frame: only an empty or a graphic frame can take a graphic")));
  return {};
}

// --- Handlers -------------------------------------------------------------------

CommandResult handle_file_place(Engine& engine, json::Value args) {
  if (!json_get_str(args, "base64") && !json_get_str(args, "path")) {
    // The interface asks the user for a file and runs the command again.
    engine.requests.emplace_back(FileRequest{"place", json::Value(json::Object{})});
    return json::Value();
  }
  FileSource source = PM_TRY(read_picture_source(args, kPlaceFilePlace, placed_whole));
  const std::string lower = to_lower_ascii(source.name);

  if (ends_with(lower, ".idml") || ends_with(lower, ".pressmere") ||
      (ends_with(lower, ".kvbe") && source.bytes.compare(0, 2, "PK") == 0))
    return place_layout_page(engine, args, source, lower);

  // A CSV file holds records for a merge.
  if (ends_with(lower, ".csv")) return Err(CommandError::invalid_params(kPlaceFilePlace, kCsvIsADataSource));
  std::string bytes = source.bytes;
  std::optional<std::pair<double, double>> eps_size;
  if (is_eps(view_of(bytes))) {
    auto preview = eps_preview(view_of(bytes));
    if (!preview) return Err(CommandError::invalid_params(kPlaceFilePlace, "the EPS has no bounding box"));
    bytes.assign(preview->bytes.begin(), preview->bytes.end());
    eps_size = std::pair{preview->width, preview->height};
  }

  const std::optional<Id> frame_arg = arg_u64(args, "frame");
  if (const auto mime = media_mime_type(source.name)) {
    // The name only says what the file should be: its bytes must agree.
    if (!bytes_of_kind(view_of(bytes), *mime))
      return Err(CommandError::invalid_params(
          kPlaceFilePlace,
          cat(utf8::sanitize(source.name), " is not a ", mime->starts_with("video/") ? "video" : "sound",
              " file of its kind (", *mime, ")")));
    MediaPlacement p;
    p.source = &source;
    p.bytes = to_bytes(bytes);
    p.mime = std::string(*mime);
    const bool video = p.mime.rfind("video/", 0) == 0;
    p.width = arg_f64(args, "width").value_or(video ? 320 : 200);
    p.height = arg_f64(args, "height").value_or(video ? 180 : 48);
    p.frame = place_target_frame(frame_arg, engine);
    p.spread = arg_spread_ref(args, "spread");
    p.x = arg_f64(args, "x");
    p.y = arg_f64(args, "y");
    p.layer = active_layer(engine);
    return place_media(engine, std::move(p));
  }

  if (is_importable_text_name(lower)) return place_text_file(engine, args, source.name, bytes);

  const ByteView data = view_of(bytes);
  const bool pdf = starts_with(data, "%PDF");
  std::uint32_t k = 0;
  if (const auto pdf_page = arg_u64(args, "pdfPage"); pdf && pdf_page) {
    const std::uint64_t count = pdf_page_count(data).value_or(1);
    if (*pdf_page == 0 || *pdf_page - 1 >= count)
      return Err(CommandError::invalid_params(kPlaceFilePlace, cat("the PDF has ", count, " page(s)")));
    k = static_cast<std::uint32_t>(*pdf_page - 1);
  }
  std::pair<std::uint32_t, std::uint32_t> pixels;
  if (k > 0) {
    const auto size = pdf_page_size(data, k);
    if (!size) return Err(CommandError::invalid_params(kPlaceFilePlace, "can't read that PDF page"));
    pixels = {clamp_size(std::round(size->first)), clamp_size(std::round(size->second))};
  } else {
    const auto size = graphic_natural_size(data);
    if (!size) return Err(CommandError::invalid_params(kPlaceFilePlace, "unsupported or corrupt image"));
    pixels = *size;
  }
  std::optional<PdfBox> crop;
  if (const auto crop_kind = json_get_str(args, "pdfCrop"); crop_kind && pdf) {
    if (std::find(std::begin(kCropKinds), std::end(kCropKinds), *crop_kind) == std::end(kCropKinds))
      return Err(CommandError::invalid_params(
          kPlaceFilePlace, cat("unknown pdfCrop `", *crop_kind, "` (crop, trim, bleed, art, media)")));
    if (auto box = pdf_page_box(data, k, *crop_kind); box && box->width > 0 && box->height > 0) crop = box;
  }

  GraphicPlacement p;
  p.source = &source;
  p.bytes = to_bytes(bytes);
  p.pixels = pixels;
  p.page = k;
  p.W = eps_size ? eps_size->first : pixels.first;
  p.H = eps_size ? eps_size->second : pixels.second;
  p.frame = place_target_frame(frame_arg, engine);
  p.spread = arg_spread_ref(args, "spread");
  p.x = arg_f64(args, "x");
  p.y = arg_f64(args, "y");
  p.width = arg_f64(args, "width");
  p.crop = crop;
  p.layer = active_layer(engine);
  return place_graphic(engine, std::move(p));
}

CommandResult handle_place_styles(Engine& engine, json::Value args) {
  constexpr std::string_view kId = "place.styles";
  FileSource source = PM_TRY(read_file_source(args));
  auto imported = open_text_file(source.name, source.bytes);
  if (!imported) return Err(CommandError::invalid_params(kId, imported.error().text()));
  const DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  mend_names_for(*slot->document, *imported);
  auto names = [](const auto& defs) {
    json::Array out;
    for (const auto& def : defs) out.emplace_back(def.name);
    return json::Value(std::move(out));
  };
  json::Array conflicts;
  for (std::string& name :
       style_conflicts(imported->paragraphStyles, imported->characterStyles, *slot->document->styles))
    conflicts.emplace_back(std::move(name));
  json::Object out;
  out.insert_or_assign("character", names(imported->characterStyles));
  out.insert_or_assign("conflicts", json::Value(std::move(conflicts)));
  out.insert_or_assign("paragraph", names(imported->paragraphStyles));
  return json::Value(std::move(out));
}

std::vector<std::string> style_conflicts(const std::vector<ImportedStyle>& paragraph,
                                         const std::vector<ImportedStyle>& character, const Styles& styles) {
  std::vector<std::string> out;
  auto collect = [&out](const auto& imported, const auto& have) {
    for (const auto& def : imported)
      if (std::any_of(have.begin(), have.end(), [&](const auto& s) { return s.name == def.name; }))
        out.push_back(def.name);
  };
  collect(paragraph, styles.paragraph);
  collect(character, styles.character);
  return out;
}

// --- Rows of the file command table ----------------------------------------------

CommandSpec place_styles_command() {
  return {std::nullopt,
          "place.styles",
          "Import Options: Styles",
          {},
          "{path | base64, name} → {paragraph: [name], character: [name], conflicts: [name]} — the styles a "
          "Word/RTF file brings (for styleMap / styleConflicts)",
          require_document,
          handle_place_styles,
          false,
          false};
}

CommandSpec place_load_command() {
  return {std::nullopt,
          "place.load",
          "Load Place Cursor",
          {},
          "{path | base64, name?} — load a graphic into the place cursor (then click/drag with the placeGun "
          "tool)",
          require_document,
          handle_place_load,
          true,
          true};
}

CommandSpec place_drop_command() {
  return {std::nullopt,
          "place.drop",
          "Place Loaded Graphic",
          {},
          "{spread?, x, y, rect?: [x0,y0,x1,y1], frame?: id}",
          require_document,
          handle_place_drop,
          true,
          true};
}

CommandSpec file_place_command() {
  return {
      "Cmd+D",
      "file.place",
      "Place…",
      kFileMenu,
      "{path?|base64?, name?, frame?: id (place into), spread?, x?, y?, width?, pdfPage?: n (1-based, Image "
      "Import Options), pdfCrop?: crop|trim|bleed|art|media, layoutPage?: n (IDML / .pressmere: that page's "
      "objects as a group)} — places an image (into the selected empty frame if any); text files (.txt, "
      ".docx, .rtf, .md) and Excel workbooks (.xlsx, as a table) go into the insertion point, the selected "
      "frame or a new frame on `page`/`rect` — {autoflow?: adds pages with threaded frames until the text "
      "fits, removeStyles?, styleMap?: {imported name: document style}, styleConflicts?: "
      "useExisting|redefine|autoRename}",
      require_document,
      handle_file_place,
      true,
      true};
}

}  // namespace pm
