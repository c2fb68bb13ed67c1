#include "engine/cmd/index/index.h"

#include <algorithm>
#include <string>

#include "base/json/mapping.h"
#include "base/strings.h"
#include "base/utf8.h"
#include "compose/chain.h"
#include "compose/compose_cache.h"
#include "compose/compose_story.h"
#include "doc/edit/doc_items.h"
#include "doc/edit/index_ops.h"
#include "doc/edit/note_ops.h"
#include "doc/note_options.h"
#include "doc/styles.h"
#include "doc/text/story_insert.h"
#include "doc/text/story_ops.h"
#include "doc/text/text_unicode.h"
#include "doc/text/variable_values.h"
#include "doc/text/xref_format.h"
#include "engine/args.h"
#include "engine/availability.h"
#include "engine/cmd/shared/long_doc_pages.h"
#include "engine/edit.h"
#include "engine/engine.h"

namespace pm {

namespace {

using json::Value;

constexpr std::string_view kIndexMenu[] = {"Layout", "Index"};
constexpr std::string_view kAddReference = "index.addReference";
constexpr std::size_t kIndexMarkerBytes = 3;  // U+E00D in UTF-8

Result<IndexRange, CommandError> index_range_arg(const Value& args) {
  const auto name = json_get_str(args, "range");
  if (!name || *name == "currentPage") return IndexRange{RangeCurrentPage{}};
  if (*name == "toEndOfStory") return IndexRange{RangeToEndOfStory{}};
  if (*name == "suppressPageRange") return IndexRange{RangeSuppressPageRange{}};
  if (*name == "nextParagraphs") {
    const auto n = arg_u64(args, "paragraphs");
    return IndexRange{RangeNextParagraphs{n ? static_cast<std::uint32_t>(*n & 0xFFFFFFFFu) : 1u}};
  }
  const std::string target(json_get_str(args, "target").value_or(""));
  if (*name == "see") return IndexRange{RangeSee{target}};
  if (*name == "seeAlso") return IndexRange{RangeSeeAlso{target}};
  return Err(invalid_params_error(kAddReference, cat("unknown range `", *name, "`")));
}

// The selected text of the story, markers removed and trimmed; "" for a
// story that does not exist.
std::string index_selected_text(const Document& doc, const TextSelection& text) {
  const Shared<Story> story = story_by_id(doc, text.ref.story);
  if (!story) return {};
  const std::size_t a = story_round_offset(*story, text.start());
  const std::size_t b = story_round_offset(*story, text.end());
  return clean_marker_text(std::string_view(story->text).substr(a, b - a));
}

std::vector<ParagraphStyle> index_styles() {
  std::vector<ParagraphStyle> styles;
  ParagraphStyle title = generated_paragraph_style("Index Title");
  title.para.spaceAfter = 12;
  title.chars.size = 16;
  styles.push_back(std::move(title));
  ParagraphStyle head = generated_paragraph_style("Index Section Head");
  head.para.spaceBefore = 8;
  head.para.spaceAfter = 2;
  head.para.keepWithNext = 2;
  head.chars.size = 11;
  styles.push_back(std::move(head));
  for (unsigned n = 1; n <= 4; ++n) {
    ParagraphStyle level = generated_paragraph_style(cat("Index Level ", n));
    level.para.leftIndent = 12.0 * n;
    level.para.firstLineIndent = -12;
    styles.push_back(std::move(level));
  }
  return styles;
}

void ensure_index_styles(Document& doc) { add_missing_paragraph_styles(doc, index_styles()); }

// Writes the paragraphs into the index story (the one to reuse, else a new
// frame on the page) and records the settings.
CommandResult build_index_story(Engine& engine, IndexSpec settings, std::optional<Id> reuse, std::size_t page,
                                const std::optional<Rect>& rect,
                                const std::vector<IndexParagraph>& paragraphs) {
  return edit_active_document(engine, [&](Document& doc, Selection& sel) -> CommandResult {
    ensure_index_styles(doc);
    Id story = 0;
    if (reuse) {
      story = *reuse;
    } else {
      const auto made = PM_TRY(new_frame_on_page(doc, "index.generate", page, rect));
      story = made.second;
      sel = Selection{};
      sel.items = {made.first};
    }
    std::string text;
    std::vector<std::string> names;
    std::uint64_t entries = 0;
    for (const IndexParagraph& p : paragraphs) {
      if (!names.empty()) text += '\n';
      text += p.text;
      names.push_back(p.style);
      if (p.style.rfind("Index Level", 0) == 0) ++entries;
    }
    PM_TRY(write_generated_story(doc, story, text, names));
    settings.story = story;
    doc.index = settings;
    json::Object out;
    out.insert_or_assign("entries", Value(entries));
    out.insert_or_assign("story", Value(story));
    return Value(std::move(out));
  });
}

CommandResult generate_index_story(Engine& engine, const IndexSpec& settings, std::size_t page,
                                   const std::optional<Rect>& rect) {
  const DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  const Shared<Document> doc = slot->document;
  std::optional<Id> reuse;
  if (doc->index && doc->stories.count(doc->index->story)) reuse = doc->index->story;
  std::vector<LocatedIndexRef> located;
  for (IndexReference& r : collect_index_references(engine.cache.get(), *doc, reuse))
    located.push_back(
        LocatedIndexRef{IndexRef{std::move(r.topics), std::move(r.sort), std::move(r.range)}, r.pages});
  const std::vector<IndexParagraph> paragraphs =
      generate_index(settings, located, [&doc](std::size_t p) { return section_page_label(*doc, p); });
  return build_index_story(engine, settings, reuse, page, rect, paragraphs);
}

}  // namespace

std::vector<std::string> split_topic_path(std::string_view text) {
  std::vector<std::string> out;
  std::size_t from = 0;
  while (true) {
    const std::size_t at = text.find('>', from);
    const std::string_view piece = trim_unicode_white_space(
        text.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from));
    if (!piece.empty()) out.emplace_back(piece);
    if (at == std::string_view::npos) break;
    from = at + 1;
  }
  return out;
}

