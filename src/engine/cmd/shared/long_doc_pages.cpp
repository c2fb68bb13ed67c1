#include "engine/cmd/shared/long_doc_pages.h"

#include <algorithm>
#include <cmath>

#include "base/strings.h"
#include "compose/composed.h"
#include "compose/queries.h"
#include "doc/edit/doc_frames.h"
#include "doc/edit/doc_geometry.h"
#include "doc/edit/style_ops.h"
#include "doc/styles.h"
#include "doc/text/story_edit.h"
#include "doc/text/story_ops.h"
#include "geom/transform.h"

namespace pm {

std::optional<std::size_t> FramePages::page_of(Id frame) {
  if (auto known = known_.find(frame); known != known_.end()) return known->second;
  std::optional<std::size_t> page;
  if (const auto loc = find_item_location(doc_, frame); loc && loc->list == SpreadList::Doc) {
    // The pages before each spread, summed once for the pass: a book asks
    // for every frame.
    if (first_pages_.empty()) {
      first_pages_.reserve(doc_.spreads.size() + 1);
      std::size_t sum = 0;
      for (const Shared<Spread>& spread : doc_.spreads) {
        first_pages_.push_back(sum);
        sum += spread->pages.size();
      }
      first_pages_.push_back(sum);
    }
    const std::size_t passed = first_pages_[std::min(loc->spread, doc_.spreads.size())];
    if (const Shared<Item> item = item_by_id(doc_, frame); item && loc->spread < doc_.spreads.size()) {
      const Spread& spread = *doc_.spreads[loc->spread];
      const Rect b = item_bounds(*item);
      const Affine up = item_world_transform(doc_, *loc);
      const double centre = (up.apply({b.x0, b.y0}).x + up.apply({b.x1, b.y1}).x) / 2;
      page = passed + page_index_at_x(spread, centre).value_or(0);
    }
  }
  known_.emplace(frame, page);
  return page;
}

std::optional<std::size_t> text_offset_page(const ComposedStory& composed, FramePages& pages,
                                            std::uint64_t offset) {
  const auto caret = caret_position(composed, offset);
  if (!caret || caret->frame >= composed.frames.size()) return std::nullopt;
  const ComposedFrame& frame = composed.frames[caret->frame];
  if (offset > frame.textEnd && composed.overset && *composed.overset <= offset) return std::nullopt;
  return pages.page_of(frame.frameId);
}

Result<std::pair<Id, Id>, CommandError> new_frame_on_page(Document& doc, std::string_view command,
                                                          std::size_t page, const std::optional<Rect>& rect) {
  const auto at = locate_page(doc, page);
  if (!at) return Err(invalid_params_error(command, cat("no page ", page + 1)));
  const Rect bounds = rect ? *rect : page_margin_box(doc.spreads[at->first]->pages[at->second]);
  auto made = new_text_frame(doc, SpreadList::Doc, at->first, bounds, document_first_layer(doc), "",
                             para_format_default());
  if (!made) return Err(command_error_from_doc_error(made.error()));
  return *made;
}

ParagraphStyle generated_paragraph_style(std::string name) {
  ParagraphStyle style;
  style.name = std::move(name);
  style.basedOn = "[Basic Paragraph]";
  return style;
}

void add_missing_paragraph_styles(Document& doc, std::vector<ParagraphStyle> styles) {
  std::vector<ParagraphStyle> missing;
  for (ParagraphStyle& style : styles) {
    const auto& have = doc.styles->paragraph;
    const bool exists =
        std::any_of(have.begin(), have.end(), [&](const ParagraphStyle& s) { return s.name == style.name; });
    if (!exists) missing.push_back(std::move(style));
  }
  if (missing.empty()) return;
  auto& list = styles_mut(doc).paragraph;
  for (ParagraphStyle& style : missing) list.push_back(std::move(style));
}

Result<void, CommandError> write_generated_story(Document& doc, Id story_id, std::string_view text,
                                                 const std::vector<std::string>& names) {
  Story* story = story_by_id_mut(doc, story_id);
  if (!story) return Err(command_error_from_doc_error(DocError::no_such_story(story_id)));
  story_replace_text(*story, 0, story->text.size(), text);
  for (std::size_t i = 0; i < names.size() && i < story->paras.size(); ++i)
    story->paras.edit_at(i, [&](ParaFormat& format) {
      format.style = names[i];
      format.para = ParaAttrs{};
      format.chars = CharAttrs{};
    });
  story->rev += 1;
  return {};
}

}  // namespace pm
