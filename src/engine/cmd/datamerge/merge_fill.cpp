#include "engine/cmd/datamerge/merge_fill.h"

#include <algorithm>
#include <limits>
#include <map>
#include <variant>

#include "base/strings.h"
#include "base/utf8.h"
#include "doc/edit/doc_items.h"
#include "doc/text/outside_text.h"
#include "doc/text/story_edit.h"
#include "doc/text/text_unicode.h"
#include "engine/cmd/datamerge/merge_frames.h"
#include "engine/cmd/datamerge/placeholders.h"

namespace pm {

namespace {

struct TextReplacement {
  std::string value;
  Id story = 0;
  std::uint64_t start = 0, end = 0;
};

struct HyperlinkRequest {
  HyperlinkSource source;
  HyperlinkDest dest;
  std::string field;
};

void map_items(const std::vector<Shared<Item>>& items, MergeIdMaps& maps) {
  for (const Shared<Item>& item : items) {
    maps.items[item->id] = item->id;
    if (const auto* frame = std::get_if<TextFrame>(&item->content)) maps.stories[frame->story] = frame->story;
    if (const auto* group = std::get_if<Group>(&item->content)) map_items(group->items, maps);
  }
}

bool is_scheme_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' || c == '-' ||
         c == '.';
}

bool on_parent_spread(const Document& doc, Id item) {
  const auto at = find_item_location(doc, item);
  return at && at->list == SpreadList::Parent;
}

std::uint64_t moved(std::uint64_t v, std::int64_t delta) {
  if (delta >= 0) {
    const auto d = static_cast<std::uint64_t>(delta);
    return v > std::numeric_limits<std::uint64_t>::max() - d ? std::numeric_limits<std::uint64_t>::max()
                                                             : v + d;
  }
  const std::uint64_t d = static_cast<std::uint64_t>(-(delta + 1)) + 1;
  return v < d ? 0 : v - d;
}

// Inline markers "<<name>>" of a text: a name that is not empty and holds
// no line feed, "<" or ">".
struct InlineMarker {
  std::uint64_t start, end;
  std::string_view name;
};
std::vector<InlineMarker> inline_markers(std::string_view text) {
  std::vector<InlineMarker> out;
  for (std::size_t p = 0; p < text.size();) {
    if (text.compare(p, 2, "<<") == 0) {
      const std::size_t q = text.find(">>", p + 2);
      if (q != std::string_view::npos && q > p + 2) {
        const std::string_view name = text.substr(p + 2, q - p - 2);
        if (name.find_first_of("\n<>") == std::string_view::npos) {
          out.push_back({p, q + 2, name});
          p = q + 2;
          continue;
        }
      }
    }
    p += utf8::decode(text, p).size;
  }
  return out;
}

}  // namespace

MergeIdMaps identity_id_maps(const Document& doc) {
  MergeIdMaps maps;
  for (const Shared<Spread>& spread : doc.spreads) map_items(spread->items, maps);
  return maps;
}

std::optional<HyperlinkDest> classify_link(std::string_view raw) {
  const std::string_view text = trim_unicode_white_space(raw);
  if (text.empty()) return std::nullopt;
  const std::size_t colon = text.find(':');
  const bool letter_first = (text[0] >= 'a' && text[0] <= 'z') || (text[0] >= 'A' && text[0] <= 'Z');
  if (colon != std::string_view::npos && colon > 0 && letter_first &&
      std::all_of(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(colon), is_scheme_char)) {
    std::string scheme(text.substr(0, colon));
    for (char& c : scheme)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (scheme == "http" || scheme == "https" || scheme == "ftp" || scheme == "mailto")
      return HyperlinkDest{DestUrl{std::string(text)}};
    return std::nullopt;
  }
  if (text.find("://") != std::string_view::npos) return HyperlinkDest{DestUrl{std::string(text)}};
  for (std::size_t i = 0; i < text.size();) {
    const utf8::Decoded d = utf8::decode(text, i);
    if (is_unicode_white_space(d.cp)) return HyperlinkDest{DestUrl{std::string(text)}};
    i += d.size;
  }
  if (std::count(text.begin(), text.end(), '@') == 1 && colon == std::string_view::npos)
    return HyperlinkDest{DestEmail{std::string(text)}};
  return HyperlinkDest{DestUrl{std::string(text)}};
}

