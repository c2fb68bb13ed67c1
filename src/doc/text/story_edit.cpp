#include "doc/text/story_edit.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "base/utf8.h"
#include "doc/text/story_ops.h"

namespace pm {

namespace {

// The kinds other than notes, in the order their entries are made and removed.
constexpr std::array<char32_t, 5> kInsertOrder{kMarkAnchor, kMarkXref, kMarkIndex, kMarkEditorial,
                                               kMarkObject};
// clang-format off
constexpr std::array<char32_t, 7> kDeleteOrder{kMarkFootnote, kMarkEndnote, kMarkAnchor,   kMarkXref,
                                               kMarkIndex,    kMarkObject,  kMarkEditorial};
// clang-format on

// Inserts into the middle of a text. Past its room a long text grows to
// the story's rounded size, not to double.
void insert_into_text(std::string& text, std::size_t at, std::string_view more) {
  const std::size_t want = text.size() + more.size();
  const std::size_t room = story_text_capacity(want);
  if (want <= text.capacity() || room == want) {
    text.insert(at, more);
    return;
  }
  std::string grown;
  grown.reserve(room);  // exactly, from an empty string
  grown.append(text, 0, at).append(more).append(text, at);
  text = std::move(grown);
}

// Markers of U+E000 to U+E03F are EE 80 xx; one pass over the inserted text
// tells which kinds it carries.
bool holds_byte_after_ee80(std::string_view text, unsigned char last) {
  for (std::size_t i = 2; i < text.size(); ++i) {
    if (static_cast<unsigned char>(text[i]) == last && static_cast<unsigned char>(text[i - 1]) == 0x80 &&
        static_cast<unsigned char>(text[i - 2]) == 0xEE)
      return true;
  }
  return false;
}

bool holds_other_marks(std::string_view text) {
  for (std::size_t at = text.find('\xEE'); at != std::string_view::npos; at = text.find('\xEE', at + 1)) {
    if (at + 2 >= text.size() || static_cast<unsigned char>(text[at + 1]) != 0x80) continue;
    const unsigned char b = static_cast<unsigned char>(text[at + 2]);
    if ((b >= 0x8B && b <= 0x8E) || b == 0x90) return true;
  }
  return false;
}

// Runs all leave the table check to it when the story has no table: a valid
// story without tables links no paragraph, and no edit adds a link.
void fix_tables(Story& story) {
  if (!story.tables.empty()) story_fix_table_paragraphs(story);
}

CharFormat run_format_or_default(const Story& story, std::size_t index) {
  if (index < story.chars.size()) return story.chars[index].format;
  return shared_char_format_default();
}

// The index of the run [s, e) with s < at < e (runs as they were before the
// insertion); the run count when none is.
std::size_t run_strictly_holding(const Story& story, std::uint64_t at) {
  std::uint64_t start = 0;
  for (std::size_t i = 0; i < story.chars.size(); ++i) {
    const std::uint64_t end = start + story.chars[i].len;
    if (start < at && at < end) return i;
    if (end > at) break;
    start = end;
  }
  return story.chars.size();
}

}  // namespace

CharFormat story_format_at(const Story& story, std::uint64_t offset) {
  std::uint64_t start = 0;
  for (std::size_t i = 0; i < story.chars.size(); ++i) {
    const std::uint64_t end = start + story.chars[i].len;
    if (offset < end || (offset == end && start < offset)) return story.chars[i].format;
    start = end;
  }
  return run_format_or_default(story, story.chars.empty() ? 0 : story.chars.size() - 1);
}

CharFormat story_format_of_range(const Story& story, std::uint64_t start) {
  std::uint64_t end = 0;
  for (std::size_t i = 0; i < story.chars.size(); ++i) {
    end += story.chars[i].len;
    if (end > start) return story.chars[i].format;
  }
  return run_format_or_default(story, story.chars.empty() ? 0 : story.chars.size() - 1);
}

void story_insert_formatted_text(Story& story, std::uint64_t offset, std::string_view text,
                                 CharFormat format) {
  if (text.empty()) return;
  const std::size_t at = story_round_offset(story, offset);
  const std::string_view before = std::string_view(story.text).substr(0, at);

  // Marks: fresh entries at the index the markers before the offset give.
  if (const std::size_t n = count_char(text, kMarkFootnote))
    story_insert_footnote_entries(story, count_char(before, kMarkFootnote), n);
  if (const std::size_t n = count_char(text, kMarkEndnote))
    story_insert_endnote_entries(story, count_char(before, kMarkEndnote), n);
  if (holds_other_marks(text)) {
    for (char32_t kind : kInsertOrder) {
      if (!holds_byte_after_ee80(text, static_cast<unsigned char>(0x80 + (kind & 0x3F)))) continue;
      story_insert_fresh_marks(story, kind, count_char(before, kind), count_char(text, kind));
    }
  }

  // Paragraphs: the split paragraph's format goes to every paragraph begun.
  if (const std::size_t m = count_lf(text, text.size())) {
    // At the end of the text the split paragraph is the last: appending
    // (as importers do) needs no count over the whole text.
    const std::size_t p =
        at == story.text.size() && !story.paras.empty() ? story.paras.size() - 1 : count_lf(story.text, at);
    if (p < story.paras.size())
      story.paras.insert(story.paras.begin() + static_cast<std::ptrdiff_t>(p + 1), m, story.paras.shared(p));
  }

  // Appending (as importers do) keeps the usual doubling.
  if (at < story.text.size())
    insert_into_text(story.text, at, text);
  else
    story.text.append(text);

  // Runs.
  const std::uint64_t len = text.size();
  if (story.chars.size() == 1 && story.chars[0].len == 0) {
    story.chars.mut()[0] = CharRun{len, std::move(format)};
  } else if (at + len == story.text.size()) {
    // Appending, as importers do: the last run grows or a new one follows
    // it, and the runs stay merged without a pass over all of them.
    if (!story.chars.empty() && story.chars.back().format == format)
      story.chars.mut().back().len += len;
    else
      story.chars.push_back(CharRun{len, std::move(format)});
    story.rev += 1;
    return;
  } else if (const std::size_t i = run_strictly_holding(story, at);
             i < story.chars.size() && story.chars[i].format == format) {
    // Splitting the run, growing its first half and merging the halves
    // again gives the run grown in place, without shifting the run list.
    story.chars.mut()[i].len += len;
  } else {
    story_split_run_at(story, at);
    std::size_t d = story.chars.size();
    if (at + len != story.text.size()) {  // not the (old) end of the text
      std::uint64_t start = 0;
      for (std::size_t i = 0; i < story.chars.size(); ++i) {
        if (start == at) {
          d = i;
          break;
        }
        start += story.chars[i].len;
      }
    }
    if (d > 0 && story.chars[d - 1].format == format)
      story.chars.mut()[d - 1].len += len;
    else if (d < story.chars.size() && story.chars[d].format == format)
      story.chars.mut()[d].len += len;
    else
      story.chars.insert(story.chars.begin() + static_cast<std::ptrdiff_t>(d),
                         CharRun{len, std::move(format)});
  }

  story_merge_runs(story);
  story.rev += 1;
}

void story_insert_text(Story& story, std::uint64_t offset, std::string_view text) {
  story_insert_formatted_text(story, offset, text, story_format_at(story, offset));
  fix_tables(story);
}

void story_delete_range(Story& story, std::uint64_t start_in, std::uint64_t end_in) {
  const std::size_t start = story_round_offset(story, start_in);
  const std::size_t end = story_round_offset(story, end_in);
  if (start >= end) return;
  const std::string_view text = story.text;
  const std::string_view range = text.substr(start, end - start);
  const std::string_view before = text.substr(0, start);

  // Marks: the entries of the markers in the range go.
  for (char32_t kind : kDeleteOrder) {
    if (const std::size_t n = count_char(range, kind))
      story_erase_marks(story, kind, count_char(before, kind), n);
  }

  // Paragraphs p to p + m join; the joined one keeps p's format, and the
  // table link of whichever side still holds its anchor.
  if (const std::size_t m = count_lf(range, range.size())) {
    const std::size_t p = count_lf(text, start);
    if (!story.tables.empty() && p + m < story.paras.size()) {
      const auto ranges = story_paragraph_ranges(story);
      const std::string anchor = marker_text(kMarkTable);
      const bool c =
          story.paras[p].table && p < ranges.size() &&
          text.substr(ranges[p].first, start - ranges[p].first).find(anchor) != std::string_view::npos;
      const bool f = story.paras[p + m].table && p + m < ranges.size() &&
                     text.substr(end, ranges[p + m].second - end).find(anchor) != std::string_view::npos;
      const std::optional<Id> table = c ? story.paras[p].table : f ? story.paras[p + m].table : std::nullopt;
      if (story.paras[p].table != table) story.paras.mut()[p].table = table;
    }
    if (p + 1 < story.paras.size()) {
      const std::size_t last = std::min(p + 1 + m, story.paras.size());
      story.paras.erase(story.paras.begin() + static_cast<std::ptrdiff_t>(p + 1),
                        story.paras.begin() + static_cast<std::ptrdiff_t>(last));
    }
  }

  // Runs: taken from the runs as they were.
  CharFormat kept = story_format_at(story, start);
  story.text.erase(start, end - start);
  std::uint64_t run_start = 0;
  for (CharRun& r : story.chars.mut()) {
    const std::uint64_t run_end = run_start + r.len;
    const std::uint64_t lo = std::max<std::uint64_t>(run_start, start);
    const std::uint64_t hi = std::min<std::uint64_t>(run_end, end);
    run_start = run_end;
    if (lo < hi) r.len -= hi - lo;
  }
  std::erase_if(story.chars.mut(), [](const CharRun& r) { return r.len == 0; });
  if (story.chars.empty()) story.chars.push_back(CharRun{0, std::move(kept)});

  story_merge_runs(story);
  fix_tables(story);
  story.rev += 1;
}

void story_delete_ranges(Story& story, std::vector<std::pair<std::uint64_t, std::uint64_t>> ranges) {
  for (auto& [a, b] : ranges) {
    a = story_round_offset(story, a);
    b = story_round_offset(story, b);
  }
  std::erase_if(ranges, [](const auto& r) { return r.first >= r.second; });
  std::sort(ranges.begin(), ranges.end());
  std::size_t joined = 0;
  for (std::size_t i = 0; i < ranges.size(); ++i) {
    if (joined > 0 && ranges[i].first <= ranges[joined - 1].second)
      ranges[joined - 1].second = std::max(ranges[joined - 1].second, ranges[i].second);
    else
      ranges[joined++] = ranges[i];
  }
  ranges.resize(joined);
  if (ranges.empty()) return;
  // Table anchors join paragraphs by rules of their own: one range at a time.
  if (ranges.size() == 1 || !story.tables.empty()) {
    for (auto it = ranges.rbegin(); it != ranges.rend(); ++it)
      story_delete_range(story, it->first, it->second);
    return;
  }
  const std::string_view text = story.text;
  // The range holding `at`, walked forward with ascending offsets.
  auto removed = [&ranges](std::size_t& r, std::size_t at) {
    while (r < ranges.size() && ranges[r].second <= at) ++r;
    return r < ranges.size() && ranges[r].first <= at;
  };

  // Marks: the entries of the markers in the ranges go, last first.
  for (char32_t kind : kDeleteOrder) {
    const std::string marker = marker_text(kind);
    std::vector<std::pair<std::size_t, std::size_t>> spans;  // first index, count
    std::size_t index = 0, r = 0;
    for (std::size_t at = text.find(marker); at != std::string_view::npos;
         at = text.find(marker, at + 1), ++index) {
      if (!removed(r, at)) continue;
      if (!spans.empty() && spans.back().first + spans.back().second == index)
        ++spans.back().second;
      else
        spans.emplace_back(index, 1);
    }
    for (auto it = spans.rbegin(); it != spans.rend(); ++it)
      story_erase_marks(story, kind, it->first, it->second);
  }

  // Paragraphs: a line feed that goes joins its paragraph and the next one,
  // which keeps the format of the first.
  {
    std::vector<char> gone(story.paras.size(), 0);
    std::size_t paragraph = 0, r = 0;
    for (std::size_t at = text.find('\n'); at != std::string_view::npos; at = text.find('\n', at + 1)) {
      if (removed(r, at) && paragraph + 1 < gone.size()) gone[paragraph + 1] = 1;
      ++paragraph;
    }
    if (std::find(gone.begin(), gone.end(), 1) != gone.end())
      story.paras.keep_if([&](std::size_t i) { return i >= gone.size() || !gone[i]; });
  }

  // Runs and text, in one walk each.
  CharFormat kept = story_format_at(story, ranges.front().first);
  {
    std::uint64_t run_start = 0;
    std::size_t r = 0;
    for (CharRun& run : story.chars.mut()) {
      const std::uint64_t run_end = run_start + run.len;
      while (r < ranges.size() && ranges[r].second <= run_start) ++r;
      for (std::size_t k = r; k < ranges.size() && ranges[k].first < run_end; ++k) {
        const std::uint64_t lo = std::max<std::uint64_t>(run_start, ranges[k].first);
        const std::uint64_t hi = std::min<std::uint64_t>(run_end, ranges[k].second);
        if (lo < hi) run.len -= hi - lo;
      }
      run_start = run_end;
    }
  }
  std::erase_if(story.chars.mut(), [](const CharRun& run) { return run.len == 0; });
  if (story.chars.empty()) story.chars.push_back(CharRun{0, std::move(kept)});
  std::string rest;
  std::uint64_t from = 0;
  for (const auto& [a, b] : ranges) {
    rest.append(text.substr(from, a - from));
    from = b;
  }
  rest.append(text.substr(from));
  story.text = std::move(rest);

  story_merge_runs(story);
  fix_tables(story);
  story.rev += 1;
}

void story_replace_text(Story& story, std::uint64_t start, std::uint64_t end, std::string_view text) {
  CharFormat format = start < end ? story_format_of_range(story, start) : story_format_at(story, start);
  story_delete_range(story, start, end);
  story_insert_formatted_text(story, start, text, std::move(format));
  fix_tables(story);
}

void story_split_run_at(Story& story, std::uint64_t offset) {
  std::uint64_t start = 0;
  for (std::size_t i = 0; i < story.chars.size(); ++i) {
    const std::uint64_t end = start + story.chars[i].len;
    if (start < offset && offset < end) {
      story.chars.mut()[i].len = offset - start;
      CharRun tail{end - offset, story.chars[i].format};
      story.chars.insert(story.chars.begin() + static_cast<std::ptrdiff_t>(i + 1), std::move(tail));
      return;
    }
    if (end > offset) return;
    start = end;
  }
}

void story_merge_runs(Story& story) {
  // Runs already merged stay shared with the story's copies.
  const CowVector<CharRun>& now = story.chars;
  bool merged = !now.empty();
  for (std::size_t i = 0; merged && i < now.size(); ++i)
    merged = (now[i].len > 0 || now.size() == 1) && (i == 0 || !(now[i - 1].format == now[i].format));
  if (merged) return;
  std::vector<CharRun>& runs = story.chars.mut();
  std::size_t out = 0;  // runs[0, out) is the list built so far
  for (std::size_t i = 0; i < runs.size(); ++i) {
    if (runs[i].len > 0) {
      if (out > 0 && runs[out - 1].format == runs[i].format) {
        runs[out - 1].len += runs[i].len;
      } else if (out > 0 && runs[out - 1].len == 0) {
        if (out - 1 != i) runs[out - 1] = std::move(runs[i]);
      } else {
        if (out != i) runs[out] = std::move(runs[i]);
        ++out;
      }
    } else if (out == 0) {
      if (i != 0) runs[0] = std::move(runs[i]);
      out = 1;
    }
  }
  runs.resize(out);
  if (runs.empty()) runs.push_back(CharRun{0, char_format_default()});
}

Story story_new_with_text(Id id, std::string_view text, const ParaFormat& format) {
  Story s = story_new(id);
  s.paras.mut()[0] = format;
  story_insert_text(s, 0, text);
  return s;
}

std::uint64_t mark_range_deleted(Story& story, std::uint64_t start, std::uint64_t end) {
  end = std::min<std::uint64_t>(end, story.text.size());
  if (start >= end) return end;
  story_split_run_at(story, start);
  story_split_run_at(story, end);
  std::vector<std::pair<std::uint64_t, std::uint64_t>> inserted;
  std::uint64_t pos = 0;
  for (CharRun& run : story.chars.mut()) {
    const std::uint64_t next = pos + run.len;
    if (pos >= start && next <= end && run.len > 0) {
      if (run.format.over.change == ChangeMark::Inserted)
        inserted.emplace_back(pos, next);
      else
        run.format.over.change = ChangeMark::Deleted;
    }
    pos = next;
  }
  // Back to front, so that the earlier offsets stay right.
  for (auto it = inserted.rbegin(); it != inserted.rend(); ++it) {
    story_delete_range(story, it->first, it->second);
    end -= it->second - it->first;
  }
  story_merge_runs(story);
  ++story.rev;
  return end;
}

}  // namespace pm
