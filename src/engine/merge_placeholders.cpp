#include "engine/merge_placeholders.h"

#include <optional>
#include <string>

#include "base/utf8.h"
#include "doc/document.h"
#include "doc/edit/doc_items.h"

namespace pm {

namespace {

// The start of the only non-overlapping occurrence of the marker, if any.
std::optional<std::size_t> only_occurrence(std::string_view text, std::string_view marker) {
  std::optional<std::size_t> found;
  std::size_t i = 0;
  while (i < text.size()) {
    if (text.size() - i >= marker.size() && text.compare(i, marker.size(), marker) == 0) {
      if (found) return std::nullopt;
      found = i;
      i += marker.size();
      if (marker.empty()) ++i;
    } else {
      i += utf8::decode(text, i).size;
    }
  }
  return found;
}

// Whether the placeholder survives, its range moved where need be.
bool revalidate(const Document& doc, Placeholder& p) {
  if (const auto* item = std::get_if<PlaceholderAnchorItem>(&p.anchor))
    return item_by_id(doc, item->id) != nullptr;
  auto& range = std::get<PlaceholderAnchorText>(p.anchor);
  const Shared<Story> story = story_by_id(doc, range.story);
  const std::string_view text = story ? std::string_view(story->text) : std::string_view();
  const bool fits = range.start <= range.end && range.end <= text.size();
  if (p.role != PlaceholderRole::Text) return fits;
  const std::string marker = "<<" + p.field + ">>";
  if (fits && utf8::is_char_boundary(text, range.start) && utf8::is_char_boundary(text, range.end) &&
      text.substr(range.start, range.end - range.start) == marker)
    return true;
  const auto at = only_occurrence(text, marker);
  if (!at) return false;
  range.start = *at;
  range.end = *at + marker.size();
  return true;
}

}  // namespace

void revalidate_merge_placeholders(Document& doc) {
  auto& list = doc.dataMerge.placeholders;
  if (list.empty()) return;
  std::vector<Placeholder> kept;
  kept.reserve(list.size());
  for (Placeholder& p : list)
    if (revalidate(doc, p)) kept.push_back(std::move(p));
  list = std::move(kept);
}

}  // namespace pm
