#include "doc/edit/doc_pages.h"

#include <algorithm>
#include <set>
#include <utility>

#include "base/strings.h"
#include "doc/edit/doc_geometry.h"
#include "doc/edit/doc_items.h"
#include "doc/edit/presets.h"
#include "doc/edit/story_ops_pages.h"

namespace pm {

namespace {

double centre_x(const Item& item) {
  const Rect b = item_bounds(item);
  return (b.x0 + b.x1) * 0.5;
}

// Moves the item right by dx; an item that does not move stays shared.
void shift_item(Shared<Item>& item, double dx) {
  if (dx != 0) make_mut(item).xf.e += dx;
}

// Moves the spread's items whose centre lies at or right of `edge`.
void shift_items_from(Spread& spread, double edge, double dx) {
  for (Shared<Item>& item : spread.items)
    if (centre_x(*item) >= edge) shift_item(item, dx);
}

// (spread index, page index in it) of an absolute page index.
std::optional<std::pair<std::size_t, std::size_t>> locate_page(const Document& doc, std::size_t page) {
  std::size_t passed = 0;
  for (std::size_t s = 0; s < doc.spreads.size(); ++s) {
    const std::size_t n = doc.spreads[s]->pages.size();
    if (page < passed + n) return std::pair{s, page - passed};
    passed += n;
  }
  return std::nullopt;
}

Page page_like(Document& doc, const Page* model, std::optional<Id> parent) {
  Page page;
  page.id = issue_id(doc);
  if (model) {
    page.width = model->width;
    page.height = model->height;
    page.margins = model->margins;
    page.columns.count = std::max<std::uint32_t>(model->columns.count, 1);
    page.columns.gutter = model->columns.gutter;
  } else {
    page.width = doc.settings.pageWidth;
    page.height = doc.settings.pageHeight;
    page.margins = Margins{36, 36, 36, 36};
    page.columns.count = 1;
    page.columns.gutter = 12;
  }
  page.parent = parent;
  return page;
}

// A page taken out of its spread with the items that stand on it, in the
// coordinates of its old place.
struct LoosePage {
  Page page;
  double old_x = 0;
  std::vector<Shared<Item>> items;
};

}  // namespace

std::size_t document_page_count(const Document& doc) {
  std::size_t n = 0;
  for (const Shared<Spread>& s : doc.spreads) n += s->pages.size();
  return n;
}

void layout_spread_pages(std::vector<Page>& pages) {
  if (pages.size() == 2 && pages[0].side == PageSide::Right && pages[1].side == PageSide::Left) {
    pages[1].x = 0;
    pages[0].x = pages[1].width;
    return;
  }
  double x = 0;
  for (Page& p : pages) {
    p.x = x;
    x += p.width;
  }
}

void rebuild_spreads(Document& doc) {
  std::vector<LoosePage> loose;
  std::vector<std::pair<Shared<Spread>, std::size_t>> kept;  // spread, place in the page sequence
  for (const Shared<Spread>& spread : doc.spreads) {
    const bool whole = (!spread->allowShuffle && spread->pages.size() >= 2) ||
                       (spread->pages.empty() && !spread->items.empty());
    if (whole) {
      kept.emplace_back(spread, loose.size());
      continue;
    }
    const std::size_t first = loose.size();
    for (const Page& p : spread->pages) loose.push_back({p, p.x, {}});
    for (const Shared<Item>& item : spread->items)
      if (auto at = page_index_at_x(*spread, centre_x(*item))) loose[first + *at].items.push_back(item);
  }

  // Group the pages into spreads.
  const std::size_t n = loose.size();
  const bool facing = doc.settings.facingPages;
  const bool rtl = doc.settings.rightToLeftBinding;
  std::vector<std::vector<std::size_t>> groups;
  if (facing) {
    std::uint64_t m = 0;
    for (const Section& s : doc.sections)
      if (s.start == 0) m = s.startNumber ? (*s.startNumber ^ 1u) : 0;
    std::vector<std::size_t> current;
    for (std::size_t k = 0; k < n; ++k) {
      const bool odd = ((k + m) & 1) != 0;
      loose[k].page.side = (odd != rtl) ? PageSide::Left : PageSide::Right;
      if (odd && !current.empty()) groups.push_back(std::exchange(current, {}));
      current.push_back(k);
      if (current.size() == 2 || k + 1 == n) groups.push_back(std::exchange(current, {}));
    }
  } else {
    for (std::size_t k = 0; k < n; ++k) {
      loose[k].page.side = PageSide::Single;
      groups.push_back({k});
    }
  }
  if (!ids_available(doc, groups.size())) return;

  std::vector<Shared<Spread>> out;
  std::size_t next_kept = 0;
  for (const auto& group : groups) {
    while (next_kept < kept.size() && kept[next_kept].second <= group.front())
      out.push_back(kept[next_kept++].first);
    Spread spread;
    spread.id = issue_id(doc);
    for (std::size_t k : group) spread.pages.push_back(loose[k].page);
    if (spread.pages.size() == 2) {
      spread.pages[0].side = rtl ? PageSide::Right : PageSide::Left;
      spread.pages[1].side = rtl ? PageSide::Left : PageSide::Right;
    }
    layout_spread_pages(spread.pages);
    for (std::size_t i = 0; i < group.size(); ++i) {
      LoosePage& lp = loose[group[i]];
      for (Shared<Item>& item : lp.items) {
        shift_item(item, spread.pages[i].x - lp.old_x);
        spread.items.push_back(std::move(item));
      }
    }
    out.push_back(share(std::move(spread)));
  }
  while (next_kept < kept.size()) out.push_back(kept[next_kept++].first);
  doc.spreads = std::move(out);
}

DocResult<std::vector<Id>> insert_pages(Document& doc, std::optional<std::size_t> after, std::size_t count,
                                        std::optional<Id> parent) {
  if (count == 0) return std::vector<Id>{};
  const std::size_t total = document_page_count(doc);
  PM_TRY(require_ids(doc, 2 * static_cast<std::uint64_t>(count) + total + 1));
  const std::size_t pos = after ? std::min(*after + 1, total) : 0;

  const Page* model = nullptr;
  if (total > 0) {
    const auto at = locate_page(doc, pos == 0 ? 0 : pos - 1);
    model = &doc.spreads[at->first]->pages[at->second];
  }
  std::vector<Page> fresh;
  std::vector<Id> ids;
  double width = 0;
  for (std::size_t i = 0; i < count; ++i) {
    fresh.push_back(page_like(doc, model, parent));
    ids.push_back(fresh.back().id);
    width += fresh.back().width;
  }

  auto new_spread = [&](std::vector<Page> pages) {
    Spread spread;
    spread.id = issue_id(doc);
    spread.pages = std::move(pages);
    layout_spread_pages(spread.pages);
    return share(std::move(spread));
  };
  if (pos == total) {
    doc.spreads.push_back(new_spread(std::move(fresh)));
  } else {
    const auto [s, j] = *locate_page(doc, pos);
    if (j == 0 && !doc.spreads[s]->allowShuffle) {
      doc.spreads.insert(doc.spreads.begin() + static_cast<std::ptrdiff_t>(s), new_spread(std::move(fresh)));
    } else {
      Spread& spread = make_mut(doc.spreads[s]);
      shift_items_from(spread, spread.pages[j].x, width);
      spread.pages.insert(spread.pages.begin() + static_cast<std::ptrdiff_t>(j), fresh.begin(), fresh.end());
      layout_spread_pages(spread.pages);
    }
  }
  rebuild_spreads(doc);
  return ids;
}

DocResult<void> delete_pages(Document& doc, const std::vector<std::size_t>& pages) {
  const std::size_t total = document_page_count(doc);
  std::set<std::size_t> doomed;
  for (std::size_t i : pages)
    if (i < total) doomed.insert(i);
  if (doomed.size() >= total) return Err(DocError::msg("a document needs at least one page"));
  if (doomed.empty()) return {};

  // The items standing on doomed pages go first, with their stories' frames.
  std::vector<Id> leaving;
  std::size_t passed = 0;
  for (const Shared<Spread>& spread : doc.spreads) {
    for (const Shared<Item>& item : spread->items) {
      const auto at = page_index_at_x(*spread, centre_x(*item));
      if (at && doomed.count(passed + *at)) leaving.push_back(item->id);
    }
    passed += spread->pages.size();
  }
  for (Id id : leaving) {
    auto removed = remove_item(doc, id);
    // A frame of a missing story is out all the same.
    if (!removed && removed.error().kind != DocError::Kind::NoSuchStory) return Err(removed.error());
  }

  std::vector<bool> emptied(doc.spreads.size(), false);
  for (auto it = doomed.rbegin(); it != doomed.rend(); ++it) {
    const auto [s, j] = *locate_page(doc, *it);
    Spread& spread = make_mut(doc.spreads[s]);
    const Page gone = spread.pages[j];
    spread.pages.erase(spread.pages.begin() + static_cast<std::ptrdiff_t>(j));
    shift_items_from(spread, gone.x + gone.width, -gone.width);
    layout_spread_pages(spread.pages);
    if (spread.pages.empty()) emptied[s] = true;
  }
  for (std::size_t s = emptied.size(); s-- > 0;)
    if (emptied[s]) doc.spreads.erase(doc.spreads.begin() + static_cast<std::ptrdiff_t>(s));
  rebuild_spreads(doc);
  return {};
}

DocResult<void> move_pages(Document& doc, std::size_t from, std::size_t to) {
  const std::size_t total = document_page_count(doc);
  if (from >= total || to >= total) return Err(DocError::no_such_page(std::max(from, to)));
  if (from == to) return {};
  const bool facing = doc.settings.facingPages;
  doc.settings.facingPages = false;
  rebuild_spreads(doc);
  // Spreads that keep their pages together make spread and page positions
  // differ; positions past the spreads then name no page.
  if (from >= doc.spreads.size() || to >= doc.spreads.size()) {
    doc.settings.facingPages = facing;
    rebuild_spreads(doc);
    return Err(DocError::no_such_page(std::max(from, to)));
  }
  Shared<Spread> moving = doc.spreads[from];
  doc.spreads.erase(doc.spreads.begin() + static_cast<std::ptrdiff_t>(from));
  doc.spreads.insert(doc.spreads.begin() + static_cast<std::ptrdiff_t>(to), std::move(moving));
  doc.settings.facingPages = facing;
  rebuild_spreads(doc);
  return {};
}

DocResult<void> pages_to_spread(Document& doc, std::size_t page, std::size_t spread) {
  const auto at = locate_page(doc, page);
  if (!at) return Err(DocError::no_such_page(page));
  if (spread >= doc.spreads.size()) return Err(DocError::msg(cat("no spread ", spread)));
  const auto [s, j] = *at;
  if (s == spread) return {};
  if (doc.spreads[spread]->pages.size() >= 10) return Err(DocError::msg("a spread holds at most 10 pages"));

  Spread& source = make_mut(doc.spreads[s]);
  const Page moving = source.pages[j];
  std::vector<Shared<Item>> carried;
  if (source.pages.size() == 1) {
    // The spread's last page takes every item along, also those off the page.
    carried = std::move(source.items);
    source.items.clear();
  } else {
    auto [on, rest] = split_items_by_page(source.items, moving.x, moving.x + moving.width);
    carried = std::move(on);
    source.items = std::move(rest);
  }
  source.pages.erase(source.pages.begin() + static_cast<std::ptrdiff_t>(j));
  layout_spread_pages(source.pages);
  shift_items_from(source, moving.x + moving.width, -moving.width);
  const bool emptied = source.pages.empty();

  Spread& target = make_mut(doc.spreads[spread]);
  target.pages.push_back(moving);
  layout_spread_pages(target.pages);
  const double dx = target.pages.back().x - moving.x;
  for (Shared<Item>& item : carried) {
    shift_item(item, dx);
    target.items.push_back(std::move(item));
  }
  target.allowShuffle = false;
  if (emptied) doc.spreads.erase(doc.spreads.begin() + static_cast<std::ptrdiff_t>(s));
  return {};
}

DocResult<void> set_page_parent(Document& doc, const std::vector<std::size_t>& pages,
                                std::optional<Id> parent) {
  if (parent && std::none_of(doc.parents.begin(), doc.parents.end(),
                             [&](const Shared<Spread>& p) { return p->id == *parent; }))
    return Err(DocError::msg(cat("no parent ", *parent)));
  std::vector<std::pair<std::size_t, std::size_t>> places;
  for (std::size_t i : pages) {
    const auto at = locate_page(doc, i);
    if (!at) return Err(DocError::no_such_page(i));
    places.push_back(*at);
  }
  for (const auto& [s, j] : places) {
    if (doc.spreads[s]->pages[j].parent == parent) continue;
    make_mut(doc.spreads[s]).pages[j].parent = parent;
  }
  return {};
}

DocResult<Id> new_parent_spread(Document& doc, std::string_view prefix, std::string_view name,
                                std::uint32_t columns, double gutter, const Margins& margins) {
  PM_TRY(require_ids(doc, 3));
  const bool facing = doc.settings.facingPages;
  Spread spread;
  spread.pages =
      new_parent_spread_pages(doc, facing ? 2 : 1, std::max<std::uint32_t>(columns, 1), gutter, margins);
  if (facing) {
    spread.pages[0].side = PageSide::Left;
    spread.pages[1].side = PageSide::Right;
  }
  layout_spread_pages(spread.pages);
  spread.id = issue_id(doc);
  spread.parent = ParentInfo{std::string(prefix), std::string(name), std::nullopt};
  const Id id = spread.id;
  doc.parents.push_back(share(std::move(spread)));
  return id;
}

std::string next_parent_prefix(const Document& doc) {
  for (char c = 'A'; c <= 'Z'; ++c) {
    const bool used = std::any_of(doc.parents.begin(), doc.parents.end(), [&](const Shared<Spread>& p) {
      return p->parent && p->parent->prefix.size() == 1 && p->parent->prefix[0] == c;
    });
    if (!used) return std::string(1, c);
  }
  return cat("P", doc.parents.size() + 1);
}

}  // namespace pm