std::vector<IndexReference> collect_index_references(ComposeCache* cache, const Document& doc,
                                                     std::optional<Id> leave_out) {
  std::vector<IndexReference> out;
  FramePages frame_pages(doc);
  const std::string marker = marker_text(kMarkIndex);
  const DocumentPass pass(doc);  // each story's chain reads every spread: once for all of them
  for (const auto& [id, story] : doc.stories) {
    if (story->indexRefs.empty() || (leave_out && *leave_out == id)) continue;
    const Shared<ComposedStory> composed =
        cache ? compose_story_cached(*cache, doc, id) : share(compose_story(doc, id, ComposeOptions{}));
    const std::string& text = story->text;
    const auto placed = [&](std::uint64_t offset) {
      return text_offset_page(*composed, frame_pages, offset);
    };
    std::vector<std::pair<std::size_t, std::size_t>> paragraphs;
    std::size_t k = 0;
    for (std::size_t at = text.find(marker); at != std::string::npos && k < story->indexRefs.size();
         at = text.find(marker, at + marker.size()), ++k) {
      const IndexRef& ref = *story->indexRefs[k];
      IndexReference r{id, at, std::nullopt, ref.topics, ref.sort, ref.range};
      if (const auto first = placed(at)) {
        std::optional<std::uint64_t> end_offset;
        if (std::holds_alternative<RangeToEndOfStory>(ref.range)) {
          end_offset = text.empty() ? 0 : text.size() - 1;
        } else if (const auto* next = std::get_if<RangeNextParagraphs>(&ref.range)) {
          if (paragraphs.empty()) paragraphs = story_paragraph_ranges(*story);
          const std::size_t here = count_lf(text, story_round_offset(*story, at));
          const std::size_t p = std::min<std::size_t>(here + next->value, paragraphs.size() - 1);
          const auto [start, end] = paragraphs[p];
          end_offset = end > start ? end - 1 : start;
        }
        std::size_t last = *first;
        if (end_offset)
          if (const auto page = placed(*end_offset)) last = std::max(*page, *first);
        r.pages = PageRange{*first, last};
      }
      out.push_back(std::move(r));
    }
  }
  return out;
}

Result<void> require_index_caret(const Engine& engine) {
  const DocSlot* slot = engine.active_slot();
  if (!slot) return Err("no document open");
  if (!slot->selection.text) return Err("no text insertion point");
  // A footnote's text has no place on a page of its own to locate a
  // marker on, and a cell's text is not collected either.
  if (slot->selection.text->nested()) return Err("index markers go in story text");
  return {};
}

Result<void> require_index(const Engine& engine) {
  const DocSlot* slot = engine.active_slot();
  const Document* doc = slot ? slot->document.get() : nullptr;
  if (!doc || !doc->index || !doc->stories.count(doc->index->story)) return Err("the document has no index");
  return {};
}

// --- Handlers, in table order ----------------------------------------------------------

