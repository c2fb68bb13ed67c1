#include "ui/canvas/overlays/text_marks.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <unordered_map>

#include "doc/edit/doc_geometry.h"
#include "doc/edit/doc_items.h"
#include "ui/canvas/overlays/spread_reach.h"
#include "ui/lib/toolkit.h"

namespace pm::overlay {

namespace {

// A frame item of a placed spread and its parent transform.
struct PlacedItem {
  const Item* item = nullptr;
  Affine to_layout;
};
using PlacedItems = std::unordered_map<Id, PlacedItem>;

void index_items(const std::vector<Shared<Item>>& items, const Affine& to_layout, PlacedItems& out) {
  for (const Shared<Item>& item : items) {
    out.emplace(item->id, PlacedItem{item.get(), to_layout});
    if (const auto* group = std::get_if<Group>(&item->content))
      index_items(group->items, affine_multiply(to_layout, item->xf), out);
  }
}

// The items of every placed spread in view, found once per frame rather
// than per composed frame. Frames on spreads the layout does not place, or
// out of view, get no marks.
PlacedItems placed_items(const Document& doc, std::span<const SpreadPlacement> placements,
                         const OverlayView& view) {
  PlacedItems out;
  const SpreadCulling culling(doc, view, false);
  for (const SpreadPlacement& p : culling.near_view(placements)) {
    if (!culling.in_view(p)) continue;
    const auto& spreads = spread_list(doc, p.spread.kind);
    if (p.spread.index < spreads.size()) index_items(spreads[p.spread.index]->items, p.transform, out);
  }
  return out;
}

// The first character at the offset; 0 past the end or on a broken sequence.
char32_t first_char(const std::string& text, std::size_t at) {
  if (at >= text.size()) return 0;
  auto byte = [&](std::size_t i) { return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u; };
  unsigned c = byte(at);
  if (c < 0x80) return c;
  if ((c & 0xE0) == 0xC0) return ((c & 0x1F) << 6) | (byte(at + 1) & 0x3F);
  if ((c & 0xF0) == 0xE0) return ((c & 0x0F) << 12) | ((byte(at + 1) & 0x3F) << 6) | (byte(at + 2) & 0x3F);
  return 0;
}

enum class TextAnchor { BottomCentre, BottomLeft };

void mark_text(ImDrawList& list, const ImFont* font, float size, ImVec2 at, TextAnchor anchor,
               const char* text, ImU32 color) {
  ImVec2 extent = font->CalcTextSizeA(size, FLT_MAX, 0, text);
  ImVec2 pos{anchor == TextAnchor::BottomCentre ? at.x - extent.x / 2 : at.x, at.y - extent.y};
  list.AddText(font, size, pos, color, text);
}

struct FrameMapping {
  const Item* item = nullptr;
  Affine text_to_screen;
};

std::optional<FrameMapping> frame_mapping(const Document& doc, const PlacedItems& items,
                                          const OverlayView& view, Id frame) {
  auto found = items.find(frame);
  if (found == items.end()) return std::nullopt;
  const Item& item = *found->second.item;
  if (!item_visible(item, view, found->second.to_layout)) return std::nullopt;
  return FrameMapping{
      &item, affine_multiply(view.layout_to_screen,
                             affine_multiply(found->second.to_layout, text_frame_content_box(doc, item)))};
}

// Stories with no frame on screen are not composed at all: with hundreds of
// pages, asking the composition cache for every story each frame costs more
// than the marks themselves.
bool any_frame_visible(const PlacedItems& items, const OverlayView& view, const Story& story) {
  for (Id frame : story.frames) {
    auto found = items.find(frame);
    if (found != items.end() && item_visible(*found->second.item, view, found->second.to_layout)) return true;
  }
  return false;
}

ImVec2 map(const Affine& m, double x, double y) {
  Point p = m.apply({x, y});
  return {float(p.x), float(p.y)};
}

}  // namespace

std::shared_ptr<const MisspeltRanges> SpellingCache::ranges(const Document& doc, const Shared<Story>& story,
                                                            const SpellChecker& checker) {
  Entry& entry = entries_[story->id];
  if (!entry.ranges || !same(entry.story, story) || entry.user_words != doc.userWords.size()) {
    entry.ranges = std::make_shared<const MisspeltRanges>(checker.misspelt(doc, *story, doc.userWords));
    entry.story = story;
    entry.user_words = doc.userWords.size();
  }
  return entry.ranges;
}

std::shared_ptr<SpellingCache> spelling_cache(ImGuiContext& ctx) {
  return ui::memory_shared<SpellingCache>(ctx, ui::global_id("dyn_spell"));
}

void draw_hidden_characters(ImDrawList& list, const Document& doc,
                            std::span<const SpreadPlacement> placements, const OverlayView& view,
                            ComposeCache& compose, const ImFont* font) {
  if (font == nullptr) return;
  const PlacedItems items = placed_items(doc, placements, view);
  const double zoom = view.zoom();
  for (const auto& [story_id, story] : doc.stories) {
    if (!any_frame_visible(items, view, *story)) continue;
    Shared<ComposedStory> composed = compose_story_shown(compose, doc, story_id);
    const std::string& text = story->text;
    for (const ComposedFrame& frame : composed->frames) {
      std::optional<FrameMapping> m = frame_mapping(doc, items, view, frame.frameId);
      if (!m) continue;
      const ImU32 color = to_imgui(layer_overlay_color(doc, m->item->layer));
      for (const ComposedLine& line : frame.lines) {
        const double wanted = line.ascent * 0.75 * zoom;
        const float size = std::isfinite(wanted) ? float(std::clamp(wanted, 6.0, 40.0)) : 6.0f;
        for (const GlyphCluster& c : line.clusters) {
          if (c.textLength == 0) continue;
          switch (first_char(text, c.textStart)) {
            case U' ':
              mark_text(list, font, size, map(m->text_to_screen, c.x + c.width / 2, line.baseline),
                        TextAnchor::BottomCentre, "\u00b7", color);
              break;
            case U'\t':
              mark_text(list, font, size, map(m->text_to_screen, c.x, line.baseline), TextAnchor::BottomLeft,
                        "\u00bb", color);
              break;
            case U'\u00a0':
              mark_text(list, font, size, map(m->text_to_screen, c.x, line.baseline), TextAnchor::BottomLeft,
                        "\u00b0", color);
              break;
            case U'\u2028':
              mark_text(list, font, size, map(m->text_to_screen, c.x, line.baseline), TextAnchor::BottomLeft,
                        "\u00ac", color);
              break;
            default:
              break;
          }
        }
        if (line.endsHere)
          mark_text(list, font, size, map(m->text_to_screen, line.endX + 1, line.baseline),
                    TextAnchor::BottomLeft, line.textEnd < text.size() ? "\u00b6" : "#", color);
      }
    }
  }
}

void draw_spelling_marks(ImDrawList& list, const Document& doc, std::span<const SpreadPlacement> placements,
                         const OverlayView& view, ComposeCache& compose, const SpellChecker& checker,
                         SpellingCache& cache) {
  const PlacedItems items = placed_items(doc, placements, view);
  const ImU32 red = to_imgui({230, 30, 30, 255});
  for (const auto& [story_id, story] : doc.stories) {
    std::shared_ptr<const MisspeltRanges> ranges = cache.ranges(doc, story, checker);
    if (ranges->empty() || !any_frame_visible(items, view, *story)) continue;
    Shared<ComposedStory> composed = compose_story_shown(compose, doc, story_id);
    for (const ComposedFrame& frame : composed->frames) {
      std::optional<FrameMapping> m = frame_mapping(doc, items, view, frame.frameId);
      if (!m) continue;
      for (const ComposedLine& line : frame.lines) {
        for (const auto& [start, end] : *ranges) {
          if (!(start < line.textEnd && end > line.textStart)) continue;
          double x0 = 0, x1 = 0;
          bool any = false;
          for (const GlyphCluster& c : line.clusters) {
            if (c.textLength == 0 || c.textStart < start || c.textStart >= end) continue;
            x0 = any ? std::min(x0, c.x) : c.x;
            x1 = any ? std::max(x1, c.x + c.width) : c.x + c.width;
            any = true;
          }
          if (!any) continue;
          const double y = line.baseline + line.descent / 2;
          ImVec2 a = map(m->text_to_screen, x0, y), b = map(m->text_to_screen, x1, y);
          const float span = b.x - a.x;
          if (!std::isfinite(span) || !std::isfinite(a.y)) continue;
          const int n = std::max(1, int(std::min(span / 2, 100000.0f)));
          std::vector<ImVec2> zigzag;
          zigzag.reserve(std::size_t(n) + 1);
          for (int i = 0; i <= n; ++i)
            zigzag.push_back({a.x + span * float(i) / float(n), a.y + (i % 2 ? 2.0f : 0.0f)});
          stroke_polyline(list, zigzag, red, 1.0f);
        }
      }
    }
  }
}

void draw_text_marks(ImDrawList& list, const Document& doc, std::span<const SpreadPlacement> placements,
                     const OverlayView& view, const OverlayOptions& options, const TextMarkInputs& inputs) {
  if (!marks_shown(options)) return;
  if (options.hiddenCharacters)
    draw_hidden_characters(list, doc, placements, view, inputs.compose, inputs.font);
  if (options.dynamicSpelling && inputs.checker && inputs.spelling)
    draw_spelling_marks(list, doc, placements, view, inputs.compose, *inputs.checker, *inputs.spelling);
}

}  // namespace pm::overlay
