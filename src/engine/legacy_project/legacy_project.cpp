#include "engine/legacy_project/legacy_project.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <system_error>

#include "base/json/mapping.h"
#include "base/strings.h"
#include "base/utf8.h"
#include "color/swatch.h"
#include "doc/edit/doc_frames.h"
#include "doc/edit/doc_items.h"
#include "doc/edit/doc_new.h"
#include "doc/edit/doc_pages.h"
#include "doc/edit/presets.h"
#include "doc/edit/validate.h"
#include "doc/text/outside_text.h"
#include "doc/text/story_edit.h"
#include "doc/text/story_ops.h"
#include "engine/autoflow.h"
#include "engine/kestrova/templates.h"
#include "engine/legacy_project/legacy_convert.h"
#include "engine/legacy_project/legacy_html.h"
#include "engine/linked_files.h"
#include "geom/shapes.h"
#include "images/pdf.h"
#include "images/sniff.h"
#include "platform/regular_file.h"
#include "textimport/imported_text.h"

namespace pm {

namespace fs = std::filesystem;

namespace {

using json::Value;

constexpr std::string_view kLegacyMarker = "\"kvbe-1\"";
constexpr std::string_view kNotLegacy = "not a Kestrova Dive Ridider 0.2 project";
constexpr std::size_t kMaxLegacyPages = 5000;
constexpr std::size_t kMaxLegacyFrames = 50000;
constexpr std::size_t kMaxFolderEntries = 20000;
// The bound of a picture's file, as the IDML open takes it: a picture is
// read only to its end, so one followed by a gigabyte still opens.
constexpr std::uint64_t kLegacyImageLimit = platform::kLargeFileLimit;
// No position, size, inset or radius reaches further: paths stay finite.
constexpr double kLegacyReach = 1e6;

double num(const Value& obj, std::string_view key, double fallback) {
  const Value* v = obj.is_object() ? obj.find(key) : nullptr;
  if (!v || !v->is_number() || !std::isfinite(v->as_f64())) return fallback;
  return v->as_f64();
}
double reach(double v) { return std::clamp(v, -kLegacyReach, kLegacyReach); }
std::optional<std::string> text(const Value& obj, std::string_view key) {
  const Value* v = obj.is_object() ? obj.find(key) : nullptr;
  if (!v || !v->is_string()) return std::nullopt;
  return v->as_string();
}
std::optional<bool> flag(const Value& obj, std::string_view key) {
  const Value* v = obj.is_object() ? obj.find(key) : nullptr;
  if (!v || v->kind() != json::Kind::Bool) return std::nullopt;
  return v->as_bool();
}
const Value* member(const Value& obj, std::string_view key) {
  return obj.is_object() ? obj.find(key) : nullptr;
}

// The first key that the text of an object named twice (the value holds
// only the last); none for anything else.
std::optional<std::string> repeated_key(const Value& v) {
  if (!v.is_object()) return std::nullopt;
  for (const auto& [key, value] : v.as_object())
    if (v.as_object().repeated(key)) return key;
  return std::nullopt;
}

// A record of the project naming a key twice is refused, as the current
// project reader refuses one: taking the last repeat silently opened a
// project whose "stories" came twice with no story. The records are the
// root, its margins and folio, and each story and frame; the page titles
// are keyed by page id, a map, where the last repeat holds.
std::optional<std::string> repeated_record_key(const Value& root) {
  if (auto key = repeated_key(root)) return key;
  for (const char* name : {"margins", "folio"})
    if (const Value* record = member(root, name))
      if (auto key = repeated_key(*record)) return key;
  for (const char* name : {"stories", "frames"})
    if (const Value* list = member(root, name); list && list->is_array())
      for (const Value& record : list->as_array())
        if (auto key = repeated_key(record)) return key;
  return std::nullopt;
}

// Every file name below the project folder, four folders down at most and
// 20000 entries in all, listed once per read: the paths of each name in the
// order the search would meet them.
class LegacyImageIndex {
 public:
  explicit LegacyImageIndex(std::optional<fs::path> folder) : folder_(std::move(folder)) {}

  const std::vector<fs::path>* find(const std::string& name) {
    if (!listed_) list();
    auto it = names_.find(name);
    return it == names_.end() ? nullptr : &it->second;
  }

