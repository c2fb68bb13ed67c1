// Create Outlines: text frames become compound paths of their composed
// glyphs, one per text paint.

#include <algorithm>
#include <cmath>
#include <numbers>

#include "compose/compose_story.h"
#include "doc/edit/doc_geometry.h"
#include "doc/edit/doc_items.h"
#include "engine/args.h"
#include "engine/availability.h"
#include "engine/cmd/object/object_common.h"
#include "engine/cmd/object/object_handlers.h"
#include "engine/edit.h"
#include "engine/engine.h"
#include "fonts/catalogue.h"
#include "geom/path.h"

namespace pm {

using namespace object_cmd;

namespace {

using json::Value;

struct OutlineColourGroup {
  std::string fill;
  float fillTint = 1;
  std::string stroke;
  float strokeTint = 1;
  double strokeWeight = 0;
  BezPath elements;
  bool same_paint(const RunStyle& s) const {
    return fill == s.fill && fillTint == s.fillTint && stroke == s.stroke && strokeTint == s.strokeTint &&
           strokeWeight == s.strokeWeight;
  }
};

void append_mapped(BezPath& out, const BezPath& in, const Affine& m) {
  for (const PathEl& el : in)
    std::visit(
        [&](const auto& e) {
          using E = std::decay_t<decltype(e)>;
          if constexpr (std::is_same_v<E, MoveTo>)
            out.push_back(MoveTo{m.apply(e.p)});
          else if constexpr (std::is_same_v<E, LineTo>)
            out.push_back(LineTo{m.apply(e.p)});
          else if constexpr (std::is_same_v<E, QuadTo>)
            out.push_back(QuadTo{m.apply(e.c), m.apply(e.p)});
          else if constexpr (std::is_same_v<E, CurveTo>)
            out.push_back(CurveTo{m.apply(e.c1), m.apply(e.c2), m.apply(e.p)});
          else
            out.push_back(ClosePath{});
        },
        el);
}

// The placed glyph outlines of the frame, gathered by paint in the order
// the paints first appear.
std::vector<OutlineColourGroup> gather_outlines(const Document& doc, const Item& frame, Id story) {
  const ComposedStory composed = compose_story(doc, story, ComposeOptions{});
  std::vector<OutlineColourGroup> groups;
  FontCatalogue& catalogue = font_catalogue();
  for (const ComposedFrame& cf : composed.frames) {
    if (cf.frameId != frame.id) continue;
    for (const ComposedLine& line : cf.lines)
      for (const GlyphCluster& c : line.clusters) {
        if (!c.drawable || !c.face || c.styleIndex >= composed.runStyles.size()) continue;
        // The face outlives every composition; an owner-less reference lets
        // the catalogue's outline cache serve it.
        const FaceRef face(std::shared_ptr<const void>(), c.face);
        const Shared<GlyphOutline> outline = catalogue.glyph_outline(face, c.glyph);
        if (!outline || outline->empty()) continue;
        const RunStyle& style = composed.runStyles[c.styleIndex];
        const double h = style.skew != 0 ? -std::tan(style.skew * std::numbers::pi / 180) : 0.0;
        const Affine place{c.xScale, 0, h * c.yScale, c.yScale, c.x, line.baseline + c.yOffset};
        auto group = std::find_if(groups.begin(), groups.end(),
                                  [&](const OutlineColourGroup& g) { return g.same_paint(style); });
        if (group == groups.end()) {
          groups.push_back(
              {style.fill, style.fillTint, style.stroke, style.strokeTint, style.strokeWeight, {}});
          group = groups.end() - 1;
        }
        append_mapped(group->elements, *outline, place);
      }
    break;
  }
  return groups;
}

struct Conversion {
  Id frame = 0;
  Id story = 0;
  Id layer = 0;
  Affine text_transform;  // the frame's text coordinates to its parent
  Affine groups;          // the enclosing groups' product, which a nested frame leaves
  std::vector<OutlineColourGroup> paints;
};

}  // namespace

CommandResult handle_type_create_outlines(Engine& engine, Value args) {
  auto ids = target_ids(engine, args);
  if (!ids) return Err(ids.error());
  return edit_active_document(engine, [&](Document& doc, Selection& selection) -> CommandResult {
    // Every target is composed before any is removed, so that frames of one
    // thread each give the glyphs they showed.
    std::vector<std::variant<Id, Conversion>> plan;
    for (Id id : *ids) {
      Shared<Item> item = item_by_id(doc, id);
      if (!item) continue;
      const auto* frame = std::get_if<TextFrame>(&item->content);
      if (!frame) {
        plan.emplace_back(id);
        continue;
      }
      auto paints = gather_outlines(doc, *item, frame->story);
      if (paints.empty()) continue;
      auto loc = find_item_location(doc, id);
      if (!loc || !item_world_placement(doc, id))
        return Err(command_error_from_doc_error(DocError::no_such_item(id)));
      plan.emplace_back(Conversion{id, frame->story, item->layer, text_frame_content_box(doc, *item),
                                   item_world_transform(doc, *loc), std::move(paints)});
    }
    std::vector<Id> result;
    for (auto& step : plan) {
      if (const Id* kept = std::get_if<Id>(&step)) {
        result.push_back(*kept);
        continue;
      }
      Conversion& c = std::get<Conversion>(step);
      auto loc = find_item_location(doc, c.frame);
      if (!loc) return Err(command_error_from_doc_error(DocError::no_such_item(c.frame)));
      const bool top_level = loc->path.size() == 1;
      // A nested frame's replacement goes to the spread's top level: it takes
      // the groups' transform with it so that it stays where the text was.
      const Affine placement = top_level ? c.text_transform : affine_multiply(c.groups, c.text_transform);
      const std::uint64_t needed = c.paints.size() + (c.paints.size() > 1 ? 1 : 0);
      if (auto ok = require_ids(doc, needed); !ok) return Err(command_error_from_doc_error(ok.error()));
      std::vector<Item> paths;
      for (const OutlineColourGroup& g : c.paints) {
        Item path = new_item(issue_id(doc), c.layer, Shape::Path, elements_to_path(g.elements));
        path.fill.swatch = g.fill;
        path.fill.tint = g.fillTint;
        if (g.stroke != "[None]") {
          path.stroke = default_stroke();
          path.stroke.swatch = g.stroke;
          path.stroke.tint = g.strokeTint;
          path.stroke.weight = g.strokeWeight;
        }
        paths.push_back(std::move(path));
      }
      // The text stays in the document even when this was its only frame.
      Shared<Story> story = story_by_id(doc, c.story);
      if (auto removed = remove_item(doc, c.frame); !removed)
        return Err(command_error_from_doc_error(removed.error()));
      if (story && !doc.stories.contains(c.story)) {
        Story kept = *story;
        kept.frames.clear();
        doc.stories.insert_or_assign(c.story, share(std::move(kept)));
      }
      Item replacement;
      if (paths.size() == 1) {
        replacement = std::move(paths.front());
        replacement.xf = placement;
      } else {
        // The group carries the text transform (a vertical story's quarter
        // turn included); its members sit in it untransformed.
        replacement = new_item(issue_id(doc), c.layer, Shape::Group, PathData{});
        Group members;
        for (Item& path : paths) members.items.push_back(share(std::move(path)));
        replacement.content = std::move(members);
        replacement.xf = placement;
      }
      std::optional<std::size_t> at;
      if (top_level) at = loc->path.front();
      auto put = insert_item(doc, loc->list, loc->spread, std::move(replacement), at);
      if (!put) return Err(command_error_from_doc_error(put.error()));
      result.push_back(*put);
    }
    select_only(selection, result);
    return ids_result(result);
  });
}

}  // namespace pm
