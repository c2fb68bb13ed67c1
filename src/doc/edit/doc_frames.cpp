#include "doc/edit/doc_frames.h"

#include <algorithm>
#include <variant>

#include "doc/edit/doc_items.h"
#include "doc/text/story_edit.h"
#include "geom/shapes.h"

namespace pm {

DocResult<std::pair<Id, Id>> new_text_frame(Document& doc, SpreadList list, std::size_t spread,
                                            const Rect& rect, std::optional<Id> layer, std::string_view text,
                                            const ParaFormat& format) {
  // A missing spread fails before anything changes.
  if (spread >= spread_list(doc, list).size()) {
    Item probe;
    return Err(insert_item(doc, list, spread, std::move(probe)).error());
  }
  PM_TRY(require_ids(doc, 2));
  const Id frame_id = issue_id(doc);
  const Id story_id = issue_id(doc);

  Story story = story_new_with_text(story_id, text, format);
  story.frames = {frame_id};
  doc.stories[story_id] = share(std::move(story));

  Item frame = new_item(frame_id, layer, Shape::Rectangle, rect_path(normalized(rect)));
  frame.objectStyle = doc.styles->defaultTextFrame;
  for (const ObjectStyle& style : doc.styles->object) {
    if (style.name != frame.objectStyle) continue;
    if (style.fill) frame.fill = *style.fill;
    if (style.stroke) frame.stroke = *style.stroke;
    break;
  }
  frame.content = TextFrame{story_id, text_frame_options_default()};
  PM_TRY(insert_item(doc, list, spread, std::move(frame)));
  return std::pair{frame_id, story_id};
}

void take_page_columns(Item& frame, const Page& page) {
  auto* text = std::get_if<TextFrame>(&frame.content);
  if (!text) return;
  text->options.columns = std::max<std::uint32_t>(page.columns.count, 1);
  text->options.gutter = page.columns.gutter;
}

DocResult<void> thread_frames(Document& doc, Id from, Id next) {
  if (from == next) return Err(DocError::msg("cannot thread a frame to itself"));
  const Shared<Item> first = item_by_id(doc, from);
  if (!first) return Err(DocError::no_such_item(from));
  const Shared<Item> second = item_by_id(doc, next);
  if (!second) return Err(DocError::no_such_item(next));
  const auto* from_frame = std::get_if<TextFrame>(&first->content);
  const auto* next_frame = std::get_if<TextFrame>(&second->content);
  const bool next_empty = std::holds_alternative<Unassigned>(second->content);
  if (!from_frame || (!next_frame && !next_empty))
    return Err(DocError::msg("can only thread to text or empty frames"));
  if (next_frame && next_frame->story == from_frame->story)
    return Err(DocError::msg("frames are already in the same story"));
  const Id story_id = from_frame->story;
  if (!doc.stories.count(story_id)) return Err(DocError::no_such_story(story_id));

  std::optional<Id> dropped;
  if (next_frame) {
    // Joining two stories would need a merge of their text; only a fresh
    // frame's empty story may go.
    const Shared<Story> own = story_by_id(doc, next_frame->story);
    if (own) {
      const bool alone = own->frames.empty() || (own->frames.size() == 1 && own->frames[0] == next);
      if (!own->text.empty() || !alone) return Err(DocError::msg("the next frame already shows text"));
      dropped = own->id;
    }
  }

  Item* target = item_by_id_mut(doc, next);
  if (next_frame) {
    std::get<TextFrame>(target->content).story = story_id;
  } else {
    target->content = TextFrame{story_id, text_frame_options_default()};
  }
  if (dropped) doc.stories.erase(*dropped);
  Story& story = make_mut(doc.stories.at(story_id));
  auto at = std::find(story.frames.begin(), story.frames.end(), from);
  story.frames.insert(at == story.frames.end() ? at : at + 1, next);
  return {};
}

void release_text_frame(Document& doc, Id frame) {
  Shared<Item> item = item_by_id(doc, frame);
  const auto* content = item ? std::get_if<TextFrame>(&item->content) : nullptr;
  if (!content) return;
  auto it = doc.stories.find(content->story);
  if (it == doc.stories.end()) return;
  const std::vector<Id>& frames = it->second->frames;
  if (std::all_of(frames.begin(), frames.end(), [frame](Id f) { return f == frame; })) {
    doc.stories.erase(it);
    return;
  }
  Story& story = story_make_mut(it->second);
  std::erase(story.frames, frame);
  story.rev += 1;
}

}  // namespace pm
