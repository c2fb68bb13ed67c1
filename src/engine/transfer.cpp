#include "engine/transfer.h"

#include <algorithm>
#include <map>
#include <set>
#include <string_view>
#include <unordered_map>

#include "base/strings.h"
#include "doc/edit/doc_items.h"
#include "doc/edit/doc_pages.h"
#include "doc/edit/style_ops.h"
#include "doc/story_marks.h"
#include "doc/text/story_edit.h"
#include "doc/text/story_ops.h"
#include "doc/text/story_slice.h"
#include "doc/text/variable_values.h"
#include "doc/text/xref_format.h"
#include "engine/engine.h"

namespace pm {

namespace {

// Calls f on every cross-reference of the story, its notes and its cells.
template <class F>
void for_each_xref(Story& story, F& f) {
  for (auto& xref : story.xrefs) f(xref);
  for (auto* notes : {&story.notes, &story.endnotes})
    for (auto& note : *notes) for_each_xref(make_mut(note).text, f);
  for (auto& [id, table] : story.tables)
    for (Cell& cell : make_mut(table).cells.mut()) for_each_xref(cell.text, f);
}

bool holds_caption(const Item& item) {
  if (item.liveCaption) return true;
  const auto* group = std::get_if<Group>(&item.content);
  return group && std::any_of(group->items.begin(), group->items.end(),
                              [](const Shared<Item>& member) { return holds_caption(*member); });
}

bool story_has_xrefs(const Story& story) {
  if (!story.xrefs.empty()) return true;
  for (const auto* notes : {&story.notes, &story.endnotes})
    for (const auto& note : *notes)
      if (story_has_xrefs(note->text)) return true;
  for (const auto& [id, table] : story.tables)
    for (const Cell& cell : table->cells)
      if (story_has_xrefs(cell.text)) return true;
  return false;
}

// The rows stand in the order of their kinds, so that a kind finds its row
// by its number.
constexpr bool rows_in_kind_order() {
  for (std::size_t i = 0; i < kRecordKindCount; ++i)
    if (static_cast<std::size_t>(kRecordKinds[i].kind) != i) return false;
  return true;
}
static_assert(rows_in_kind_order());

// What of `from` the list `have` lacks, by name: each of `from` finds the
// first of `have` of its name, or, the first of a name `have` lacks, is
// what comes (a later one of that name then finds it). Those that find
// one that differs are counted. The names are looked up in a table made
// once, so that two long lists cost their lengths, not their product.
template <class S>
std::vector<const S*> lacked_by_name(const std::vector<S>& have, const std::vector<S>& from,
                                     std::uint64_t& differing) {
  std::vector<const S*> lacked;
  if (from.empty()) return lacked;
  std::unordered_map<std::string_view, const S*> first;
  first.reserve(have.size() + from.size());
  for (const S& s : have) first.try_emplace(s.name, &s);
  for (const S& style : from) {
    const auto [found, added] = first.try_emplace(style.name, &style);
    if (added) {
      lacked.push_back(&style);
    } else if (!style.name.starts_with('[') && !(*found->second == style)) {
      // The built-in ones ("[Black]", "[Basic Paragraph]") are each
      // document's own by design.
      ++differing;
    }
  }
  return lacked;
}

template <class S>
void bring_named(std::vector<S>& have, const std::vector<S>& from, std::uint64_t& differing, bool& changed) {
  const std::vector<const S*> lacked = lacked_by_name(have, from, differing);
  if (lacked.empty()) return;
  have.reserve(have.size() + lacked.size());
  for (const S* style : lacked) have.push_back(*style);
  changed = true;
}

// The same, for a list of the styles `styles` holds, written only when
// something comes.
template <class S>
void bring_styles(Document& target, std::vector<S> Styles::*list, const std::vector<S>& from,
                  std::uint64_t& differing) {
  const std::vector<const S*> lacked = lacked_by_name((*target.styles).*list, from, differing);
  if (lacked.empty()) return;
  std::vector<S>& have = styles_mut(target).*list;
  have.reserve(have.size() + lacked.size());
  for (const S* style : lacked) have.push_back(*style);
}

// A variable the target's full list had no place for: its marker shows
// its text as plain text (as deleting a variable leaves it), never the
// variable the target holds at that place.
constexpr std::size_t kNoPlace = static_cast<std::size_t>(-1);

// A text variable's marker names the variable by its place: a place of the
// source goes to the place of the variable of that name in the target.
// Over [from, to) of the story's text; where the range now ends.
std::size_t remap_variable_markers(Story& story, std::size_t from, std::size_t to,
                                   const std::vector<std::size_t>& map, const Document& source) {
  std::string& text = story.text;
  std::vector<std::pair<std::size_t, std::size_t>> plain;  // offset, source place
  for (std::size_t at = text.find('\xEE', from); at != std::string::npos && at + 2 < to;
       at = text.find('\xEE', at + 1)) {
    const auto b1 = static_cast<unsigned char>(text[at + 1]), b2 = static_cast<unsigned char>(text[at + 2]);
    if (b1 < 0x84 || b1 > 0x87 || (b2 & 0xC0) != 0x80) continue;
    const std::size_t index = std::size_t((b1 - 0x84) << 6 | (b2 & 0x3F));
    if (index >= map.size() || map[index] == index) continue;
    const std::size_t mapped = map[index];
    if (mapped == kNoPlace) {
      plain.emplace_back(at, index);
      continue;
    }
    text[at + 1] = static_cast<char>(0x84 + (mapped >> 6));
    text[at + 2] = static_cast<char>(0x80 | (mapped & 0x3F));
  }
  // From the last, so that the earlier offsets hold.
  for (auto it = plain.rbegin(); it != plain.rend(); ++it) {
    const std::string shown = text_variable_shown(source, it->second);
    story_replace_text(story, it->first, it->first + 3, shown);
    to = to - 3 + shown.size();
  }
  return to;
}

bool text_shows_variables(const Story& story) {
  if (has_variable_marker(story.text)) return true;
  for (const auto* notes : {&story.notes, &story.endnotes})
    for (const auto& note : *notes)
      if (text_shows_variables(note->text)) return true;
  for (const auto& [id, table] : story.tables)
    for (const Cell& cell : table->cells)
      if (text_shows_variables(cell.text)) return true;
  return false;
}

// The story's markers, with its notes' and cells', follow the map.
void remap_story_variables(Story& story, const std::vector<std::size_t>& map, const Document& source) {
  if (!text_shows_variables(story)) return;
  remap_variable_markers(story, 0, story.text.size(), map, source);
  for (auto* notes : {&story.notes, &story.endnotes})
    for (auto& note : *notes)
      if (text_shows_variables(note->text)) remap_story_variables(make_mut(note).text, map, source);
  for (auto& [id, table] : story.tables) {
    const bool any = std::any_of(table->cells.begin(), table->cells.end(),
                                 [](const Cell& cell) { return text_shows_variables(cell.text); });
    if (!any) continue;
    for (Cell& cell : make_mut(table).cells.mut()) remap_story_variables(cell.text, map, source);
  }
}

}  // namespace

std::vector<std::string> TransferReport::warnings() const {
  // Kinds of one text are said together, where the first of them stands.
  std::vector<std::pair<std::string_view, std::uint64_t>> texts;
  for (std::size_t i = 0; i < kRecordKindCount; ++i) {
    if (said[i] == 0 || kRecordKinds[i].said.empty()) continue;
    const auto same = std::find_if(texts.begin(), texts.end(),
                                   [&](const auto& t) { return t.first == kRecordKinds[i].said; });
    if (same != texts.end())
      same->second += said[i];
    else
      texts.emplace_back(kRecordKinds[i].said, said[i]);
  }
  for (std::size_t i = 0; i < kRecordKindCount; ++i)
    if (no_room[i] != 0 && !kRecordKinds[i].no_room.empty())
      texts.emplace_back(kRecordKinds[i].no_room, no_room[i]);
  std::vector<std::string> out;
  for (const auto& [text, n] : texts) out.push_back(cat(n, " ", text));
  return out;
}

json::Value with_transfer_warnings(json::Value out, const TransferReport& report) {
  std::vector<std::string> warnings = report.warnings();
  if (warnings.empty()) return out;
  if (out.is_null()) out = json::Value(json::Object{});
  if (!out.is_object()) return out;
  json::Array said;
  if (const json::Value* had = out.find("warnings"); had && had->is_array()) said = had->as_array();
  for (std::string& w : warnings) said.emplace_back(std::move(w));
  out.as_object().insert_or_assign("warnings", json::Value(std::move(said)));
  return out;
}

ItemCopier::ItemCopier(Document& target, const Document& source, TransferReport* from_other)
    : target_(target), source_(source), report_(from_other) {}

bool ItemCopier::from_other() const { return report_ && !report_->same_document; }

const std::vector<std::size_t>& ItemCopier::variable_map() {
  if (variables_) return *variables_;
  // Asked once the target holds what came by name (bring_looks); each name
  // finds the first of the target's of that name in a table made once.
  std::unordered_map<std::string_view, std::size_t> place;
  for (std::size_t i = 0; i < target_.textVariables.size(); ++i)
    place.try_emplace(target_.textVariables[i].name, i);
  std::vector<std::size_t> map(source_.textVariables.size());
  for (std::size_t i = 0; i < map.size(); ++i) {
    const auto found = place.find(source_.textVariables[i].name);
    // One the target had no place for (named by bring_looks) shows its text.
    map[i] = found == place.end() ? kNoPlace : found->second;
  }
  variables_ = std::move(map);
  return *variables_;
}

void ItemCopier::bring_text(Story& story) {
  bring_story_assets(story);
  const std::vector<std::size_t>& map = variable_map();
  for (std::size_t i = 0; i < map.size(); ++i)
    if (map[i] != i) return remap_story_variables(story, map, source_);
}

std::size_t ItemCopier::bring_variables(Story& story, std::size_t from, std::size_t to) {
  const std::vector<std::size_t>& map = variable_map();
  for (std::size_t i = 0; i < map.size(); ++i)
    if (map[i] != i) return remap_variable_markers(story, from, to, map, source_);
  return to;
}

std::uint64_t ItemCopier::ids_needed(const Item& item) const {
  std::uint64_t n = 1;
  // A picture or poster may come in under a fresh number.
  if (std::holds_alternative<Graphic>(item.content) || (item.media && item.media->poster)) ++n;
  if (const auto* frame = std::get_if<TextFrame>(&item.content)) {
    ++n;  // at most one story each, with its tables, pictures and anchored items
    if (Shared<Story> story = story_by_id(source_, frame->story)) {
      n += story->tables.size();
      for (const auto& [id, table] : story->tables) n += table->cells.size();
      for (const auto& object : story->objects) n += ids_needed(object->item);
    }
  }
  if (const auto* group = std::get_if<Group>(&item.content))
    for (const auto& member : group->items) n += ids_needed(*member);
  return n;
}

Id ItemCopier::bring_asset(Id id) {
  if (auto known = assets_.find(id); known != assets_.end()) return known->second;
  const auto from = source_.assets.find(id);
  if (from == source_.assets.end()) return id;
  Id to = id;
  const auto have = target_.assets.find(id);
  // The very picture under the same number is shared; any other takes a
  // number of the target, so that it neither shows the target's picture
  // nor holds a number the target issues later.
  if (have == target_.assets.end() || !(same(have->second, from->second) || *have->second == *from->second)) {
    to = issue_id(target_);
    Asset copy = *from->second;
    copy.id = to;
    target_.assets.insert_or_assign(to, share(std::move(copy)));
  }
  assets_.emplace(id, to);
  return to;
}

void ItemCopier::bring_story_assets(Story& story) {
  for (auto& [id, table] : story.tables) {
    const bool any = std::any_of(table->cells.begin(), table->cells.end(),
                                 [](const Cell& cell) { return cell.graphic.has_value(); });
    if (!any) continue;
    for (Cell& cell : make_mut(table).cells.mut())
      if (cell.graphic) cell.graphic->asset = bring_asset(cell.graphic->asset);
  }
  for (auto* notes : {&story.notes, &story.endnotes})
    for (auto& note : *notes) bring_story_assets(make_mut(note).text);
}

Item ItemCopier::copy(const Item& original) {
  Item item = original;
  item.id = issue_id(target_);
  items_[original.id] = item.id;
  // A page's copy of a parent item means nothing in another document, where
  // the same number names another parent item.
  if (from_other() && item.overrides) {
    item.overrides.reset();
    report_->add(RecordKind::ParentItem);
  }
  // A button going to a page the target lacks would go nowhere, or to
  // whatever page an export clamps it to.
  if (const auto* go = item.button ? std::get_if<GoToPage>(&*item.button) : nullptr;
      go && from_other() && go->page >= document_page_count(target_)) {
    item.button.reset();
    report_->add(RecordKind::ButtonPage);
  }
  if (item.media && item.media->poster) item.media->poster = bring_asset(*item.media->poster);
  if (auto* frame = std::get_if<TextFrame>(&item.content)) {
    auto [it, fresh] = stories_.try_emplace(frame->story, 0);
    if (fresh) {
      Story story;
      if (Shared<Story> from = story_by_id(source_, frame->story)) story = *from;
      story.id = issue_id(target_);
      story.frames.clear();
      it->second = story.id;
      // A linked story follows its parent's copy when that came too (finish);
      // else, from another document, the same number names another story
      // here, which Update Link would pour in: the link goes.
      if (story.link) {
        links_.emplace_back(story.id, *story.link);
        if (from_other()) story.link.reset();
      }
      // Tables are numbered by the document: the copies take its numbers.
      if (!story.tables.empty()) {
        std::map<Id, Shared<Table>> tables;
        std::map<Id, Id> renamed;
        for (const auto& [id, table] : story.tables) {
          Table renumbered = *table;
          renumbered.id = issue_id(target_);
          renamed.emplace(id, renumbered.id);
          tables.emplace(renumbered.id, share(std::move(renumbered)));
        }
        story.tables = std::move(tables);
        for (std::size_t i = 0; i < story.paras.size(); ++i)
          if (const auto& table = story.paras[i].table)
            if (auto to = renamed.find(*table); to != renamed.end()) {
              ParaFormat format = story.paras[i];
              format.table = to->second;
              story.paras.set(i, std::move(format));
            }
      }
      // The copy's anchors are its own, so that a cross-reference to one
      // finds the copy rather than the original.
      for (auto& anchor : story.anchors) {
        TextAnchor renumbered = *anchor;
        renumbered.id = story.id * kAnchorStoryFactor + anchor->id % kAnchorStoryFactor;
        anchors_.emplace(anchor->id, renumbered.id);
        anchor = share(std::move(renumbered));
      }
      // The copied story's anchored items are new items too: they take
      // fresh ids rather than repeat the originals'.
      for (auto& object : story.objects) {
        AnchoredObject renumbered = *object;
        renumbered.item = copy(renumbered.item);
        object = share(std::move(renumbered));
      }
      bring_text(story);
      target_.stories.insert_or_assign(story.id, share(std::move(story)));
    }
    frame->story = it->second;
    Story* story = story_by_id_mut(target_, it->second);
    story->frames.push_back(item.id);
  } else if (auto* graphic = std::get_if<Graphic>(&item.content)) {
    graphic->asset = bring_asset(graphic->asset);
  } else if (auto* group = std::get_if<Group>(&item.content)) {
    for (auto& member : group->items) member = share(copy(*member));
  }
  return item;
}

void ItemCopier::fix_captions(Item& item) {
  if (item.liveCaption) {
    if (auto to = items_.find(item.liveCaption->source); to != items_.end()) {
      item.liveCaption->source = to->second;
    } else if (from_other()) {
      item.liveCaption.reset();
      report_->add(RecordKind::LiveCaption);
    }
  }
  if (auto* group = std::get_if<Group>(&item.content))
    for (auto& member : group->items) fix_captions(make_mut(member));
}

void ItemCopier::settle_document_records() {
  for (const auto& [copy, link] : links_) {
    const auto followed = stories_.find(link.first);
    if (followed == stories_.end()) {
      if (from_other()) report_->add(RecordKind::StoryLink);
      continue;
    }
    // The parent's copy holds what the parent held: linked as the original
    // was, up to date or not.
    story_make_mut(target_, target_.stories.at(copy)).link = StoryLink{followed->second, link.second};
  }
  links_.clear();
  if (!from_other()) return;
  // A placeholder binds a field of the document's own data source: a copy
  // in another document keeps the field's text, not the binding.
  for (const Placeholder& placeholder : source_.dataMerge.placeholders) {
    const bool copied = std::visit(
        [&](const auto& anchor) {
          if constexpr (std::is_same_v<std::decay_t<decltype(anchor)>, PlaceholderAnchorText>)
            return stories_.contains(anchor.story);
          else
            return items_.contains(anchor.id);
        },
        placeholder.anchor);
    if (copied) report_->add(RecordKind::Placeholder);
  }
}

void ItemCopier::finish(std::vector<Item>* copies) {
  const bool cut = from_other();
  for (const auto& [from, to] : stories_) {
    auto it = target_.stories.find(to);
    if (it == target_.stories.end() || !story_has_xrefs(*it->second)) continue;
    Story& story = story_make_mut(target_, it->second);
    auto follow = [&](Shared<CrossRef>& xref) {
      if (xref->target == 0) return;
      if (auto mapped = anchors_.find(xref->target); mapped != anchors_.end()) {
        make_mut(xref).target = mapped->second;
      } else if (cut) {
        make_mut(xref).target = 0;
        report_->add(RecordKind::TextAnchor);
      }
    };
    for_each_xref(story, follow);
  }
  if (copies)
    for (Item& item : *copies) fix_captions(item);
  settle_document_records();
  // The copied stories' anchored items are copies too.
  for (const auto& [from, to] : stories_) {
    auto it = target_.stories.find(to);
    if (it == target_.stories.end()) continue;
    const auto& objects = it->second->objects;
    if (std::none_of(objects.begin(), objects.end(), [](const auto& o) { return holds_caption(o->item); }))
      continue;
    for (auto& object : story_make_mut(target_, it->second).objects)
      if (holds_caption(object->item)) fix_captions(make_mut(object).item);
  }
  if (!report_) return;
  // The links of the copied text and frames come along. The pages are
  // counted only for a link that goes to one, unless the caller knows
  // them: a merge finishes a copier per record, and counting for each
  // walked every spread.
  std::optional<std::size_t>& pages = target_pages_;
  for (const Hyperlink& link : source_.hyperlinks) {
    Hyperlink copy = link;
    if (auto* on_item = std::get_if<HyperlinkSourceItem>(&copy.source)) {
      auto to = items_.find(on_item->id);
      if (to == items_.end()) continue;
      on_item->id = to->second;
    } else if (auto* on_text = std::get_if<HyperlinkSourceText>(&copy.source)) {
      auto to = stories_.find(on_text->story);
      if (to == stories_.end()) continue;
      on_text->story = to->second;
    }
    const auto* page = std::get_if<DestPage>(&copy.dest);
    if (page && !pages) pages = document_page_count(target_);
    if (page && page->value.index >= *pages) {
      report_->add(RecordKind::Hyperlink);
      continue;
    }
    if (!ids_available(target_, 1)) break;
    copy.id = issue_id(target_);
    target_.hyperlinks.push_back(std::move(copy));
  }
}

namespace {

// copy_items; given `hidden`, it counts the copies that went onto the
// target's layer of their layer's name where that one hides or locks what
// the source's showed.
DocResult<std::vector<Item>> copy_items_onto_layers(Document& target, const Document& source,
                                                    const std::vector<Id>& ids, double dx, double dy,
                                                    TransferReport* from_other, std::uint64_t* hidden) {
  ItemCopier copier(target, source, from_other);
  std::vector<Shared<Item>> originals;
  std::uint64_t needed = 0;
  for (Id id : ids)
    if (Shared<Item> item = item_by_id(source, id)) {
      needed += copier.ids_needed(*item);
      originals.push_back(std::move(item));
    }
  const bool other = from_other && !from_other->same_document;
  if (other) needed += source.layers.size();
  if (auto ok = require_ids(target, needed); !ok) return Err(ok.error());
  const Id first_layer = target.layers.empty() ? 0 : target.layers.front().id;
  std::map<Id, Id> layers;     // source layer -> the target's of its name
  std::set<Id> hidden_layers;  // those of them hiding or locking what lands there
  // The layers of both by number, and the target's by name (the first of
  // each), found in tables made once; a layer brought joins them.
  std::unordered_map<Id, const Layer*> source_layer;
  for (const Layer& layer : source.layers) source_layer.try_emplace(layer.id, &layer);
  std::unordered_map<std::string, std::size_t> target_named;
  std::set<Id> target_ids;
  for (std::size_t i = 0; i < target.layers.size(); ++i) {
    target_named.try_emplace(target.layers[i].name, i);
    target_ids.insert(target.layers[i].id);
  }
  std::vector<Item> out;
  out.reserve(originals.size());
  for (const auto& original : originals) {
    Item item = copier.copy(*original);
    item.xf.e += dx;
    item.xf.f += dy;
    const auto from_at = source_layer.find(item.layer);
    const Layer* from = from_at == source_layer.end() ? nullptr : from_at->second;
    if (other && from) {
      // From another document a layer is known by its name: the same
      // number there names another layer, perhaps hidden or locked.
      auto [it, fresh] = layers.try_emplace(from->id, 0);
      if (fresh) {
        const auto named_at = target_named.find(from->name);
        if (named_at != target_named.end()) {
          const Layer& named = target.layers[named_at->second];
          it->second = named.id;
          if (hidden && ((!named.visible && from->visible) || (named.locked && !from->locked)))
            hidden_layers.insert(named.id);
        } else {
          Layer brought = *from;
          brought.id = issue_id(target);
          target_named.emplace(brought.name, target.layers.size());
          target_ids.insert(brought.id);
          target.layers.push_back(brought);
          it->second = brought.id;
        }
      }
      item.layer = it->second;
    }
    if (!target_ids.contains(item.layer)) item.layer = first_layer;
    if (hidden && hidden_layers.contains(item.layer)) ++*hidden;
    out.push_back(std::move(item));
  }
  copier.finish(&out);
  return out;
}

}  // namespace

DocResult<std::vector<Item>> copy_items(Document& target, const Document& source, const std::vector<Id>& ids,
                                        double dx, double dy, TransferReport* from_other) {
  return copy_items_onto_layers(target, source, ids, dx, dy, from_other, nullptr);
}

DocResult<std::vector<Id>> duplicate_items(Document& target, const Document& source,
                                           const std::vector<Id>& ids, SpreadRef spread, double dx, double dy,
                                           TransferReport* from_other) {
  // On a page, an item on a hidden or locked layer prints nothing and
  // cannot be selected: the answer says where it went.
  std::uint64_t hidden = 0;
  auto copies = copy_items_onto_layers(target, source, ids, dx, dy, from_other, &hidden);
  if (!copies) return Err(copies.error());
  if (from_other && hidden) from_other->add(RecordKind::Layer, hidden);
  std::vector<Id> out;
  out.reserve(copies->size());
  for (Item& item : *copies) {
    auto inserted = insert_item(target, spread.kind, spread.index, std::move(item));
    if (!inserted) return Err(inserted.error());
    out.push_back(*inserted);
  }
  return out;
}

void bring_looks(Document& target, const Styles& styles, const std::vector<Swatch>& swatches,
                 TransferReport* report) {
  Document source;
  source.styles = share(styles);
  source.swatches = swatches;
  // Only what the caller gave: the other lists stay empty, so bring nothing.
  source.xrefFormats.clear();
  source.textVariables.clear();
  bring_looks(target, source, report);
}

DocResult<std::size_t> paste_copied_text(Document& doc, Story& story, Id story_id, std::uint64_t at,
                                         const Story& slice, const TextClipboard& from,
                                         TransferReport& report) {
  const Document* source = from.source.get();
  std::optional<ItemCopier> copier;
  std::uint64_t needed = slice.tables.size();
  if (source) {
    copier.emplace(doc, *source, &report);
    for (const auto& object : slice.objects) needed += copier->ids_needed(object->item);
    needed += source->hyperlinks.size();
    // A picture of a cell may come in under a fresh number.
    for (const auto& [id, table] : slice.tables) needed += table->cells.size();
  }
  if (auto ok = require_ids(doc, needed); !ok) return Err(ok.error());
  // Back in its own document, a look changed since the copy is that
  // document's own change: nothing to say.
  if (source) bring_looks(doc, *source, report.same_document ? nullptr : &report);
  std::set<Id> tables_before;
  for (const auto& [id, table] : story.tables) tables_before.insert(id);
  const std::size_t end = story_paste_slice(story, at, slice, &doc);
  const std::size_t start = end >= slice.text.size() ? end - slice.text.size() : 0;
  const std::string_view before = std::string_view(story.text).substr(0, start);

  if (copier) {
    const std::size_t objects_at = count_char(before, kMarkObject);
    const std::size_t pasted =
        std::min(slice.objects.size(), story.objects.size() - std::min(objects_at, story.objects.size()));
    std::vector<Item> copies;
    for (std::size_t j = 0; j < pasted; ++j)
      copies.push_back(copier->copy(story.objects[objects_at + j]->item));
    // Their captions follow what came with them, or are cut.
    copier->finish(&copies);
    for (std::size_t j = 0; j < pasted; ++j) {
      AnchoredObject object = *story.objects[objects_at + j];
      object.item = std::move(copies[j]);
      story.objects[objects_at + j] = share(std::move(object));
    }
  }
  // The pasted anchors under the story's numbers, for what refers to them.
  std::map<Id, Id> anchors;
  const std::size_t anchors_at = count_char(before, kMarkAnchor);
  for (std::size_t j = 0; j < slice.anchors.size() && anchors_at + j < story.anchors.size(); ++j)
    anchors.emplace(slice.anchors[j]->id, story.anchors[anchors_at + j]->id);
  // Follows a pasted anchor, or is cut when its destination stayed behind
  // in another document.
  auto follow = [&](Shared<CrossRef>& xref) {
    const Id target = xref->target;
    if (target == 0) return;
    if (auto to = anchors.find(target); to != anchors.end()) {
      if (to->second != target) make_mut(xref).target = to->second;
    } else if (!report.same_document) {
      make_mut(xref).target = 0;
      report.add(RecordKind::TextAnchor);
    }
  };
  if (!report.same_document) {
    const std::size_t xrefs_at = count_char(before, kMarkXref);
    for (std::size_t j = 0; j < slice.xrefs.size() && xrefs_at + j < story.xrefs.size(); ++j) {
      const Id target = story.xrefs[xrefs_at + j]->target;
      if (target == 0 || target != slice.xrefs[j]->target) continue;  // none, or it followed its anchor
      if (anchors.contains(target)) continue;
      story.xrefs[xrefs_at + j] = share(CrossRef{0, slice.xrefs[j]->format});
      report.add(RecordKind::TextAnchor);
    }
  }
  // What the pasted tables and notes hold: their cross-references, and,
  // from a document, their pictures and variables.
  auto bring_held = [&](Story& held) {
    if (story_has_xrefs(held)) for_each_xref(held, follow);
    if (copier) copier->bring_text(held);
  };
  for (auto& [id, table] : story.tables) {
    if (tables_before.contains(id)) continue;
    bool needs = copier.has_value();
    for (const Cell& cell : table->cells) needs = needs || story_has_xrefs(cell.text);
    if (!needs) continue;
    for (Cell& cell : make_mut(table).cells.mut()) {
      if (copier && cell.graphic) cell.graphic->asset = copier->bring_asset(cell.graphic->asset);
      bring_held(cell.text);
    }
  }
  for (auto [list, mark] :
       {std::pair{&story.notes, kMarkFootnote}, std::pair{&story.endnotes, kMarkEndnote}}) {
    const std::size_t notes_at = count_char(before, mark);
    const std::size_t pasted = count_char(slice.text, mark);
    for (std::size_t j = notes_at; j < notes_at + pasted && j < list->size(); ++j)
      bring_held(make_mut((*list)[j]).text);
  }
  // The hyperlinks over the copied text, shifted to where it landed.
  if (source && from.story != 0) {
    const std::uint64_t from_end = from.start + slice.text.size();
    const std::size_t pages = document_page_count(doc);
    for (const Hyperlink& link : source->hyperlinks) {
      const auto* on_text = std::get_if<HyperlinkSourceText>(&link.source);
      if (!on_text || on_text->story != from.story || on_text->end <= from.start ||
          on_text->start >= from_end)
        continue;
      if (story_id == 0) {
        report.add(RecordKind::Hyperlink);  // a cell or a note holds no link of its own
        continue;
      }
      if (const auto* page = std::get_if<DestPage>(&link.dest);
          page && !report.same_document && page->value.index >= pages) {
        report.add(RecordKind::Hyperlink);
        continue;
      }
      Hyperlink copy = link;
      copy.id = issue_id(doc);
      copy.source = HyperlinkSourceText{story_id, start + (std::max(on_text->start, from.start) - from.start),
                                        start + (std::min(on_text->end, from_end) - from.start)};
      doc.hyperlinks.push_back(std::move(copy));
    }
  }
  // A placeholder over the copied text binds a field of the other
  // document's data source: the text comes, not the binding.
  if (source && from.story != 0 && !report.same_document) {
    const std::uint64_t from_end = from.start + slice.text.size();
    for (const Placeholder& placeholder : source->dataMerge.placeholders)
      if (const auto* on = std::get_if<PlaceholderAnchorText>(&placeholder.anchor);
          on && on->story == from.story && on->end > from.start && on->start < from_end)
        report.add(RecordKind::Placeholder);
  }
  // The pasted text's own variable markers; one with no place here becomes
  // its text, so the pasted text's end may move.
  if (copier) return copier->bring_variables(story, start, end);
  return end;
}

void bring_looks(Document& target, const Document& source, TransferReport* report) {
  if (&target == &source || !source.styles) return;
  const Styles& from = *source.styles;
  // The export tags of the styles that come, keyed by their names.
  std::vector<std::string> tags_to_bring;
  if (!from.exportTags.empty()) {
    std::set<std::string_view> have;  // "p:" and "c:" names the target holds
    std::vector<std::string> keys;
    for (const auto& style : target.styles->paragraph) keys.push_back("p:" + style.name);
    for (const auto& style : target.styles->character) keys.push_back("c:" + style.name);
    have.insert(keys.begin(), keys.end());
    for (const auto& [key, tag] : from.exportTags)
      if (!target.styles->exportTags.contains(key) && !have.contains(key)) tags_to_bring.push_back(key);
  }
  TransferReport counts;
  for (const RecordKindRow& row : kRecordKinds) {
    if (row.how != Brought::ByName) continue;
    std::uint64_t differing = 0;
    bool changed = false;
    switch (row.kind) {
      case RecordKind::Swatch:
        bring_named(target.swatches, source.swatches, differing, changed);
        break;
      case RecordKind::ParagraphStyle:
        bring_styles(target, &Styles::paragraph, from.paragraph, differing);
        break;
      case RecordKind::CharacterStyle:
        bring_styles(target, &Styles::character, from.character, differing);
        break;
      case RecordKind::ObjectStyle:
        bring_styles(target, &Styles::object, from.object, differing);
        break;
      case RecordKind::CellStyle:
        bring_styles(target, &Styles::cell, from.cell, differing);
        break;
      case RecordKind::TableStyle:
        bring_styles(target, &Styles::table, from.table, differing);
        break;
      case RecordKind::CompositeFont:
        bring_styles(target, &Styles::compositeFonts, from.compositeFonts, differing);
        break;
      case RecordKind::MojikumiTable:
        bring_styles(target, &Styles::mojikumiTables, from.mojikumiTables, differing);
        break;
      case RecordKind::StrokeStyle:
        bring_named(target.strokeStyles, source.strokeStyles, differing, changed);
        break;
      case RecordKind::XrefFormat:
        bring_named(target.xrefFormats, source.xrefFormats, differing, changed);
        break;
      case RecordKind::Condition:
        bring_named(target.conditions, source.conditions, differing, changed);
        break;
      case RecordKind::NumberedList:
        bring_named(target.settings.lists, source.settings.lists, differing, changed);
        break;
      case RecordKind::XmlTag:
        bring_named(target.xml.tags, source.xml.tags, differing, changed);
        break;
      case RecordKind::TextVariable: {
        // A marker has places for so many variables: those that came past
        // them go again and are named; the target's own all stay.
        constexpr std::size_t places = kMarkLastVariable - kMarkFirstVariable + 1;
        const std::size_t room = std::max(places, target.textVariables.size());
        bring_named(target.textVariables, source.textVariables, differing, changed);
        if (target.textVariables.size() > room) {
          counts.no_room[static_cast<std::size_t>(row.kind)] += target.textVariables.size() - room;
          target.textVariables.resize(room);
        }
        break;
      }
      case RecordKind::Layer:
        break;  // a copy takes its layer as it lands (copy_items)
      default:
        break;  // not a kind that comes by name
    }
    counts.add(row.kind, differing);
  }
  if (!tags_to_bring.empty()) {
    Styles& styles = styles_mut(target);
    for (const std::string& key : tags_to_bring) styles.exportTags.emplace(key, from.exportTags.at(key));
  }
  if (!report) return;
  for (std::size_t i = 0; i < kRecordKindCount; ++i) {
    report->said[i] += counts.said[i];
    report->no_room[i] += counts.no_room[i];
  }
}

}  // namespace pm
