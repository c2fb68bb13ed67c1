#include "engine/cmd/toc/toc.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/json/mapping.h"
#include "base/strings.h"
#include "compose/compose_story.h"
#include "compose/queries.h"
#include "doc/edit/doc_geometry.h"
#include "doc/edit/doc_items.h"
#include "doc/styles.h"
#include "doc/text/story_ops.h"
#include "doc/text/text_unicode.h"
#include "doc/text/variable_values.h"
#include "doc/text/xref_format.h"
#include "engine/args.h"
#include "engine/availability.h"
#include "engine/cmd/shared/long_doc_pages.h"
#include "engine/edit.h"
#include "engine/engine.h"
#include "geom/path.h"
#include "geom/transform.h"

namespace pm {

namespace {

using json::Value;

constexpr std::string_view kTocLayoutMenu[] = {"Layout"};
constexpr std::string_view kTocGenerate = "toc.generate";
constexpr double kTocDefaultTab = 300;
constexpr double kTocMinimumTab = 36;

// Tenths of a point, the fraction dropped; NaN gives 0 and values beyond
// the range saturate.
std::int64_t toc_sort_key(double points) {
  const double v = points * 10;
  if (std::isnan(v)) return 0;
  if (v >= 9.2e18) return std::numeric_limits<std::int64_t>::max();
  if (v <= -9.2e18) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(v);
}

bool story_has_toc_style(const Story& story, const std::vector<TocEntry>& entries) {
  return std::any_of(story.paras.begin(), story.paras.end(), [&](const ParaFormat& p) {
    return std::any_of(entries.begin(), entries.end(), [&](const TocEntry& e) { return e.style == p.style; });
  });
}

// The usable width of the story's first frame, or the default without one.
double toc_tab_position(const Document& doc, Id story_id) {
  double width = kTocDefaultTab;
  if (const Shared<Story> story = story_by_id(doc, story_id); story && !story->frames.empty())
    if (const Shared<Item> item = item_by_id(doc, story->frames.front()))
      if (const auto bounds = path_bounds(item->path)) {
        double insets = 0;
        if (const auto* frame = std::get_if<TextFrame>(&item->content))
          insets = frame->options.inset[1] + frame->options.inset[3];
        width = std::max(0.0, (bounds->x1 - bounds->x0) - insets);
      }
  return std::max(width, kTocMinimumTab);
}

std::vector<ParagraphStyle> toc_styles(std::uint8_t highest, double tab) {
  std::vector<ParagraphStyle> styles;
  ParagraphStyle title = generated_paragraph_style("TOC Title");
  title.para.spaceAfter = 12;
  title.chars.size = 16;
  styles.push_back(std::move(title));
  for (unsigned n = 1; n <= highest; ++n) {
    ParagraphStyle level = generated_paragraph_style(cat("TOC Level ", n));
    level.para.leftIndent = (n - 1) * 12.0;
    level.para.spaceBefore = n == 1 ? 4.0 : 0.0;
    TabStop stop;
    stop.position = tab;
    stop.align = TabAlign::Right;
    stop.leader = ". ";
    level.para.tabs = std::vector<TabStop>{stop};
    styles.push_back(std::move(level));
  }
  return styles;
}

}  // namespace

Result<std::vector<TocEntry>, CommandError> parse_toc_entries(const json::Value& args) {
  if (const Value* entries = json_object_get(args, "entries")) {
    auto read = json::read<std::vector<TocEntry>>(*entries);
    if (!read) return Err(invalid_params_error(kTocGenerate, read.error().message));
    return std::move(*read);
  }
  if (const Value* styles = json_object_get(args, "styles"); styles && styles->is_array()) {
    std::vector<TocEntry> out;
    const json::Array& list = styles->as_array();
    for (std::size_t i = 0; i < list.size(); ++i)
      if (list[i].is_string())
        out.push_back(
            TocEntry{list[i].as_string(), static_cast<std::uint8_t>(std::min<std::size_t>(i + 1, 9))});
    return out;
  }
  return Err(invalid_params_error(kTocGenerate, "give `entries` or `styles`"));
}

std::vector<TocLine> collect_toc_entries(const Document& doc, const std::vector<TocEntry>& entries,
                                         std::optional<Id> leave_out) {
  std::vector<TocLine> lines;
  if (entries.empty()) return lines;
  for (const auto& [id, story] : doc.stories) {
    if (leave_out && *leave_out == id) continue;
    if (!story_has_toc_style(*story, entries)) continue;
    const ComposedStory composed = compose_story(doc, id, ComposeOptions{});
    const auto ranges = story_paragraph_ranges(*story);
    for (std::size_t p = 0; p < ranges.size() && p < story->paras.size(); ++p) {
      const std::string& style = story->paras[p].style;
      const auto entry =
          std::find_if(entries.begin(), entries.end(), [&](const TocEntry& e) { return e.style == style; });
      if (entry == entries.end()) continue;
      const auto [start, end] = ranges[p];
      std::string raw;
      push_text_without_markers(std::string_view(story->text).substr(start, end - start), raw);
      const std::string text(trim_unicode_white_space(raw));
      if (text.empty()) continue;
      const auto caret = caret_position(composed, start);
      if (!caret || caret->frame >= composed.frames.size()) continue;
      const ComposedFrame& frame = composed.frames[caret->frame];
      if (!(start < frame.textEnd || start == frame.textStart)) continue;
      const auto loc = find_item_location(doc, frame.frameId);
      if (!loc || loc->list != SpreadList::Doc || loc->spread >= doc.spreads.size()) continue;
      const Shared<Item> item = item_by_id(doc, frame.frameId);
      if (!item) continue;
      const Affine up = item_world_transform(doc, *loc);
      const Rect local = item_bounds(*item);
      const Point a = up.apply({local.x0, local.y0});
      const Point b = up.apply({local.x1, local.y1});
      const Rect bounds = normalized({a.x, a.y, b.x, b.y});
      std::size_t page = 0;
      for (std::size_t s = 0; s < loc->spread; ++s) page += doc.spreads[s]->pages.size();
      page += page_index_at_x(*doc.spreads[loc->spread], (bounds.x0 + bounds.x1) / 2).value_or(0);
      TocLine line;
      line.text = text;
      line.page = section_page_label(doc, page);
      line.pageIndex = page;
      line.yKey = toc_sort_key(caret->baseline + bounds.y0);
      line.xKey = toc_sort_key(caret->x + bounds.x0);
      line.level = entry->level;
      lines.push_back(std::move(line));
    }
  }
  std::stable_sort(lines.begin(), lines.end(), [](const TocLine& a, const TocLine& b) {
    if (a.pageIndex != b.pageIndex) return a.pageIndex < b.pageIndex;
    if (a.yKey != b.yKey) return a.yKey < b.yKey;
    return a.xKey < b.xKey;
  });
  return lines;
}

Result<std::size_t, CommandError> build_toc_story(Document& doc, const Toc& toc,
                                                  std::optional<double> tab_width) {
  const std::vector<TocLine> lines = collect_toc_entries(doc, toc.entries, toc.story);
  std::uint8_t highest = 1;
  for (const TocEntry& e : toc.entries) highest = std::max(highest, e.level);
  const double tab = std::max(tab_width ? *tab_width : toc_tab_position(doc, toc.story), kTocMinimumTab);
  add_missing_paragraph_styles(doc, toc_styles(highest, tab));
  std::string text;
  std::vector<std::string> names;
  if (!toc.title.empty()) {
    text = toc.title;
    names.emplace_back("TOC Title");
  }
  for (const TocLine& line : lines) {
    if (!text.empty()) text += '\n';
    text += line.text;
    if (toc.pageNumbers) {
      text += '\t';
      text += line.page;
    }
    names.push_back(cat("TOC Level ", static_cast<unsigned>(std::max<std::uint8_t>(line.level, 1))));
  }
  PM_TRY(write_generated_story(doc, toc.story, text, names));
  return lines.size();
}

Result<void> require_toc(const Engine& engine) {
  const DocSlot* slot = engine.active_slot();
  const Document* doc = slot ? slot->document.get() : nullptr;
  if (!doc || !doc->toc || !doc->stories.count(doc->toc->story))
    return Err("the document has no table of contents");
  return {};
}

// --- Handlers, in table order ----------------------------------------------------------

CommandResult handle_toc_generate(Engine& engine, json::Value args) {
  std::vector<TocEntry> entries = PM_TRY(parse_toc_entries(args));
  if (entries.empty()) return Err(invalid_params_error(kTocGenerate, "no entries"));
  Toc toc;
  toc.entries = std::move(entries);
  toc.title = std::string(json_get_str(args, "title").value_or("Contents"));
  toc.pageNumbers = arg_bool(args, "pageNumbers").value_or(true);
  const std::optional<Rect> rect = arg_rect(args, "rect");
  const std::uint64_t page = arg_u64(args, "page").value_or(0);
  const std::size_t page_index = page == 0 ? 0 : static_cast<std::size_t>(page - 1);
  return edit_active_document(engine, [&](Document& doc, Selection& sel) -> CommandResult {
    if (doc.toc && doc.stories.count(doc.toc->story)) {
      toc.story = doc.toc->story;
    } else {
      const auto made = PM_TRY(new_frame_on_page(doc, kTocGenerate, page_index, rect));
      toc.story = made.second;
      sel = Selection{};
      sel.items = {made.first};
    }
    const std::size_t n = PM_TRY(build_toc_story(doc, toc, std::nullopt));
    doc.toc = toc;
    json::Object out;
    out.insert_or_assign("entries", Value(static_cast<std::uint64_t>(n)));
    out.insert_or_assign("story", Value(toc.story));
    return Value(std::move(out));
  });
}

CommandResult handle_toc_update(Engine& engine, json::Value) {
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    if (!doc.toc) return Err(invalid_params_error("toc.update", "no table of contents"));
    const Toc toc = *doc.toc;
    const std::size_t n = PM_TRY(build_toc_story(doc, toc, std::nullopt));
    json::Object out;
    out.insert_or_assign("entries", Value(static_cast<std::uint64_t>(n)));
    out.insert_or_assign("story", Value(toc.story));
    return Value(std::move(out));
  });
}

