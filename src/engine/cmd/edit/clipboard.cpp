#include "engine/cmd/edit/clipboard.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

#include "base/base64.h"
#include "base/utf8.h"
#include "compose/compose_cache.h"
#include "compose/compose_story.h"
#include "compose/composed.h"
#include "doc/doc_error.h"
#include "doc/edit/doc_geometry.h"
#include "doc/edit/doc_items.h"
#include "doc/edit/doc_pages.h"
#include "doc/edit/xref_ops.h"
#include "doc/story_marks.h"
#include "doc/text/story_edit.h"
#include "doc/text/story_slice.h"
#include "engine/args.h"
#include "engine/autoflow.h"
#include "engine/availability.h"
#include "engine/cmd/shared/snippet_doc.h"
#include "engine/command_error.h"
#include "engine/edit.h"
#include "engine/edit_routines.h"
#include "engine/engine.h"
#include "engine/runner.h"
#include "engine/transfer.h"
#include "geom/shapes.h"

namespace pm {

namespace {

using json::Value;

// Where pasted objects land relative to where they were copied, and where
// duplicates land relative to their originals.
constexpr double kPasteOffset = 12.0;

constexpr std::string_view kClipboardEmpty = "clipboard is empty";
// Another program put something other than text there (a picture, say).
constexpr std::string_view kClipboardHoldsNoText =
    "the clipboard holds no text; only text, or what was copied here, can be pasted (place a picture "
    "with File \u25b8 Place\u2026)";
// Paste Into takes objects copied here; what another program copied since
// is newer.
constexpr std::string_view kClipboardHoldsOtherThanObjects =
    "the clipboard holds what another program copied; Paste Into takes objects copied here";
// What was copied last is objects that cannot go where text is pasted.
constexpr std::string_view kObjectsAreNoText =
    "the copied objects cannot be pasted as text: paste them with no text selected";
// The name the pasted text is read under, as a placed text file.
constexpr std::string_view kPastedTextName = "clipboard.txt";

Value ids_value(const std::vector<Id>& ids) {
  json::Array out;
  out.reserve(ids.size());
  for (Id id : ids) out.emplace_back(id);
  return Value(std::move(out));
}

Value object(std::initializer_list<std::pair<std::string_view, Value>> members) {
  json::Object out;
  for (const auto& [key, value] : members) out.insert_or_assign(std::string(key), value);
  return Value(std::move(out));
}

CommandError doc_error(const DocError& error) { return command_error_from_doc_error(error); }

// A report for what comes from the slot `from` into the active document.
TransferReport transfer_from(const Engine& engine, std::uint64_t from) {
  TransferReport report;
  const DocSlot* slot = engine.active_slot();
  report.same_document = slot && slot->uid == from;
  return report;
}

// The answer with what the paste could not bring named in its warnings,
// after those the answer already holds (a placed text's).
Value with_warnings(Value out, const TransferReport& report) {
  return with_transfer_warnings(std::move(out), report);
}

// The top-level items of the snippet's first spread, back to front.
std::vector<Id> clipboard_source_ids(const Document& clipboard) {
  std::vector<Id> ids;
  if (!clipboard.spreads.empty())
    for (const auto& item : clipboard.spreads.front()->items) ids.push_back(item->id);
  return ids;
}

std::string normalize_line_ends(std::string_view text, bool lone_cr) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out.push_back(text[i] == '\r' && lone_cr ? '\n' : text[i]);
  }
  return out;
}

// The system clipboard's text as Paste was given it; none when absent or
// empty.
std::optional<std::string> given_system_text(const Value& args) {
  if (auto given = json_get_str(args, "text"); given && !given->empty()) return std::string(*given);
  return std::nullopt;
}

// Whether another program put something other than text on the clipboard
// after this program's last copy.
bool holds_other_content(const Value& args) {
  const Value* other = json_object_get(args, "otherContent");
  return other && other->is_bool() && other->as_bool();
}

