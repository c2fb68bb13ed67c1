#include "engine/cmd/text/story.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/json/mapping.h"
#include "base/utf8.h"
#include "compose/compose_cache.h"
#include "doc/edit/doc_items.h"
#include "doc/story_marks.h"
#include "doc/text/story_edit.h"
#include "doc/text/story_ops.h"
#include "engine/args.h"
#include "engine/cmd/shared/text_targets.h"
#include "engine/edit.h"
#include "engine/engine.h"

namespace pm {

namespace {

using json::Value;

// The markers that stand for records of the story, one entry per marker.
constexpr std::array<char32_t, 7> kRecordMarks{kMarkFootnote, kMarkEndnote, kMarkAnchor,   kMarkXref,
                                               kMarkIndex,    kMarkObject,  kMarkEditorial};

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

// The bytes the old and the new text share at their start and at their end,
// each ending on a character boundary and not overlapping.
std::pair<std::size_t, std::size_t> shared_ends(std::string_view was, std::string_view now) {
  const auto continues = [](char b) { return (static_cast<unsigned char>(b) & 0xC0) == 0x80; };
  const std::size_t n = std::min(was.size(), now.size());
  std::size_t prefix = 0;
  while (prefix < n && was[prefix] == now[prefix]) ++prefix;
  while (prefix > 0 &&
         ((prefix < was.size() && continues(was[prefix])) || (prefix < now.size() && continues(now[prefix]))))
    --prefix;
  std::size_t suffix = 0;
  while (suffix < n - prefix && was[was.size() - 1 - suffix] == now[now.size() - 1 - suffix]) ++suffix;
  while (suffix > 0 && continues(was[was.size() - suffix])) --suffix;
  return {prefix, suffix};
}

// The characters of a UTF-8 text.
std::vector<char32_t> code_points(std::string_view text) {
  std::vector<char32_t> out;
  out.reserve(text.size());
  for (auto [offset, cp] : utf8::chars(text)) {
    (void)offset;
    out.push_back(cp);
  }
  return out;
}

// The pairs (i, j), ascending, of a longest common subsequence of `a` and
// `b`, found by the linear-space diff (each part split at its middle snake),
// so that a far-reaching change (every letter re-cased) still tells which
// mark is which; none when the search passes kMaxSteps comparisons (the
// caller then falls back to order alone, and says so).
class CommonCharacters {
 public:
  CommonCharacters(const std::vector<char32_t>& a, const std::vector<char32_t>& b) : a_(a), b_(b) {}

  std::optional<std::vector<std::pair<std::size_t, std::size_t>>> find() {
    if (!part(0, std::ptrdiff_t(a_.size()), 0, std::ptrdiff_t(b_.size()))) return std::nullopt;
    std::sort(pairs_.begin(), pairs_.end());
    return std::move(pairs_);
  }

 private:
  // About a second of work: past it the texts are too far apart to tell.
  static constexpr std::size_t kMaxSteps = std::size_t(1) << 27;

  struct Snake {
    std::ptrdiff_t x, y, u, v;  // from (x, y) to (u, v), relative to the part
  };

  bool spend(std::size_t n) { return (steps_ += n) <= kMaxSteps; }

  bool part(std::ptrdiff_t a0, std::ptrdiff_t a1, std::ptrdiff_t b0, std::ptrdiff_t b1) {
    const std::size_t had = pairs_.size();
    while (a0 < a1 && b0 < b1 && a_[std::size_t(a0)] == b_[std::size_t(b0)])
      pairs_.emplace_back(std::size_t(a0++), std::size_t(b0++));
    while (a0 < a1 && b0 < b1 && a_[std::size_t(a1 - 1)] == b_[std::size_t(b1 - 1)])
      pairs_.emplace_back(std::size_t(--a1), std::size_t(--b1));
    if (!spend(pairs_.size() - had + 1)) return false;
    if (a0 == a1 || b0 == b1) return true;
    const std::optional<Snake> snake = middle_snake(a0, a1, b0, b1);
    if (!snake) return false;
    const std::ptrdiff_t x = a0 + snake->x, y = b0 + snake->y, u = a0 + snake->u, v = b0 + snake->v;
    // Each side of the snake is smaller than the whole (it lies on a
    // shortest path with edits on both sides); checked, not assumed.
    if ((x == a1 && y == b1) || (u == a0 && v == b0)) return true;
    if (!part(a0, x, b0, y)) return false;
    for (std::ptrdiff_t i = x, j = y; i < u; ++i, ++j) pairs_.emplace_back(std::size_t(i), std::size_t(j));
    return part(u, a1, v, b1);
  }