CommandResult handle_index_add_reference(Engine& engine, json::Value args) {
  const DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  const auto& text_sel = slot->selection.text;
  if (!text_sel) return Err(invalid_params_error(kAddReference, "no insertion point"));
  if (text_sel->nested()) return Err(invalid_params_error(kAddReference, "index markers go in story text"));
  // The endnote story is rebuilt at the end of every edit: a marker put in
  // it would vanish after a reported success.
  if (is_endnote_list(*slot->document, text_sel->ref.story))
    return Err(invalid_params_error(kAddReference, "the endnote frame lists the endnotes"));
  const std::string selected = index_selected_text(*slot->document, *text_sel);
  std::vector<std::string> topics;
  const Value* list = json_object_get(args, "topics");
  if (list && list->is_array()) {
    for (const Value& t : list->as_array())
      if (t.is_string()) topics.push_back(t.as_string());
  } else if (const auto path = json_get_str(args, "topic")) {
    topics = split_topic_path(*path);
  } else if (!selected.empty()) {
    topics.push_back(selected);
  } else {
    return Err(invalid_params_error(kAddReference, "give `topic` or select the text to index"));
  }
  if (topics.empty() || topics.size() > kMaxIndexLevels)
    return Err(invalid_params_error(kAddReference, "1 to 4 topic levels"));
  IndexRef ref;
  ref.topics = std::move(topics);
  ref.range = PM_TRY(index_range_arg(args));
  if (const Value* sort = json_object_get(args, "sort"); sort && sort->is_array())
    for (const Value& s : sort->as_array())
      if (s.is_string()) ref.sort.push_back(s.as_string());
  return edit_active_document(engine, [&](Document& doc, Selection& sel) -> CommandResult {
    const Id id = sel.text->ref.story;
    Story* story = story_by_id_mut(doc, id);
    if (!story) return Err(command_error_from_doc_error(DocError::no_such_story(id)));
    const std::size_t at = story_round_offset(*story, sel.text->start());
    story_insert_index_marker(*story, at, std::move(ref));
    sel.text->anchor += kIndexMarkerBytes;
    sel.text->focus += kIndexMarkerBytes;
    json::Object out;
    out.insert_or_assign("pos", Value(static_cast<std::uint64_t>(at)));
    return Value(std::move(out));
  });
}

CommandResult handle_index_list(Engine& engine, json::Value) {
  const DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  const Shared<Document> doc = slot->document;
  json::Array list;
  for (const IndexReference& r : collect_index_references(engine.cache.get(), *doc, std::nullopt)) {
    json::Object o;
    o.insert_or_assign("page", r.pages ? Value(section_page_label(*doc, r.pages->first)) : Value());
    o.insert_or_assign("pos", Value(r.pos));
    o.insert_or_assign("range", json::to_value(r.range));
    o.insert_or_assign("story", Value(r.story));
    json::Array topics;
    for (const std::string& t : r.topics) topics.push_back(Value(t));
    o.insert_or_assign("topics", Value(std::move(topics)));
    list.push_back(Value(std::move(o)));
  }
  return Value(std::move(list));
}

CommandResult handle_index_generate(Engine& engine, json::Value args) {
  const DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  IndexSpec settings = slot->document->index ? *slot->document->index : index_spec_default();
  if (const auto title = json_get_str(args, "title")) settings.title = std::string(*title);
  if (const auto headings = arg_bool(args, "sectionHeadings")) settings.sectionHeadings = *headings;
  if (const auto run_in = arg_bool(args, "runIn")) settings.runIn = *run_in;
  const std::uint64_t page = arg_u64(args, "page").value_or(0);
  return generate_index_story(engine, settings, page == 0 ? 0 : static_cast<std::size_t>(page - 1),
                              arg_rect(args, "rect"));
}

CommandResult handle_index_update(Engine& engine, json::Value) {
  const DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  if (!slot->document->index) return Err(invalid_params_error("index.update", "no index"));
  return generate_index_story(engine, *slot->document->index, 0, std::nullopt);
}

std::vector<CommandSpec> register_index_commands() {
  return {
      {std::nullopt, "index.addReference", "New Page Reference\u2026", kIndexMenu,
       "{topics?: [level 1..4] | topic?: \"Level 1 > Level 2\" (default: the selected text), sort?: [keys], "
       "range?: "
       "currentPage|toEndOfStory|suppressPageRange|nextParagraphs|see|seeAlso, paragraphs?: n, target?: "
       "topic for "
       "see/seeAlso} \u2014 a marker at the insertion point",
       require_index_caret, handle_index_add_reference, true, true},
      {std::nullopt,
       "index.list",
       "Index Page References",
       {},
       "{} \u2192 [{story, pos, topics, range, page}]",
       require_document,
       handle_index_list,
       false,
       false},
      {std::nullopt, "index.generate", "Generate Index\u2026", kIndexMenu,
       "{title?: \"Index\", sectionHeadings?: true, runIn?: false, page?: 1-based page for a new frame, "
       "rect?: "
       "[x0,y0,x1,y1]} \u2014 replaces the existing index \u2192 {story, entries}",
       require_document, handle_index_generate, true, true},
      {std::nullopt, "index.update", "Update Index", kIndexMenu, "{} \u2014 regenerate the existing index",
       require_index, handle_index_update, true, true},
  };
}

}  // namespace pm