// Whether the system clipboard's text is what this program put there at its
// last copy: its copied text, or (copied objects leave no text) never.
bool is_own_copy(const Engine& engine, const std::string& system_text) {
  return engine.text_clipboard && normalize_line_ends(system_text, false) == engine.text_clipboard->plain;
}

// The first table anchor, footnote reference or cross-reference in the text.
std::optional<std::size_t> find_nested_only_marker(const std::string& text) {
  std::size_t best = std::string::npos;
  for (char32_t mark : {kMarkTable, kMarkFootnote, kMarkXref})
    best = std::min(best, text.find(utf8::encode(mark)));
  if (best == std::string::npos) return std::nullopt;
  return best;
}

void add_corner(Rect& box, bool& any, Point p) {
  if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
  if (!any) {
    box = {p.x, p.y, p.x, p.y};
    any = true;
    return;
  }
  box.x0 = std::min(box.x0, p.x);
  box.y0 = std::min(box.y0, p.y);
  box.x1 = std::max(box.x1, p.x);
  box.y1 = std::max(box.y1, p.y);
}

// The rectangle's four corners through the transform, bounded.
Rect transformed_rect(const Affine& m, const Rect& r) {
  Rect out{};
  bool any = false;
  for (Point p : {Point{r.x0, r.y0}, Point{r.x1, r.y0}, Point{r.x1, r.y1}, Point{r.x0, r.y1}})
    add_corner(out, any, m.apply(p));
  return out;
}

}  // namespace

// --- Availability -------------------------------------------------------------------

Result<void> require_clipboard(const Engine& engine) {
  const DocSlot* slot = engine.active_slot();
  if (!slot) return Err("no document open");
  if (engine.text_clipboard && slot->selection.text) return {};
  if (engine.object_clipboard) return {};
  return Err("clipboard is empty");
}

Result<void> require_caret_or_clipboard(const Engine& engine) {
  const DocSlot* slot = engine.active_slot();
  if (slot && slot->selection.text) return {};
  return require_clipboard(engine);
}

Result<void> require_text_range_or_selection(const Engine& engine) {
  const DocSlot* slot = engine.active_slot();
  if (slot && slot->selection.text && !slot->selection.text->is_caret()) return {};
  return require_selection(engine);
}

// --- Copying ------------------------------------------------------------------------

std::string clipboard_plain_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    // U+E000 to U+E1FF: EE 80 80 to EE 87 BF.
    if (b == 0xEE && i + 2 < text.size() && (static_cast<unsigned char>(text[i + 1]) & 0xF8) == 0x80) {
      i += 2;
      continue;
    }
    // U+2028, the forced line break: E2 80 A8.
    if (b == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
        static_cast<unsigned char>(text[i + 2]) == 0xA8) {
      out.push_back('\n');
      i += 2;
      continue;
    }
    out.push_back(text[i]);
  }
  return out;
}

Result<std::optional<std::string>, CommandError> copy_text_selection(Engine& engine) {
  const DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  const auto& sel = slot->selection.text;
  if (!sel || sel->is_caret()) return std::optional<std::string>();
  const Story* text = resolve_text_ref(*slot->document, sel->ref);
  if (!text) return std::optional<std::string>();
  Story slice = story_copy_range(*text, sel->start(), sel->end());
  std::string plain = clipboard_plain_text(slice.text);
  engine.text_clipboard = TextClipboard{share(std::move(slice)),
                                        plain,
                                        slot->document,
                                        slot->uid,
                                        sel->nested() ? 0 : sel->ref.story,
                                        sel->start()};
  return std::optional<std::string>(std::move(plain));
}

// --- Edits --------------------------------------------------------------------------

CommandResult delete_items(Engine& engine, const std::vector<Id>& ids) {
  return edit_active_document(engine, [&](Document& doc, Selection& sel) -> CommandResult {
    std::uint64_t deleted = 0;
    for (Id id : ids) {
      auto removed = remove_item(doc, id);
      // A frame whose story was already missing is out all the same.
      if (removed || removed.error().kind == DocError::Kind::NoSuchStory) ++deleted;
    }
    sel = Selection{};
    return object({{"deleted", Value(deleted)}});
  });
}

