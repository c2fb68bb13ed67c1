#include "engine/cmd/text/caret.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/utf8.h"
#include "compose/compose_cache.h"
#include "compose/queries.h"
#include "doc/doc_error.h"
#include "doc/edit/doc_items.h"
#include "doc/edit/xref_ops.h"
#include "doc/text/story_edit.h"
#include "doc/text/story_slice.h"
#include "engine/args.h"
#include "engine/cmd/shared/text_targets.h"
#include "engine/cmd/text/typing.h"
#include "engine/command_error.h"
#include "engine/edit.h"
#include "engine/engine.h"

namespace pm {

namespace {

using json::Value;

bool true_arg(const Value& args, std::string_view key) {
  const Value* v = json_object_get(args, key);
  return v && v->is_bool() && v->as_bool();
}

Value pos_result(std::size_t pos) {
  json::Object o;
  o.insert_or_assign("pos", Value(static_cast<std::uint64_t>(pos)));
  return Value(std::move(o));
}

// The composition the caret moves in: the footnote's or the cell's own when
// the caret is in one, else the story's.
Shared<ComposedStory> caret_composition(const Engine& engine, const Document& doc, const TextRef& ref) {
  Shared<ComposedStory> story = compose_story_cached(*engine.cache, doc, ref.story);
  if (!ref.part) return story;
  if (ref.part->table == kTextRefFootnote) {
    for (const ComposedFrame& frame : story->frames)
      for (const PlacedFootnote& note : frame.footnotes)
        if (note.noteId == ref.part->row && note.composition) return note.composition;
    return story;
  }
  const ComposedCell* first = nullptr;
  for (const ComposedFrame& frame : story->frames)
    for (const TablePlacement& table : frame.tables) {
      if (table.tableId != ref.part->table) continue;
      for (const ComposedCell& cell : table.cells) {
        if (cell.row != ref.part->row || cell.column != ref.part->column || !cell.composition) continue;
        if (!cell.repeated) return cell.composition;
        if (!first) first = &cell;
      }
    }
  return first ? first->composition : story;
}

struct LineRef {
  std::size_t frame;
  const ComposedLine* line;
};

// The first line holding `f` (its end included). Lines are in text order, so
// only the frames around it are read: reading a frame's lines makes them.
std::optional<LineRef> line_holding(const ComposedStory& story, std::size_t f) {
  for (std::size_t i = 0; i < story.frames.size(); ++i) {
    const ComposedLines& lines = story.frames[i].lines;
    if (lines.empty() || lines.peek(lines.size() - 1).textEnd() < f) continue;
    if (lines.peek(0).textStart() > f) break;
    for (const ComposedLine& line : lines)
      if (line.textStart <= f && f <= line.textEnd) return LineRef{i, &line};
  }
  return std::nullopt;
}

// The line before or after line `i` of frame `frame`, over frames without
// lines.
std::optional<LineRef> next_line(const ComposedStory& story, std::size_t frame, std::size_t i, bool up) {
  const ComposedLines& lines = story.frames[frame].lines;
  if (up && i > 0) return LineRef{frame, &lines[i - 1]};
  if (!up && i + 1 < lines.size()) return LineRef{frame, &lines[i + 1]};
  if (up) {
    for (std::size_t g = frame; g-- > 0;)
      if (!story.frames[g].lines.empty()) return LineRef{g, &story.frames[g].lines.back()};
  } else {
    for (std::size_t g = frame + 1; g < story.frames.size(); ++g)
      if (!story.frames[g].lines.empty()) return LineRef{g, &story.frames[g].lines.front()};
  }
  return std::nullopt;
}

std::size_t vertical_step(const ComposedStory& story, std::size_t f, bool up) {
  const std::optional<CaretPosition> caret = caret_position(story, f);
  if (!caret || caret->frame >= story.frames.size()) return f;
  const ComposedLines& lines = story.frames[caret->frame].lines;
  std::optional<std::size_t> current;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const ComposedLine& line = lines[i];
    if (std::fabs(line.baseline - caret->baseline) < 0.01 && line.textStart <= f && f <= line.textEnd) {
      current = i;
      break;
    }
  }
  if (!current) return f;
  const std::optional<LineRef> target = next_line(story, caret->frame, *current, up);
  if (!target) return f;
  return text_offset_at_point(story, target->frame, caret->x, target->line->baseline - 1.0).value_or(f);
}

// Whether the frames a part composition holds final are enough to move the
// caret from `f`: its line, and a line after it, in them.
bool part_covers(const ComposedStory& part, std::size_t f) {
  if (!part.stoppedAfter) return true;
  const std::optional<CaretPosition> caret = caret_position(part, f);
  if (!caret || caret->frame >= *part.stoppedAfter) return false;
  for (std::size_t g = caret->frame + 1; g <= *part.stoppedAfter && g < part.frames.size(); ++g)
    if (!part.frames[g].lines.empty()) return true;
  return false;
}

}  // namespace

