#include "engine/cmd/text/story.h"

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/json/mapping.h"
#include "base/strings.h"
#include "base/utf8.h"
#include "compose/compose_cache.h"
#include "doc/edit/doc_items.h"
#include "doc/story_marks.h"
#include "doc/text/outside_text.h"
#include "doc/text/story_edit.h"
#include "doc/text/story_ops.h"
#include "doc/text/text_diff.h"
#include "doc/text/text_unicode.h"
#include "engine/args.h"
#include "engine/cmd/shared/text_targets.h"
#include "engine/edit.h"
#include "engine/engine.h"

namespace pm {

namespace {

using json::Value;

// The markers that stand for records of the story, one entry per marker,
// and the table's, whose record its paragraph names.
constexpr std::array<char32_t, 8> kRecordMarks{kMarkFootnote, kMarkEndnote, kMarkAnchor,    kMarkXref,
                                               kMarkIndex,    kMarkObject,  kMarkEditorial, kMarkTable};

// Calls fn(&Story::list, kind) for each record list of a story.
template <class Fn>
void for_each_record_list(Fn&& fn) {
  fn(&Story::notes, kMarkFootnote);
  fn(&Story::endnotes, kMarkEndnote);
  fn(&Story::anchors, kMarkAnchor);
  fn(&Story::xrefs, kMarkXref);
  fn(&Story::indexRefs, kMarkIndex);
  fn(&Story::objects, kMarkObject);
  fn(&Story::editorial, kMarkEditorial);
}

std::string string_arg(const Value& args, std::string_view key) {
  return std::string(json_get_str(args, key).value_or(""));
}

// Keeps a text selection in the story on its new text.
void clamp_selection(Selection& sel, const Story& story) {
  if (!sel.text || sel.text->nested() || sel.text->ref.story != story.id) return;
  sel.text->anchor = story_round_offset(story, sel.text->anchor);
  sel.text->focus = story_round_offset(story, sel.text->focus);
}

// Where the record marks of the changed middles of the old and the new text
// stand, and which of them the two texts share.
struct ChangedMiddle {
  // Where each kind's marks of the middles stand in the two texts (byte
  // offsets), by kind (its place in kRecordMarks).
  std::array<std::vector<std::size_t>, kRecordMarks.size()> old_at, new_at;
  // The marks the two share: their offsets, old and new, and their kind.
  struct Pair {
    std::size_t was, now, kind;
  };
  std::vector<Pair> common_marks;
  // Marks of both texts could not be told apart (the diff gave up): they
  // take the records in order, which may not be their own.
  bool by_order = false;
};

// The place of a record mark's kind in kRecordMarks, or none.
std::optional<std::size_t> record_kind(char32_t c) {
  if (c < 0xE000 || c > 0xE1FF) return std::nullopt;
  const auto at = std::find(kRecordMarks.begin(), kRecordMarks.end(), c);
  if (at == kRecordMarks.end()) return std::nullopt;
  return std::size_t(at - kRecordMarks.begin());
}

struct Mark {
  std::size_t at, kind;
};

// The record marks of text[from, to), by a byte scan: each is EE 80 xx.
std::vector<Mark> record_marks(std::string_view text, std::size_t from, std::size_t to) {
  std::vector<Mark> out;
  for (std::size_t at = text.find('\xEE', from); at != std::string_view::npos && at + 3 <= to;
       at = text.find('\xEE', at + 1)) {
    const auto b1 = static_cast<unsigned char>(text[at + 1]), b2 = static_cast<unsigned char>(text[at + 2]);
    if (b1 != 0x80 || b2 < 0x80 || b2 > 0xBF) continue;
    if (const std::optional<std::size_t> kind = record_kind(0xE000 + char32_t(b2 - 0x80)))
      out.push_back({at, *kind});
  }
  return out;
}

// The lines of text[from, to): where each starts; a line ends at the next
// start less one, the last at `to`.
std::vector<std::size_t> line_starts(std::string_view text, std::size_t from, std::size_t to) {
  std::vector<std::size_t> out{from};
  for (std::size_t at = text.find('\n', from); at != std::string_view::npos && at < to;
       at = text.find('\n', at + 1))
    out.push_back(at + 1);
  return out;
}

std::string_view line_of(std::string_view text, const std::vector<std::size_t>& starts, std::size_t to,
                         std::size_t i) {
  const std::size_t end = i + 1 < starts.size() ? starts[i + 1] - 1 : to;
  return text.substr(starts[i], end - starts[i]);
}

// The pairs of lines, ascending in both, that the two middles share and
// each holds once: the fixed points between which the marks are placed.
std::vector<std::pair<std::size_t, std::size_t>> unique_shared_lines(
    std::string_view was, const std::vector<std::size_t>& old_lines, std::size_t old_to, std::string_view now,
    const std::vector<std::size_t>& new_lines, std::size_t new_to) {
  struct Seen {
    std::size_t old_count = 0, old_line = 0, new_count = 0, new_line = 0;
  };
  std::unordered_map<std::string_view, Seen> seen;
  seen.reserve(old_lines.size() + new_lines.size());
  for (std::size_t i = 0; i < old_lines.size(); ++i) {
    Seen& s = seen[line_of(was, old_lines, old_to, i)];
    ++s.old_count, s.old_line = i;
  }
  for (std::size_t j = 0; j < new_lines.size(); ++j) {
    const auto found = seen.find(line_of(now, new_lines, new_to, j));
    if (found != seen.end()) ++found->second.new_count, found->second.new_line = j;
  }
  std::vector<std::pair<std::size_t, std::size_t>> pairs;
  for (const auto& [line, s] : seen)
    if (s.old_count == 1 && s.new_count == 1) pairs.emplace_back(s.old_line, s.new_line);
  std::sort(pairs.begin(), pairs.end());
  // The longest run ascending in the new lines too (patience sorting).
  std::vector<std::size_t> tails, before(pairs.size());
  for (std::size_t k = 0; k < pairs.size(); ++k) {
    const auto at = std::lower_bound(tails.begin(), tails.end(), pairs[k].second,
                                     [&](std::size_t t, std::size_t j) { return pairs[t].second < j; });
    before[k] = at == tails.begin() ? SIZE_MAX : *std::prev(at);
    if (at == tails.end())
      tails.push_back(k);
    else
      *at = k;
  }
  std::vector<std::pair<std::size_t, std::size_t>> out;
  for (std::size_t k = tails.empty() ? SIZE_MAX : tails.back(); k != SIZE_MAX; k = before[k])
    out.push_back(pairs[k]);
  std::reverse(out.begin(), out.end());
  return out;
}

// How many bytes on either side of a mark tell where it stands.
constexpr std::size_t kAround = 16;

// Pairs the marks of was[wf, wt) with those of now[nf, nt), two stretches
// between lines the texts share. The same kinds in the same order, each pair
// in the same surroundings (the same characters just before or just after
// it, but for their case: text re-cased around it), pair in order; else the
// characters the two stretches share tell.
void pair_marks_between(std::string_view was, std::size_t wf, std::size_t wt, std::span<const Mark> old_marks,
                        std::string_view now, std::size_t nf, std::size_t nt, std::span<const Mark> new_marks,
                        ChangedMiddle& out) {
  if (old_marks.empty() || new_marks.empty()) return;
  bool in_order = old_marks.size() == new_marks.size();
  for (std::size_t k = 0; in_order && k < old_marks.size(); ++k)
    in_order = old_marks[k].kind == new_marks[k].kind;
  if (in_order) {
    const auto before = [](std::string_view t, std::size_t at) {
      const std::size_t from = utf8::floor_char_boundary(t, at - std::min(at, kAround));
      return t.substr(from, at - from);
    };
    const auto after = [](std::string_view t, std::size_t at) {
      const std::size_t to = utf8::floor_char_boundary(t, std::min(t.size(), at + 3 + kAround));
      return t.substr(at + 3, to - (at + 3));
    };
    const auto alike = [](std::string_view a, std::string_view b) {
      return a == b || unicode_lower(a) == unicode_lower(b);
    };
    for (std::size_t k = 0; in_order && k < old_marks.size(); ++k) {
      const std::size_t i = old_marks[k].at, j = new_marks[k].at;
      in_order = alike(before(was, i), before(now, j)) || alike(after(was, i), after(now, j));
    }
  }
  if (in_order) {
    for (std::size_t k = 0; k < old_marks.size(); ++k)
      out.common_marks.push_back({old_marks[k].at, new_marks[k].at, old_marks[k].kind});
    return;
  }
  // Where that leaves a doubt, the characters of these stretches alone.
  const auto chars = [](std::string_view text, std::size_t from, std::size_t to) {
    std::vector<char32_t> cps;
    std::vector<std::size_t> at;
    for (auto [offset, cp] : utf8::chars(text.substr(from, to - from))) {
      cps.push_back(cp);
      at.push_back(from + offset);
    }
    return std::pair(std::move(cps), std::move(at));
  };
  const auto [a, a_at] = chars(was, wf, wt);
  const auto [b, b_at] = chars(now, nf, nt);
  const auto common = common_characters(a, b);
  if (!common) {
    out.by_order = true;
    return;
  }
  for (const auto& [i, j] : *common)
    if (const std::optional<std::size_t> kind = record_kind(a[i]))
      out.common_marks.push_back({a_at[i], b_at[j], *kind});
}

ChangedMiddle changed_middle(std::string_view was, std::string_view now,
                             std::pair<std::size_t, std::size_t> ends) {
  const auto [prefix, suffix] = ends;
  const std::size_t old_to = was.size() - suffix, new_to = now.size() - suffix;
  ChangedMiddle out;
  const std::vector<Mark> old_marks = record_marks(was, prefix, old_to);
  const std::vector<Mark> new_marks = record_marks(now, prefix, new_to);
  for (const Mark& m : old_marks) out.old_at[m.kind].push_back(m.at);
  for (const Mark& m : new_marks) out.new_at[m.kind].push_back(m.at);
  if (old_marks.empty() || new_marks.empty()) return out;
  // The lines the two middles share once each place the marks in them;
  // between them, the marks are placed by what surrounds them.
  const std::vector<std::size_t> old_lines = line_starts(was, prefix, old_to);
  const std::vector<std::size_t> new_lines = line_starts(now, prefix, new_to);
  std::vector<std::pair<std::size_t, std::size_t>> fixed =
      unique_shared_lines(was, old_lines, old_to, now, new_lines, new_to);
  std::size_t oi = 0, ni = 0;  // the next marks of each text to place
  const auto marks_to = [](const std::vector<Mark>& marks, std::size_t& from, std::size_t to) {
    const std::size_t first = from;
    while (from < marks.size() && marks[from].at < to) ++from;
    return std::span<const Mark>(marks.data() + first, from - first);
  };
  std::size_t wf = prefix, nf = prefix;
  const auto line_end = [](const std::vector<std::size_t>& lines, std::size_t to, std::size_t i) {
    return i + 1 < lines.size() ? lines[i + 1] : to;
  };
  for (const auto& [i, j] : fixed) {
    const std::size_t wt = old_lines[i], nt = new_lines[j];
    pair_marks_between(was, wf, wt, marks_to(old_marks, oi, wt), now, nf, nt, marks_to(new_marks, ni, nt),
                       out);
    // The marks of a shared line are the same marks.
    wf = line_end(old_lines, old_to, i), nf = line_end(new_lines, new_to, j);
    const std::span<const Mark> a = marks_to(old_marks, oi, wf), b = marks_to(new_marks, ni, nf);
    for (std::size_t k = 0; k < a.size() && k < b.size(); ++k)
      out.common_marks.push_back({a[k].at, b[k].at, a[k].kind});
  }
  pair_marks_between(was, wf, old_to, marks_to(old_marks, oi, old_to), now, nf, new_to,
                     marks_to(new_marks, ni, new_to), out);
  return out;
}

// For each marker of the kind in the new text, the old marker it stands for
// (its ordinal), or none for a new one: the text both share at the start and
// at the end keeps its markers; in the changed middle a marker the two texts
// share in their common characters keeps its own, and the others (moved, or
// the texts too far apart to tell) take those left, in order. A marker
// removed takes its own entry with it, not the last one's.
std::vector<std::optional<std::size_t>> kept_markers(std::string_view was, std::string_view now,
                                                     std::pair<std::size_t, std::size_t> ends,
                                                     const ChangedMiddle& middle, char32_t kind) {
  const auto [prefix, suffix] = ends;
  const std::size_t k = *record_kind(kind);
  const std::vector<std::size_t>& old_at = middle.old_at[k];
  const std::vector<std::size_t>& new_at = middle.new_at[k];
  const auto ordinal = [](const std::vector<std::size_t>& at, std::size_t i) {
    return std::size_t(std::lower_bound(at.begin(), at.end(), i) - at.begin());
  };
  std::vector<std::optional<std::size_t>> from(new_at.size());
  std::vector<bool> taken(old_at.size(), false);
  for (const ChangedMiddle::Pair& mark : middle.common_marks)
    if (mark.kind == k) {
      from[ordinal(new_at, mark.now)] = ordinal(old_at, mark.was);
      taken[ordinal(old_at, mark.was)] = true;
    }
  std::size_t next = 0;
  for (std::optional<std::size_t>& k : from) {
    if (k) continue;
    while (next < taken.size() && taken[next]) ++next;
    if (next < taken.size()) taken[next] = true, k = next;
  }
  const std::size_t before = count_char(was.substr(0, prefix), kind);
  const std::size_t after = count_char(now.substr(now.size() - suffix), kind);
  std::vector<std::optional<std::size_t>> out;
  out.reserve(before + from.size() + after);
  for (std::size_t j = 0; j < before; ++j) out.emplace_back(j);
  for (const std::optional<std::size_t>& k : from)
    out.push_back(k ? std::optional<std::size_t>(before + *k) : std::nullopt);
  for (std::size_t s = 0; s < after; ++s) out.emplace_back(before + old_at.size() + s);
  return out;
}

// Gives the list of the kind one entry per marker of the new text: the old
// entries the markers stand for, and fresh ones for new markers.
template <class T>
void keep_entries(Story& story, std::vector<Shared<T>>& list, char32_t kind,
                  const std::vector<std::optional<std::size_t>>& from) {
  std::vector<Shared<T>> old = std::move(list);
  list.clear();
  for (const std::optional<std::size_t>& k : from)
    if (k && *k < old.size()) list.push_back(old[*k]);
  for (std::size_t j = 0; j < from.size(); ++j)
    if (!from[j] || *from[j] >= old.size()) story_insert_fresh_marks(story, kind, j, 1);
}

// Gives each table mark of the new text the table of the old mark it stands
// for, in the paragraph that now holds it, from the old text's paragraphs
// and tables. A mark that is no table's anchor in the old text (a second one
// in its paragraph) brings none.
void keep_tables(Story& story, std::string_view was, const SharedValues<ParaFormat>& old_paras,
                 const std::map<Id, Shared<Table>>& old_tables, std::pair<std::size_t, std::size_t> ends,
                 const ChangedMiddle& middle) {
  if (old_tables.empty()) return;
  const std::string anchor = marker_text(kMarkTable);
  // The paragraph of each table mark, in text order.
  const auto mark_paras = [&](std::string_view text) {
    std::vector<std::size_t> out;
    std::size_t para = 0, counted = 0;
    for (std::size_t at = text.find(anchor); at != std::string_view::npos; at = text.find(anchor, at + 1)) {
      para += static_cast<std::size_t>(std::count(text.begin() + static_cast<std::ptrdiff_t>(counted),
                                                  text.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
      counted = at;
      out.push_back(para);
    }
    return out;
  };
  std::vector<std::optional<Id>> table_of;
  std::vector<Id> seen;
  const std::vector<std::size_t> then = mark_paras(was);
  for (std::size_t para : then) {
    const std::optional<Id> id = para < old_paras.size() ? old_paras[para].table : std::nullopt;
    const bool anchors =
        id && old_tables.contains(*id) && std::find(seen.begin(), seen.end(), *id) == seen.end();
    if (anchors) seen.push_back(*id);
    table_of.push_back(anchors ? id : std::nullopt);
  }
  const std::vector<std::optional<std::size_t>> from =
      kept_markers(was, story.text, ends, middle, kMarkTable);
  const std::vector<std::size_t> now = mark_paras(story.text);
  for (std::size_t j = 0; j < now.size() && j < from.size(); ++j) {
    if (!from[j] || *from[j] >= table_of.size() || !table_of[*from[j]] || now[j] >= story.paras.size())
      continue;
    const Id id = *table_of[*from[j]];
    if (story.paras[now[j]].table) continue;
    story.paras.set(now[j], old_paras[then[*from[j]]]);
    story.tables.insert_or_assign(id, old_tables.at(id));
  }
  story_fix_table_paragraphs(story);
}

bool holds_record_marks(std::string_view text) {
  return std::any_of(kRecordMarks.begin(), kRecordMarks.end(),
                     [&](char32_t kind) { return text.find(marker_text(kind)) != std::string_view::npos; });
}

// story_replace_text, where a mark the new text carries again (moved within
// the range, say) keeps its entry, as with the whole text.
bool replace_keeping_records(Story& story, std::size_t s, std::size_t e, std::string_view text) {
  if (!holds_record_marks(text) || !holds_record_marks(std::string_view(story.text).substr(s, e - s))) {
    story_replace_text(story, s, e, text);
    return false;
  }
  const std::string was = story.text;
  const std::pair<std::size_t, std::size_t> ends{s, was.size() - e};
  std::string now = was.substr(0, s);
  now.append(text).append(was, e);
  Story old;
  for_each_record_list([&](auto list, char32_t) { old.*list = story.*list; });
  old.paras = story.paras;
  old.tables = story.tables;
  story_replace_text(story, s, e, text);
  if (story.text != now) return false;
  const ChangedMiddle middle = changed_middle(was, now, ends);
  keep_tables(story, was, old.paras, old.tables, ends, middle);
  for_each_record_list([&](auto list, char32_t kind) {
    const std::vector<std::optional<std::size_t>> from = kept_markers(was, now, ends, middle, kind);
    auto& entries = story.*list;
    const auto& old_entries = old.*list;
    if (entries.size() != from.size()) return;
    for (std::size_t j = 0; j < from.size(); ++j)
      if (from[j] && *from[j] < old_entries.size()) entries[j] = old_entries[*from[j]];
  });
  return middle.by_order;
}

// What the answer says when the marks of a changed text took their records
// in order.
constexpr std::string_view kRecordsByOrder =
    "the old and the new text are too far apart to tell their marks apart: the notes, anchors and "
    "markers in the changed text keep their records in order, which may not be their own";

void add_warning(json::Value& answer, std::string warning) {
  if (answer.is_null()) answer = Value(json::Object{});
  json::Value& list = answer.as_object()["warnings"];
  if (!list.is_array()) list = json::Array{};
  list.as_array().push_back(Value(std::move(warning)));
}

void say_records_by_order(json::Value& answer) { add_warning(answer, std::string(kRecordsByOrder)); }

// The tables of the story before an edit that it no longer holds.
std::size_t tables_gone(const std::map<Id, Shared<Table>>& before, const Story& story) {
  return static_cast<std::size_t>(std::count_if(
      before.begin(), before.end(), [&](const auto& entry) { return !story.tables.contains(entry.first); }));
}

void say_tables_gone(json::Value& answer, std::size_t gone) {
  if (gone > 0) add_warning(answer, cat(gone, " table(s) were removed with the text that held them"));
}

}  // namespace

json::Value story_info_json(const Document& doc, Id id) {
  Shared<Story> story = story_by_id(doc, id);
  if (!story) return Value();
  json::Object o;
  o.insert_or_assign("id", Value(story->id));
  o.insert_or_assign("length", Value(static_cast<std::uint64_t>(story->text.size())));
  o.insert_or_assign("direction", json::to_value(story->direction));
  o.insert_or_assign("paragraphs", Value(static_cast<std::uint64_t>(story->paras.size())));
  json::Array frames;
  for (Id frame : story->frames) frames.push_back(Value(frame));
  o.insert_or_assign("frames", Value(std::move(frames)));
  o.insert_or_assign("vertical", Value(story->vertical));
  o.insert_or_assign("text", Value(story->text));
  return Value(std::move(o));
}

DocResult<void> story_set_text(Document& doc, Id id, std::string_view text, bool* records_by_order) {
  Story* story = story_by_id_mut(doc, id);
  if (!story) return Err(DocError::no_such_story(id));
  ParaFormat para = story->paras.empty() ? para_format_default() : story->paras.front();
  para.table.reset();
  CharFormat chars = story->chars.empty() ? char_format_default() : story->chars.front().format;
  const std::string was = std::move(story->text);
  const std::vector<CharRun> old_runs = story->chars.vec();
  const SharedValues<ParaFormat> old_paras = std::move(story->paras);
  const std::map<Id, Shared<Table>> old_tables = std::move(story->tables);
  story->text = std::string(text);
  story->paras = SharedValues<ParaFormat>();
  story->paras.assign(count_lf(story->text, story->text.size()) + 1, para);
  story->tables.clear();
  const auto ends = shared_ends(was, story->text);
  // All the text in the first run's format; the text both share at the
  // start and at the end keeps its tracked changes (a deletion stays marked
  // deleted), the new middle is no change of its own.
  chars.over.change.reset();
  std::vector<CharRun> runs;
  const auto keep_changes = [&](std::size_t from, std::size_t to) {
    std::size_t pos = 0;
    for (const CharRun& run : old_runs) {
      const std::size_t lo = std::max(pos, from), hi = std::min<std::size_t>(pos + run.len, to);
      pos += run.len;
      if (lo >= hi) continue;
      CharFormat format = chars;
      format.over.change = run.format.over.change;
      runs.push_back(CharRun{hi - lo, std::move(format)});
    }
  };
  keep_changes(0, ends.first);
  runs.push_back(CharRun{story->text.size() - ends.first - ends.second, chars});
  keep_changes(was.size() - ends.second, was.size());
  story->chars = CowVector<CharRun>(std::move(runs));
  story_merge_runs(*story);
  // Each mark the new text keeps keeps its entry (a footnote's text, an
  // endnote, which the document lists apart from its story, an anchor that
  // cross-references point at), a mark moved past another of its kind its
  // own; a marker typed into the new text gets a fresh entry of its own.
  const ChangedMiddle middle = changed_middle(was, story->text, ends);
  for_each_record_list([&](auto list, char32_t kind) {
    keep_entries(*story, (*story).*list, kind, kept_markers(was, story->text, ends, middle, kind));
  });
  if (records_by_order) *records_by_order = middle.by_order;
  keep_tables(*story, was, old_paras, old_tables, ends, middle);
  story_fix_table_paragraphs(*story);
  story->rev += 1;
  return {};
}

CommandResult handle_story_set_direction(Engine& engine, json::Value args) {
  if (!engine.active_slot()) return Err(CommandError::no_active_document());
  const std::optional<Id> id = story_or_frame_target(engine, args);
  if (!id) return Err(invalid_params_error("story.setDirection", "no story"));
  const Value* given = json_object_get(args, "direction");
  if (!given) return Err(invalid_params_error("story.setDirection", "missing direction"));
  Result<TextDirection> direction = json::read<TextDirection>(*given);
  if (!direction) return Err(invalid_params_error("story.setDirection", direction.error().message));
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    Story* story = story_by_id_mut(doc, *id);
    if (!story) return Err(command_error_from_doc_error(DocError::no_such_story(*id)));
    story->direction = *direction;
    story->rev += 1;
    return Value();
  });
}

CommandResult handle_story_set_text(Engine& engine, json::Value args) {
  const std::optional<Id> id = arg_u64(args, "story");
  if (!id) return Err(invalid_params_error("story.setText", "missing story"));
  const std::string text = string_arg(args, "text");
  return edit_active_document(engine, [&](Document& doc, Selection& sel) -> CommandResult {
    const Story* was = story_by_id(doc, *id).get();
    const std::vector<const void*> before = was ? story_record_entries(*was) : std::vector<const void*>();
    const std::map<Id, Shared<Table>> tables = was ? was->tables : std::map<Id, Shared<Table>>();
    bool by_order = false;
    if (auto done = story_set_text(doc, *id, text, &by_order); !done)
      return Err(command_error_from_doc_error(done.error()));
    // A mark the text brings with no record of the story behind it is
    // outside text: the program makes notes, anchors and tables by their
    // own commands.
    Story& story = *story_by_id_mut(doc, *id);
    const std::size_t replaced =
        replace_marks_without_records(story, before, 0, story.text.size(), doc.textVariables.size());
    clamp_selection(sel, story);
    Value answer;
    add_reserved_marks_warning(answer, replaced);
    if (by_order) say_records_by_order(answer);
    say_tables_gone(answer, tables_gone(tables, story));
    return answer;
  });
}

CommandResult handle_story_replace_range(Engine& engine, json::Value args) {
  const std::optional<Id> id = arg_u64(args, "story");
  if (!id) return Err(invalid_params_error("story.replaceRange", "missing story"));
  const std::uint64_t start = arg_u64(args, "start").value_or(0);
  const std::uint64_t end = arg_u64(args, "end").value_or(start);
  const std::string text = string_arg(args, "text");
  return edit_active_document(engine, [&](Document& doc, Selection& sel) -> CommandResult {
    Story* story = story_by_id_mut(doc, *id);
    if (!story) return Err(command_error_from_doc_error(DocError::no_such_story(*id)));
    const std::size_t s = std::min<std::uint64_t>(start, story->text.size());
    const std::size_t e = std::max<std::size_t>(s, std::min<std::uint64_t>(end, story->text.size()));
    const std::vector<const void*> before = story_record_entries(*story);
    const std::map<Id, Shared<Table>> tables = story->tables;
    const bool by_order = replace_keeping_records(*story, s, e, text);
    const std::size_t replaced =
        replace_marks_without_records(*story, before, s, s + text.size(), doc.textVariables.size());
    clamp_selection(sel, *story);
    json::Object out;
    out.insert_or_assign("length", Value(static_cast<std::uint64_t>(story->text.size())));
    Value answer(std::move(out));
    add_reserved_marks_warning(answer, replaced);
    if (by_order) say_records_by_order(answer);
    say_tables_gone(answer, tables_gone(tables, *story));
    return answer;
  });
}

CommandResult handle_story_get(Engine& engine, json::Value args) {
  const DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  const std::optional<Id> id = story_or_frame_target(engine, args);
  if (!id) return Err(invalid_params_error("story.get", "no story"));
  Shared<ComposedStory> composed = compose_story_cached(*engine.cache, *slot->document, *id);
  Value info = story_info_json(*slot->document, *id);
  if (!info.is_object()) info = Value(json::Object{});
  std::uint64_t lines = 0;
  for (const ComposedFrame& frame : composed->frames) lines += frame.lines.size();
  info.as_object().insert_or_assign("overset", composed->overset ? Value(*composed->overset) : Value());
  info.as_object().insert_or_assign("lines", Value(lines));
  return info;
}

}  // namespace pm