CommandResult delete_selected_text(Engine& engine, bool track, bool take_links) {
  DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  if (!slot->selection.text) return Err(invalid_params_error("text.delete", "no text"));
  return edit_active_document(engine, [&](Document& doc, Selection& sel) -> CommandResult {
    TextSelection& at = *sel.text;
    Story* text = resolve_text_ref_mut(doc, at.ref);
    if (!text) return Err(doc_error(DocError::no_such_story(at.ref.story)));
    const std::uint64_t start = std::min<std::uint64_t>(at.start(), text->text.size());
    const std::uint64_t end = std::min<std::uint64_t>(at.end(), text->text.size());
    if (track && !at.nested()) {
      mark_range_deleted(*text, start, end);
    } else {
      story_delete_range(*text, start, end);
      // A cut takes the links wholly over its text along: the paste brings
      // them back, and one left here would be a second.
      if (take_links && !at.nested())
        std::erase_if(doc.hyperlinks, [&](const Hyperlink& link) {
          const auto* on = std::get_if<HyperlinkSourceText>(&link.source);
          return on && on->story == at.ref.story && on->start >= start && on->end <= end;
        });
    }
    at.anchor = at.focus = static_cast<std::size_t>(start);
    return Value();
  });
}

CommandResult paste_objects(Engine& engine, const Document& clipboard, const std::vector<Id>& ids,
                            double offset) {
  return edit_active_document(engine, [&](Document& doc, Selection& sel) -> CommandResult {
    TransferReport report = transfer_from(engine, engine.object_clipboard_from);
    bring_looks(doc, clipboard, report.same_document ? nullptr : &report);
    auto copies =
        duplicate_items(doc, clipboard, ids, SpreadRef{SpreadList::Doc, 0}, offset, offset, &report);
    if (!copies) return Err(doc_error(copies.error()));
    sel = Selection{};
    sel.items = *copies;
    return with_warnings(object({{"ids", ids_value(*copies)}}), report);
  });
}

CommandResult paste_text_slice(Engine& engine, const TextSelection& at, const Story& slice) {
  const TextClipboard from = engine.text_clipboard.value_or(TextClipboard{});
  return edit_active_document(engine, [&](Document& doc, Selection& sel) -> CommandResult {
    Story* text = resolve_text_ref_mut(doc, at.ref);
    if (!text) return Err(doc_error(DocError::no_such_story(at.ref.story)));
    const std::uint64_t start = std::min<std::uint64_t>(at.start(), text->text.size());
    const std::uint64_t end = std::min<std::uint64_t>(at.end(), text->text.size());
    if (auto ok = require_ids(doc, slice.tables.size()); !ok) return Err(doc_error(ok.error()));
    story_delete_range(*text, start, end);
    TransferReport report = transfer_from(engine, from.document);
    auto pos = paste_copied_text(doc, *text, at.nested() ? 0 : at.ref.story, start, slice, from, report);
    if (!pos) return Err(doc_error(pos.error()));
    TextSelection caret = at;
    caret.anchor = caret.focus = *pos;
    sel.text = caret;
    return with_warnings(
        object({{"pos", Value(static_cast<std::uint64_t>(*pos))}, {"formatted", Value(true)}}), report);
  });
}

