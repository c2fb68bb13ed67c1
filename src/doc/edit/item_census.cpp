#include "doc/edit/item_census.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "base/shared.h"

namespace pm {

namespace {

// Transparent hashing, so that a look-up by view makes no string.
struct NameHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};

struct ItemEntry {
  SeenPart<Item> item;
  std::vector<std::string> names;  // form field names, the item's and its members'
  std::size_t captions = 0;        // live captions, the item and its members
  std::string label;               // the item's own
};

struct SpreadEntry {
  SeenPart<Spread> spread;
  std::vector<ItemEntry> items;  // one per top-level item
};

// "<prefix> <n>" split, when n is written as the decimal of some n >= 1.
std::optional<std::pair<std::string_view, std::uint64_t>> numbered(std::string_view name) {
  const std::size_t space = name.rfind(' ');
  if (space == std::string_view::npos) return std::nullopt;
  const std::string_view digits = name.substr(space + 1);
  if (digits.empty() || digits.front() == '0') return std::nullopt;
  std::uint64_t n = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return std::pair{name.substr(0, space), n};
}

}  // namespace

struct ItemCensusData {
  std::mutex mutex;
  std::size_t walked = 0;
  std::vector<SpreadEntry> spreads;
  std::size_t captions = 0;
  std::map<std::string, std::size_t, std::less<>> labels;  // of top-level items, but empty ones
  std::unordered_map<std::string, std::size_t, NameHash, std::equal_to<>> uses;
  // For each prefix, the numbers in use as runs of consecutive ones: first
  // to last.
  std::unordered_map<std::string, std::map<std::uint64_t, std::uint64_t>, NameHash, std::equal_to<>> runs;

  void add_number(std::string_view prefix, std::uint64_t n) {
    auto& r = runs.try_emplace(std::string(prefix)).first->second;
    auto next = r.upper_bound(n);
    const bool joins_before = next != r.begin() && std::prev(next)->second + 1 == n;
    const bool joins_after = next != r.end() && n != UINT64_MAX && next->first == n + 1;
    if (joins_before && joins_after) {
      std::prev(next)->second = next->second;
      r.erase(next);
    } else if (joins_before) {
      std::prev(next)->second = n;
    } else if (joins_after) {
      const std::uint64_t last = next->second;
      r.erase(next);
      r.emplace(n, last);
    } else {
      r.emplace(n, n);
    }
  }

  void remove_number(std::string_view prefix, std::uint64_t n) {
    const auto found = runs.find(prefix);
    if (found == runs.end()) return;
    auto& r = found->second;
    auto run = r.upper_bound(n);
    if (run == r.begin()) return;
    --run;
    const auto [first, last] = *run;
    if (last < n) return;
    r.erase(run);
    if (first < n) r.emplace(first, n - 1);
    if (n < last) r.emplace(n + 1, last);
    if (r.empty()) runs.erase(found);
  }

  void add(const std::string& name) {
    if (++uses[name] != 1) return;
    if (const auto split = numbered(name)) add_number(split->first, split->second);
  }

  void remove(const std::string& name) {
    const auto found = uses.find(name);
    if (found == uses.end()) return;
    if (--found->second != 0) return;
    uses.erase(found);
    if (const auto split = numbered(name)) remove_number(split->first, split->second);
  }

  ItemEntry enter(const Shared<Item>& item) {
    ItemEntry entry{SeenPart<Item>(item), {}, 0, item->label};
    if (!entry.label.empty()) ++labels[entry.label];
    std::vector<const Item*> todo{item.get()};
    while (!todo.empty()) {
      const Item& at = *todo.back();
      todo.pop_back();
      ++walked;
      if (at.liveCaption) ++entry.captions;
      if (at.formField) {
        entry.names.push_back(at.formField->name);
        add(at.formField->name);
      }
      if (const auto* group = std::get_if<Group>(&at.content))
        for (const auto& member : group->items)
          if (member) todo.push_back(member.get());
    }
    captions += entry.captions;
    return entry;
  }

  void forget(const ItemEntry& entry) {
    for (const std::string& name : entry.names) remove(name);
    captions -= entry.captions;
    if (!entry.label.empty())
      if (const auto found = labels.find(entry.label); found != labels.end() && --found->second == 0)
        labels.erase(found);
  }

