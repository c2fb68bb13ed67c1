#include "engine/cmd/file/text_place.h"

#include <algorithm>
#include <map>
#include <set>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "base/strings.h"
#include "compose/chain.h"
#include "compose/compose_cache.h"
#include "compose/compose_story.h"
#include "doc/doc_error.h"
#include "doc/edit/doc_frames.h"
#include "doc/edit/doc_geometry.h"
#include "doc/edit/doc_items.h"
#include "doc/edit/doc_pages.h"
#include "doc/edit/style_ops.h"
#include "doc/frame.h"
#include "doc/text/story_edit.h"
#include "doc/text/story_ops.h"
#include "doc/text/story_slice.h"
#include "engine/args.h"
#include "engine/autoflow.h"
#include "engine/command_error.h"
#include "engine/edit.h"
#include "engine/engine.h"

namespace pm {

namespace {

using json::Value;

constexpr std::string_view kFilePlace = "file.place";

using RenameMap = std::map<std::string, std::string>;

bool arg_flag(const Value& args, std::string_view key) {
  const Value* v = json_object_get(args, key);
  return v && v->is_bool() && v->as_bool();
}

// The page with absolute index `page`: (spread index, index in the spread).
// Every paragraph and run of the story renamed through the map.
void rename_story_styles(Story& story, const RenameMap& map) {
  story.paras.edit_each([&](ParaFormat& para) {
    if (auto it = map.find(para.style); it != map.end()) para.style = it->second;
  });
  for (CharRun& run : story.chars.mut())
    if (auto it = map.find(run.format.style); it != map.end()) run.format.style = it->second;
  story_merge_runs(story);
}

void strip_styles(ImportedText& imported) {
  imported.story.paras.edit_each([](ParaFormat& para) {
    std::optional<Id> table = para.table;
    para = para_format_default();
    para.table = table;
  });
  for (CharRun& run : imported.story.chars.mut()) run.format = char_format_default();
  story_merge_runs(imported.story);
  imported.paragraphStyles.clear();
  imported.characterStyles.clear();
}

// The names of a style list, for look-ups in one step each: a file may
// bring a hundred thousand styles.
template <class S>
std::unordered_map<std::string_view, std::size_t> style_index(const std::vector<S>& styles) {
  std::unordered_map<std::string_view, std::size_t> out;
  out.reserve(styles.size());
  for (std::size_t i = 0; i < styles.size(); ++i) out.try_emplace(styles[i].name, i);
  return out;
}

// "{name}_wrd_{n}" for the smallest n the document does not use.
std::string free_renamed(const std::unordered_map<std::string_view, std::size_t>& names,
                         const std::string& name) {
  for (std::size_t n = 1;; ++n) {
    std::string candidate = cat(name, "_wrd_", n);
    if (!names.count(candidate)) return candidate;
  }
}

template <class S>
void rename_definitions(std::vector<S>& defs, const RenameMap& map, const RenameMap& style_map) {
  std::erase_if(defs, [&](const S& s) { return style_map.count(s.name) > 0; });
  for (S& s : defs) {
    if (auto it = map.find(s.name); it != map.end()) s.name = it->second;
    if (s.basedOn)
      if (auto it = map.find(*s.basedOn); it != map.end()) s.basedOn = it->second;
  }
}

// Puts the imported story into `story_id` as its whole text.
Result<void, CommandError> fill_story(Document& doc, Id story_id, const Story& imported) {
  Story* story = story_by_id_mut(doc, story_id);
  if (!story) return Err(CommandError::msg(cat("no such story ", story_id)));
  if (auto ok = require_ids(doc, imported.tables.size()); !ok)
    return Err(command_error_from_doc_error(ok.error()));
  story_delete_range(*story, 0, story->text.size());
  story_paste_slice(*story, 0, imported, &doc);
  if (!imported.paras.empty() && !story->paras.empty()) {
    const std::optional<Id> table = story->paras.front().table;
    story->paras.mut().front() = imported.paras.front();
    story->paras.mut().front().table = table;
  }
  return {};
}

}  // namespace

void mend_names_for(const Document& doc, ImportedText& imported) {
  const auto paragraph = style_index(doc.styles->paragraph);
  const auto character = style_index(doc.styles->character);
  mend_imported_names(
      imported, [&](std::string_view name) { return paragraph.count(name) > 0; },
      [&](std::string_view name) { return character.count(name) > 0; });
}

// --- Placing --------------------------------------------------------------------------

CommandResult place_text_file(Engine& engine, const json::Value& args, std::string_view name,
                              std::string_view bytes) {
  auto imported = open_text_file(name, bytes);
  if (!imported) {
    return Err(invalid_params_error(kFilePlace, imported.error().text()));
  }
  return place_imported_text(engine, args, std::move(*imported));
}

CommandResult place_imported_text(Engine& engine, const json::Value& args, ImportedText imported) {
  if (arg_flag(args, "removeStyles")) strip_styles(imported);
  DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  // A style's name from the file finds the document's style of that name
  // as given; only a name that makes a style is mended.
  mend_names_for(*slot->document, imported);
  StyleConflicts mode = StyleConflicts::UseExisting;
  if (const auto given = json_get_str(args, "styleConflicts")) {
    if (*given == "redefine")
      mode = StyleConflicts::Redefine;
    else if (*given == "autoRename")
      mode = StyleConflicts::AutoRename;
    else if (*given != "useExisting")
      return Err(invalid_params_error(
          kFilePlace, cat("unknown styleConflicts `", *given, "` (useExisting, redefine, autoRename)")));
  }
  RenameMap style_map;
  if (const Value* map = json_object_get(args, "styleMap"); map && map->is_object())
    for (const auto& [from, to] : map->as_object())
      if (to.is_string()) style_map.insert_or_assign(from, to.as_string());

  RenameMap rename = style_map;
  if (mode == StyleConflicts::AutoRename) {
    const Styles& styles = *slot->document->styles;
    auto rename_taken = [&](const std::vector<ImportedStyle>& defs, const auto& existing) {
      const auto names = style_index(existing);
      for (const ImportedStyle& s : defs)
        if (!style_map.count(s.name) && names.count(s.name))
          rename.insert_or_assign(s.name, free_renamed(names, s.name));
    };
    rename_taken(imported.paragraphStyles, styles.paragraph);
    rename_taken(imported.characterStyles, styles.character);
  }
  if (!rename.empty()) {
    rename_definitions(imported.paragraphStyles, rename, style_map);
    rename_definitions(imported.characterStyles, rename, style_map);
    rename_story_styles(imported.story, rename);
  }

  const bool autoflow = arg_flag(args, "autoflow");
  const std::optional<Id> frame_arg = arg_u64(args, "frame");
  const std::optional<std::uint64_t> page_arg = arg_u64(args, "page");
  const std::optional<Rect> rect = arg_rect(args, "rect");
  return edit_active_document(engine, [&](Document& doc, Selection& sel) -> CommandResult {
    merge_imported_styles(doc, imported, mode);
    Id story_id = 0;
    if (sel.text && !sel.text->nested()) {
      story_id = sel.text->ref.story;
      Story* story = story_by_id_mut(doc, story_id);
      if (!story) return Err(CommandError::msg(cat("no such story ", story_id)));
      const std::size_t start = sel.text->start();
      if (auto ok = require_ids(doc, imported.story.tables.size()); !ok)
        return Err(command_error_from_doc_error(ok.error()));
      story_delete_range(*story, start, sel.text->end());
      const std::size_t after = story_paste_slice(*story, start, imported.story, &doc);
      sel.text->anchor = sel.text->focus = after;
    } else {
      std::optional<Id> frame = frame_arg;
      if (!frame)
        for (Id id : sel.items)
          if (const Shared<Item> item = item_by_id(doc, id);
              item && (std::holds_alternative<TextFrame>(item->content) ||
                       std::holds_alternative<Unassigned>(item->content))) {
            frame = id;
            break;
          }
      if (!frame) {
        const std::size_t total = document_page_count(doc);
        if (total == 0) return Err(invalid_params_error(kFilePlace, "no such page"));
        const std::size_t wanted =
            std::min<std::uint64_t>(page_arg && *page_arg > 0 ? *page_arg - 1 : 0, total - 1);
        const auto [spread, in_spread] = *locate_page(doc, wanted);
        const Page page = doc.spreads[spread]->pages[in_spread];
        const Rect box = rect ? *rect : page_margin_box(page);
        auto made = new_text_frame(doc, SpreadList::Doc, spread, box, document_first_layer(doc), "",
                                   para_format_default());
        if (!made) return Err(command_error_from_doc_error(made.error()));
        frame = made->first;
        if (!rect) take_page_columns(*item_by_id_mut(doc, *frame), page);
      }
      Item* item = item_by_id_mut(doc, *frame);
      if (!item) return Err(invalid_params_error(kFilePlace, "no such frame"));
      // Turning a group into a text frame would drop its members.
      if (std::holds_alternative<Group>(item->content))
        return Err(
            invalid_params_error(kFilePlace, "a group can't take text; place it into one of its frames"));
      if (const auto* tf = std::get_if<TextFrame>(&item->content)) {
        story_id = tf->story;
      } else {
        story_id = issue_id(doc);
        Story story = story_new(story_id);
        story.frames = {*frame};
        doc.stories.insert_or_assign(story_id, share(std::move(story)));
        item = item_by_id_mut(doc, *frame);
        item->content = TextFrame{story_id, text_frame_options_default()};
      }
      PM_TRY(fill_story(doc, story_id, imported.story));
      sel = Selection{};
      sel.items = {*frame};
    }
    std::uint64_t added = 0;
    if (autoflow) added = PM_TRY(autoflow_story(doc, story_id, 2000, *engine.cache));
    // Through the cache, so that what comes next (drawing, export) finds
    // this composition.
    const StoryFitState fit = story_fit_state(doc, story_id, *engine.cache);
    json::Array warnings;
    for (const std::string& notice : imported.notices) warnings.push_back(Value(notice));
    json::Object out;
    out.insert_or_assign("overset", Value(fit.overset.has_value()));
    out.insert_or_assign("pagesAdded", Value(added));
    out.insert_or_assign("story", Value(story_id));
    out.insert_or_assign("warnings", Value(std::move(warnings)));
    return Value(std::move(out));
  });
}

void merge_imported_styles(Document& doc, const ImportedText& imported, StyleConflicts mode) {
  if (imported.paragraphStyles.empty() && imported.characterStyles.empty()) return;
  Styles& styles = styles_mut(doc);
  // Positions, not views of the names: the lists grow as styles are added.
  auto positions = [](const auto& list) {
    std::unordered_map<std::string, std::size_t> out;
    out.reserve(list.size());
    for (std::size_t i = 0; i < list.size(); ++i) out.try_emplace(list[i].name, i);
    return out;
  };
  std::unordered_map<std::string, std::size_t> paragraph = positions(styles.paragraph);
  for (const ImportedStyle& def : imported.paragraphStyles) {
    if (auto it = paragraph.find(def.name); it != paragraph.end()) {
      if (mode == StyleConflicts::Redefine) {
        styles.paragraph[it->second].para = def.para;
        styles.paragraph[it->second].chars = def.chars;
      }
      continue;
    }
    ParagraphStyle added;
    added.name = def.name;
    added.basedOn = def.basedOn.value_or("[Basic Paragraph]");
    added.para = def.para;
    added.chars = def.chars;
    paragraph.emplace(def.name, styles.paragraph.size());
    styles.paragraph.push_back(std::move(added));
  }
  std::unordered_map<std::string, std::size_t> character = positions(styles.character);
  for (const ImportedStyle& def : imported.characterStyles) {
    if (auto it = character.find(def.name); it != character.end()) {
      if (mode == StyleConflicts::Redefine) styles.character[it->second].chars = def.chars;
      continue;
    }
    CharacterStyle added;
    added.name = def.name;
    added.basedOn = def.basedOn;
    added.chars = def.chars;
    character.emplace(def.name, styles.character.size());
    styles.character.push_back(std::move(added));
  }
}

// --- Autoflow ---------------------------------------------------------------------------

}  // namespace pm
