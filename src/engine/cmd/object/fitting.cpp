// Fitting placed graphics into their frames, the fitting options kept with
// them, and clipping paths traced from the image.

#include <algorithm>
#include <cmath>

#include "base/json/mapping.h"
#include "base/json/writer.h"
#include "doc/edit/doc_geometry.h"
#include "engine/args.h"
#include "engine/availability.h"
#include "engine/cmd/object/object_common.h"
#include "engine/cmd/object/object_handlers.h"
#include "engine/edit.h"
#include "engine/engine.h"
#include "geom/path.h"
#include "geom/shapes.h"
#include "geom/trace.h"
#include "images/pixmap.h"

namespace pm {

using namespace object_cmd;

namespace {

using json::Value;

Rect frame_box(const Item& item) { return path_bounds(item.path).value_or(Rect{}); }

Rect image_box(const Graphic& g) {
  const auto [w, h] = g.size;
  const Point pts[] = {g.xf.apply({0, 0}), g.xf.apply({w, 0}), g.xf.apply({0, h}), g.xf.apply({w, h})};
  Rect r{pts[0].x, pts[0].y, pts[0].x, pts[0].y};
  for (const Point& p : pts)
    r = {std::min(r.x0, p.x), std::min(r.y0, p.y), std::max(r.x1, p.x), std::max(r.y1, p.y)};
  return r;
}

bool keeps_auto_fit(Fitting f) {
  return f == Fitting::FitProportionally || f == Fitting::FitContentToFrame || f == Fitting::CenterContent;
}

}  // namespace

CommandResult handle_object_fit(Engine& engine, Value args) {
  auto ids = target_ids(engine, args);
  if (!ids) return Err(ids.error());
  const std::string mode(json_get_str(args, "mode").value_or("fitProportionally"));
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    for (Id id : *ids) {
      Shared<Item> found = item_by_id(doc, id);
      if (!found || !std::holds_alternative<Graphic>(found->content)) continue;
      Item* item = item_by_id_mut(doc, id);
      Graphic& graphic = std::get<Graphic>(item->content);
      if (mode == "fitFrameToContent") {
        item->path = rect_path(image_box(graphic));
        continue;
      }
      auto fitting = json::from_wire<Fitting>(mode);
      if (!fitting || *fitting == Fitting::None)
        return Err(invalid_params_error("object.fit", "unknown mode `" + mode + "`"));
      if (auto xf = fit_content(graphic, frame_box(*item), *fitting)) graphic.xf = *xf;
    }
    return Value();
  });
}

CommandResult handle_object_fitting_options(Engine& engine, Value args) {
  constexpr std::string_view kId = "object.fittingOptions";
  auto ids = target_ids(engine, args);
  if (!ids) return Err(ids.error());
  std::optional<Fitting> fitting;
  std::optional<bool> auto_fit;
  std::optional<std::uint8_t> align;
  std::optional<std::array<double, 4>> crop;
  if (args.is_object() && !args.as_object().empty()) {
    if (auto name = json_get_str(args, "fitting")) {
      fitting = json::from_wire<Fitting>(*name);
      if (!fitting) return Err(invalid_params_error(kId, "unknown fitting `" + std::string(*name) + "`"));
    }
    auto_fit = arg_bool(args, "autoFit");
    if (auto a = arg_u64(args, "align")) align = static_cast<std::uint8_t>(std::min<std::uint64_t>(*a, 8));
    if (const Value* c = json_object_get(args, "crop")) {
      if (c->is_number()) {
        crop = std::array<double, 4>{c->as_f64(), c->as_f64(), c->as_f64(), c->as_f64()};
      } else if (c->is_array() && c->as_array().size() == 4) {
        crop = std::array<double, 4>{};
        for (std::size_t i = 0; i < 4; ++i) {
          const Value& e = c->as_array()[i];
          (*crop)[i] = e.is_number() ? e.as_f64() : 0.0;
        }
      } else {
        return Err(invalid_params_error(kId, "bad `crop`: " + json::to_compact(*c) + " (n or [t, l, b, r])"));
      }
    }
  }
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    std::uint64_t changed = 0;
    for (Id id : *ids) {
      Shared<Item> found = item_by_id(doc, id);
      if (!found || !std::holds_alternative<Graphic>(found->content)) continue;
      Item* item = item_by_id_mut(doc, id);
      Graphic& g = std::get<Graphic>(item->content);
      const Fitting before = g.autoFit;
      if (align) g.fitAlign = *align;
      if (crop) g.crop = *crop;
      Fitting apply = fitting.value_or(before);
      if (auto_fit) {
        const Fitting wanted = fitting.value_or(before);
        g.autoFit =
            *auto_fit ? (keeps_auto_fit(wanted) ? wanted : Fitting::FillProportionally) : Fitting::None;
      } else if (fitting && before != Fitting::None) {
        g.autoFit = *fitting;
      }
      if (apply != Fitting::None)
        if (auto xf = fit_content(g, frame_box(*item), apply)) g.xf = *xf;
      ++changed;
    }
    return count_result("changed", changed);
  });
}