  // Myers' middle snake of a[a0, a1) and b[b0, b1), neither empty.
  std::optional<Snake> middle_snake(std::ptrdiff_t a0, std::ptrdiff_t a1, std::ptrdiff_t b0,
                                    std::ptrdiff_t b1) {
    const std::ptrdiff_t n = a1 - a0, m = b1 - b0, delta = n - m, most = (n + m + 1) / 2;
    const bool odd = (delta & 1) != 0;
    const auto A = [&](std::ptrdiff_t i) { return a_[std::size_t(a0 + i)]; };
    const auto B = [&](std::ptrdiff_t j) { return b_[std::size_t(b0 + j)]; };
    // forward[k + off]: the furthest x on diagonal k = x - y from (0, 0);
    // backward[k + off]: the least x on diagonal k from (n, m).
    const std::ptrdiff_t off = most + std::abs(delta) + 2;
    std::vector<std::ptrdiff_t> forward(std::size_t(2 * off + 1), 0), backward(std::size_t(2 * off + 1), n);
    const auto f = [&](std::ptrdiff_t k) -> std::ptrdiff_t& { return forward[std::size_t(k + off)]; };
    const auto r = [&](std::ptrdiff_t k) -> std::ptrdiff_t& { return backward[std::size_t(k + off)]; };
    for (std::ptrdiff_t d = 0; d <= most; ++d) {
      for (std::ptrdiff_t k = -d; k <= d; k += 2) {
        std::ptrdiff_t x = k == -d || (k != d && f(k - 1) < f(k + 1)) ? f(k + 1) : f(k - 1) + 1;
        std::ptrdiff_t y = x - k;
        const std::ptrdiff_t x0 = x, y0 = y;
        while (x < n && y < m && A(x) == B(y)) ++x, ++y;
        if (!spend(std::size_t(x - x0) + 1)) return std::nullopt;
        f(k) = x;
        if (odd && k >= delta - (d - 1) && k <= delta + (d - 1) && f(k) >= r(k)) return Snake{x0, y0, x, y};
      }
      for (std::ptrdiff_t k = delta + d; k >= delta - d; k -= 2) {
        std::ptrdiff_t x =
            k == delta + d || (k != delta - d && r(k - 1) <= r(k + 1) - 1) ? r(k - 1) : r(k + 1) - 1;
        std::ptrdiff_t y = x - k;
        const std::ptrdiff_t x0 = x, y0 = y;
        while (x > 0 && y > 0 && A(x - 1) == B(y - 1)) --x, --y;
        if (!spend(std::size_t(x0 - x) + 1)) return std::nullopt;
        r(k) = x;
        if (!odd && k >= -d && k <= d && r(k) <= f(k)) return Snake{x, y, x0, y0};
      }
    }
    return std::nullopt;
  }

  const std::vector<char32_t>& a_;
  const std::vector<char32_t>& b_;
  std::vector<std::pair<std::size_t, std::size_t>> pairs_;
  std::size_t steps_ = 0;
};

std::optional<std::vector<std::pair<std::size_t, std::size_t>>> common_characters(
    const std::vector<char32_t>& a, const std::vector<char32_t>& b) {
  return CommonCharacters(a, b).find();
}

// The changed middles of the old and the new text, as characters, and the
// characters the two share in order (none when too far apart to tell).
struct ChangedMiddle {
  std::vector<char32_t> was, now;
  std::optional<std::vector<std::pair<std::size_t, std::size_t>>> common;
  // Both middles hold marks with records and the diff gave up: the marks
  // take the records in order, which may not be their own.
  bool by_order = false;
};

ChangedMiddle changed_middle(std::string_view was, std::string_view now,
                             std::pair<std::size_t, std::size_t> ends) {
  const auto [prefix, suffix] = ends;
  ChangedMiddle out;
  out.was = code_points(was.substr(prefix, was.size() - suffix - prefix));
  out.now = code_points(now.substr(prefix, now.size() - suffix - prefix));
  const auto has_records = [](const std::vector<char32_t>& text) {
    return std::any_of(text.begin(), text.end(), [](char32_t c) {
      return std::find(kRecordMarks.begin(), kRecordMarks.end(), c) != kRecordMarks.end();
    });
  };
  if (has_records(out.was) && has_records(out.now)) {
    out.common = common_characters(out.was, out.now);
    out.by_order = !out.common;
  }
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
  const auto positions = [kind](const std::vector<char32_t>& text) {
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < text.size(); ++i)
      if (text[i] == kind) out.push_back(i);
    return out;
  };
  const std::vector<std::size_t> old_at = positions(middle.was), new_at = positions(middle.now);
  const auto ordinal = [](const std::vector<std::size_t>& at, std::size_t i) {
    return std::size_t(std::lower_bound(at.begin(), at.end(), i) - at.begin());
  };
  std::vector<std::optional<std::size_t>> from(new_at.size());
  std::vector<bool> taken(old_at.size(), false);
  if (middle.common && !old_at.empty() && !new_at.empty())
    for (const auto& [i, j] : *middle.common)
      if (middle.was[i] == kind) {
        from[ordinal(new_at, j)] = ordinal(old_at, i);
        taken[ordinal(old_at, i)] = true;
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
  story_replace_text(story, s, e, text);
  if (story.text != now) return false;
  const ChangedMiddle middle = changed_middle(was, now, ends);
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

void say_records_by_order(json::Value& answer) {
  if (answer.is_null()) answer = Value(json::Object{});
  json::Value& list = answer.as_object()["warnings"];
  if (!list.is_array()) list = json::Array{};
  list.as_array().push_back(Value(std::string(kRecordsByOrder)));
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
  story->text = std::string(text);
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
    bool by_order = false;
    if (auto done = story_set_text(doc, *id, text, &by_order); !done)
      return Err(command_error_from_doc_error(done.error()));
    clamp_selection(sel, *story_by_id(doc, *id));
    Value answer;
    if (by_order) say_records_by_order(answer);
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
    const bool by_order = replace_keeping_records(*story, s, e, text);
    clamp_selection(sel, *story);
    json::Object out;
    out.insert_or_assign("length", Value(static_cast<std::uint64_t>(story->text.size())));
    Value answer(std::move(out));
    if (by_order) say_records_by_order(answer);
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