CommandResult paste_objects_anchored(Engine& engine, const TextSelection& at, const Document& clipboard,
                                     const std::vector<Id>& ids) {
  return edit_active_document(engine, [&](Document& doc, Selection& sel) -> CommandResult {
    Story* story = story_by_id_mut(doc, at.ref.story);
    if (!story) return Err(doc_error(DocError::no_such_story(at.ref.story)));
    const std::uint64_t start = std::min<std::uint64_t>(at.start(), story->text.size());
    const std::uint64_t end = std::min<std::uint64_t>(at.end(), story->text.size());
    story_delete_range(*story, start, end);
    // Fresh ids, so that the anchored copies never share an id with an item
    // of the document; graphics bring their images.
    TransferReport report = transfer_from(engine, engine.object_clipboard_from);
    bring_looks(doc, clipboard, report.same_document ? nullptr : &report);
    auto copies = copy_items(doc, clipboard, ids, 0, 0, &report);
    if (!copies) return Err(doc_error(copies.error()));
    const std::size_t count = copies->size();
    auto pos = insert_anchored_items(doc, at.ref.story, start, std::move(*copies), AnchorInline{0.0});
    if (!pos) return Err(pos.error());
    TextSelection caret = at;
    caret.anchor = caret.focus = static_cast<std::size_t>(*pos);
    sel.text = caret;
    return with_warnings(
        object({{"pos", Value(*pos)}, {"anchored", Value(static_cast<std::uint64_t>(count))}}), report);
  });
}

CommandResult paste_into_frame(Engine& engine, Id frame_id, const Document& clipboard,
                               const std::vector<Id>& ids) {
  return edit_active_document(engine, [&](Document& doc, Selection& sel) -> CommandResult {
    auto loc = find_item_location(doc, frame_id);
    Shared<Item> frame = item_by_id(doc, frame_id);
    if (!loc || !frame) return Err(doc_error(DocError::no_such_item(frame_id)));
    if (std::holds_alternative<TextFrame>(frame->content) ||
        (frame->shape == Shape::Group && std::holds_alternative<Group>(frame->content)))
      return Err(invalid_params_error("edit.pasteInto",
                                      "paste into a graphic or empty frame (not a group or text frame)"));
    const Affine world = item_world_transform(doc, *loc);
    const Affine full = affine_multiply(world, frame->xf);
    // The frame's box on the spread, where the copies are measured.
    const Rect box = transformed_rect(world, item_bounds(*frame));
    const auto inverse = affine_invert(full);
    // A frame without area would clip away everything, and one flattened by
    // its transform has no coordinates to put the copies in.
    if (!inverse || !(box.x1 - box.x0 > 0) || !(box.y1 - box.y0 > 0))
      return Err(invalid_params_error("edit.pasteInto", "the frame has no area to paste into"));

    TransferReport report = transfer_from(engine, engine.object_clipboard_from);
    bring_looks(doc, clipboard, report.same_document ? nullptr : &report);
    const std::uint64_t on_hidden_layers = report.count(RecordKind::Layer);
    auto placed = duplicate_items(doc, clipboard, ids, SpreadRef{loc->list, loc->spread}, 0, 0, &report);
    if (!placed) return Err(doc_error(placed.error()));
    // Inside the frame the copies show as the frame does, whatever layer
    // they name: nothing to say of hidden layers.
    report.said[static_cast<std::size_t>(RecordKind::Layer)] = on_hidden_layers;
    std::vector<Item> copies;
    for (Id id : *placed) {
      auto taken = detach_item(doc, id);
      if (!taken) return Err(doc_error(taken.error()));
      copies.push_back(**taken);
    }
    Rect objects = box;
    bool any = false;
    for (const Item& copy : copies) {
      const Rect b = item_bounds(copy);
      add_corner(objects, any, {b.x0, b.y0});
      add_corner(objects, any, {b.x1, b.y1});
    }
    const double w = std::max(std::min(box.x1, objects.x1) - std::max(box.x0, objects.x0), 0.0);
    const double h = std::max(std::min(box.y1, objects.y1) - std::max(box.y0, objects.y0), 0.0);
    double dx = 0;
    double dy = 0;
    if (!(w * h > 0)) {
      dx = (box.x0 + box.x1) / 2 - (objects.x0 + objects.x1) / 2;
      dy = (box.y0 + box.y1) / 2 - (objects.y0 + objects.y1) / 2;
    }
    Group group;
    for (Item& copy : copies) {
      copy.xf = affine_multiply(*inverse, affine_multiply(Affine::translate(dx, dy), copy.xf));
      group.items.push_back(share(std::move(copy)));
    }
    Item* target = item_by_id_mut(doc, frame_id);
    if (!target) return Err(doc_error(DocError::no_such_item(frame_id)));
    const std::size_t count = group.items.size();
    target->content = std::move(group);
    // What an earlier paste put there goes, and its text with its frames.
    (void)leave_threads(doc, *frame);
    sel = Selection{};
    sel.items = {frame_id};
    return with_warnings(
        object({{"id", Value(frame_id)}, {"items", Value(static_cast<std::uint64_t>(count))}}), report);
  });
}

