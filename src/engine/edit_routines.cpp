#include "engine/edit_routines.h"

#include <algorithm>
#include <unordered_set>

#include "base/strings.h"
#include "base/utf8.h"
#include "doc/edit/doc_geometry.h"
#include "doc/edit/doc_items.h"
#include "doc/text/story_insert.h"

namespace pm {

Result<std::uint64_t, CommandError> insert_anchored_items(Document& doc, Id story_id, std::uint64_t offset,
                                                          std::vector<Item> items,
                                                          const AnchorPosition& position) {
  Story* story = story_by_id_mut(doc, story_id);
  if (!story) return Err(command_error_from_doc_error(DocError::no_such_story(story_id)));
  std::uint64_t at = utf8::floor_char_boundary(
      story->text, static_cast<std::size_t>(std::min<std::uint64_t>(offset, story->text.size())));
  for (Item& item : items) {
    const Rect bounds = item_bounds(item);
    item.xf = affine_multiply(Affine::translate(-bounds.x0, -bounds.y0), item.xf);
    story_insert_anchored_object(*story, at, AnchoredObject{std::move(item), position});
    at += 3;  // the marker's UTF-8 length
  }
  return at;
}

std::size_t count_items_on_page(const Document& doc, std::span<const Shared<Spread>> spreads,
                                std::size_t page) {
  // Pages of the document's spreads before the run.
  std::size_t passed = 0;
  for (const auto& spread : doc.spreads) {
    if (!spreads.empty() && same(spread, spreads.front())) break;
    passed += spread->pages.size();
  }
  std::size_t count = 0;
  for (const auto& spread : spreads) {
    const auto& pages = spread->pages;
    if (page >= passed && page < passed + pages.size()) {
      for (const auto& item : spread->items) {
        const Rect b = item_bounds(*item);
        const double centre = (b.x0 + b.x1) / 2;
        std::size_t on = 0;  // the spread's first page when the centre is on none
        for (std::size_t i = 0; i < pages.size(); ++i)
          if (centre >= pages[i].x && centre < pages[i].x + pages[i].width) {
            on = i;
            break;
          }
        if (passed + on == page) ++count;
      }
    }
    passed += pages.size();
  }
  return count;
}

std::string unique_style_name(const Document& doc, StyleNameKind kind, std::string_view wanted) {
  std::unordered_set<std::string_view> taken;
  if (kind == StyleNameKind::Paragraph)
    for (const auto& style : doc.styles->paragraph) taken.insert(style.name);
  else
    for (const auto& style : doc.styles->character) taken.insert(style.name);
  if (!taken.contains(wanted)) return std::string(wanted);
  for (std::uint64_t n = 2;; ++n) {
    std::string candidate = cat(wanted, ' ', n);
    if (!taken.contains(candidate)) return candidate;
  }
}

}  // namespace pm
