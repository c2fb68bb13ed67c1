// QR codes as path items: new ones in a rectangle, into an empty frame, or
// re-encoded in place.

#include <algorithm>
#include <cmath>

#include "base/strings.h"
#include "doc/edit/doc_items.h"
#include "doc/text/text_unicode.h"
#include "engine/args.h"
#include "engine/availability.h"
#include "engine/cmd/object/object_common.h"
#include "engine/cmd/object/object_handlers.h"
#include "engine/edit.h"
#include "engine/engine.h"
#include "geom/path.h"
#include "geom/qr.h"

namespace pm {

using namespace object_cmd;

namespace {

using json::Value;

constexpr std::string_view kId = "object.qrCode";
constexpr std::string_view kPrefix = "QR code: ";

std::string trimmed(const Value& args, std::string_view key) {
  return std::string(trim_unicode_white_space(json_get_str(args, key).value_or("")));
}

std::string esc(std::string_view s) {
  std::string out;
  for (char c : s) {
    if (c == '\\' || c == ';' || c == ':' || c == ',') out.push_back('\\');
    out.push_back(c);
  }
  return out;
}

Result<std::string, CommandError> payload_of(const Value& args) {
  std::string type = "url";
  if (auto t = json_get_str(args, "type")) type = std::string(*t);
  std::string out;
  if (type == "url" || type == "text") {
    out = trimmed(args, "content");
    if (out.empty()) return Err(invalid_params_error(kId, "nothing to encode"));
  } else if (type == "sms") {
    out = "SMSTO:" + trimmed(args, "number") + ":" + trimmed(args, "message");
  } else if (type == "email") {
    out = "MATMSG:TO:" + esc(trimmed(args, "to")) + ";SUB:" + esc(trimmed(args, "subject")) +
          ";BODY:" + esc(trimmed(args, "body")) + ";;";
  } else if (type == "vcard") {
    out = "MECARD:N:" + esc(trimmed(args, "name")) + ";";
    static constexpr std::pair<const char*, const char*> kFields[] = {
        {"org", "ORG"}, {"phone", "TEL"}, {"email", "EMAIL"}, {"url", "URL"}};
    for (const auto& [key, label] : kFields) {
      const std::string value = trimmed(args, key);
      if (!value.empty()) out += std::string(label) + ":" + esc(value) + ";";
    }
    out += ";";
  } else {
    return Err(invalid_params_error(kId, "unknown type `" + type + "` (url, text, sms, email, vcard)"));
  }
  return out;
}

// The module count of the text's code: in a unit square the first dark run
// (the top-left finder) starts two modules in, at 2 / (N + 4).
std::optional<double> module_count(std::string_view text) {
  auto path = qr_code_path(text, Rect{0, 0, 1, 1});
  if (!path || path->subpaths.empty() || path->subpaths.front().anchors.empty()) return std::nullopt;
  const double x = path->subpaths.front().anchors.front().p.x;
  if (!(x > 0)) return std::nullopt;
  return std::round(2.0 / x - 4.0);
}

Result<PathData, CommandError> code_path(std::string_view text, const Rect& rect) {
  auto path = qr_code_path(text, rect);
  if (!path) return Err(invalid_params_error(kId, "too much content for a QR code"));
  return std::move(*path);
}

}  // namespace

CommandResult handle_object_qr_code(Engine& engine, Value args) {
  auto payload = payload_of(args);
  if (!payload) return Err(payload.error());
  const std::string color(json_get_str(args, "color").value_or("[Black]"));
  const auto rect = arg_rect(args, "rect");
  const SpreadRef spread = arg_spread_ref(args, "spread");
  DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  const std::vector<Id> selected = slot->selection.items;
  const Id layer = slot->active_layer;
  const std::string name = std::string(kPrefix) + *payload;
  return edit_active_document(engine, [&](Document& doc, Selection& selection) -> CommandResult {
    const bool has_swatch = std::any_of(doc.swatches.begin(), doc.swatches.end(),
                                        [&](const Swatch& s) { return s.name == color; });
    if (!has_swatch) return Err(invalid_params_error(kId, "no swatch `" + color + "`"));
    auto make = [&](Id id, Id on_layer, const Rect& r) -> Result<Item, CommandError> {
      auto path = code_path(*payload, r);
      if (!path) return Err(path.error());
      Item item = new_item(id, on_layer, Shape::Path, std::move(*path));
      item.fill = fill_with_swatch(color);
      item.name = name;
      return item;
    };
    Id result = 0;
    if (rect) {
      if (auto ok = require_ids(doc, 1); !ok) return Err(command_error_from_doc_error(ok.error()));
      auto item = make(issue_id(doc), layer, *rect);
      if (!item) return Err(item.error());
      auto id = insert_item(doc, spread.kind, spread.index, std::move(*item));
      if (!id) return Err(command_error_from_doc_error(id.error()));
      result = *id;
    } else {
      if (selected.empty()) return Err(invalid_params_error(kId, "give `rect` or select a frame"));
      result = selected.front();
      Shared<Item> target = item_by_id(doc, result);
      if (!target) return Err(invalid_params_error(kId, "no such object"));
      const Rect bounds = path_bounds(target->path).value_or(Rect{});
      if (target->name.size() >= kPrefix.size() && target->name.starts_with(kPrefix)) {
        std::string_view old = target->name;
        while (old.starts_with(kPrefix)) old.remove_prefix(kPrefix.size());
        const double n = module_count(old).value_or(21.0);
        const double d = std::max(bounds.x1 - bounds.x0, bounds.y1 - bounds.y0);
        const Point c{(bounds.x0 + bounds.x1) * 0.5, (bounds.y0 + bounds.y1) * 0.5};
        const double half = (d + 4.0 * d / n) * 0.5;
        auto code = make(target->id, target->layer, Rect{c.x - half, c.y - half, c.x + half, c.y + half});
        if (!code) return Err(code.error());
        Item* item = item_by_id_mut(doc, result);
        item->path = std::move(code->path);
        item->fill = code->fill;
        item->name = code->name;
      } else {
        // A frame holding what was pasted into it is not empty: only one
        // holding nothing, or a code made into it before, takes a new code.
        const auto* held = std::get_if<Group>(&target->content);
        const bool holds_code_only =
            held && std::all_of(held->items.begin(), held->items.end(),
                                [](const Shared<Item>& m) { return m->name.starts_with(kPrefix); });
        const bool empty_frame = (std::holds_alternative<Unassigned>(target->content) || holds_code_only) &&
                                 target->shape != Shape::Group;
        if (!empty_frame)
          return Err(invalid_params_error(
              kId, held && target->shape != Shape::Group
                       ? cat("object ", target->id,
                             " holds pasted objects; select an empty frame, a QR code, "
                             "or give `rect`")
                       : std::string("select an empty frame, a QR code, or give `rect`")));
        if (auto ok = require_ids(doc, 1); !ok) return Err(command_error_from_doc_error(ok.error()));
        auto code = make(issue_id(doc), target->layer, bounds);
        if (!code) return Err(code.error());
        Group holder;
        holder.items.push_back(share(std::move(*code)));
        item_by_id_mut(doc, result)->content = std::move(holder);
        // The code replaces what the frame held, text frames with their text.
        (void)leave_threads(doc, *target);
      }
    }
    select_only(selection, {result});
    json::Object out;
    out.insert_or_assign("id", Value(result));
    out.insert_or_assign("content", Value(*payload));
    return Value(std::move(out));
  });
}

}  // namespace pm