CommandResult handle_toc_entries(Engine& engine, json::Value args) {
  const std::vector<TocEntry> entries = PM_TRY(parse_toc_entries(args));
  const DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  const Document& doc = *slot->document;
  const std::optional<Id> leave_out = doc.toc ? std::optional<Id>(doc.toc->story) : std::nullopt;
  json::Array list;
  for (const TocLine& line : collect_toc_entries(doc, entries, leave_out)) {
    json::Object o;
    o.insert_or_assign("level", Value(static_cast<std::uint64_t>(line.level)));
    o.insert_or_assign("page", Value(line.page));
    o.insert_or_assign("text", Value(line.text));
    list.push_back(Value(std::move(o)));
  }
  return Value(std::move(list));
}

std::vector<CommandSpec> register_toc_commands() {
  return {
      {std::nullopt, "toc.generate", "Table of Contents\u2026", kTocLayoutMenu,
       "{entries: [{style, level?: 1}] | styles: [names], title?: \"Contents\", pageNumbers?: true, page?: "
       "1-based "
       "page for a new frame (its margins), rect?: [x0,y0,x1,y1] (spread coords)} \u2192 {story, entries}",
       require_document, handle_toc_generate, true, true},
      {std::nullopt, "toc.update", "Update Table of Contents", kTocLayoutMenu,
       "{} \u2014 regenerate the existing table of contents", require_toc, handle_toc_update, true, true},
      {std::nullopt,
       "toc.entries",
       "Table of Contents Entries",
       {},
       "{entries | styles} \u2192 [{level, text, page}] without changing the document",
       require_document,
       handle_toc_entries,
       false,
       false},
  };
}

}  // namespace pm