CommandResult paste_text(Engine& engine, std::optional<std::string> system_text, bool formatted) {
  DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  if (!slot->selection.text) return Err(invalid_params_error("edit.paste", "no insertion point"));
  const TextSelection at = *slot->selection.text;

  if (formatted && !engine.text_clipboard && !at.nested() && engine.object_clipboard && !system_text) {
    const Shared<Document> clipboard = engine.object_clipboard;
    const std::vector<Id> ids = clipboard_source_ids(*clipboard);
    const auto& items =
        clipboard->spreads.empty() ? std::vector<Shared<Item>>{} : clipboard->spreads.front()->items;
    // A text frame anywhere in a group too: its story cannot flow inside
    // another, as anchored.insert refuses.
    bool no_text_frame = true;
    std::vector<const Item*> todo;
    for (const Shared<Item>& item : items) todo.push_back(item.get());
    while (!todo.empty() && no_text_frame) {
      const Item* item = todo.back();
      todo.pop_back();
      no_text_frame = !std::holds_alternative<TextFrame>(item->content);
      if (const auto* group = std::get_if<Group>(&item->content))
        for (const Shared<Item>& member : group->items) todo.push_back(member.get());
    }
    if (!ids.empty() && no_text_frame) return paste_objects_anchored(engine, at, *clipboard, ids);
  }

  if (formatted && engine.text_clipboard &&
      (!system_text || normalize_line_ends(*system_text, false) == engine.text_clipboard->plain)) {
    const Shared<Story> slice = engine.text_clipboard->slice;
    if (!at.nested()) return paste_text_slice(engine, at, *slice);
    // Footnotes, tables and cross-references cannot live in a footnote or
    // a cell: their markers go, with what they stand for.
    Story bare = *slice;
    while (auto marker = find_nested_only_marker(bare.text)) story_delete_range(bare, *marker, *marker + 3);
    return paste_text_slice(engine, at, bare);
  }

  std::string text;
  if (system_text)
    text = std::move(*system_text);
  else if (engine.text_clipboard)
    text = engine.text_clipboard->plain;
  else if (engine.object_clipboard && !clipboard_source_ids(*engine.object_clipboard).empty())
    return Err(CommandError::msg(kObjectsAreNoText));
  else
    return Err(invalid_params_error("edit.paste", kClipboardEmpty));
  return run_command(engine, "text.insert",
                     object({{"text", Value(normalize_line_ends(text, true))}, {"raw", Value(true)}}));
}

