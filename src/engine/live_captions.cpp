#include "engine/live_captions.h"

#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "base/log.h"
#include "base/strings.h"
#include "base/utf8.h"
#include "doc/edit/doc_items.h"
#include "doc/edit/hyperlink_ranges.h"
#include "doc/edit/item_census.h"
#include "doc/text/outside_text.h"
#include "doc/text/story_edit.h"
#include "doc/text/story_ops.h"

namespace pm {

namespace {

const Asset* caption_asset(const Document& doc, const Item& item, const Graphic** graphic) {
  const auto* g = std::get_if<Graphic>(&item.content);
  if (!g) return nullptr;
  auto it = doc.assets.find(g->asset);
  if (it == doc.assets.end() || !it->second) return nullptr;
  *graphic = g;
  return it->second.get();
}

// Pixels across the image's width per inch as it is shown on the spread.
std::optional<long long> caption_effective_ppi(const Graphic& graphic, const Asset& asset,
                                               const Affine& to_spread) {
  if (!asset.pixels) return std::nullopt;
  const double p = graphic.xf.a, q = graphic.xf.b;
  const double s = std::hypot(to_spread.a * p + to_spread.c * q, to_spread.b * p + to_spread.d * q);
  const double natural = graphic.size.first;
  const double inches = s * natural / 72.0;
  if (!(natural > 0) || !(inches > 0)) return std::nullopt;
  const double ppi = std::round(static_cast<double>(asset.pixels->first) / inches);
  if (!std::isfinite(ppi)) return std::nullopt;
  return static_cast<long long>(ppi);
}

std::optional<std::string> caption_placeholder_value(const Document& doc, const Item& item,
                                                     const Affine& to_spread, std::string_view name) {
  if (name == "label") return item.label;
  if (name == "altText") return item.altText;
  const Graphic* graphic = nullptr;
  const Asset* asset = caption_asset(doc, item, &graphic);
  if (!asset) return std::nullopt;
  if (name == "name") return asset->name;
  if (name == "path") return asset->link;
  if (name == "format") {
    const std::size_t slash = asset->mime.rfind('/');
    return slash == std::string::npos ? asset->mime : asset->mime.substr(slash + 1);
  }
  if (name == "dimensions") {
    if (!asset->pixels) return std::nullopt;
    return cat(asset->pixels->first, " \u00d7 ", asset->pixels->second);
  }
  if (name == "ppi") {
    const auto ppi = caption_effective_ppi(*graphic, *asset, to_spread);
    if (!ppi) return std::nullopt;
    return std::to_string(*ppi);
  }
  return std::nullopt;
}

// The caption frames of the document spreads, group members included, in
// stacking order; walked directly, as this runs after every edit.
void collect_caption_frames(const Shared<Item>& item, std::vector<const Shared<Item>*>& out) {
  if (item->liveCaption && std::holds_alternative<TextFrame>(item->content)) out.push_back(&item);
  if (const auto* group = std::get_if<Group>(&item->content))
    for (const auto& member : group->items) collect_caption_frames(member, out);
}

struct CaptionSource {
  const Item* item = nullptr;
  Affine to_spread;
  const Shared<Item>* holder = nullptr;  // the top-level item it is in
};

// Records the wanted items with their transforms to their spread, the first
// found of each id (spreads before parent spreads, as item_by_id finds them).
void find_caption_sources(const Item& item, const Affine& groups, const Shared<Item>& holder,
                          const std::set<Id>& wanted, std::map<Id, CaptionSource>& found) {
  const Affine to_spread = affine_multiply(groups, item.xf);
  if (wanted.count(item.id)) found.emplace(item.id, CaptionSource{&item, to_spread, &holder});
  if (const auto* group = std::get_if<Group>(&item.content))
    for (const auto& member : group->items) find_caption_sources(*member, to_spread, holder, wanted, found);
}

// The picture a source shows, none when it shows none the document has.
Shared<Asset> source_asset(const Document& doc, const Item& source) {
  const auto* graphic = std::get_if<Graphic>(&source.content);
  if (!graphic) return nullptr;
  const auto it = doc.assets.find(graphic->asset);
  return it == doc.assets.end() ? nullptr : it->second;
}

// Cuts the text before its paragraph past kMaxCaptionParagraphs.
bool cut_to_paragraph_bound(std::string& text) {
  std::size_t at = 0;
  for (std::size_t breaks = 0; breaks + 1 < kMaxCaptionParagraphs; ++breaks) {
    at = text.find('\n', at);
    if (at == std::string::npos) return false;
    ++at;
  }
  const std::size_t last = text.find('\n', at);
  if (last == std::string::npos) return false;
  text.resize(last);
  return true;
}

}  // namespace

std::string expand_caption_template(const Document& doc, const Item& source, const Affine& to_spread,
                                    std::string_view template_text, bool* cut, std::size_t* replaced) {
  std::string out;
  std::size_t pos = 0;
  while (pos < template_text.size()) {
    const std::size_t open = template_text.find('{', pos);
    if (open == std::string_view::npos) {
      out.append(template_text.substr(pos));
      break;
    }
    out.append(template_text.substr(pos, open - pos));
    const std::size_t close = template_text.find('}', open + 1);
    if (close == std::string_view::npos) {
      out.append(template_text.substr(open));
      break;
    }
    if (auto value = caption_placeholder_value(doc, source, to_spread,
                                               template_text.substr(open + 1, close - open - 1)))
      out.append(*value);
    pos = close + 1;
    // A long name repeated by a long template would reach hundreds of
    // megabytes: a caption ends at kMaxCaptionBytes.
    if (out.size() > kMaxCaptionBytes) break;
  }
  bool over = out.size() > kMaxCaptionBytes;
  if (over) out.resize(utf8::floor_char_boundary(out, kMaxCaptionBytes));
  over = cut_to_paragraph_bound(out) || over;
  if (cut) *cut = over;
  const std::size_t marks = replace_reserved_marks(out);
  if (replaced) *replaced += marks;
  return out;
}

bool document_has_live_captions(const Document& doc) { return ItemCensus(doc).live_captions() > 0; }

bool is_live_caption_story(const Document& doc, Id story) {
  const Shared<Story> text = story_by_id(doc, story);
  if (!text || text->frames.empty()) return false;
  std::vector<const Shared<Item>*> frames;
  for (const auto& spread : doc.spreads)
    for (const auto& item : spread->items) collect_caption_frames(item, frames);
  for (const Shared<Item>* frame : frames)
    if ((*frame)->id == text->frames.front())
      return std::get<TextFrame>((*frame)->content).story == story &&
             item_by_id(doc, (*frame)->liveCaption->source) != nullptr;
  return false;
}

bool refresh_live_captions(Document& doc, LiveCaptionMemo* memo) {
  std::vector<const Shared<Item>*> frames;
  for (const auto& spread : doc.spreads)
    for (const auto& item : spread->items) collect_caption_frames(item, frames);
  if (frames.empty()) {
    if (memo) memo->captions.clear();
    return false;
  }
  std::set<Id> wanted;
  for (const Shared<Item>* frame : frames) wanted.insert((*frame)->liveCaption->source);
  std::map<Id, CaptionSource> sources;
  for (const auto* list : {&doc.spreads, &doc.parents})
    for (const auto& spread : *list)
      for (const auto& item : spread->items) find_caption_sources(*item, Affine{}, item, wanted, sources);
  std::unordered_map<Id, LiveCaptionMemo::Made> seen;
  std::vector<std::pair<Id, std::string>> changes;
  std::vector<std::pair<Id, Id>> remembered;  // frames and the stories written below
  std::size_t made = 0, paragraphs = 0, left = 0;
  for (const Shared<Item>* frame : frames) {
    const Item& caption = **frame;
    const auto* text_frame = std::get_if<TextFrame>(&caption.content);
    const auto source = sources.find(caption.liveCaption->source);
    if (source == sources.end()) continue;
    const Shared<Story> story = story_by_id(doc, text_frame->story);
    if (!story) continue;
    const Shared<Asset> asset = source_asset(doc, *source->second.item);
    if (memo) {
      const auto earlier = memo->captions.find(caption.id);
      if (earlier != memo->captions.end()) {
        const LiveCaptionMemo::Made& m = earlier->second;
        if (m.frame.is(*frame) && m.holder.is(*source->second.holder) && m.story.is(story) &&
            (asset ? m.asset.is(asset) : !m.asset.live())) {
          seen.insert_or_assign(caption.id, m);
          continue;
        }
      }
    }
    // Past the bound for one edit, captions keep their text: the refresh
    // cannot refuse the edit that caused it.
    if (made >= kMaxCaptionsBytes || paragraphs >= kMaxCaptionsParagraphs) {
      ++left;
      continue;
    }
    std::string text = expand_caption_template(doc, *source->second.item, source->second.to_spread,
                                               caption.liveCaption->template_);
    if (memo) ++memo->expanded;
    LiveCaptionMemo::Made m{SeenPart<Item>(*frame), SeenPart<Item>(*source->second.holder),
                            SeenPart<Asset>(asset), SeenPart<Story>(story)};
    if (story->text == text) {
      seen.insert_or_assign(caption.id, std::move(m));
      continue;
    }
    made += text.size();
    paragraphs += count_lf(text, text.size()) + 1;
    seen.insert_or_assign(caption.id, std::move(m));
    remembered.emplace_back(caption.id, text_frame->story);
    changes.emplace_back(text_frame->story, std::move(text));
  }
  if (left)
    log::warn("captions",
              cat(left, " live captions were not brought up to date: the edit made more than ",
                  kMaxCaptionsBytes >> 20, " MB or ", kMaxCaptionsParagraphs, " paragraphs of caption text"));
  // The hyperlinks over a caption's text follow it to its new text.
  struct Written {
    Id story;
    std::string was;
    const std::string* now;
  };
  std::vector<Written> written;
  for (auto& [story_id, text] : changes) {
    auto it = doc.stories.find(story_id);
    if (it == doc.stories.end()) continue;
    if (!doc.hyperlinks.empty()) written.push_back({story_id, it->second->text, &text});
    Story& story = story_make_mut(doc, it->second);
    story_replace_text(story, 0, story.text.size(), text);
  }
  if (!written.empty()) {
    std::vector<StoryTextChange> moved;
    for (const Written& w : written) moved.push_back({w.story, w.was, *w.now});
    follow_hyperlinks_in_stories(doc, moved);
  }
  if (memo) {
    // The stories just written are new objects: the memo keeps those.
    for (const auto& [frame, story] : remembered)
      seen.at(frame).story = SeenPart<Story>(story_by_id(doc, story));
    memo->captions = std::move(seen);
  }
  return !changes.empty();
}

}  // namespace pm