  // Brings a spread's entry from what it last saw to `spread`: the items
  // kept at both ends are kept, those between them entered afresh.
  void update(SpreadEntry& entry, const Shared<Spread>& spread) {
    std::vector<ItemEntry>& old = entry.items;
    const std::vector<Shared<Item>> none;
    const std::vector<Shared<Item>>& items = spread ? spread->items : none;
    std::size_t front = 0;
    while (front < old.size() && front < items.size() && old[front].item.is(items[front])) ++front;
    std::size_t back = 0;
    while (back < old.size() - front && back < items.size() - front &&
           old[old.size() - 1 - back].item.is(items[items.size() - 1 - back]))
      ++back;
    for (std::size_t i = front; i < old.size() - back; ++i) forget(old[i]);
    // The entries between are replaced in place, and only the difference
    // in their number moves those after them.
    const std::size_t was = old.size() - back - front, now = items.size() - back - front;
    const std::size_t kept = std::min(was, now);
    for (std::size_t i = 0; i < kept; ++i)
      old[front + i] = items[front + i] ? enter(items[front + i]) : ItemEntry{};
    const auto at = old.begin() + static_cast<std::ptrdiff_t>(front + kept);
    if (was > now) {
      old.erase(at, at + static_cast<std::ptrdiff_t>(was - now));
    } else if (now > was) {
      std::vector<ItemEntry> added;
      for (std::size_t i = front + kept; i < front + now; ++i)
        added.push_back(items[i] ? enter(items[i]) : ItemEntry{});
      old.insert(at, std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()));
    }
    entry.spread = SeenPart<Spread>(spread);
  }

  void forget_all() noexcept {
    spreads.clear();
    uses.clear();
    runs.clear();
    labels.clear();
    captions = 0;
  }

  void sync(const Document& doc) {
    const auto& list = doc.spreads;
    // The usual edit: the same spreads, some changed in place.
    if (list.size() == spreads.size()) {
      std::vector<std::size_t> changed;
      for (std::size_t i = 0; i < list.size(); ++i)
        if (!spreads[i].spread.is(list[i])) changed.push_back(i);
      if (changed.empty()) return;
      bool in_place = changed.size() <= 8;
      for (std::size_t i : changed)
        for (std::size_t j : changed)
          if (in_place && spreads[j].spread.is(list[i])) in_place = false;
      if (in_place) {
        for (std::size_t i : changed) update(spreads[i], list[i]);
        return;
      }
    }
    std::vector<SpreadEntry> fresh(list.size());
    std::vector<bool> taken(spreads.size(), false);
    std::vector<std::size_t> changed;
    for (std::size_t i = 0; i < list.size(); ++i)
      if (i < spreads.size() && spreads[i].spread.is(list[i])) {
        taken[i] = true;
        fresh[i] = std::move(spreads[i]);
      } else {
        changed.push_back(i);
      }
    if (changed.empty() && list.size() == spreads.size()) {
      spreads = std::move(fresh);
      return;
    }
    // Spreads moved by pages put in or taken out are found by identity
    // among those left, so that they are not walked again.
    std::unordered_map<const Spread*, std::size_t> left;
    for (std::size_t i = 0; i < spreads.size(); ++i)
      if (!taken[i])
        if (const Spread* at = spreads[i].spread.live()) left.emplace(at, i);
    std::vector<std::size_t> edited;
    for (std::size_t i : changed) {
      const auto found = list[i] ? left.find(list[i].get()) : left.end();
      if (found != left.end() && !taken[found->second] && spreads[found->second].spread.is(list[i])) {
        taken[found->second] = true;
        fresh[i] = std::move(spreads[found->second]);
      } else {
        edited.push_back(i);
      }
    }
    // A spread edited in place is compared item by item with the one that
    // stood at its position, when that one is gone.
    for (std::size_t i : edited) {
      if (i < spreads.size() && !taken[i]) {
        taken[i] = true;
        fresh[i] = std::move(spreads[i]);
      }
      update(fresh[i], list[i]);
    }
    for (std::size_t i = 0; i < spreads.size(); ++i)
      if (!taken[i])
        for (const ItemEntry& item : spreads[i].items) forget(item);
    spreads = std::move(fresh);
  }
};

ItemCensus::ItemCensus(const Document& doc) {
  data_ = doc.census.load();
  if (!data_) data_ = doc.census.load_or_store(std::make_shared<ItemCensusData>());
  lock_ = std::unique_lock(data_->mutex);
  try {
    data_->sync(doc);
  } catch (...) {
    // Half brought up to date it would answer wrongly ever after: the next
    // ask counts afresh.
    data_->forget_all();
    throw;
  }
}

std::size_t ItemCensus::items_walked() const { return data_->walked; }

std::size_t ItemCensus::live_captions() const { return data_->captions; }

bool ItemCensus::has_top_level_label(std::string_view label) const {
  return !label.empty() && data_->labels.find(label) != data_->labels.end();
}

bool ItemCensus::has_top_level_label_starting(std::string_view prefix) const {
  const auto at = data_->labels.lower_bound(prefix);
  return at != data_->labels.end() && at->first.starts_with(prefix);
}

bool ItemCensus::form_field_name_used(std::string_view name) const {
  return data_->uses.find(name) != data_->uses.end();
}

std::uint64_t ItemCensus::first_free_form_field_number(std::string_view prefix, std::uint64_t from) const {
  const auto found = data_->runs.find(prefix);
  if (found == data_->runs.end()) return from;
  const auto& r = found->second;
  auto run = r.upper_bound(from);
  if (run == r.begin()) return from;
  --run;
  return run->second >= from && run->second != UINT64_MAX ? run->second + 1 : from;
}

}  // namespace pm
