#include "doc/text/paragraph_bound.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "doc/text/outside_text.h"
#include "doc/text/text_diff.h"

namespace pm {

namespace {

// The whole paragraphs of text[from, to): from the start of the one that
// holds `from` to the end of the one that holds `to`.
std::uint64_t longest_around(std::string_view text, std::size_t from, std::size_t to) {
  const std::size_t start = from == 0 ? 0 : text.rfind('\n', from - 1);
  const std::size_t first = start == std::string_view::npos || from == 0 ? 0 : start + 1;
  const std::size_t end = std::min(text.find('\n', to), text.size());
  return longest_paragraph_bytes(text.substr(first, end - first));
}

std::optional<std::uint64_t> made_in_text(std::string_view now, std::string_view was) {
  const TouchedParagraphs touched = touched_paragraphs(now, was);
  if (touched.now > kMaxOutsideParagraphBytes && touched.now > touched.was) return touched.now;
  return std::nullopt;
}

}  // namespace

TouchedParagraphs touched_paragraphs(std::string_view now, std::string_view was) {
  if (now == was) return {};
  const auto [front, back] = shared_ends(was, now);
  return {longest_around(now, front, now.size() - back), longest_around(was, front, was.size() - back)};
}

std::optional<std::uint64_t> too_long_paragraph_made(const Story& now, const Story* was) {
  // A stack, not recursion: cells hold tables and notes of their own.
  std::vector<std::pair<const Story*, const Story*>> pending{{&now, was}};
  while (!pending.empty()) {
    const auto [story, old] = pending.back();
    pending.pop_back();
    if (story == old) continue;
    if (auto made = made_in_text(story->text, old ? std::string_view(old->text) : std::string_view()))
      return made;
    // Notes and tables the edit did not share with the old story, each
    // beside the old one of its id.
    for (const auto notes : {&Story::notes, &Story::endnotes}) {
      std::unordered_map<Id, const Footnote*> then;
      if (old)
        for (const Shared<Footnote>& note : (*old).*notes) then.emplace(note->id, note.get());
      for (const Shared<Footnote>& note : (*story).*notes) {
        const auto found = then.find(note->id);
        if (found != then.end() && found->second == note.get()) continue;
        pending.emplace_back(&note->text, found == then.end() ? nullptr : &found->second->text);
      }
    }
    for (const auto& [id, table] : story->tables) {
      const Table* then = nullptr;
      if (old)
        if (const auto found = old->tables.find(id); found != old->tables.end()) then = found->second.get();
      if (then == table.get()) continue;
      for (std::size_t i = 0; i < table->cells.size(); ++i)
        pending.emplace_back(&table->cells[i].text,
                             then && i < then->cells.size() ? &then->cells[i].text : nullptr);
    }
  }
  return std::nullopt;
}

}  // namespace pm
