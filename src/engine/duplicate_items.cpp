#include "engine/duplicate_items.h"

#include <algorithm>
#include <map>

#include "base/strings.h"
#include "doc/edit/doc_items.h"
#include "doc/edit/doc_pages.h"
#include "doc/edit/style_ops.h"
#include "doc/story_marks.h"
#include "doc/text/story_ops.h"
#include "doc/text/story_slice.h"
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

template <class S>
void bring_named(std::vector<S>& have, const std::vector<S>& from, std::uint64_t& differing, bool& changed) {
  for (const S& style : from) {
    const auto found =
        std::find_if(have.begin(), have.end(), [&](const S& s) { return s.name == style.name; });
    if (found == have.end()) {
      have.push_back(style);
      changed = true;
    } else if (!style.name.starts_with('[') && !(*found == style)) {
      // The built-in ones ("[Black]", "[Basic Paragraph]") are each
      // document's own by design.
      ++differing;
    }
  }
}

}  // namespace

std::vector<std::string> TransferReport::warnings() const {
  std::vector<std::string> out;
  if (xrefs_cut > 0)
    out.push_back(cat(xrefs_cut, " cross-reference(s) lost their destination, which did not come along"));
  if (captions_cut > 0)
    out.push_back(
        cat(captions_cut, " live caption(s) no longer follow their item, which did not come along"));
  if (links_cut > 0)
    out.push_back(cat(links_cut, " hyperlink(s) to a page this document does not have were left out"));
  if (swatches_kept > 0)
    out.push_back(cat(swatches_kept, " swatch(es) of the same name keep this document's definition"));
  if (styles_kept > 0)
    out.push_back(cat(styles_kept, " style(s) of the same name keep this document's definition"));
  return out;
}

ItemCopier::ItemCopier(Document& target, const Document& source, TransferReport* from_other)
    : target_(target), source_(source), report_(from_other) {}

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
  if (report_ && !report_->same_document) item.overrides.reset();
  if (item.media && item.media->poster) item.media->poster = bring_asset(*item.media->poster);
  if (auto* frame = std::get_if<TextFrame>(&item.content)) {
    auto [it, fresh] = stories_.try_emplace(frame->story, 0);
    if (fresh) {
      Story story;
      if (Shared<Story> from = story_by_id(source_, frame->story)) story = *from;
      story.id = issue_id(target_);
      story.frames.clear();
      it->second = story.id;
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
      bring_story_assets(story);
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
    } else if (report_ && !report_->same_document) {
      item.liveCaption.reset();
      ++report_->captions_cut;
    }
  }
  if (auto* group = std::get_if<Group>(&item.content))
    for (auto& member : group->items) fix_captions(make_mut(member));
}

void ItemCopier::finish(std::vector<Item>* copies) {
  const bool cut = report_ && !report_->same_document;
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
        ++report_->xrefs_cut;
      }
    };
    for_each_xref(story, follow);
  }
  if (copies)
    for (Item& item : *copies) fix_captions(item);
  if (!report_) return;
  // The links of the copied text and frames come along.
  const std::size_t pages = document_page_count(target_);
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
    if (const auto* page = std::get_if<DestPage>(&copy.dest); page && page->value.index >= pages) {
      ++report_->links_cut;
      continue;
    }
    if (!ids_available(target_, 1)) break;
    copy.id = issue_id(target_);
    target_.hyperlinks.push_back(std::move(copy));
  }
}

DocResult<std::vector<Item>> copy_items(Document& target, const Document& source, const std::vector<Id>& ids,
                                        double dx, double dy, TransferReport* from_other) {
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
  std::map<Id, Id> layers;  // source layer -> the target's of its name
  std::vector<Item> out;
  out.reserve(originals.size());
  for (const auto& original : originals) {
    Item item = copier.copy(*original);
    item.xf.e += dx;
    item.xf.f += dy;
    const auto from = std::find_if(source.layers.begin(), source.layers.end(),
                                   [&](const Layer& layer) { return layer.id == item.layer; });
    if (other && from != source.layers.end()) {
      // From another document a layer is known by its name: the same
      // number there names another layer, perhaps hidden or locked.
      auto [it, fresh] = layers.try_emplace(from->id, 0);
      if (fresh) {
        const auto named = std::find_if(target.layers.begin(), target.layers.end(),
                                        [&](const Layer& layer) { return layer.name == from->name; });
        if (named != target.layers.end()) {
          it->second = named->id;
        } else {
          Layer brought = *from;
          brought.id = issue_id(target);
          target.layers.push_back(brought);
          it->second = brought.id;
        }
      }
      item.layer = it->second;
    }
    const bool has_layer = std::any_of(target.layers.begin(), target.layers.end(),
                                       [&](const Layer& layer) { return layer.id == item.layer; });
    if (!has_layer) item.layer = first_layer;
    out.push_back(std::move(item));
  }
  copier.finish(&out);
  return out;
}

