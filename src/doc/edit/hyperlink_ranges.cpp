#include "doc/edit/hyperlink_ranges.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "base/utf8.h"
#include "doc/text/text_diff.h"

namespace pm {

namespace {

// Where an offset into the old text of a story lies in its new text.
class OffsetMap {
 public:
  OffsetMap(std::string_view was, std::string_view now)
      : was_(was), now_(now), ends_(shared_ends(was, now)) {}

  // Where the text after the change begins in the old text, the old text's
  // length, and how much longer the new text is.
  std::uint64_t tail() const { return was_.size() - ends_.second; }
  std::uint64_t old_size() const { return was_.size(); }
  std::uint64_t growth() const { return now_.size() - was_.size(); }

  // A range's start goes after text typed where it begins, its end before
  // text typed where it ends: typing at either edge of a link does not
  // widen it.
  std::uint64_t start(std::uint64_t at) {
    at = std::min<std::uint64_t>(at, was_.size());
    if (at < ends_.first) return at;
    if (at >= was_.size() - ends_.second) return at - was_.size() + now_.size();
    return inside(at, true);
  }
  std::uint64_t end(std::uint64_t at) {
    at = std::min<std::uint64_t>(at, was_.size());
    if (at <= ends_.first) return at;
    if (at > was_.size() - ends_.second) return at - was_.size() + now_.size();
    return inside(at, false);
  }

 private:
  // The characters of one changed middle, each with its byte offset.
  struct Middle {
    std::vector<char32_t> chars;
    std::vector<std::size_t> at;
  };
  Middle middle(std::string_view text) const {
    Middle out;
    const std::string_view part = text.substr(ends_.first, text.size() - ends_.second - ends_.first);
    for (auto [offset, cp] : utf8::chars(part)) {
      out.chars.push_back(cp);
      out.at.push_back(ends_.first + offset);
    }
    return out;
  }

  // An offset within the changed middle. A start at a character the two
  // share goes with it, else after the last shared one before it; an end
  // after a shared character goes with it, else to the first shared one
  // after it: a letter retyped at a link's edge stays in the link, a cut
  // through it leaves the link on the rest.
  std::uint64_t inside(std::uint64_t at, bool is_start) {
    const std::size_t new_start = ends_.first, new_end = now_.size() - ends_.second;
    if (!pairs_) {
      was_middle_ = middle(was_);
      now_middle_ = middle(now_);
      pairs_ = common_characters(was_middle_.chars, now_middle_.chars);
    }
    // Too far apart to line up: within the new middle, as far in.
    if (!*pairs_) return std::min<std::uint64_t>(at, new_end);
    const auto& pairs = **pairs_;
    const auto old_at = [&](const std::pair<std::size_t, std::size_t>& p) { return was_middle_.at[p.first]; };
    const auto new_after = [&](std::size_t j) {
      return j + 1 < now_middle_.at.size() ? now_middle_.at[j + 1] : new_end;
    };
    // The first shared character at or after `at`.
    const auto next = std::lower_bound(pairs.begin(), pairs.end(), at,
                                       [&](const auto& p, std::uint64_t o) { return old_at(p) < o; });
    if (is_start) {
      if (next != pairs.end() && old_at(*next) == at) return now_middle_.at[next->second];
      return next == pairs.begin() ? new_start : new_after(std::prev(next)->second);
    }
    if (next != pairs.begin()) {
      const auto last = std::prev(next);
      const std::size_t i = last->first;
      const std::size_t after =
          i + 1 < was_middle_.at.size() ? was_middle_.at[i + 1] : was_.size() - ends_.second;
      if (after == at) return new_after(last->second);
    }
    return next == pairs.end() ? new_end : now_middle_.at[next->second];
  }