CommandResult handle_text_place_caret(Engine& engine, json::Value args) {
  return caret_from_point(engine, "text.placeCaret", args, false);
}

CommandResult handle_text_extend_to(Engine& engine, json::Value args) {
  return caret_from_point(engine, "text.extendTo", args, true);
}

CommandResult handle_text_select_word(Engine& engine, json::Value args) {
  PM_TRY(caret_from_point(engine, "text.selectWord", args, false));
  DocSlot* slot = engine.active_slot();
  if (!slot || !slot->selection.text) return Value();
  TextSelection& sel = *slot->selection.text;
  const Story* story = resolve_text_ref(*slot->document, sel.ref);
  if (!story) return Value();
  const std::string_view text = story->text;
  const std::size_t p = std::min(sel.focus, text.size());
  std::size_t start = p;
  while (start > 0 && is_word_char(utf8::decode(text, utf8::prev_char(text, start)).cp))
    start = utf8::prev_char(text, start);
  std::size_t end = p;
  while (end < text.size() && is_word_char(utf8::decode(text, end).cp)) end += utf8::decode(text, end).size;
  if (sel.focus >= text.size()) end = text.size();
  sel.anchor = start;
  sel.focus = end;
  return Value();
}

CommandResult handle_text_select(Engine& engine, json::Value args) {
  DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  const Id id = arg_u64(args, "story").value_or(0);
  Shared<Story> story = story_by_id(*slot->document, id);
  if (!story) return Err(invalid_params_error("text.select", "no such story"));
  const std::string_view text = story->text;
  const std::size_t anchor = utf8::floor_char_boundary(
      text, std::min<std::uint64_t>(arg_u64(args, "anchor").value_or(0), text.size()));
  const std::size_t focus = utf8::floor_char_boundary(
      text, std::min<std::uint64_t>(arg_u64(args, "focus").value_or(anchor), text.size()));
  slot->selection = Selection{};
  slot->selection.text = TextSelection{std::nullopt, text_ref_story(id), anchor, focus};
  bump_revision(*slot);
  return Value();
}

CommandResult handle_text_move(Engine& engine, json::Value args) {
  DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  if (!slot->selection.text) return Err(invalid_params_error("text.move", "no caret"));
  const std::optional<std::string_view> dir_arg = json_get_str(args, "dir");
  std::string dir(dir_arg.value_or("right"));
  const bool extend = true_arg(args, "extend");
  const bool word = true_arg(args, "word");
  TextSelection sel = *slot->selection.text;
  const Document& doc = *slot->document;
  const Story* resolved = resolve_text_ref(doc, sel.ref);
  if (!resolved) return Err(command_error_from_doc_error(DocError::no_such_story(sel.ref.story)));
  const std::string_view text = resolved->text;
  const std::size_t f = std::min(sel.focus, text.size());
  // Right after a key that moved every later page, the frames in view are
  // composed and the rest is still being finished: a caret among them moves
  // without waiting for it.
  Shared<ComposedStory> composed;
  if (!sel.ref.part) {
    Shared<ComposedStory> shown = compose_story_shown(*engine.cache, doc, sel.ref.story);
    if (part_covers(*shown, f)) composed = std::move(shown);
  }
  if (!composed) composed = caret_composition(engine, doc, sel.ref);
  if (auto caret = caret_position(*composed, f);
      caret && caret->frame < composed->frames.size() && composed->frames[caret->frame].vertical) {
    if (dir == "up")
      dir = "left";
    else if (dir == "down")
      dir = "right";
    else if (dir == "left")
      dir = "down";
    else if (dir == "right")
      dir = "up";
  }
  auto step = [&](bool left) -> std::size_t {
    const bool rtl = line_direction_at(*composed, f);
    const bool backward = left != rtl;
    if (word) return backward ? prev_word_start(text, f) : next_word_end(text, f);
    if (auto visual = visual_caret_step(*composed, f, left)) return static_cast<std::size_t>(*visual);
    return backward ? prev_char_boundary(text, f) : next_char_boundary(text, f);
  };
  std::size_t focus = f;
  if (dir == "left") {
    focus = (!sel.is_caret() && !extend) ? sel.start() : step(true);
  } else if (dir == "right") {
    focus = (!sel.is_caret() && !extend) ? sel.end() : step(false);
  } else if (dir == "up" || dir == "down") {
    focus = vertical_step(*composed, f, dir == "up");
  } else if (dir == "lineStart" || dir == "lineEnd") {
    const std::optional<LineRef> line = line_holding(*composed, f);
    focus = line ? (dir == "lineStart" ? line->line->textStart : line->line->textEnd)
                 : (dir == "lineStart" ? 0 : text.size());
  } else if (dir == "storyStart") {
    focus = 0;
  } else if (dir == "storyEnd") {
    focus = text.size();
  } else {
    return Err(invalid_params_error("text.move", "unknown dir `" + dir + "`"));
  }
  TextSelection& stored = *slot->selection.text;
  stored.focus = focus;
  if (!extend) stored.anchor = focus;
  bump_revision(*slot);
  return pos_result(focus);
}