DocResult<std::vector<Id>> duplicate_items(Document& target, const Document& source,
                                           const std::vector<Id>& ids, SpreadRef spread, double dx, double dy,
                                           TransferReport* from_other) {
  auto copies = copy_items(target, source, ids, dx, dy, from_other);
  if (!copies) return Err(copies.error());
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
  std::uint64_t swatches_kept = 0;
  std::uint64_t styles_kept = 0;
  bool changed = false;
  bring_named(target.swatches, swatches, swatches_kept, changed);
  std::vector<ParagraphStyle> paragraph = target.styles->paragraph;
  std::vector<CharacterStyle> character = target.styles->character;
  changed = false;
  bring_named(paragraph, styles.paragraph, styles_kept, changed);
  bring_named(character, styles.character, styles_kept, changed);
  if (changed) {
    Styles& mut = styles_mut(target);
    mut.paragraph = std::move(paragraph);
    mut.character = std::move(character);
  }
  if (report) {
    report->swatches_kept += swatches_kept;
    report->styles_kept += styles_kept;
  }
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
  }
  if (auto ok = require_ids(doc, needed); !ok) return Err(ok.error());
  // Back in its own document, a look changed since the copy is that
  // document's own change: nothing to say.
  if (source) bring_looks(doc, *source, report.same_document ? nullptr : &report);
  const std::size_t end = story_paste_slice(story, at, slice, &doc);
  const std::size_t start = end >= slice.text.size() ? end - slice.text.size() : 0;
  const std::string_view before = std::string_view(story.text).substr(0, start);

  if (copier) {
    const std::size_t objects_at = count_char(before, kMarkObject);
    for (std::size_t j = 0; j < slice.objects.size() && objects_at + j < story.objects.size(); ++j) {
      AnchoredObject object = *story.objects[objects_at + j];
      object.item = copier->copy(object.item);
      story.objects[objects_at + j] = share(std::move(object));
    }
    copier->finish();
  }
  if (!report.same_document) {
    const std::size_t xrefs_at = count_char(before, kMarkXref);
    for (std::size_t j = 0; j < slice.xrefs.size() && xrefs_at + j < story.xrefs.size(); ++j) {
      const Id target = story.xrefs[xrefs_at + j]->target;
      if (target == 0 || target != slice.xrefs[j]->target) continue;  // none, or it followed its anchor
      const bool came = std::any_of(slice.anchors.begin(), slice.anchors.end(),
                                    [&](const Shared<TextAnchor>& a) { return a->id == target; });
      if (came) continue;
      story.xrefs[xrefs_at + j] = share(CrossRef{0, slice.xrefs[j]->format});
      ++report.xrefs_cut;
    }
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
        ++report.links_cut;  // a cell or a note holds no link of its own
        continue;
      }
      if (const auto* page = std::get_if<DestPage>(&link.dest);
          page && !report.same_document && page->value.index >= pages) {
        ++report.links_cut;
        continue;
      }
      Hyperlink copy = link;
      copy.id = issue_id(doc);
      copy.source = HyperlinkSourceText{story_id, start + (std::max(on_text->start, from.start) - from.start),
                                        start + (std::min(on_text->end, from_end) - from.start)};
      doc.hyperlinks.push_back(std::move(copy));
    }
  }
  return end;
}

void bring_looks(Document& target, const Document& source, TransferReport* report) {
  if (&target == &source || !source.styles) return;
  bring_looks(target, *source.styles, source.swatches, report);
}

}  // namespace pm
