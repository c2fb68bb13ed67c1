#include "doc/text/story_slice.h"

#include <algorithm>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/cow_vector.h"
#include "base/utf8.h"
#include "doc/doc_error.h"
#include "doc/document.h"
#include "doc/story.h"
#include "doc/text/story_edit.h"
#include "doc/text/story_ops.h"

namespace pm {

namespace {

template <class T>
void copy_entries(const Story& story, std::size_t start, std::size_t end, char32_t kind,
                  const std::vector<Shared<T>>& from, std::vector<Shared<T>>& to) {
  const auto [first, stop] = story_mark_index_range(story, start, end, kind);
  for (std::size_t i = first; i < stop && i < from.size(); ++i) to.push_back(from[i]);
}

struct Piece {
  std::size_t start, len;
  CharFormat format;
};

// The slice's runs as pieces of its text. A slice made by story_copy_range
// always has runs covering its text on character boundaries; for any other
// the whole text goes in as one piece in its first run's format.
std::vector<Piece> slice_pieces(const Story& slice) {
  std::vector<Piece> pieces;
  std::uint64_t at = 0;
  bool sound = true;
  for (const CharRun& r : slice.chars) {
    if (r.len == 0) continue;
    if (at + r.len > slice.text.size() || !utf8::is_char_boundary(slice.text, at + r.len)) {
      sound = false;
      break;
    }
    pieces.push_back(Piece{at, r.len, r.format});
    at += r.len;
  }
  if (sound && at == slice.text.size()) return pieces;
  pieces.clear();
  pieces.push_back(
      Piece{0, slice.text.size(), slice.chars.empty() ? char_format_default() : slice.chars[0].format});
  return pieces;
}

}  // namespace

std::pair<std::size_t, std::size_t> story_mark_index_range(const Story& story, std::uint64_t start,
                                                           std::uint64_t end, char32_t marker) {
  const char32_t c = marker;
  const std::string_view text = story.text;
  const std::size_t s = std::min<std::uint64_t>(start, text.size());
  const std::size_t e = std::min<std::uint64_t>(end, text.size());
  return {count_char(text.substr(0, s), c), count_char(text.substr(0, e), c)};
}

Story story_copy_range(const Story& story, std::uint64_t start_in, std::uint64_t end_in) {
  const std::size_t start = story_round_offset(story, start_in);
  const std::size_t end = std::max(start, story_round_offset(story, end_in));
  Story slice = story_new(0);
  slice.direction = story.direction;
  slice.text = story.text.substr(start, end - start);

  const std::size_t p = count_lf(story.text, start);
  const std::size_t q = count_lf(story.text, end);
  slice.paras.clear();
  for (std::size_t i = p; i <= q && i < story.paras.size(); ++i) slice.paras.push_back(story.paras.shared(i));
  // A story whose formats fall short of its paragraphs still gives a slice
  // with one format per paragraph.
  while (slice.paras.size() < q - p + 1) slice.paras.push_back(para_format_default());

  slice.chars.clear();
  std::uint64_t a = 0;
  for (const CharRun& r : story.chars) {
    const std::uint64_t b = a + r.len;
    const std::uint64_t lo = std::max<std::uint64_t>(a, start), hi = std::min<std::uint64_t>(b, end);
    if (lo < hi) slice.chars.push_back(CharRun{hi - lo, r.format});
    a = b;
  }
  if (slice.chars.empty()) slice.chars.push_back(CharRun{0, story_format_at(story, start)});

  copy_entries(story, start, end, kMarkFootnote, story.notes, slice.notes);
  copy_entries(story, start, end, kMarkAnchor, story.anchors, slice.anchors);
  copy_entries(story, start, end, kMarkXref, story.xrefs, slice.xrefs);
  copy_entries(story, start, end, kMarkIndex, story.indexRefs, slice.indexRefs);
  copy_entries(story, start, end, kMarkObject, story.objects, slice.objects);
  copy_entries(story, start, end, kMarkEndnote, story.endnotes, slice.endnotes);
  copy_entries(story, start, end, kMarkEditorial, story.editorial, slice.editorial);

  if (slice.text.find(marker_text(kMarkTable)) != std::string::npos) {
    for (const ParaFormat& f : slice.paras) {
      if (!f.table) continue;
      auto it = story.tables.find(*f.table);
      if (it != story.tables.end()) slice.tables.insert_or_assign(*f.table, it->second);
    }
  }
  story_fix_table_paragraphs(slice);
  return slice;
}

namespace {

// Whether slice paragraph i anchors one of the slice's tables.
bool slice_paragraph_anchors(const Story& slice, std::size_t i) {
  return i < slice.paras.size() && slice.paras[i].table && slice.tables.count(*slice.paras[i].table);
}

// A slice whose end paragraph anchors a table, pasted into a paragraph that
// already anchors one, would leave one of the two tables without a paragraph
// of its own: a line feed between them first keeps both. Returns the offset
// to paste at.
std::size_t set_pasted_table_apart(Story& story, std::size_t at, const Story& slice) {
  if (slice.tables.empty()) return at;
  const std::size_t para = count_lf(story.text, at);
  if (para >= story.paras.size() || !story.paras[para].table) return at;
  const auto ranges = story_paragraph_ranges(story);
  if (para >= ranges.size()) return at;
  const auto [ps, pe] = ranges[para];
  const std::size_t found = std::string_view(story.text).substr(ps, pe - ps).find(marker_text(kMarkTable));
  if (found == std::string_view::npos) return at;
  // Before the anchor, the slice's last paragraph joins the anchor's; after
  // it, its first does.
  const bool after_anchor = ps + found < at;
  if (!slice_paragraph_anchors(slice, after_anchor ? 0 : slice.paras.size() - 1)) return at;
  story_insert_formatted_text(story, at, "\n", story_format_at(story, at));
  story_fix_table_paragraphs(story);
  return after_anchor ? at + 1 : at;
}

// The runs `runs` of a story with the pieces laid in at `at`, as inserting
// them one by one would leave them: appended at the end, each grows the last
// run of its format; in the middle, the run holding `at` is split around
// them (the caller merges equal neighbours).
std::vector<CharRun> spliced_runs(const CowVector<CharRun>& runs, std::size_t at, std::vector<Piece> pieces,
                                  bool appending) {
  std::vector<CharRun> out;
  out.reserve(runs.size() + pieces.size() + 1);
  std::size_t i = 0;
  std::optional<CharRun> tail;
  if (appending) {
    // An empty story's one empty run gives way to the first piece.
    if (!(runs.size() == 1 && runs[0].len == 0)) i = runs.size();
    out.assign(runs.begin(), runs.begin() + static_cast<std::ptrdiff_t>(i));
  } else {
    std::uint64_t start = 0;
    for (; i < runs.size() && start + runs[i].len <= at; ++i) {
      out.push_back(runs[i]);
      start += runs[i].len;
    }
    if (i < runs.size() && start < at) {
      out.push_back(CharRun{at - start, runs[i].format});
      tail = CharRun{start + runs[i].len - at, runs[i].format};
      ++i;
    }
  }
  for (Piece& piece : pieces) {
    if (appending && !out.empty() && out.back().format == piece.format)
      out.back().len += piece.len;
    else
      out.push_back(CharRun{piece.len, std::move(piece.format)});
  }
  if (appending) return out;
  if (tail) out.push_back(std::move(*tail));
  out.insert(out.end(), runs.begin() + static_cast<std::ptrdiff_t>(i), runs.end());
  return out;
}

}  // namespace

std::size_t story_paste_slice(Story& story, std::uint64_t offset, const Story& slice, Document* ids) {
  if (slice.text.empty()) return story_round_offset(story, offset);
  const std::size_t at = set_pasted_table_apart(story, story_round_offset(story, offset), slice);

  // Counts before the paste: the pasted markers of a kind start there.
  const std::string_view before = std::string_view(story.text).substr(0, at);
  const std::size_t notes_at = count_char(before, kMarkFootnote);
  const std::size_t endnotes_at = count_char(before, kMarkEndnote);
  const std::size_t editorial_at = count_char(before, kMarkEditorial);
  const std::size_t anchors_at = count_char(before, kMarkAnchor);
  const std::size_t xrefs_at = count_char(before, kMarkXref);
  const std::size_t index_at = count_char(before, kMarkIndex);
  const std::size_t objects_at = count_char(before, kMarkObject);
  const std::size_t p0 = count_lf(story.text, at);

  // The text, its marks and paragraphs go in at once; the runs are then
  // laid from the story's runs before the paste and the slice's pieces. One
  // insertion per piece would walk the runs and paragraphs once for each.
  const CowVector<CharRun> runs_before = story.chars;
  const bool appending = at == story.text.size();
  std::vector<Piece> pieces = slice_pieces(slice);
  story_insert_formatted_text(story, at, slice.text, pieces.front().format);
  story.chars = spliced_runs(runs_before, at, std::move(pieces), appending);
  if (!appending) story_merge_runs(story);
  story_fix_table_paragraphs(story);
  const std::size_t cur = at + slice.text.size();

  // The slice's formats without their table links; a paragraph keeps the
  // link the insertions left it, so a table whose anchor paragraph received
  // the paste's last line stays anchored.
  for (std::size_t k = 1; k < slice.paras.size() && p0 + k < story.paras.size(); ++k) {
    if (slice.paras[k].table == story.paras[p0 + k].table) {
      story.paras.set(p0 + k, slice.paras.shared(k));
      continue;
    }
    ParaFormat f = slice.paras[k];
    f.table = story.paras[p0 + k].table;
    story.paras.set(p0 + k, std::move(f));
  }

  for (std::size_t j = 0; j < slice.objects.size() && objects_at + j < story.objects.size(); ++j)
    story.objects[objects_at + j] = slice.objects[j];
  for (std::size_t j = 0; j < slice.notes.size() && notes_at + j < story.notes.size(); ++j)
    story.notes[notes_at + j] = share(Footnote{story.notes[notes_at + j]->id, slice.notes[j]->text});
  for (std::size_t j = 0; j < slice.endnotes.size() && endnotes_at + j < story.endnotes.size(); ++j)
    story.endnotes[endnotes_at + j] =
        share(Footnote{story.endnotes[endnotes_at + j]->id, slice.endnotes[j]->text});
  for (std::size_t j = 0; j < slice.editorial.size() && editorial_at + j < story.editorial.size(); ++j) {
    EditorialNote note = *slice.editorial[j];
    note.id = story.editorial[editorial_at + j]->id;
    story.editorial[editorial_at + j] = share(std::move(note));
  }
  for (std::size_t j = 0; j < slice.indexRefs.size() && index_at + j < story.indexRefs.size(); ++j)
    story.indexRefs[index_at + j] = slice.indexRefs[j];
  // The pasted anchors take the story's numbers; a pasted cross-reference
  // to one of them follows it.
  // An anchor id the slice holds twice follows its first renaming.
  std::unordered_map<Id, Id> renamed;
  for (std::size_t j = 0; j < slice.anchors.size() && anchors_at + j < story.anchors.size(); ++j) {
    const Id to = story.anchors[anchors_at + j]->id;
    if (slice.anchors[j]->id != to) renamed.try_emplace(slice.anchors[j]->id, to);
    story.anchors[anchors_at + j] = share(TextAnchor{to, slice.anchors[j]->name});
  }
  for (std::size_t j = 0; j < slice.xrefs.size() && xrefs_at + j < story.xrefs.size(); ++j) {
    story.xrefs[xrefs_at + j] = slice.xrefs[j];
    if (const auto found = renamed.find(slice.xrefs[j]->target); found != renamed.end())
      story.xrefs[xrefs_at + j] = share(CrossRef{found->second, slice.xrefs[j]->format});
  }

  if (!slice.tables.empty()) {
    Id n = story.tables.empty() ? 1 : story.tables.rbegin()->first + 1;
    for (std::size_t i = 0; i < slice.paras.size(); ++i) {
      if (!slice.paras[i].table) continue;
      auto it = slice.tables.find(*slice.paras[i].table);
      if (it == slice.tables.end()) continue;
      const Id id = ids ? issue_id(*ids) : n++;
      Table copy = *it->second;
      copy.id = id;
      story.tables.insert_or_assign(id, share(std::move(copy)));
      if (p0 + i < story.paras.size()) story.paras.mut()[p0 + i].table = id;
    }
  }
  story_fix_table_paragraphs(story);

  story.rev += 1;
  return cur;
}

}  // namespace pm