CommandResult handle_text_exit_to_frame(Engine& engine, json::Value) {
  DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  Selection& sel = slot->selection;
  if (sel.text) {
    std::optional<Id> frame = sel.text->frame;
    if (!frame)
      if (Shared<Story> story = story_by_id(*slot->document, sel.text->ref.story);
          story && !story->frames.empty())
        frame = story->frames.front();
    sel.items.clear();
    if (frame) sel.items.push_back(*frame);
    sel.text.reset();
  }
  sel.cells.reset();
  bump_revision(*slot);
  return Value();
}

CommandResult handle_text_release(Engine& engine, json::Value args) {
  const bool pressed = engine.text_press_pending;
  engine.text_press_pending = false;
  if (!pressed) return Value();
  const std::optional<std::uint64_t> frame = arg_u64(args, "frame");
  if (!frame) return Err(invalid_params_error("text.release", "missing frame"));
  const Point point = arg_point(args, "point").value_or(Point{0, 0});
  if (!true_arg(args, "moved")) {
    if (DocSlot* slot = engine.active_slot()) slot->selection.text.reset();
    json::Object click;
    click.insert_or_assign("frame", Value(*frame));
    json::Array p;
    p.push_back(Value(point.x));
    p.push_back(Value(point.y));
    click.insert_or_assign("point", Value(std::move(p)));
    return caret_from_point(engine, "text.release", Value(std::move(click)), false);
  }
  const bool copy = true_arg(args, "copy");
  DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  if (!slot->selection.text) return Value();
  const TextSelection sel = *slot->selection.text;
  const std::optional<TextHit> hit = hit_test_text_frame(engine, *frame, point.x, point.y);
  if (!hit || hit->story != sel.ref.story || hit->part != sel.ref.part) return Value();
  if (sel.start() <= hit->offset && hit->offset < sel.end() && !copy) return Value();
  return edit_active_document(engine, [&](Document& doc, Selection& selection) -> CommandResult {
    Story* story = resolve_text_ref_mut(doc, sel.ref);
    if (!story) return Err(command_error_from_doc_error(DocError::no_such_story(sel.ref.story)));
    const std::size_t s = sel.start();
    const std::size_t e = sel.end();
    const Story slice = story_copy_range(*story, s, e);
    if (auto ok = require_ids(doc, slice.tables.size()); !ok)
      return Err(command_error_from_doc_error(ok.error()));
    std::size_t at = hit->offset;
    if (!copy) {
      story_delete_range(*story, s, e);
      if (at > s) at -= std::min(at - s, e - s);
    }
    const std::size_t end = story_paste_slice(*story, at, slice, &doc);
    selection.text = TextSelection{*frame, sel.ref, at, end};
    json::Object out;
    out.insert_or_assign("moved", Value(static_cast<std::uint64_t>(slice.text.size())));
    out.insert_or_assign("at", Value(static_cast<std::uint64_t>(at)));
    return Value(std::move(out));
  });
}

}  // namespace pm