namespace {

// A new text frame holding the text, as a placed text file, in `rect` when
// given (else the page's margins).
CommandResult place_text_frame(Engine& engine, std::string_view text, const Story* slice,
                               std::optional<std::uint64_t> page, std::optional<Rect> rect) {
  DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  // The text goes into a new frame: a selected frame must keep its own.
  const Selection kept = clone_selection(slot->selection);
  slot->selection = Selection{};
  json::Object place;
  place.emplace("base64", base64_encode(normalize_line_ends(text, true)));
  place.emplace("name", std::string(kPastedTextName));
  if (page) place.emplace("page", *page);
  if (rect)
    place.emplace("rect", json::Array{Value(rect->x0), Value(rect->y0), Value(rect->x1), Value(rect->y1)});
  CommandResult placed = run_handler(engine, "file.place", Value(std::move(place)));
  if (!placed) {
    if (DocSlot* back = engine.active_slot()) back->selection = kept;
    return placed;
  }
  if (!slice) return placed;
  // Text copied here keeps its formatting, footnotes and markers.
  const std::optional<std::uint64_t> story_id = placed->is_object() && placed->find("story")
                                                    ? std::optional(placed->find("story")->as_u64())
                                                    : std::nullopt;
  if (!story_id) return placed;
  const TextClipboard from = engine.text_clipboard.value_or(TextClipboard{});
  TransferReport report = transfer_from(engine, from.document);
  CommandResult filled = edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    Story* story = story_by_id_mut(doc, *story_id);
    if (!story) return Err(doc_error(DocError::no_such_story(*story_id)));
    if (auto ok = require_ids(doc, slice->tables.size()); !ok) return Err(doc_error(ok.error()));
    story_delete_range(*story, 0, story->text.size());
    if (auto pasted = paste_copied_text(doc, *story, *story_id, 0, *slice, from, report); !pasted)
      return Err(doc_error(pasted.error()));
    return Value();
  });
  if (!filled) return filled;
  // What the filling edit said (an endnote with no frame to show it) is the
  // paste's to say.
  std::vector<std::string> said;
  if (const Value* w = filled->is_object() ? filled->find("warnings") : nullptr; w && w->is_array())
    for (const Value& v : w->as_array())
      if (v.is_string()) said.push_back(v.as_string());
  Value out = with_warnings(std::move(*placed), report);
  if (!said.empty()) detail::add_edit_warnings(out, std::move(said));
  return out;
}

// The margin box of the page (1-based; the first without).
std::optional<Rect> page_margins(const Document& doc, std::optional<std::uint64_t> page) {
  const std::size_t total = document_page_count(doc);
  if (total == 0) return std::nullopt;
  const auto at = locate_page(doc, std::min<std::uint64_t>(page && *page > 0 ? *page - 1 : 0, total - 1));
  if (!at) return std::nullopt;
  return page_margin_box(doc.spreads[at->first]->pages[at->second]);
}

// The story's only frame centred at `at` and shrunk to the text it holds,
// when all of it fits.
CommandResult fit_frame_to_its_text(Engine& engine, Id story_id, Point at) {
  const DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  const Document& doc = *slot->document;
  const Shared<Story> story = story_by_id(doc, story_id);
  if (!story || story->frames.size() != 1) return Value();
  const Id frame_id = story->frames.front();
  const Shared<Item> frame = item_by_id(doc, frame_id);
  const auto* options = frame ? std::get_if<TextFrame>(&frame->content) : nullptr;
  if (!options) return Value();
  const Shared<ComposedStory> composed = compose_story_cached(*engine.cache, doc, story_id);
  // Text longer than the page's margins keeps their size (and its overset).
  if (!composed || composed->overset || composed->frames.empty()) return Value();
  const Rect box = item_bounds(*frame);
  double right = box.x0, bottom = box.y0;
  for (const ComposedLine& line : composed->frames.front().lines) {
    right = std::max(right, line.endX);
    bottom = std::max(bottom, line.baseline + line.descent);
  }
  const auto& inset = options->options.inset;  // top, left, bottom, right
  // A point to spare, so that the lines break where they broke.
  double w = std::min(box.x1 - box.x0, right - box.x0 + inset[3] + 1.0);
  const double h = std::min(box.y1 - box.y0, bottom - box.y0 + inset[2] + 1.0);
  if (!(w > 0) || !(h > 0)) return Value();
  // The lines' ends leave out the spaces that end the text, which still ask
  // for room: the frame widens, a line's height at a time, until all of the
  // text fits in it (else it keeps the margins' size).
  const auto fits = [&](double width) {
    Document trial = clone_document(doc);
    Item* item = item_by_id_mut(trial, frame_id);
    if (!item) return false;
    item->path = rect_path({at.x - width / 2, at.y - h / 2, at.x + width / 2, at.y + h / 2});
    return !compose_story(trial, story_id, ComposeOptions{}).overset;
  };
  const ComposedLine* first =
      composed->frames.front().lines.empty() ? nullptr : &composed->frames.front().lines[0];
  const double step = first ? std::max(1.0, first->ascent + first->descent) : 12.0;
  bool fitted = false;
  for (double extra : {0.0, 1.0, 2.0, 4.0, 8.0}) {
    const double width = std::min(box.x1 - box.x0, w + extra * step);
    if ((fitted = fits(width))) {
      w = width;
      break;
    }
  }
  if (!fitted) return Value();
  return edit_active_document(engine, [&](Document& d, Selection&) -> CommandResult {
    Item* item = item_by_id_mut(d, frame_id);
    if (!item) return Err(doc_error(DocError::no_such_item(frame_id)));
    item->path = rect_path({at.x - w / 2, at.y - h / 2, at.x + w / 2, at.y + h / 2});
    return Value();
  });
}

}  // namespace

