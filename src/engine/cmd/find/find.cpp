#include "engine/cmd/find/find.h"

#include <algorithm>
#include <optional>
#include <set>
#include <utility>

#include "base/strings.h"
#include "base/utf8.h"
#include "doc/edit/doc_items.h"
#include "doc/edit/note_ops.h"
#include "doc/text/attrs_ops.h"
#include "doc/text/outside_text.h"
#include "doc/text/story_edit.h"
#include "doc/text/story_ops.h"
#include "doc/text/story_rewrite.h"
#include "engine/args.h"
#include "engine/availability.h"
#include "engine/cmd/shared/menus.h"
#include "engine/edit.h"
#include "engine/engine.h"

namespace pm {

namespace {

using json::Value;

constexpr std::string_view kFind = "find";
constexpr std::string_view kFindChange = "find.change";
constexpr std::string_view kFindMenu[] = {"Edit", "Find/Change"};

// A member counts only when it is a JSON boolean.
bool find_arg_flag(const Value& args, std::string_view key) {
  const Value* v = json_object_get(args, key);
  return v && v->is_bool() && v->as_bool();
}

struct Code {
  std::string_view code;
  std::string_view text;
};

// Applied row by row in this order: "^p" goes before "^^", so "^^p" is a
// caret and a paragraph break.
constexpr Code kLiteralCodes[] = {
    {"^p", "\n"},     {"^t", "\t"},     {"^n", "\u2028"}, {"^#", "\uE000"}, {"^_", "\u2014"},
    {"^=", "\u2013"}, {"^-", "\u00AD"}, {"^s", "\u00A0"}, {"^^", "^"},
};
constexpr Code kGrepCodes[] = {
    {"~b", "\n"},     {"\\r", "\n"},    {"~#", "\uE000"}, {"~x", "\uE001"},
    {"~M", "\uE002"}, {"~R", "\uE003"}, {"~P", "\uE004"}, {"~=", "\u2013"},
    {"~_", "\u2014"}, {"~-", "\u00AD"}, {"~S", "\u00A0"}, {"~n", "\u2028"},
};

std::string replace_all(std::string text, std::string_view from, std::string_view to) {
  std::string out;
  out.reserve(text.size());
  std::size_t at = 0;
  for (std::size_t hit; (hit = text.find(from, at)) != std::string::npos; at = hit + from.size()) {
    out.append(text, at, hit - at);
    out += to;
  }
  out.append(text, at, std::string::npos);
  return out;
}

Value match_json(Id story, std::size_t start, std::size_t end, std::string_view text) {
  json::Object m;
  m.insert_or_assign("end", Value(static_cast<std::uint64_t>(end)));
  m.insert_or_assign("start", Value(static_cast<std::uint64_t>(start)));
  m.insert_or_assign("story", Value(story));
  m.insert_or_assign("text", Value(text));
  return Value(std::move(m));
}

// The text anchors that cross-references point at.
std::set<Id> cross_reference_targets(const Document& doc) {
  std::set<Id> targets;
  for (const auto& [id, story] : doc.stories)
    for (const Shared<CrossRef>& xref : story->xrefs) targets.insert(xref->target);
  return targets;
}

// A limit or an invalid text stopped the search.
CommandError search_failed(const Error& error) {
  return invalid_params_error(kFind, cat("search stopped: ", error.message));
}

// A range's text as searched: clamped to the story, on character starts.
std::string_view range_text(const Story& story, const FindRange& range, std::size_t& start) {
  const std::string_view text = story.text;
  start = utf8::floor_char_boundary(text, std::min(range.start, text.size()));
  const std::size_t end = utf8::floor_char_boundary(text, std::min(std::max(range.end, start), text.size()));
  return text.substr(start, end - start);
}

}  // namespace

// --- Handlers, in table order --------------------------------------------------------

CommandResult handle_find_find(Engine& engine, json::Value args) {
  const FindRegex regex = PM_TRY(build_find_regex(args));
  const std::vector<FindRange> scope = PM_TRY(resolve_find_scope(engine, args));
  const Document& doc = *engine.active_slot()->document;
  json::Array matches;
  for (const FindRange& range : scope) {
    if (matches.size() >= kFindMatchCap) break;
    const Shared<Story> story = story_by_id(doc, range.story);
    if (!story) continue;
    std::size_t base = 0;
    const std::string_view text = range_text(*story, range, base);
    auto found = regex.find_all(text, kFindMatchCap - matches.size(), false);
    if (!found) return Err(search_failed(found.error()));
    for (const FindMatch& m : *found)
      matches.push_back(
          match_json(range.story, base + m.start, base + m.end, text.substr(m.start, m.end - m.start)));
  }
  return Value(std::move(matches));
}

CommandResult handle_find_change(Engine& engine, json::Value args) {
  const FindRegex regex = PM_TRY(build_find_regex(args));
  const bool grep = find_arg_flag(args, "grep");
  const bool first = find_arg_flag(args, "first");
  // The change text is outside text: the characters kept for marks make
  // none. Its metacharacters (^# a page number) are the command's own and
  // make theirs after.
  std::string change(json_get_str(args, "change").value_or(""));
  const std::size_t replaced_marks = replace_reserved_marks(change);
  change = translate_find_metachars(change, grep);
  CharAttrs attrs;
  if (const Value* given = json_object_get(args, "attrs"); given && given->is_object())
    for (const auto& [key, value] : given->as_object())
      if (auto set = char_attrs_set(attrs, key, value); !set)
        return Err(invalid_params_error(kFindChange, set.error().message));
  const bool has_attrs = !char_attrs_is_empty(attrs);
  const std::vector<FindRange> scope = PM_TRY(resolve_find_scope(engine, args));
  // The endnote lists are made from the endnotes: a change throughout the
  // document passes them over, as their rebuild would undo it.
  const bool whole_document =
      !json_object_get(args, "story") && json_get_str(args, "scope").value_or("document") == "document";
  // The changes made in each story, so that a story the edit's check leaves
  // out (a live caption, whose text its picture makes) is not counted.
  if (!engine.active_slot()) return Err(CommandError::no_active_document());
  const Shared<Document> was = engine.active_slot()->document;
  std::vector<std::pair<Id, std::uint64_t>> counted;
  CommandResult result = edit_active_document(engine, [&](Document& doc, Selection& sel) -> CommandResult {
    const std::set<Id> targets = cross_reference_targets(doc);
    std::string replacement;
    // Only a change text with a group reference differs from match to match.
    const bool expands = grep && change.find('$') != std::string::npos;
    std::uint64_t count = 0;
    std::vector<Id> lists = whole_document ? endnote_lists(doc) : std::vector<Id>{};
    std::sort(lists.begin(), lists.end());
    for (const FindRange& range : scope) {
      if (std::binary_search(lists.begin(), lists.end(), range.story)) continue;
      const Shared<Story> story = story_by_id(doc, range.story);
      if (!story) continue;
      std::size_t base = 0;
      const std::string_view text = range_text(*story, range, base);
      // The story is rewritten once, from the front, as the matches come;
      // the old one stays untouched until the new one replaces it.
      // Replacing the paragraph a cross-reference points at must not cut the
      // reference off: those anchors' markers stay, after the new text.
      std::optional<StoryRewriter> rewriter;
      const bool moves_selection = sel.text && sel.text->ref.story == range.story && !sel.text->nested();
      // Each end of the selection follows the text it stood in: before or at
      // a match it stays in front of it, inside or at its end it goes after
      // the new text.
      std::optional<std::size_t> anchor, focus;
      auto place_before = [&](std::optional<std::size_t>& placed, std::size_t old, std::size_t start) {
        if (!placed && old <= start) placed = rewriter->new_offset(old);
      };
      auto place_after = [&](std::optional<std::size_t>& placed, std::size_t old, std::size_t end) {
        if (!placed && old <= end) placed = rewriter->written();
      };
      std::optional<CommandError> refused;
      auto walked = regex.for_each_match(text, first ? 1 : SIZE_MAX, expands, [&](const FindMatch& m) {
        const std::string_view change_text = expands ? (replacement = regex.expand(change, text, m)) : change;
        const std::size_t start = base + m.start;
        const std::size_t end = base + m.end;
        if (!rewriter) rewriter.emplace(*story, targets);
        // Only growth is refused: a story already longer may still shrink.
        if (rewriter->new_size() - (end - start) + change_text.size() >
            std::max(kMaxChangedStoryBytes, story->text.size())) {
          refused = invalid_params_error(
              kFindChange, cat("the change would make story ", range.story, " longer than 64 MiB"));
          return false;
        }
        if (moves_selection) {
          place_before(anchor, sel.text->anchor, start);
          place_before(focus, sel.text->focus, start);
        }
        rewriter->replace(start, end, change_text, has_attrs ? &attrs : nullptr);
        if (moves_selection) {
          place_after(anchor, sel.text->anchor, end);
          place_after(focus, sel.text->focus, end);
        }
        return true;
      });
      if (!walked) return Err(search_failed(walked.error()));
      if (refused) return Err(std::move(*refused));
      if (!rewriter) continue;
      count += rewriter->replaced();
      counted.emplace_back(range.story, rewriter->replaced());
      if (moves_selection) {
        if (!anchor) anchor = rewriter->new_offset(sel.text->anchor);
        if (!focus) focus = rewriter->new_offset(sel.text->focus);
      }
      Story changed = rewriter->finish();
      if (moves_selection) {
        sel.text->anchor = std::min(*anchor, changed.text.size());
        sel.text->focus = std::min(*focus, changed.text.size());
      }
      doc.stories.insert_or_assign(range.story, share(std::move(changed)));
    }
    json::Object out;
    out.insert_or_assign("count", Value(count));
    Value answer(std::move(out));
    add_reserved_marks_warning(answer, replaced_marks * count);
    return answer;
  });
  if (!result || !result->is_object()) return result;
  const Document& now = *engine.active_slot()->document;
  const std::uint64_t left_out = changes_left_out(*was, now, counted);
  if (left_out) {
    const Value* count = result->find("count");
    const std::uint64_t made = count && count->kind() == json::Kind::U64 ? count->as_u64() : 0;
    result->as_object().insert_or_assign("count", Value(made - std::min(made, left_out)));
  }
  return result;
}

CommandResult handle_find_next(Engine& engine, json::Value args) {
  const FindRegex regex = PM_TRY(build_find_regex(args));
  DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  const Document& doc = *slot->document;
  std::vector<Id> order;
  for (const auto& [id, story] : doc.stories) order.push_back(id);
  std::optional<Id> current;
  std::size_t caret = 0;
  if (slot->selection.text) {
    current = slot->selection.text->ref.story;
    caret = slot->selection.text->end();
  }
  if (current)
    if (auto at = std::find(order.begin(), order.end(), *current); at != order.end())
      std::rotate(order.begin(), at, order.end());
  for (Id id : order) {
    const Story& story = *doc.stories.at(id);
    const std::size_t from = current && id == *current
                                 ? utf8::floor_char_boundary(story.text, std::min(caret, story.text.size()))
                                 : 0;
    auto found = regex.search(story.text, from);
    if (!found) return Err(search_failed(found.error()));
    if (!*found) continue;
    const FindMatch& m = **found;
    TextSelection text;
    text.frame = story.frames.empty() ? std::nullopt : std::optional<Id>(story.frames.front());
    text.ref.story = id;
    text.anchor = m.start;
    text.focus = m.end;
    slot->selection = Selection{};
    slot->selection.text = text;
    bump_revision(*slot);
    json::Object out;
    out.insert_or_assign("end", Value(static_cast<std::uint64_t>(m.end)));
    out.insert_or_assign("start", Value(static_cast<std::uint64_t>(m.start)));
    out.insert_or_assign("story", Value(id));
    return Value(std::move(out));
  }
  return Value();
}

// --- Routines offered to other families ------------------------------------------------

std::string translate_find_metachars(std::string_view text, bool grep) {
  std::string out(text);
  if (grep)
    for (const Code& row : kGrepCodes) out = replace_all(std::move(out), row.code, row.text);
  else
    for (const Code& row : kLiteralCodes) out = replace_all(std::move(out), row.code, row.text);
  return out;
}

Result<FindRegex, CommandError> build_find_regex(const json::Value& args) {
  const auto find = json_get_str(args, "find");
  if (!find) return Err(invalid_params_error(kFind, "missing `find`"));
  if (find->empty()) return Err(invalid_params_error(kFind, "empty search"));
  const bool grep = find_arg_flag(args, "grep");
  std::string pattern = translate_find_metachars(*find, grep);
  if (!grep) pattern = escape_find_literal(pattern);
  if (find_arg_flag(args, "wholeWord")) pattern = cat("\\b(?:", pattern, ")\\b");
  auto regex = FindRegex::compile(pattern, find_arg_flag(args, "caseSensitive"));
  if (!regex) return Err(invalid_params_error(kFind, cat("bad GREP: ", regex.error().message)));
  return std::move(*regex);
}

Result<std::vector<FindRange>, CommandError> resolve_find_scope(const Engine& engine,
                                                                const json::Value& args) {
  const DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  const Document& doc = *slot->document;
  if (const Value* story = json_object_get(args, "story"); story && story->kind() == json::Kind::U64) {
    const Shared<Story> found = story_by_id(doc, story->as_u64());
    if (!found) return Err(invalid_params_error(kFind, "no such story"));
    return std::vector<FindRange>{{story->as_u64(), 0, found->text.size()}};
  }
  const std::string_view scope = json_get_str(args, "scope").value_or("document");
  if (scope == "story") {
    if (!slot->selection.text) return Err(invalid_params_error(kFind, "no story selected"));
    const Id id = slot->selection.text->ref.story;
    const Shared<Story> found = story_by_id(doc, id);
    return std::vector<FindRange>{{id, 0, found ? found->text.size() : 0}};
  }
  if (scope == "selection") {
    if (!slot->selection.text) return Err(invalid_params_error(kFind, "no text selected"));
    const TextSelection& text = *slot->selection.text;
    return std::vector<FindRange>{{text.ref.story, text.start(), text.end()}};
  }
  std::vector<FindRange> all;
  for (const auto& [id, story] : doc.stories) all.push_back({id, 0, story->text.size()});
  return all;
}

void story_apply_char_overrides(Story& story, std::uint64_t start, std::uint64_t end,
                                const CharAttrs& attrs) {
  const std::string_view text = story.text;
  start = utf8::floor_char_boundary(text, std::min<std::uint64_t>(start, text.size()));
  end = utf8::floor_char_boundary(text, std::min<std::uint64_t>(end, text.size()));
  if (start >= end) return;
  story_split_run_at(story, start);
  story_split_run_at(story, end);
  std::uint64_t at = 0;
  for (CharRun& run : story.chars.mut()) {
    if (run.len > 0 && at >= start && at + run.len <= end) char_attrs_overlay(run.format.over, attrs);
    at += run.len;
  }
  story_merge_runs(story);
  ++story.rev;
}

// --- The family's table ------------------------------------------------------------------

std::vector<CommandSpec> register_find_commands() {
  return {
      {std::nullopt,
       "find.objects",
       "Find Object",
       {},
       "{fill?, stroke?: swatch, strokeWeight?, opacity? (0–1), kind?: text|graphic|shape|line|group, "
       "layer?, "
       "label?, select?: bool (default true)} → {ids} — Find/Change › Object, through the document",
       require_document,
       handle_find_objects,
       true,
       false},
      {std::nullopt,
       "find.changeObjects",
       "Change All (Object)",
       {},
       "{…find.objects criteria, change: {fill?, stroke?, strokeWeight?, opacity?}} → {changed}",
       require_document,
       handle_find_change_objects,
       true,
       true},
      {std::nullopt, "find.find", "Find", kFindMenu,
       "{find, grep?: bool, caseSensitive?: bool, wholeWord?: bool, scope?: document|story|selection, "
       "story?} → "
       "matches [{story, start, end, text}]",
       require_document, handle_find_find, false, false},
      {std::nullopt, "find.change", "Change All", kFindMenu,
       "{find, change, grep?, caseSensitive?, wholeWord?, scope?, story?, first?: bool (change only the "
       "first "
       "match), attrs?: {character attributes applied to changed text}} → {count}",
       require_document, handle_find_change, true, true},
      {"Cmd+Alt+F", "find.next", "Find Next", kEditMenu,
       "{find, grep?, …} — selects the next match after the caret", require_document, handle_find_next, true,
       false},
  };
}

}  // namespace pm