CommandResult handle_object_clipping_path(Engine& engine, Value args) {
  constexpr std::string_view kId = "object.clippingPath";
  auto ids = target_ids(engine, args);
  if (!ids) return Err(ids.error());
  const std::string type(json_get_str(args, "type").value_or("alpha"));
  if (type != "alpha" && type != "edges")
    return Err(invalid_params_error(kId, "unknown type `" + type + "` (alpha, edges)"));
  const double threshold = std::clamp(arg_f64(args, "threshold").value_or(25.0), 0.0, 255.0);
  const double tolerance = std::max(arg_f64(args, "tolerance").value_or(2.0), 0.1);
  const DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  const Document& current = *slot->document;
  std::vector<std::pair<Id, PathData>> traced;
  for (Id id : *ids) {
    Shared<Item> item = item_by_id(current, id);
    const Graphic* graphic = item ? std::get_if<Graphic>(&item->content) : nullptr;
    if (!graphic) continue;
    auto asset = current.assets.find(graphic->asset);
    if (asset == current.assets.end()) continue;
    auto image = pixmap_from_image(*asset->second->bytes, asset->second->page);
    if (!image) continue;
    const double pw = image->width, ph = image->height;
    const double k = std::max(std::max(pw, ph) / 400.0, 1.0);
    const auto cols = static_cast<std::size_t>(std::ceil(pw / k));
    const auto rows = static_cast<std::size_t>(std::ceil(ph / k));
    std::vector<std::uint8_t> mask(cols * rows);
    for (std::size_t r = 0; r < rows; ++r)
      for (std::size_t c = 0; c < cols; ++c) {
        const auto x = static_cast<std::size_t>(std::min(pw - 1, std::floor(std::min(k * c, 65535.0))));
        const auto y = static_cast<std::size_t>(std::min(ph - 1, std::floor(std::min(k * r, 65535.0))));
        const std::uint8_t* px = &image->pixels[(y * image->width + x) * 4];
        const double a = px[3];
        bool inside = false;
        if (type == "alpha") {
          inside = a > threshold;
        } else {
          const double l = 0.299 * px[0] + 0.587 * px[1] + 0.114 * px[2] + (255 - a);
          inside = l < 255 - threshold;
        }
        mask[r * cols + c] = inside ? 1 : 0;
      }
    const auto outlines = trace_alpha_outline(mask, cols, rows, tolerance / k, 4);
    if (outlines.empty())
      return Err(invalid_params_error(kId, "nothing to trace (the image is empty at this threshold)"));
    PathData path;
    const auto [w, h] = graphic->size;
    for (const auto& outline : outlines) {
      SubPath sub;
      sub.closed = true;
      for (const Point& p : outline)
        sub.anchors.push_back(Anchor::corner(
            graphic->xf.apply({p.x * w / static_cast<double>(cols), p.y * h / static_cast<double>(rows)})));
      path.subpaths.push_back(std::move(sub));
    }
    traced.emplace_back(id, std::move(path));
  }
  if (traced.empty()) return Err(invalid_params_error(kId, "select a frame with a placed graphic"));
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    for (auto& [id, path] : traced) {
      Item* item = item_by_id_mut(doc, id);
      item->path = std::move(path);
      item->shape = Shape::Path;
      for (Corner& corner : item->corners.corners) corner = Corner{CornerShape::None, 0};
      std::get<Graphic>(item->content).autoFit = Fitting::None;
    }
    return count_result("changed", traced.size());
  });
}

}  // namespace pm
