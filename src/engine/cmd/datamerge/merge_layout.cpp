#include "engine/cmd/datamerge/merge_layout.h"

#include <algorithm>
#include <cmath>
#include <future>
#include <limits>
#include <map>
#include <memory>
#include <variant>

#include "compose/chain.h"
#include "compose/compose_cache.h"
#include "doc/edit/doc_geometry.h"
#include "doc/edit/doc_items.h"
#include "doc/edit/doc_pages.h"
#include "doc/edit/note_ops.h"
#include "engine/cmd/datamerge/merge_plan.h"
#include "engine/progress.h"
#include "geom/path.h"
#include "platform/processors.h"

namespace pm {

namespace {

constexpr std::string_view kParentWarning = "A parent-page placeholder was left unfilled.";

using PagePlace = std::pair<std::size_t, std::size_t>;  // the spread, the page in it

// Where each of the document's pages is, in page order: made once, since
// walking the spreads for each page grew with the square of the records.
std::vector<PagePlace> page_places(const Document& doc) {
  std::vector<PagePlace> out;
  for (std::size_t s = 0; s < doc.spreads.size(); ++s)
    for (std::size_t p = 0; p < doc.spreads[s]->pages.size(); ++p) out.emplace_back(s, p);
  return out;
}

const Page* page_at(const Document& doc, const std::vector<PagePlace>& places, std::size_t page) {
  if (page >= places.size()) return nullptr;
  return &doc.spreads[places[page].first]->pages[places[page].second];
}

const Page* first_template_page(const Document& doc) {
  for (const Shared<Spread>& s : doc.spreads)
    if (!s->pages.empty()) return &s->pages.front();
  return nullptr;
}

Result<void, CommandError> add_pages(Document& merged, std::size_t after, std::size_t count,
                                     std::optional<Id> parent) {
  auto added = insert_pages(merged, after, count, parent);
  if (!added) return Err(command_error_from_doc_error(added.error()));
  return {};
}

}  // namespace

namespace {

constexpr std::size_t kCodeBatch = 1024;

// The QR frames of the template: each one's field and box.
const std::vector<std::pair<std::size_t, Rect>>& code_frames(MergeContext& c) {
  if (!c.codeFrames) {
    c.codeFrames.emplace();
    for (const Placeholder& p : c.template_doc->dataMerge.placeholders) {
      const auto* anchor = std::get_if<PlaceholderAnchorItem>(&p.anchor);
      if (p.role != PlaceholderRole::Qr || !anchor) continue;
      const auto field = std::find_if(c.fields->begin(), c.fields->end(),
                                      [&](const DataField& f) { return f.name == p.field; });
      const Shared<Item> item = item_by_id(*c.template_doc, anchor->id);
      if (field == c.fields->end() || !item) continue;
      c.codeFrames->emplace_back(static_cast<std::size_t>(field - c.fields->begin()),
                                 path_bounds(item->path).value_or(Rect{0, 0, 0, 0}));
    }
  }
  return *c.codeFrames;
}

// The cells of the records [from, from + kCodeBatch) in merge order, each
// with its frame's box.
std::unique_ptr<MergeCodeBatch> code_batch(MergeContext& c, std::size_t from) {
  auto batch = std::make_unique<MergeCodeBatch>();
  for (std::size_t k = from; k < c.selected.size() && k < from + kCodeBatch; ++k) {
    if (c.selected[k] >= c.rows->size()) continue;
    const std::vector<std::string>& cells = (*c.rows)[c.selected[k]];
    for (const auto& [field, box] : code_frames(c))
      if (field < cells.size() && !cells[field].empty()) batch->wanted.emplace_back(cells[field], box);
  }
  return batch;
}

// Encoding is most of a merge with codes: the codes of the records from
// `position` on are made a batch at a time, so that few wait in memory, and
// the next batch's on other threads while this one's records are filled.
// The workers read only the rows and the template, which stay as they are
// for the whole merge.
void make_codes_ahead(MergeContext& c, std::size_t position) {
  if (position < c.codesMadeTo) return;
  if (code_frames(c).empty()) {
    c.codesMadeTo = c.selected.size();
    return;
  }
  const std::size_t processors = platform::available_processors();
  if (c.nextCodes && c.nextCodesFrom == position) {
    try {
      c.nextCodesMade.get();
      keep_merge_qr_codes(*c.nextCodes, c.images);
    } catch (...) {
      // Codes that were not made are made as their frames are filled.
    }
    c.nextCodes.reset();
  } else {
    std::unique_ptr<MergeCodeBatch> now = code_batch(c, position);
    encode_merge_qr_codes(*now, processors);
    keep_merge_qr_codes(*now, c.images);
  }
  c.codesMadeTo = position + kCodeBatch;
  if (c.codesMadeTo >= c.selected.size()) return;
  c.nextCodes = code_batch(c, c.codesMadeTo);
  c.nextCodesFrom = c.codesMadeTo;
  try {
    c.nextCodesMade = std::async(std::launch::async, [batch = c.nextCodes.get(), processors] {
      encode_merge_qr_codes(*batch, processors);
    });
  } catch (...) {
    c.nextCodes.reset();  // no thread to be had: the next batch is made when it is reached
  }
}

}  // namespace

void fill_record(MergeContext& c, std::size_t index, const MergeIdMaps& maps) {
  if (c.progress) (void)c.progress->step(c.filled);
  make_codes_ahead(c, c.filled++);
  if (index >= c.rows->size()) return;
  const std::uint32_t record = index >= std::numeric_limits<std::uint32_t>::max()
                                   ? std::numeric_limits<std::uint32_t>::max()
                                   : static_cast<std::uint32_t>(index + 1);
  FillReport report = fill_merge_template(*c.merged, *c.fields, (*c.rows)[index], record, c.options, maps,
                                          c.data_folder, c.document_folder, &c.images);
  for (std::string& w : report.warnings) {
    if (w == kParentWarning) {
      if (c.parent_warned) continue;
      c.parent_warned = true;
    }
    c.warnings.push_back(std::move(w));
  }
  for (MissingImage& m : report.missing) c.missing.push_back(std::move(m));
  c.replaced_marks += report.replacedMarks;
}

Result<void, CommandError> copy_template_item(Document& merged, RecordCopies& copies, const Item& item,
                                              std::size_t spread, double dx, double dy) {
  if (auto ok = require_ids(merged, copies.copier.ids_needed(item)); !ok)
    return Err(command_error_from_doc_error(ok.error()));
  Item copy = copies.copier.copy(item);
  copy.xf.e += dx;
  copy.xf.f += dy;
  bool layer_found = false;
  for (const Layer& l : merged.layers) layer_found = layer_found || l.id == copy.layer;
  if (!layer_found) copy.layer = merged.layers.empty() ? 0 : merged.layers.front().id;
  copies.items.push_back(std::move(copy));
  copies.spreads.push_back(spread);
  return {};
}

Result<MergeIdMaps, CommandError> place_record_copies(Document& merged, RecordCopies& copies) {
  // The cross-references and captions follow the record's own copies, then
  // the copies go on their pages.
  const std::size_t links_before = merged.hyperlinks.size();
  copies.copier.finish(&copies.items);
  for (std::size_t k = 0; k < copies.items.size(); ++k) {
    auto inserted = insert_item(merged, SpreadList::Doc, copies.spreads[k], std::move(copies.items[k]));
    if (!inserted) return Err(command_error_from_doc_error(inserted.error()));
  }
  copies.items.clear();
  copies.spreads.clear();
  return MergeIdMaps{copies.copier.item_map(), copies.copier.story_map(), links_before};
}

void apply_template_page_settings(Document& merged, std::pair<std::size_t, std::size_t> at,
                                  const Page& from) {
  Spread* spread = spread_make_mut(merged, SpreadList::Doc, at.first);
  if (!spread || at.second >= spread->pages.size()) return;
  Page& p = spread->pages[at.second];
  const bool resized = std::abs(p.width - from.width) > 0.01 || std::abs(p.height - from.height) > 0.01;
  p.parent = from.parent;
  p.guides = from.guides;
  p.columns = from.columns;
  p.margins = from.margins;
  p.width = from.width;
  p.height = from.height;
  if (resized) layout_spread_pages(spread->pages);
}

namespace {
// A record's copies of the template's endnote lists, each to list the
// record's copies of the stories the template's lists. The first record,
// the template itself, keeps the template's lists as they are.
void note_endnote_list(MergeContext& c, const MergeIdMaps& maps) {
  const Document& t = *c.template_doc;
  if (!t.endnoteStory && t.endnoteLists.empty()) return;
  const EndnoteListIndex lists(t);
  std::map<Id, std::vector<Id>> shown;  // by template list: the record's copies it shows
  for (const auto& [from, to] : maps.stories)
    if (const std::optional<Id> list = lists.list_of(from)) shown[*list].push_back(to);
  for (const Id list : endnote_lists(t)) {
    const auto copy = maps.stories.find(list);
    if (copy == maps.stories.end()) continue;
    std::vector<Id> own = std::move(shown[list]);
    std::sort(own.begin(), own.end());
    c.endnoteLists.push_back({copy->second, std::move(own)});
  }
}
}  // namespace

Result<void, CommandError> layout_single_records(MergeContext& c) {
  if (c.selected.empty()) return {};
  fill_record(c, c.selected.front(), identity_id_maps(*c.merged));
  const Document& t = *c.template_doc;
  const std::size_t n = std::max<std::size_t>(1, document_page_count(t));
  const Page* first = first_template_page(t);
  const std::optional<Id> parent = first ? first->parent : std::nullopt;
  // Every other record's pages go in at once: inserting pages re-forms all
  // the spreads and measures every item on them, so inserting them record
  // by record grew with the square of the records.
  const std::size_t first_base = document_page_count(*c.merged);
  const std::size_t added = n * (c.selected.size() - 1);
  const std::vector<PagePlace> template_places = page_places(t);
  if (added > 0) PM_TRY(add_pages(*c.merged, first_base == 0 ? 0 : first_base - 1, added, parent));
  // Page settings leave every spread its pages, so the places hold.
  const std::vector<PagePlace> places = page_places(*c.merged);
  for (std::size_t k = 0; k < added && first_base + k < places.size(); ++k)
    if (const Page* tp = page_at(t, template_places, k % n))
      apply_template_page_settings(*c.merged, places[first_base + k], *tp);
  for (std::size_t r = 1; r < c.selected.size(); ++r) {
    if (c.progress && c.progress->stopped()) return Err(CommandError::msg(kMergeStopped));
    const std::size_t base = first_base + (r - 1) * n;
    RecordCopies copies(*c.merged, t);
    copies.copier.set_target_pages(places.size());
    std::size_t pages_before = 0;
    for (const Shared<Spread>& spread : t.spreads) {
      for (const Shared<Item>& item : spread->items) {
        const Rect b = item_bounds(*item);
        const std::size_t on = page_index_at_x(*spread, (b.x0 + b.x1) / 2).value_or(0);
        const std::size_t tpage = pages_before + (spread->pages.empty() ? 0 : on);
        if (base + tpage >= places.size()) continue;
        const Page* merged_page = page_at(*c.merged, places, base + tpage);
        const Page* template_page = page_at(t, template_places, tpage);
        const double dx = (merged_page ? merged_page->x : 0) - (template_page ? template_page->x : 0);
        PM_TRY(copy_template_item(*c.merged, copies, *item, places[base + tpage].first, dx, 0));
      }
      pages_before += spread->pages.size();
    }
    const MergeIdMaps maps = PM_TRY(place_record_copies(*c.merged, copies));
    note_endnote_list(c, maps);
    fill_record(c, c.selected[r], maps);
  }
  return {};
}

Result<void, CommandError> layout_multiple_records(MergeContext& c) {
  const Document& t = *c.template_doc;
  const Page* page = first_template_page(t);
  const double px = page ? page->x : 0, pw = page ? page->width : 612, ph = page ? page->height : 792;
  std::vector<Id> content;
  Rect bounds{0, 0, 0, 0};
  bool any = false;
  for (const Shared<Spread>& spread : t.spreads)
    for (const Shared<Item>& item : spread->items) {
      const Rect b = item_bounds(*item);
      if (!(b.x0 < px + pw && b.x1 > px && b.y0 < ph && b.y1 > 0)) continue;
      content.push_back(item->id);
      if (!any) {
        bounds = b;
        any = true;
        continue;
      }
      // A coordinate that is not a number leaves the union as it was.
      if (b.x0 < bounds.x0) bounds.x0 = b.x0;
      if (b.y0 < bounds.y0) bounds.y0 = b.y0;
      if (b.x1 > bounds.x1) bounds.x1 = b.x1;
      if (b.y1 > bounds.y1) bounds.y1 = b.y1;
    }
  SlotGeometry g{bounds.x0,
                 bounds.y0,
                 bounds.x1,
                 bounds.y1,
                 pw,
                 ph,
                 c.options.insets,
                 c.options.columnSpacing,
                 c.options.rowSpacing,
                 c.options.arrange == "columns"};
  const SlotPlan plan = plan_record_slots(g, c.selected.size());
  if (plan.eachOnOwnPage)
    c.warnings.emplace_back("Only one record fits on the page, so each record has its own page.");
  if (plan.pages > 1) PM_TRY(add_pages(*c.merged, 0, plan.pages - 1, page ? page->parent : std::nullopt));
  const std::vector<PagePlace> places = page_places(*c.merged);
  if (page)
    for (std::size_t i = 1; i < plan.pages && i < places.size(); ++i)
      apply_template_page_settings(*c.merged, places[i], *page);
  for (const RecordSlot& slot : plan.slots) {
    if (c.progress && c.progress->stopped()) return Err(CommandError::msg(kMergeStopped));
    if (slot.record >= c.selected.size()) continue;
    if (slot.page == 0 && slot.column == 0 && slot.row == 0) {
      fill_record(c, c.selected[slot.record], identity_id_maps(*c.merged));
      continue;
    }
    if (slot.page >= places.size()) continue;
    RecordCopies copies(*c.merged, t);
    copies.copier.set_target_pages(places.size());
    for (Id id : content) {
      const Shared<Item> item = item_by_id(t, id);
      if (!item) continue;
      PM_TRY(copy_template_item(*c.merged, copies, *item, places[slot.page].first, slot.dx, slot.dy));
    }
    const MergeIdMaps maps = PM_TRY(place_record_copies(*c.merged, copies));
    note_endnote_list(c, maps);
    fill_record(c, c.selected[slot.record], maps);
  }
  return {};
}

std::optional<std::size_t> count_overset_stories(ComposeCache& cache, const Document& doc,
                                                 ProgressReport* progress) {
  const DocumentPass pass(doc);
  std::size_t n = 0, done = 0;
  for (const auto& [id, story] : doc.stories) {
    if (progress && !progress->step(done++)) return std::nullopt;
    const Shared<ComposedStory> composed = compose_story_cached(cache, doc, id);
    n += composed && composed->overset.has_value();
  }
  return n;
}

}  // namespace pm