CommandResult paste_text_frame(Engine& engine, std::string_view text, const Story* slice,
                               std::optional<std::uint64_t> page, std::optional<Point> at) {
  DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  // Over the page's margins the frame would cover what is there: given the
  // view's centre, it starts there as large and then takes its text's size.
  std::optional<Rect> rect;
  if (at)
    if (std::optional<Rect> margins = page_margins(*slot->document, page)) {
      const double w = margins->x1 - margins->x0, h = margins->y1 - margins->y0;
      rect = Rect{at->x - w / 2, at->y - h / 2, at->x + w / 2, at->y + h / 2};
    }
  CommandResult placed = place_text_frame(engine, text, slice, page, rect);
  if (!placed || !rect || !placed->is_object() || !placed->find("story")) return placed;
  if (CommandResult sized = fit_frame_to_its_text(engine, placed->find("story")->as_u64(), *at); !sized)
    return sized;
  return placed;
}

// --- Handlers -----------------------------------------------------------------------

CommandResult handle_edit_clear(Engine& engine, json::Value args) {
  DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  const bool has_ids = args.is_object() && args.find("ids");
  if (slot->selection.text && !has_ids)
    return delete_selected_text(engine, slot->document->settings.trackChanges);
  auto ids = target_ids(engine, args);
  if (!ids) return Err(ids.error());
  return delete_items(engine, *ids);
}

CommandResult handle_edit_copy(Engine& engine, json::Value) {
  auto copied = copy_text_selection(engine);
  if (!copied) return Err(copied.error());
  if (*copied) return object({{"text", Value(std::move(**copied))}});
  auto snippet = build_snippet_document(engine);
  if (!snippet) return Err(snippet.error());
  engine.object_clipboard = share(std::move(*snippet));
  engine.object_clipboard_from = engine.active_slot()->uid;
  engine.text_clipboard.reset();
  return Value();
}

CommandResult handle_edit_cut(Engine& engine, json::Value args) {
  auto copied = copy_text_selection(engine);
  if (!copied) return Err(copied.error());
  if (*copied) {
    auto deleted = delete_selected_text(engine, engine.active_slot()->document->settings.trackChanges, true);
    if (!deleted) return deleted;
    return object({{"text", Value(std::move(**copied))}});
  }
  auto snippet = build_snippet_document(engine);
  if (!snippet) return Err(snippet.error());
  // As a copy does: the objects are now what was copied last.
  engine.text_clipboard.reset();
  engine.object_clipboard = share(std::move(*snippet));
  engine.object_clipboard_from = engine.active_slot()->uid;
  return run_command(engine, "edit.clear", std::move(args));
}