  std::string_view was_, now_;
  std::pair<std::size_t, std::size_t> ends_;
  Middle was_middle_, now_middle_;
  std::optional<std::optional<std::vector<std::pair<std::size_t, std::size_t>>>> pairs_;
};

}  // namespace

void follow_hyperlinks_with_text(const Document& before, Document& work) {
  if (work.hyperlinks.empty() || before.hyperlinks.empty()) return;
  // The stories whose text the edit changed, found as the checks after it
  // find what changed (both maps in id order); mostly one, so a list.
  std::vector<std::pair<Id, OffsetMap>> maps;
  auto was = before.stories.begin();
  for (const auto& [id, story] : work.stories) {
    while (was != before.stories.end() && was->first < id) ++was;
    if (was == before.stories.end()) break;
    if (was->first == id && !same(was->second, story) && was->second && story &&
        was->second->text != story->text)
      maps.emplace_back(id, OffsetMap(was->second->text, story->text));
  }
  if (maps.empty()) return;
  // Only the ranges the edit left as they were: one the edit set itself (a
  // pasted link, a placeholder's shift) is already in the new text. The
  // lists mostly stay in step; a link elsewhere is looked up.
  std::optional<std::map<Id, const Hyperlink*>> by_id;
  const auto before_link = [&](std::size_t i, Id id) -> const Hyperlink* {
    if (i < before.hyperlinks.size() && before.hyperlinks[i].id == id) return &before.hyperlinks[i];
    if (!by_id) {
      by_id.emplace();
      for (const Hyperlink& link : before.hyperlinks) by_id->emplace(link.id, &link);
    }
    const auto found = by_id->find(id);
    return found == by_id->end() ? nullptr : found->second;
  };
  // A key before thousands of links moves each by its length: that case
  // first, with no look-up.
  const bool one = maps.size() == 1;
  const Id only = maps.front().first;
  const std::uint64_t tail = maps.front().second.tail(), old_size = maps.front().second.old_size(),
                      growth = maps.front().second.growth();
  const std::size_t listed = std::min(work.hyperlinks.size(), before.hyperlinks.size());
  for (std::size_t i = 0; i < work.hyperlinks.size(); ++i) {
    Hyperlink& link = work.hyperlinks[i];
    auto* range = std::get_if<HyperlinkSourceText>(&link.source);
    if (!range) continue;
    if (one && range->story != only) continue;
    const Hyperlink* then =
        i < listed && before.hyperlinks[i].id == link.id ? &before.hyperlinks[i] : before_link(i, link.id);
    const auto* then_range = then ? std::get_if<HyperlinkSourceText>(&then->source) : nullptr;
    if (!then_range || !(*then_range == *range)) continue;
    if (one && range->start >= tail && range->end <= old_size && range->start <= range->end) {
      range->start += growth;
      range->end += growth;
      continue;
    }
    const auto map =
        std::find_if(maps.begin(), maps.end(), [&](const auto& m) { return m.first == range->story; });
    if (map == maps.end()) continue;
    OffsetMap& offsets = map->second;
    // Most links lie after the change, and only move by its length.
    if (range->start >= offsets.tail() && range->end <= offsets.old_size() && range->start <= range->end) {
      range->start += offsets.growth();
      range->end += offsets.growth();
      continue;
    }
    const std::uint64_t start = offsets.start(range->start);
    range->end = std::max(start, offsets.end(range->end));
    range->start = start;
  }
}

void follow_hyperlinks_in_stories(Document& doc, const std::vector<StoryTextChange>& changes) {
  if (doc.hyperlinks.empty() || changes.empty()) return;
  std::vector<std::pair<Id, OffsetMap>> maps;
  for (const StoryTextChange& c : changes)
    if (c.was != c.now) maps.emplace_back(c.story, OffsetMap(c.was, c.now));
  // By story, so that a merge's many lists cost a look-up a link.
  std::sort(maps.begin(), maps.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (Hyperlink& link : doc.hyperlinks) {
    auto* range = std::get_if<HyperlinkSourceText>(&link.source);
    if (!range) continue;
    const auto map = std::lower_bound(maps.begin(), maps.end(), range->story,
                                      [](const auto& m, Id story) { return m.first < story; });
    if (map == maps.end() || map->first != range->story) continue;
    OffsetMap& offsets = map->second;
    const std::uint64_t start = offsets.start(range->start);
    range->end = std::max(start, offsets.end(range->end));
    range->start = start;
  }
}

}  // namespace pm
