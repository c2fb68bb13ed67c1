// Placing page items, their transparency layers, groups and frame bodies.
#include <algorithm>
#include <cmath>

#include "compose/compose_cache.h"
#include "compose/path_text.h"
#include "doc/document.h"
#include "doc/edit/doc_geometry.h"
#include "geom/corners.h"
#include "render/page_renderer_p.h"
#include "render/placed.h"

namespace pm {

namespace {

bool all_closed(const PathData& path) {
  return !path.subpaths.empty() &&
         std::all_of(path.subpaths.begin(), path.subpaths.end(), [](const SubPath& s) { return s.closed; });
}

bool has_arrowhead(const Stroke& s) { return s.start != Arrowhead::None || s.end != Arrowhead::None; }

LayerOptions blend_layer(const Item& item) {
  LayerOptions o;
  o.blend = blend_mode_index(static_cast<std::uint8_t>(item.blend));
  o.opacity = item.opacity;
  return o;
}

bool needs_layer(const Item& item) { return item.opacity < 0.999f || item.blend != BlendMode::Normal; }

bool effects_on(const Effects& e) {
  return e.dropShadow.on || e.feather > 0 || e.innerShadow.on || e.outerGlow.on || e.gradientFeather.on ||
         e.innerGlow.on || e.bevel.on || e.satin.on || e.directionalFeather.on;
}

BezPath drawable_path(const Item& item) {
  return has_corner_effect(item.corners) ? apply_corner_options(item.path, item.corners)
                                         : path_elements(item.path);
}

Rect path_box(const PathData& path) { return path_bounds(path).value_or(Rect{}); }

// Multiply layer for simulated overprint of black or overprinting paints.
bool overprints(const DrawContext& dc, bool own, std::string_view swatch, float tint) {
  return dc.options->overprintPreview &&
         (own || (dc.document->settings.overprintBlack && swatch == "[Black]" && tint >= 0.999f));
}

}  // namespace

void draw_item(PageRenderer& renderer, RasterContext& ctx, const DrawContext& dc, const Item& item,
               const Affine& parent, const std::optional<std::string>& page_label) {
  const RenderOptions& opt = *dc.options;
  if (item.hidden) return;
  if (std::find(opt.excludedItems.begin(), opt.excludedItems.end(), item.id) != opt.excludedItems.end())
    return;
  if (opt.previewMode && item.nonprinting) return;
  const Affine world = parent * item.xf;
  Rect box = map_rect(world, path_box(item.path));
  const double weight =
      has_arrowhead(item.stroke) ? std::max(item.stroke.weight, 0.5) * 5.5 : item.stroke.weight;
  const double s = 2 + weight;
  box = {box.x0 - s, box.y0 - s, box.x1 + s, box.y1 + s};

  const auto* group = std::get_if<Group>(&item.content);
  if (item.shape == Shape::Group && group && !group->items.empty()) {
    const bool layer = needs_layer(item) || item.isolate || item.knockout;
    if (layer) {
      ctx.set_transform({});
      ctx.push_layer(blend_layer(item));
    }
    std::vector<const Item*> members;
    if (item.states.empty()) {
      for (const auto& m : group->items) members.push_back(m.get());
    } else if (item.activeState < group->items.size()) {
      members.push_back(group->items[item.activeState].get());
    }
    for (const Item* m : members) {
      if (item.knockout && !m->hidden) {
        // Each member first erases what earlier members left under it.
        ctx.set_transform({});
        ctx.push_layer(LayerOptions{std::nullopt, Compose::DestinationOut, 0, 1, {}});
        ctx.set_transform(dc.transform * world * m->xf);
        ctx.set_paint(RasterPaint::solid({0, 0, 0, 1}));
        ctx.fill_path(path_elements(m->path));
        ctx.pop_layer();
      }
      draw_item(renderer, ctx, dc, *m, world, page_label);
    }
    if (layer) ctx.pop_layer();
    return;
  }

  if (group && !group->items.empty()) {
    // A frame with pasted-in contents clips them to its outline.
    if (!overlaps(dc.visibleRect, box)) return;
    const BezPath outline = drawable_path(item);
    const bool layer = needs_layer(item);
    if (layer) {
      ctx.set_transform({});
      ctx.push_layer(blend_layer(item));
    }
    if (item.fill.swatch != "[None]") {
      ctx.set_transform(dc.transform * world);
      const Rect ob = path_bounds(elements_to_path(outline)).value_or(Rect{});
      if (set_fill_paint(ctx, dc.document->swatches, item.fill, ob)) ctx.fill_path(outline);
      ctx.set_paint_transform({});
    }
    ctx.set_transform(dc.transform * world);
    ctx.push_layer(LayerOptions{outline, Compose::SourceOver, 0, 1, {}});
    for (const auto& m : group->items) draw_item(renderer, ctx, dc, *m, world, page_label);
    ctx.pop_layer();
    if (item.stroke.swatch != "[None]" && item.stroke.weight > 0)
      draw_item_stroke(ctx, dc, item, outline, world);
    if (layer) ctx.pop_layer();
    return;
  }

  const double text_margin =
      std::holds_alternative<TextFrame>(item.content) ? 0.25 * std::max(box.width(), box.height()) + 36 : 0.0;
  const bool with_effects = opt.displayQuality != 0 && effects_on(item.effects);
  double m = 0;
  if (with_effects) {
    const Effects& e = item.effects;
    if (e.dropShadow.on)
      m = std::max(0.0, std::abs(e.dropShadow.size) * 1.6 + std::abs(e.dropShadow.distance) + 1);
    if (e.outerGlow.on) m = std::max(m, std::abs(e.outerGlow.size) * 1.6 + 1);
  }
  const double margin = text_margin + m;
  const Rect grown{box.x0 - margin, box.y0 - margin, box.x1 + margin, box.y1 + margin};
  if (!overlaps(dc.visibleRect, grown)) return;
  ++renderer.itemsDrawn;
  const BezPath outline = drawable_path(item);
  const bool layer = needs_layer(item);
  if (layer) {
    ctx.set_transform({});
    ctx.push_layer(blend_layer(item));
  }
  if (with_effects)
    draw_item_layers(renderer, ctx, dc, item, outline, world, page_label);
  else
    draw_frame_content(renderer, ctx, dc, item, outline, world, page_label);
  if (layer) ctx.pop_layer();
}

void draw_frame_content(PageRenderer& renderer, RasterContext& ctx, const DrawContext& dc, const Item& item,
                        const BezPath& outline, const Affine& world,
                        const std::optional<std::string>& page_label) {
  const Document& doc = *dc.document;
  const Affine xf = dc.transform * world;
  if (item.fill.swatch != "[None]") {
    ctx.set_transform(xf);
    const bool multiply = overprints(dc, item.fill.overprint, item.fill.swatch, item.fill.tint);
    if (multiply) ctx.push_layer(LayerOptions{std::nullopt, Compose::SourceOver, 1, 1, {}});
    const Rect ob = path_bounds(elements_to_path(outline)).value_or(Rect{});
    if (set_fill_paint(ctx, doc.swatches, item.fill, ob) && all_closed(item.path)) ctx.fill_path(outline);
    ctx.set_paint_transform({});
    if (multiply) ctx.pop_layer();
  }

  if (const auto* tf = std::get_if<TextFrame>(&item.content)) {
    const auto key = std::make_pair(tf->story, page_label);
    auto it = renderer.composedStories.find(key);
    // A view's render needs the story composed only through the frame it
    // draws (and the next few, which it likely draws too).
    std::optional<std::size_t> through;
    if (dc.options && dc.options->composeThroughDrawn)
      if (const auto st = doc.stories.find(tf->story); st != doc.stories.end() && st->second) {
        const std::vector<Id>& chain = st->second->frames;
        const auto at = std::find(chain.begin(), chain.end(), item.id);
        if (at != chain.end()) through = static_cast<std::size_t>(at - chain.begin());
      }
    const bool short_of_frame = it != renderer.composedStories.end() && it->second &&
                                it->second->stoppedAfter &&
                                (!through || *it->second->stoppedAfter < *through);
    if (it == renderer.composedStories.end() || short_of_frame) {
      constexpr std::size_t kFramesAhead = 2;
      Shared<ComposedStory> composed =
          !dc.composeCache ? nullptr
          : through
              ? compose_story_through(*dc.composeCache, doc, tf->story, *through + kFramesAhead, page_label)
              : compose_story_cached(*dc.composeCache, doc, tf->story, page_label);
      it = renderer.composedStories.insert_or_assign(key, std::move(composed)).first;
    }
    const Shared<ComposedStory>& story = it->second;
    const ComposedFrame* frame = nullptr;
    if (story)
      for (const ComposedFrame& f : story->frames)
        if (f.frameId == item.id) frame = &f;
    if (frame && !tf->options.path) {
      Affine text_xf;
      const auto st = doc.stories.find(tf->story);
      if (st != doc.stories.end() && st->second && st->second->vertical) {
        const Rect b = path_box(item.path);
        const auto& in = tf->options.inset;
        const double e = std::max(b.x0 + in[1], b.x1 - in[3]);
        const double f = b.y0 + in[0];
        text_xf = Affine{0, 1, -1, 0, e, f};
      }
      draw_text_lines(renderer, ctx, dc, story, *frame, world * text_xf);
    } else if (frame) {
      ctx.set_transform(xf);
      for (const auto& [style, glyphs] : place_glyphs_on_path(*story, *frame, item.path, *tf->options.path)) {
        if (style >= story->runStyles.size()) continue;
        const RunStyle& p = story->runStyles[style];
        if (auto paint = swatch_paint(doc.swatches, p.fill, p.fillTint)) {
          ctx.set_paint(std::move(*paint));
          ctx.fill_path(glyphs);
        }
        if (p.stroke != "[None]")
          if (auto paint = swatch_paint(doc.swatches, p.stroke, p.strokeTint)) {
            ctx.set_paint(std::move(*paint));
            ctx.stroke_path(
                glyphs,
                RasterStroke{p.strokeWeight, 4, RasterJoin::Round, RasterCap::Round, RasterCap::Round, {}});
          }
        ++renderer.glyphsDrawn;
      }
    }
  } else if (const auto* g = std::get_if<Graphic>(&item.content)) {
    Graphic placement = *g;
    if (item.media)
      if (auto p = graphic_placement(item, doc.assets)) placement = *p;
    ctx.set_transform(xf);
    ctx.push_layer(LayerOptions{outline, Compose::SourceOver, 0, 1, {}});
    if (!item.pdfHiddenLayers.empty()) {
      hidden_pdf_layers() = item.pdfHiddenLayers;
      draw_placed_graphic(ctx, dc, placement, world);
      hidden_pdf_layers().clear();
    } else {
      draw_placed_graphic(ctx, dc, placement, world);
    }
    ctx.pop_layer();
  }

  if (item.formField && !dc.options->previewMode) {
    const Rect b = path_box(item.path);
    const double w = b.width(), h = b.height();
    ctx.set_transform(xf);
    ctx.set_paint(RasterPaint::solid({80 / 255.f, 140 / 255.f, 1.f, 40 / 255.f}));
    ctx.fill_rect(b);
    ctx.set_paint(RasterPaint::solid({60 / 255.f, 110 / 255.f, 220 / 255.f, 200 / 255.f}));
    ctx.stroke_path(rect_elements(b),
                    RasterStroke{0.75, 4, RasterJoin::Round, RasterCap::Round, RasterCap::Round, {}});
    if (item.formField->kind == FieldKind::CheckBox && !item.formField->value.empty() &&
        item.formField->value != "Off") {
      ctx.set_paint(RasterPaint::solid({0, 0, 0, 1}));
      const BezPath check{MoveTo{{b.x0 + 0.22 * w, b.y0 + 0.48 * h}},
                          LineTo{{b.x0 + 0.42 * w, b.y0 + 0.72 * h}},
                          LineTo{{b.x0 + 0.78 * w, b.y0 + 0.24 * h}}};
      ctx.stroke_path(check, RasterStroke{std::max(std::min(w, h) * 0.12, 0.8),
                                          4,
                                          RasterJoin::Round,
                                          RasterCap::Round,
                                          RasterCap::Round,
                                          {}});
    }
  }

  if (item.stroke.swatch == "[None]" || !(item.stroke.weight > 0)) return;
  if (overprints(dc, item.stroke.overprint, item.stroke.swatch, item.stroke.tint)) {
    ctx.set_transform(xf);
    ctx.push_layer(LayerOptions{std::nullopt, Compose::SourceOver, 1, 1, {}});
    draw_item_stroke(ctx, dc, item, outline, world);
    ctx.pop_layer();
  } else {
    draw_item_stroke(ctx, dc, item, outline, world);
  }
}

}  // namespace pm