CommandResult handle_edit_paste(Engine& engine, json::Value args) {
  DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  const json::Value* in_place = json_object_get(args, "inPlace");
  const bool exact = in_place && in_place->is_bool() && in_place->as_bool();
  // What was copied last is pasted: text another program put on the system
  // clipboard after this program's copy wins over that copy. At an
  // insertion point Paste in Place pastes as Paste does; elsewhere it is the
  // copied objects' alone, whatever another program put there since.
  std::optional<std::string> text = given_system_text(args);
  if (!text && holds_other_content(args) && (slot->selection.text || !exact))
    return Err(CommandError::msg(kClipboardHoldsNoText));
  if (slot->selection.text) return paste_text(engine, std::move(text), true);
  if (!exact) {
    const std::optional<std::uint64_t> page = arg_u64(args, "page");
    const std::optional<Point> at = arg_point(args, "at");
    if (text && !is_own_copy(engine, *text)) return paste_text_frame(engine, *text, nullptr, page, at);
    // Text copied here, after any objects: a new frame as well.
    if (engine.text_clipboard) {
      const TextClipboard copied = *engine.text_clipboard;
      return paste_text_frame(engine, copied.plain, copied.slice.get(), page, at);
    }
  }
  const Shared<Document> clipboard = engine.object_clipboard;
  if (!clipboard) return Err(invalid_params_error("edit.paste", kClipboardEmpty));
  return paste_objects(engine, *clipboard, clipboard_source_ids(*clipboard), exact ? 0.0 : kPasteOffset);
}

CommandResult handle_edit_paste_in_place(Engine& engine, json::Value args) {
  // Nothing to paste is said as this command's refusal, not Paste's.
  if (!given_system_text(args) && !holds_other_content(args) && !engine.text_clipboard &&
      !engine.object_clipboard)
    return Err(invalid_params_error("edit.pasteInPlace", kClipboardEmpty));
  // The system clipboard's state goes along: at an insertion point the
  // paste is a text paste.
  json::Object inner;
  inner.emplace("inPlace", true);
  for (std::string_view key : {"text", "otherContent"})
    if (const Value* given = json_object_get(args, key)) inner.emplace(std::string(key), *given);
  return run_command(engine, "edit.paste", Value(std::move(inner)));
}

CommandResult handle_edit_paste_without_formatting(Engine& engine, json::Value args) {
  std::optional<std::string> text = given_system_text(args);
  if (!text && holds_other_content(args)) return Err(CommandError::msg(kClipboardHoldsNoText));
  return paste_text(engine, std::move(text), false);
}

CommandResult handle_edit_paste_into(Engine& engine, json::Value args) {
  const Shared<Document> clipboard = engine.object_clipboard;
  if (!clipboard) return Err(invalid_params_error("edit.pasteInto", "the clipboard holds no objects"));
  Id frame = 0;
  const json::Value* id = json_object_get(args, "id");
  if (id && id->kind() == json::Kind::U64) {
    frame = id->as_u64();
  } else {
    const DocSlot* slot = engine.active_slot();
    if (!slot) return Err(CommandError::no_active_document());
    if (slot->selection.items.size() != 1)
      return Err(invalid_params_error("edit.pasteInto", "select one frame to paste into"));
    frame = slot->selection.items.front();
  }
  const std::vector<Id> ids = clipboard_source_ids(*clipboard);
  if (ids.empty()) return Err(invalid_params_error("edit.pasteInto", "the clipboard holds no objects"));
  if (holds_other_content(args)) return Err(CommandError::msg(kClipboardHoldsOtherThanObjects));
  if (std::optional<std::string> text = given_system_text(args); text && !is_own_copy(engine, *text))
    return Err(CommandError::msg(kClipboardHoldsOtherThanObjects));
  return paste_into_frame(engine, frame, *clipboard, ids);
}

CommandResult handle_edit_duplicate(Engine& engine, json::Value) {
  return run_command(
      engine, "transform.move",
      object({{"dx", Value(kPasteOffset)}, {"dy", Value(kPasteOffset)}, {"copy", Value(true)}}));
}

}  // namespace pm