bool placeholder_target_on_parent(const Document& doc, const PlaceholderAnchor& anchor) {
  if (const auto* item = std::get_if<PlaceholderAnchorItem>(&anchor)) return on_parent_spread(doc, item->id);
  const Shared<Story> story = story_by_id(doc, std::get<PlaceholderAnchorText>(anchor).story);
  if (!story || story->frames.empty()) return false;
  for (Id frame : story->frames)
    if (!on_parent_spread(doc, frame)) return false;
  return true;
}

FillReport fill_merge_template(Document& doc, const std::vector<DataField>& fields,
                               const std::vector<std::string>& cells, std::uint32_t record,
                               const MergeOptions& options, const MergeIdMaps& maps,
                               const std::optional<std::filesystem::path>& data_folder,
                               const std::optional<std::filesystem::path>& document_folder,
                               MergeImageCache* images) {
  FillReport report;
  MergeImageCache own_images;
  if (!images) images = &own_images;
  const std::vector<Placeholder> placeholders = doc.dataMerge.placeholders;
  auto value_of = [&](std::string_view field) -> std::optional<std::string> {
    for (std::size_t i = 0; i < fields.size(); ++i)
      if (fields[i].name == field) return i < cells.size() ? cells[i] : std::string();
    return std::nullopt;
  };
  std::vector<TextReplacement> replacements;
  std::vector<HyperlinkRequest> links;
  bool on_parent = false;

  // Pass 1: the placeholders.
  if (!fields.empty()) {
    for (const Placeholder& p : placeholders) {
      const std::optional<std::string> value = value_of(p.field);
      if (!value) continue;
      if (const auto* t = std::get_if<PlaceholderAnchorText>(&p.anchor)) {
        const auto mapped = maps.stories.find(t->story);
        if (mapped == maps.stories.end()) {
          on_parent = on_parent || placeholder_target_on_parent(doc, p.anchor);
          continue;
        }
        if (p.role == PlaceholderRole::Text) {
          replacements.push_back({*value, mapped->second, t->start, t->end});
        } else if (p.role == PlaceholderRole::Hyperlink) {
          if (auto dest = classify_link(*value))
            links.push_back({HyperlinkSourceText{mapped->second, t->start, t->end}, *dest, p.field});
        }
        continue;
      }
      const Id item = std::get<PlaceholderAnchorItem>(p.anchor).id;
      const auto mapped = maps.items.find(item);
      if (mapped == maps.items.end()) {
        on_parent = on_parent || placeholder_target_on_parent(doc, p.anchor);
        continue;
      }
      if (p.role == PlaceholderRole::Image) {
        place_merge_image(doc, mapped->second, *value, p.field, record, options, data_folder, document_folder,
                          *images, report);
      } else if (p.role == PlaceholderRole::Qr) {
        place_merge_qr_code(doc, mapped->second, *value, p.field, record, *images, report);
      } else if (p.role == PlaceholderRole::Hyperlink) {
        if (auto dest = classify_link(*value))
          links.push_back({HyperlinkSourceItem{mapped->second}, *dest, p.field});
      }
    }
  }

  // Pass 2: inline field markers, outside the text placeholders' ranges.
  for (const auto& [template_story, story_id] : maps.stories) {
    const Shared<Story> story = story_by_id(doc, story_id);
    if (!story) continue;
    const auto protected_ranges = text_placeholder_ranges(placeholders, template_story);
    for (const InlineMarker& m : inline_markers(story->text)) {
      const bool overlaps = std::any_of(protected_ranges.begin(), protected_ranges.end(),
                                        [&](const auto& r) { return m.start < r.second && r.first < m.end; });
      if (overlaps) continue;
      if (auto value = value_of(m.name)) replacements.push_back({*value, story_id, m.start, m.end});
    }
  }

  // Pass 3: the replacements, each story from its end so earlier offsets hold.
  std::vector<Id> written;
  for (const TextReplacement& r : replacements)
    if (std::find(written.begin(), written.end(), r.story) == written.end()) written.push_back(r.story);
  for (Id story_id : written) {
    Story* story = story_by_id_mut(doc, story_id);
    if (!story) continue;
    std::vector<const TextReplacement*> own;
    for (const TextReplacement& r : replacements)
      if (r.story == story_id) own.push_back(&r);
    std::stable_sort(own.begin(), own.end(),
                     [](const auto* a, const auto* b) { return a->start > b->start; });
    for (const TextReplacement* r : own)
      if (r->start <= r->end && r->end <= story->text.size()) {
        // A field's text comes from outside: the characters kept for marks
        // make none (their replacement is as long, so the links' ranges hold).
        std::string value = r->value;
        report.replacedMarks += replace_reserved_marks(value);
        story_replace_text(*story, r->start, r->end, value);
      }
  }

  // Each written story's replacements in ascending order of start, ties in
  // the order added: what a text range over the story is carried across.
  std::map<Id, std::vector<const TextReplacement*>> carried;
  for (const TextReplacement& r : replacements) carried[r.story].push_back(&r);
  for (auto& [id, own] : carried)
    std::stable_sort(own.begin(), own.end(),
                     [](const auto* a, const auto* b) { return a->start < b->start; });
  const auto carry = [&](HyperlinkSourceText& range) {
    const auto own = carried.find(range.story);
    if (own == carried.end()) return;
    std::uint64_t start = range.start, end = range.end;
    for (const TextReplacement* r : own->second) {
      const std::uint64_t removed = r->end >= r->start ? r->end - r->start : 0;
      const std::int64_t delta =
          static_cast<std::int64_t>(r->value.size()) - static_cast<std::int64_t>(removed);
      if (r->end <= range.start) {
        start = moved(start, delta);
        end = moved(end, delta);
      } else if (r->start == range.start && r->end == range.end) {
        end = moved(start, static_cast<std::int64_t>(r->value.size()));
      } else if (r->end <= range.end && r->start < range.end) {
        end = moved(end, delta);
      }
    }
    range.start = start;
    range.end = end;
  };

  // The links the document already holds over the written text (the
  // template's, or this record's copies of them) follow it as the fields'
  // links do.
  if (!carried.empty())
    for (std::size_t i = std::min(maps.hyperlinks, doc.hyperlinks.size()); i < doc.hyperlinks.size(); ++i)
      if (auto* range = std::get_if<HyperlinkSourceText>(&doc.hyperlinks[i].source)) carry(*range);

  // Pass 4: the links, text ranges carried over the replacements.
  for (HyperlinkRequest& link : links) {
    bool made = false;
    if (const auto* item = std::get_if<HyperlinkSourceItem>(&link.source)) {
      made = item_by_id(doc, item->id) != nullptr;
    } else {
      auto& range = std::get<HyperlinkSourceText>(link.source);
      carry(range);
      const Shared<Story> story = story_by_id(doc, range.story);
      made = story && range.start <= range.end && range.end <= story->text.size();
    }
    if (!made) {
      report.warnings.push_back(
          cat("Record ", record, ", field ", link.field, ": the hyperlink could not be created."));
      continue;
    }
    Hyperlink h;
    h.id = ++doc.nextId;
    h.name = std::visit(
        [](const auto& d) -> std::string {
          if constexpr (std::is_same_v<std::decay_t<decltype(d)>, DestPage>)
            return {};
          else
            return d.value;
        },
        link.dest);
    h.source = link.source;
    h.dest = link.dest;
    doc.hyperlinks.push_back(std::move(h));
  }

  if (on_parent) report.warnings.emplace_back("A parent-page placeholder was left unfilled.");
  return report;
}

}  // namespace pm
