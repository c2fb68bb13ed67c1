#include "compose/text_context.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "compose/chain.h"
#include "compose/queries.h"
#include "compose/support.h"
#include "doc/document.h"
#include "doc/edit/doc_geometry.h"
#include "doc/edit/doc_items.h"
#include "doc/story_marks.h"
#include "doc/text/story_ops.h"
#include "doc/text/variable_values.h"
#include "doc/text/xref_format.h"

namespace pm {

namespace {

bool is_running_header(const Document& doc, std::size_t n) {
  return n < doc.textVariables.size() && std::holds_alternative<VarRunningHeader>(doc.textVariables[n].kind);
}

// A position key: tenths of a point, fraction dropped, saturating.
std::int64_t position_key(double points) {
  const double v = points * 10;
  if (std::isnan(v)) return 0;
  if (v >= 9.223372036854775e18) return std::numeric_limits<std::int64_t>::max();
  if (v <= -9.223372036854775e18) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(v);
}

struct HeaderInstance {
  TextPagePosition at;
  std::string text;
};

bool earlier(const HeaderInstance& a, const HeaderInstance& b) {
  if (a.at.page != b.at.page) return a.at.page < b.at.page;
  if (a.at.y != b.at.y) return a.at.y < b.at.y;
  return a.at.x < b.at.x;
}

}  // namespace

bool shows_running_header(const Document& doc, std::string_view text) {
  return shows_variable_marker(text, [&](std::size_t n) { return is_running_header(doc, n); });
}

std::size_t RunningHeaderKeyHash::operator()(const RunningHeaderKey& k) const {
  return std::hash<std::string>{}(k.style) * 2 + (k.character ? 1 : 0);
}

VarContext build_var_context(const Document& doc, const ComposeStoryFn& compose) {
  VarContext context;
  const std::vector<RunningHeaderVariable> wanted = running_header_variables(doc);
  if (wanted.empty()) return context;
  auto wants = [&](std::string_view style, bool character) {
    return std::any_of(wanted.begin(), wanted.end(), [&](const RunningHeaderVariable& w) {
      return w.character == character && w.style == style;
    });
  };

  std::unordered_map<RunningHeaderKey, std::vector<HeaderInstance>, RunningHeaderKeyHash> found;
  for (const auto& [id, story] : doc.stories) {
    if (!story) continue;
    // A story that shows a running header is never the source of one.
    if (shows_running_header(doc, story->text)) continue;
    const bool para_source = std::any_of(story->paras.begin(), story->paras.end(),
                                         [&](const ParaFormat& f) { return wants(f.style, false); });
    const bool char_source = std::any_of(story->chars.begin(), story->chars.end(),
                                         [&](const CharRun& r) { return wants(r.format.style, true); });
    if (!para_source && !char_source) continue;
    const Shared<ComposedStory> composed = compose ? compose(id) : nullptr;
    if (!composed) continue;

    const std::string_view text = story->text;
    auto add = [&](const std::string& style, bool character, std::uint64_t start, std::uint64_t end) {
      std::string shown = clean_marker_text(text.substr(start, end - start));
      if (shown.empty()) return;
      const auto at = locate_text_on_page(doc, *composed, start);
      if (!at) return;
      found[RunningHeaderKey{style, character}].push_back({*at, std::move(shown)});
    };
    if (para_source) {
      const auto ranges = story_paragraph_ranges(*story);
      for (std::size_t p = 0; p < ranges.size() && p < story->paras.size(); ++p)
        if (wants(story->paras[p].style, false))
          add(story->paras[p].style, false, ranges[p].first, ranges[p].second);
    }
    if (char_source) {
      std::uint64_t offset = 0;
      for (const CharRun& run : story->chars) {
        const std::uint64_t start = std::min<std::uint64_t>(offset, text.size());
        offset += run.len;
        if (wants(run.format.style, true))
          add(run.format.style, true, start, std::min<std::uint64_t>(offset, text.size()));
      }
    }
  }

  for (auto& [key, instances] : found) {
    // Equal positions keep the order they were found in: story id, then text.
    std::stable_sort(instances.begin(), instances.end(), earlier);
    auto& pages = context.headers[key];
    for (HeaderInstance& h : instances) {
      auto [it, first] = pages.try_emplace(h.at.page, h.text, h.text);
      if (!first) it->second.second = std::move(h.text);
    }
  }
  return context;
}

std::string running_header_text(const VarContext& context, std::string_view style, bool character,
                                RunningHeaderUse use, std::uint64_t page) {
  const auto entry = context.headers.find(RunningHeaderKey{std::string(style), character});
  if (entry == context.headers.end()) return {};
  const auto& pages = entry->second;
  if (auto it = pages.find(page); it != pages.end())
    return use == RunningHeaderUse::FirstOnPage ? it->second.first : it->second.second;
  // The last header set before this page carries on.
  auto it = pages.lower_bound(page);
  if (it == pages.begin()) return {};
  return std::prev(it)->second.second;
}

std::vector<std::string> page_variable_texts(const Document& doc, bool has_page, std::uint64_t page,
                                             const VarContext* context) {
  std::vector<std::string> out;
  out.reserve(doc.textVariables.size());
  for (std::size_t n = 0; n < doc.textVariables.size(); ++n) {
    const TextVariable& var = doc.textVariables[n];
    if (const auto* header = std::get_if<VarRunningHeader>(&var.kind)) {
      std::string value;
      if (context && has_page)
        value = running_header_text(*context, header->style, header->character, header->use, page);
      out.push_back(var.before + value + var.after);
    } else {
      const auto shown =
          text_variable_text(doc, n, has_page ? std::optional<std::size_t>(page) : std::nullopt);
      out.push_back(shown.value_or(std::string()));
    }
  }
  return out;
}

std::optional<TextPagePosition> locate_text_on_page(const Document& doc, const ComposedStory& story,
                                                    std::uint64_t offset) {
  const auto caret = caret_position(story, offset);
  if (!caret || caret->frame >= story.frames.size()) return std::nullopt;
  const Id frame_id = story.frames[caret->frame].frameId;
  const auto loc = find_item_location(doc, frame_id);
  if (!loc || loc->list != SpreadList::Doc || loc->spread >= doc.spreads.size()) return std::nullopt;
  const Shared<Item> item = item_by_id(doc, frame_id);
  if (!item) return std::nullopt;
  // Positions on the spread: a grouped frame's bounds and the caret (in
  // the frame's text coordinates) go through the groups' transforms.
  const Affine world = item_world_transform(doc, *loc);
  const Rect bounds = item_bounds(*item);
  const Point centre = world.apply(Point{(bounds.x0 + bounds.x1) * 0.5, (bounds.y0 + bounds.y1) * 0.5});
  const Point at =
      affine_multiply(world, text_frame_content_box(doc, *item)).apply(Point{caret->x, caret->baseline});

  // The pages before the spread, counted once under a pass: a merge whose
  // every record holds an anchor asks for each.
  std::vector<std::size_t> own;
  std::uint64_t page = spread_first_pages(doc, own)[loc->spread];
  if (const auto& spread = doc.spreads[loc->spread]) {
    if (auto in_spread = page_index_at_x(*spread, centre.x)) page += *in_spread;
  }
  return TextPagePosition{page, position_key(at.y), position_key(at.x)};
}

}  // namespace pm