 private:
  void list() {
    listed_ = true;
    if (!folder_) return;
    std::vector<std::pair<fs::path, int>> stack{{*folder_, 0}};
    std::size_t seen = 0;
    while (!stack.empty()) {
      auto [dir, depth] = stack.back();
      stack.pop_back();
      std::error_code ec;
      fs::directory_iterator it(dir, ec), end;
      if (ec) continue;
      for (; it != end; it.increment(ec)) {
        if (ec) break;
        if (++seen > kMaxFolderEntries) return;
        std::error_code kind;
        if (it->is_directory(kind) && !it->is_symlink(kind)) {
          if (depth < 4) stack.emplace_back(it->path(), depth + 1);
          continue;
        }
        names_[utf8::sanitize(utf8_from_path(it->path().filename()))].push_back(it->path());
      }
    }
  }

  std::optional<fs::path> folder_;
  bool listed_ = false;
  std::map<std::string, std::vector<fs::path>> names_;
};

struct LegacyReaderContext {
  std::vector<std::string> warnings;
  std::optional<fs::path> folder;
  std::map<std::string, std::size_t> pages;
  Document doc;
  LegacyImageIndex images;
  std::vector<std::string> outside_links;
  OutsideTextMends mends;
};

// Text the file holds that reaches a story or a record, mended as all text
// from outside is: the characters of the marks make none (a footnote with no
// record, a variable that does not exist), and bytes that are not UTF-8
// reach no save.
std::string outside_text(LegacyReaderContext& ctx, std::string text) {
  ctx.mends.invalid += mend_invalid_utf8(text);
  ctx.mends.marks += replace_reserved_marks(text);
  return text;
}

// The picture of an image frame: found, kept as an asset and placed
// centred; a warning when it cannot be found or read.
void place_legacy_image(LegacyReaderContext& ctx, const Value& frame, Item& item, const Rect& box) {
  if (!ctx.doc.styles->defaultGraphicFrame.empty()) item.objectStyle = ctx.doc.styles->defaultGraphicFrame;
  const auto image = text(frame, "image");
  if (!image || image->empty()) return;
  Bytes bytes;
  std::string name;
  std::optional<std::string> link;
  if (image->starts_with("asset:")) {
    const std::string rest = image->substr(6);
    bytes = rest.find("encre") != std::string::npos ? edition_dark_logo_png() : carnet_logo_png();
    name = rest;
    for (std::size_t at = 0; (at = name.find(".svg", at)) != std::string::npos; at += 4)
      name.replace(at, 4, ".png");
  } else {
    const std::size_t sep = image->find_last_of("/\\");
    name = sep == std::string::npos ? *image : image->substr(sep + 1);
    // A relative name is sought in the project's folder only, never in the
    // working folder.
    std::optional<fs::path> direct = path_from_utf8(*image);
    if (!direct->is_absolute()) direct = ctx.folder ? link_inside(*ctx.folder, *image) : std::nullopt;
    bool unsupported = false;
    std::string refused;
    std::optional<fs::path> read_from;
    PictureCut cut = PictureCut::None;
    const auto read_at = [&](const fs::path& p) {
      auto read = read_linked_picture(p, kLegacyImageLimit, &cut);
      if (!read) {
        unsupported = unsupported || read.error().fault == LinkedFileFault::NotPicture;
        if (read.error().fault == LinkedFileFault::Refused && refused.empty())
          refused = std::move(read.error().message);
        return false;
      }
      bytes = std::move(*read);
      read_from = p;
      return true;
    };
    std::error_code same_ec;  // paths that cannot be compared are both read
    if (direct && read_at(*direct)) {
      link = *image;
    } else if (const auto* found = ctx.images.find(name)) {
      for (const fs::path& p : *found)
        if (!(direct && fs::equivalent(p, *direct, same_ec)) && read_at(p)) {
          link = utf8::sanitize(utf8_from_path(p));
          break;
        }
    }
    if (!link) {
      ctx.warnings.push_back(!refused.empty() ? refused
                             : unsupported    ? cat(name, ": unsupported image")
                                              : cat("image not found: ", *image));
      return;
    }
    const std::string shown = utf8::sanitize(utf8_from_path(*read_from));
    if (cut != PictureCut::None)
      ctx.warnings.push_back(picture_cut_warning(shown, cut, bytes.size()));
    else if (std::string tail = file_tail_warning(*read_from, shown, bytes); !tail.empty())
      ctx.warnings.push_back(std::move(tail));
    if (!ctx.folder || !path_inside_folder(*read_from, *ctx.folder)) {
      const std::string where = utf8::sanitize(utf8_from_path(*read_from));
      ctx.warnings.push_back(outside_link_warning(where));
      ctx.outside_links.push_back(where);
    }
  }
  const ByteView view(bytes.data(), bytes.size());
  const auto size = graphic_natural_size(view);
  if (!size || size->first == 0 || size->second == 0) {
    ctx.warnings.push_back(cat(name, ": unsupported image"));
    return;
  }
  const double pw = size->first, ph = size->second;
  const double w = box.x1 - box.x0, h = box.y1 - box.y0;
  const bool fit = text(frame, "fit") == std::optional<std::string>("fit");
  const double s0 = fit ? std::min(w / pw, h / ph) : std::max(w / pw, h / ph);
  const double s = s0 * std::clamp(num(frame, "img_scale", 100), 1.0, 10000.0) / 100;
  const double tx = box.x0 + (w - s * pw) / 2 + reach(num(frame, "img_dx", 0));
  const double ty = box.y0 + (h - s * ph) / 2 + reach(num(frame, "img_dy", 0));
  if (!ids_available(ctx.doc, 1)) return;
  Asset asset;
  asset.id = issue_id(ctx.doc);
  asset.name = outside_text(ctx, name);
  asset.mime = std::string(sniff_mime(view));
  asset.link = link;
  asset.pixels = *size;
  asset.bytes = share(std::move(bytes));
  Graphic g;
  g.asset = asset.id;
  g.size = {pw, ph};
  g.xf = {s, 0, 0, s, tx, ty};
  g.autoFit = fit ? Fitting::FitProportionally : Fitting::FillProportionally;
  g.fitAlign = 4;
  item.content = g;
  ctx.doc.assets.insert_or_assign(asset.id, share(std::move(asset)));
}

void style_legacy_frame(LegacyReaderContext& ctx, Item* item, const Value& frame) {
  std::optional<std::string> fill_swatch;
  std::optional<Fill> gradient_fill;
  std::vector<std::pair<float, std::string>> pairs;
  if (const Value* g = member(frame, "gradient"); g && g->is_array())
    pairs = legacy_gradient_stop_texts(g->as_array());
  if (pairs.size() >= 2) {
    Swatch sw;
    sw.name = cat("0.2 gradient ", ctx.doc.swatches.size());
    Gradient gradient;
    gradient.stops = legacy_gradient_stops(pairs);
    sw.value = SwatchGradient{std::move(gradient)};
    sw.named = true;
    Fill f = default_fill();
    f.swatch = sw.name;
    f.gradientAngle = -num(frame, "grad_angle", 35);
    ctx.doc.swatches.push_back(std::move(sw));
    gradient_fill = f;
  } else if (auto fill = text(frame, "fill")) {
    fill_swatch = swatch_for_color_text(ctx.doc, *fill);
  }
  std::optional<std::string> stroke_swatch;
  if (auto stroke = text(frame, "stroke")) stroke_swatch = swatch_for_color_text(ctx.doc, *stroke);
  if (!item) return;
  if (gradient_fill)
    item->fill = *gradient_fill;
  else if (fill_swatch)
    item->fill = fill_with_swatch(*fill_swatch);
  if (stroke_swatch) {
    item->stroke = default_stroke();
    item->stroke.swatch = *stroke_swatch;
    item->stroke.weight = std::min(std::max(0.0, num(frame, "stroke_w", 0.5)), kLegacyReach);
    if (text(frame, "stroke_style") == std::optional<std::string>("dot")) item->stroke.type = StrokeDotted{};
  } else {
    item->stroke = no_stroke();
  }
  item->opacity = static_cast<float>(std::clamp(num(frame, "fill_opacity", 100), 0.0, 100.0) / 100);
  if (const double radius = std::min(num(frame, "radius", 0), kLegacyReach); radius > 0)
    for (Corner& c : item->corners.corners) c = {CornerShape::Rounded, radius};
  const auto wrap = text(frame, "wrap");
  if (wrap == std::optional<std::string>("both") || wrap == std::optional<std::string>("largest") ||
      wrap == std::optional<std::string>("jump")) {
    if (*wrap == "jump") {
      item->wrap.mode = WrapMode::JumpObject;
    } else {
      item->wrap.mode = WrapMode::BoundingBox;
      item->wrap.side = *wrap == "both" ? WrapSide::BothSides : WrapSide::LargestArea;
    }
    const double offset = reach(num(frame, "wrap_offset", 8.5));
    item->wrap.offsets = {offset, offset, offset, offset};
  }
}

// Threads fresh text frames, each still showing its own empty story, in
// order: what thread_frames does, without looking every frame up in the
// whole document (an older project may hold tens of thousands).
Result<void> thread_legacy_frames(Document& doc, const std::vector<std::pair<Id, std::size_t>>& frames) {
  if (frames.size() < 2) return {};
  Item* first = page_item_mut(doc, frames.front().second, frames.front().first);
  const auto* head = first ? std::get_if<TextFrame>(&first->content) : nullptr;
  if (!head || !doc.stories.count(head->story))
    return Err(Error(fmt_doc_error(DocError::no_such_item(frames.front().first))));
  const Id story_id = head->story;
  for (std::size_t i = 1; i < frames.size(); ++i) {
    Item* next = page_item_mut(doc, frames[i].second, frames[i].first);
    auto* frame = next ? std::get_if<TextFrame>(&next->content) : nullptr;
    if (!frame) return Err(Error(fmt_doc_error(DocError::no_such_item(frames[i].first))));
    doc.stories.erase(frame->story);
    frame->story = story_id;
  }
  Story& story = make_mut(doc.stories.at(story_id));
  for (std::size_t i = 1; i < frames.size(); ++i) story.frames.push_back(frames[i].first);
  return {};
}

Unexpected<Error> fail(const DocError& e) { return Err(Error(fmt_doc_error(e))); }

}  // namespace

bool is_legacy_project(std::string_view bytes) {
  return utf8::sanitize(bytes.substr(0, 400)).find(kLegacyMarker) != std::string::npos;
}

Result<LegacyImport> read_legacy_project(std::string_view bytes, const std::optional<fs::path>& path,
                                         bool french) {
  // The JSON reader passes over a byte-order mark; the older edition never
  // wrote one, so a file that starts with one is refused as the strict
  // reader it used would.
  if (bytes.starts_with("\xEF\xBB\xBF"))
    return Err(
        Error(cat(kNotLegacy, ": syntax error while parsing value - invalid literal at line 1 column 1")));
  auto parsed = json::parse(bytes);
  if (!parsed) return Err(Error(cat(kNotLegacy, ": ", parsed.error().message)));
  const Value& root = *parsed;
  if (auto key = repeated_record_key(root))
    return Err(Error(cat(kNotLegacy, ": ", json::duplicate_field(*key).message)));
  if (!root.is_object() || text(root, "format") != std::optional<std::string>("kvbe-1"))
    return Err(Error(std::string(kNotLegacy)));
  std::vector<std::string> page_ids;
  if (const Value* pages = member(root, "pages"); pages && pages->is_array())
    for (const Value& v : pages->as_array())
      if (v.is_string()) page_ids.push_back(v.as_string());
  if (page_ids.empty() || page_ids.size() > kMaxLegacyPages) return Err(Error("the project has no pages"));

  std::string title = "Kestrova Dive Ridider 0.2";
  std::optional<fs::path> folder;
  if (path) {
    if (path->has_filename()) {
      const std::string name = utf8::sanitize(utf8_from_path(path->filename()));
      const std::size_t dot = name.rfind('.');
      title = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
    }
    std::error_code ec;
    const fs::path full = fs::absolute(*path, ec);
    if (!ec && full.has_parent_path()) folder = full.parent_path();
  }
  const Value* margins = member(root, "margins");
  const Value no_margins;
  const Value& m = margins && margins->is_object() ? *margins : no_margins;
  NewDocumentOptions options;
  options.title = title;
  options.width = std::clamp(num(root, "width", 595), 10.0, 15000.0);
  options.height = std::clamp(num(root, "height", 842), 10.0, 15000.0);
  options.pages = page_ids.size();
  options.facingPages = flag(root, "facing").value_or(false);
  options.margins = Margins{reach(num(m, "top", 42.5)), reach(num(m, "bottom", 42.5)),
                            reach(num(m, "inner", 42.5)), reach(num(m, "outer", 42.5))};
  const double bleed = std::clamp(num(root, "bleed", 0), 0.0, 100.0);
  options.bleed = {bleed, bleed, bleed, bleed};
  options.columns = 1;
  options.gutter = 12;
  options.units = Unit::Millimeters;
  LegacyReaderContext ctx{{}, folder, {}, document_new(options), LegacyImageIndex(folder), {}, {}};
  Document& doc = ctx.doc;
  TemplateContext tctx = template_context(doc, french);
  build_template_style_sheet(tctx, "");

  std::vector<std::size_t> all(page_ids.size());
  for (std::size_t i = 0; i < all.size(); ++i) all[i] = i;
  const Value* folio = member(root, "folio");
  if (folio && flag(*folio, "enabled").value_or(false)) {
    if (auto r = add_template_folios(tctx); !r) return Err(Error(fmt_doc_error(r.error())));
    if (flag(*folio, "skip_first").value_or(true))
      if (auto r = set_page_parent(doc, {0}, std::nullopt); !r) return Err(Error(fmt_doc_error(r.error())));
  } else if (auto r = set_page_parent(doc, all, std::nullopt); !r) {
    return Err(Error(fmt_doc_error(r.error())));
  }

  std::map<std::string, const Value*> stories;
  if (const Value* list = member(root, "stories"); list && list->is_array())
    for (const Value& s : list->as_array())
      if (auto id = text(s, "id")) stories[*id] = &s;
  for (std::size_t i = 0; i < page_ids.size(); ++i) ctx.pages[page_ids[i]] = i;
  // The text frames of each story with their pages, in the order of "frames".
  std::map<std::string, std::vector<std::pair<Id, std::size_t>>> story_frames;

  if (const Value* frames = member(root, "frames"); frames && frames->is_array()) {
    const auto& list = frames->as_array();
    for (std::size_t f = 0; f < std::min(list.size(), kMaxLegacyFrames); ++f) {
      const Value& frame = list[f];
      auto page_it = ctx.pages.find(text(frame, "page").value_or(""));
      if (page_it == ctx.pages.end()) continue;
      auto spot = find_page(doc, page_it->second);
      if (!spot) continue;
      const double x0 = spot->page->x + reach(num(frame, "x", 0)), y0 = reach(num(frame, "y", 0));
      const Rect box{x0, y0, x0 + std::clamp(num(frame, "w", 10), 0.5, kLegacyReach),
                     y0 + std::clamp(num(frame, "h", 10), 0.01, kLegacyReach)};
      const std::optional<Id> layer = document_first_layer(doc);
      const auto kind = text(frame, "kind");
      if (kind == std::optional<std::string>("text")) {
        auto made = new_text_frame(doc, SpreadList::Doc, spot->spread, box, layer, "", para_format_default());
        if (!made) return fail(made.error());
        const Id id = made->first;
        const double inset = std::min(std::max(num(frame, "inset", 0), -kLegacyReach), kLegacyReach);
        Item* item = page_item_mut(doc, page_it->second, id);
        if (item)
          if (auto* tf = std::get_if<TextFrame>(&item->content))
            tf->options.inset = {inset, inset, inset, inset};
        style_legacy_frame(ctx, item, frame);
        const std::string story = text(frame, "story").value_or("");
        if (stories.count(story)) story_frames[story].emplace_back(id, page_it->second);
      } else {
        if (auto r = require_ids(doc, 1); !r) return fail(r.error());
        Item item = new_item(issue_id(doc), layer, Shape::Rectangle, rect_path(box));
        if (kind == std::optional<std::string>("image")) place_legacy_image(ctx, frame, item, box);
        style_legacy_frame(ctx, &item, frame);
        if (auto r = insert_item(doc, SpreadList::Doc, spot->spread, std::move(item)); !r)
          return fail(r.error());
      }
    }
  }

  // The text is counted before any of it is built, so that a project too
  // long for one import is refused as a whole rather than cut.
  std::uint64_t paragraphs = 0;
  for (const auto& [story_id, frames] : story_frames)
    paragraphs += legacy_html_paragraph_count(text(*stories.at(story_id), "html").value_or(""));
  if (const Value* titles = member(root, "page_titles"); titles && titles->is_object())
    for (const auto& [page_id, value] : titles->as_object())
      if (value.is_string() && !legacy_trim_white_space(value.as_string()).empty() &&
          ctx.pages.count(page_id))
        ++paragraphs;
  if (paragraphs > kMaxImportedParagraphs)
    return Err(Error(too_many_paragraphs_text("the project", paragraphs)));

  const double base_size = num(root, "font_size", 10);
  const std::string base_font = outside_text(ctx, text(root, "font").value_or(""));
  for (const auto& [story_id, frames] : story_frames) {
    PM_TRY(thread_legacy_frames(doc, frames));
    std::vector<LegacyParagraph> paras =
        legacy_html_to_paragraphs(text(*stories.at(story_id), "html").value_or(""));
    for (LegacyParagraph& p : paras) {
      if (const std::uint64_t longest = longest_paragraph_bytes(p.text); longest > kMaxOutsideParagraphBytes)
        return Err(Error(too_long_paragraph_text("the project", longest)));
      p.text = outside_text(ctx, std::move(p.text));
      if (p.family) p.family = outside_text(ctx, std::move(*p.family));
    }
    const Item* first = page_item_mut(doc, frames.front().second, frames.front().first);
    const auto* tf = first ? std::get_if<TextFrame>(&first->content) : nullptr;
    if (!tf) continue;
    const std::vector<std::optional<std::string>> fills = legacy_paragraph_fill_swatches(doc, paras);
    Story* story = story_by_id_mut(doc, tf->story);
    if (!story) continue;
    std::string joined;
    for (std::size_t i = 0; i < paras.size(); ++i) joined += (i ? "\n" : "") + paras[i].text;
    story_replace_text(*story, 0, story->text.size(), joined);
    std::vector<LegacyParaFormat> para_formats;
    std::vector<LegacyCharFormat> char_formats;
    para_formats.reserve(paras.size());
    char_formats.reserve(paras.size());
    for (std::size_t i = 0; i < paras.size(); ++i) {
      const LegacyParagraph& p = paras[i];
      const double size = p.size.value_or(base_size);
      LegacyParaFormat& para = para_formats.emplace_back();
      para.style = !p.bold      ? tctx.body()
                   : size >= 16 ? tctx.heading1()
                   : size >= 12 ? tctx.heading2()
                                : tctx.body();
      para.align = p.align;
      LegacyCharFormat& chars = char_formats.emplace_back();
      chars.size = size;
      chars.fontStyle = p.bold && p.italic ? "Bold Italic"
                        : p.bold           ? "Bold"
                        : p.italic         ? "Italic"
                                           : "Regular";
      if (p.family)
        chars.fontFamily = *p.family;
      else if (!base_font.empty())
        chars.fontFamily = base_font;
      chars.fill = fills[i];
    }
    story_set_paragraph_formats(*story, para_formats, char_formats);
  }

  if (const Value* titles = member(root, "page_titles"); titles && titles->is_object())
    for (const auto& [page_id, value] : titles->as_object()) {
      if (!value.is_string() || legacy_trim_white_space(value.as_string()).empty()) continue;
      auto page = ctx.pages.find(page_id);
      if (page == ctx.pages.end()) continue;
      auto spot = find_page(doc, page->second);
      if (!spot) continue;
      const Rect mb = page_margin_box(*spot->page);
      ParaFormat format;
      format.style = tctx.heading1();
      auto made = new_text_frame(doc, SpreadList::Doc, spot->spread,
                                 {mb.x0, mb.y0, mb.x1, std::min(mb.y1, mb.y0 + 28)},
                                 document_first_layer(doc), outside_text(ctx, value.as_string()), format);
      if (!made) return fail(made.error());
      if (Item* item = item_by_id_mut(doc, made->first)) item->nonprinting = true;
    }
  if (ctx.mends.marks > 0) ctx.warnings.push_back(reserved_marks_warning(ctx.mends.marks));
  if (ctx.mends.invalid > 0) ctx.warnings.push_back(invalid_utf8_warning(ctx.mends.invalid));
  if (auto valid = validate_document(doc); !valid) return Err(valid.error());
  return LegacyImport{std::move(doc), std::move(ctx.warnings), std::move(ctx.outside_links)};
}

}  // namespace pm
