#include "engine/cmd/datamerge/placeholders.h"

#include <limits>
#include <optional>
#include <variant>

#include "base/strings.h"
#include "base/utf8.h"
#include "doc/edit/doc_items.h"
#include "doc/edit/note_ops.h"
#include "doc/text/story_edit.h"
#include "engine/args.h"
#include "engine/command_error.h"
#include "engine/edit.h"
#include "engine/live_captions.h"

namespace pm {

namespace {

std::uint64_t shifted(std::uint64_t v, std::int64_t delta) {
  if (delta >= 0) {
    const auto d = static_cast<std::uint64_t>(delta);
    return v > std::numeric_limits<std::uint64_t>::max() - d ? std::numeric_limits<std::uint64_t>::max()
                                                             : v + d;
  }
  const std::uint64_t d = static_cast<std::uint64_t>(-(delta + 1)) + 1;
  return v < d ? 0 : v - d;
}

std::optional<std::uint64_t> whole_arg(const json::Value& args, std::string_view key) {
  const json::Value* v = json_object_get(args, key);
  if (!v || v->kind() != json::Kind::U64) return std::nullopt;
  return v->as_u64();
}

std::uint64_t snapped(std::string_view text, std::uint64_t offset) {
  return utf8::floor_char_boundary(text, std::min<std::uint64_t>(offset, text.size()));
}

}  // namespace

std::string field_marker(std::string_view field) { return cat("<<", field, ">>"); }

void shift_placeholder_ranges(Document& doc, Id story, std::uint64_t offset, std::int64_t delta) {
  if (delta == 0) return;
  for (Placeholder& p : doc.dataMerge.placeholders)
    if (auto* t = std::get_if<PlaceholderAnchorText>(&p.anchor);
        t && t->story == story && t->start >= offset) {
      t->start = shifted(t->start, delta);
      t->end = shifted(t->end, delta);
    }
  for (Hyperlink& h : doc.hyperlinks)
    if (auto* t = std::get_if<HyperlinkSourceText>(&h.source); t && t->story == story && t->start >= offset) {
      t->start = shifted(t->start, delta);
      t->end = shifted(t->end, delta);
    }
}

std::vector<std::pair<std::uint64_t, std::uint64_t>> text_placeholder_ranges(
    const std::vector<Placeholder>& placeholders, Id story) {
  std::vector<std::pair<std::uint64_t, std::uint64_t>> out;
  for (const Placeholder& p : placeholders)
    if (const auto* t = std::get_if<PlaceholderAnchorText>(&p.anchor);
        t && p.role == PlaceholderRole::Text && t->story == story)
      out.emplace_back(t->start, t->end);
  return out;
}

CommandResult handle_data_placeholder_add(Engine& engine, json::Value args) {
  constexpr std::string_view kId = "data.placeholder.add";
  auto invalid = [&](std::string_view msg) { return Err(invalid_params_error(kId, msg)); };
  const json::Value* field_arg = json_object_get(args, "field");
  if (!field_arg || !field_arg->is_string()) return invalid("missing `field`");
  const std::string field = field_arg->as_string();
  return edit_active_document(engine, [&](Document& doc, Selection& selection) -> CommandResult {
    if (doc.dataMerge.sources.empty()) return invalid("select a data source");
    const DataSource& source = doc.dataMerge.sources.front();
    const DataField* found = nullptr;
    for (const DataField& f : source.fields_)
      if (f.name == field) found = &f;
    if (!found) return invalid(cat("unknown field \"", field, "\""));
    const DataFieldKind kind = found->kind;
    const Id source_id = source.id;

    const json::Value* role_arg = json_object_get(args, "role");
    const std::optional<std::string> role_text =
        role_arg && role_arg->is_string() ? std::optional<std::string>(role_arg->as_string()) : std::nullopt;
    const std::optional<std::uint64_t> item_arg = whole_arg(args, "item");
    const bool story_key = json_object_get(args, "story") != nullptr;
    const bool text_range = selection.text && !selection.text->nested() && !selection.text->is_caret();
    bool frame_mode;
    if (item_arg)
      frame_mode = true;
    else if (story_key)
      frame_mode = false;
    else if (role_text == "image" || role_text == "qr")
      frame_mode = true;
    else if (role_text == "text")
      frame_mode = false;
    else if (text_range)
      frame_mode = false;
    else
      frame_mode = !selection.items.empty();

    PlaceholderRole role;
    if (role_text) {
      if (*role_text == "text") {
        if (frame_mode) return invalid("text placeholders go in a story");
        role = PlaceholderRole::Text;
      } else if (*role_text == "image" || *role_text == "qr") {
        if (!frame_mode) return invalid("image and qr placeholders bind to a frame");
        role = *role_text == "image" ? PlaceholderRole::Image : PlaceholderRole::Qr;
      } else if (*role_text == "hyperlink") {
        role = PlaceholderRole::Hyperlink;
      } else {
        return invalid(cat("unknown role \"", *role_text, "\""));
      }
    } else if (!frame_mode) {
      role = PlaceholderRole::Text;
    } else if (kind == DataFieldKind::Image) {
      role = PlaceholderRole::Image;
    } else if (kind == DataFieldKind::Qr) {
      role = PlaceholderRole::Qr;
    } else {
      return invalid("say which role to use on this frame");
    }

    PlaceholderAnchor anchor;
    if (!frame_mode) {
      Id story_id = 0;
      std::uint64_t start = 0, end = 0;
      if (const auto story_arg = whole_arg(args, "story")) {
        story_id = *story_arg;
        start = whole_arg(args, "at").value_or(0);
        end = std::max(start, whole_arg(args, "end").value_or(start));
      } else if (selection.text && !selection.text->nested()) {
        story_id = selection.text->ref.story;
        start = selection.text->start();
        end = selection.text->end();
      } else {
        return invalid("select text or a frame");
      }
      const Shared<Story> story = story_by_id(doc, story_id);
      if (!story) return invalid("no story");
      // The program writes these stories over: a field there would be lost
      // with the next rebuild.
      if (is_endnote_list(doc, story_id))
        return invalid("the endnote frame lists the endnotes: a field cannot go there");
      if (is_live_caption_story(doc, story_id))
        return invalid("a live caption's text is made from its picture: a field cannot go there");
      const std::uint64_t at = snapped(story->text, start);
      if (role == PlaceholderRole::Text) {
        const std::string marker = field_marker(field);
        story_replace_text(*story_by_id_mut(doc, story_id), at, at, marker);
        shift_placeholder_ranges(doc, story_id, at, static_cast<std::int64_t>(marker.size()));
        anchor = PlaceholderAnchorText{story_id, at, at + marker.size()};
        // The caret or the selected text moves on past the marker, as after
        // typing it, so that the next field goes in after this one.
        if (TextSelection* t = selection.text ? &*selection.text : nullptr;
            t && !t->nested() && t->ref.story == story_id) {
          if (t->anchor >= at) t->anchor += marker.size();
          if (t->focus >= at) t->focus += marker.size();
        }
      } else {
        anchor = PlaceholderAnchorText{story_id, at, std::max(at, snapped(story->text, end))};
      }
    } else {
      std::optional<Id> target = item_arg;
      if (!target && !selection.items.empty()) target = selection.items.front();
      if (!target) return invalid("select text or a frame");
      if (!item_by_id(doc, *target)) return invalid(cat("no object with id ", *target));
      if (role == PlaceholderRole::Image || role == PlaceholderRole::Qr)
        item_by_id_mut(doc, *target)->label = field_marker(field);
      anchor = PlaceholderAnchorItem{*target};
    }
    const Id id = ++doc.nextId;
    doc.dataMerge.placeholders.push_back(Placeholder{id, source_id, field, role, anchor});
    return id_result(id);
  });
}

CommandResult handle_data_placeholder_remove(Engine& engine, json::Value args) {
  constexpr std::string_view kId = "data.placeholder.remove";
  const std::optional<std::uint64_t> id = whole_arg(args, "id");
  if (!id) return Err(invalid_params_error(kId, "missing `id`"));
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    std::vector<Placeholder>& list = doc.dataMerge.placeholders;
    const auto it = std::find_if(list.begin(), list.end(), [&](const Placeholder& p) { return p.id == *id; });
    if (it == list.end()) return Err(invalid_params_error(kId, "no placeholder"));
    if (const auto* t = std::get_if<PlaceholderAnchorText>(&it->anchor)) {
      const std::string marker = field_marker(it->field);
      const PlaceholderAnchorText range = *t;
      Story* story = story_by_id_mut(doc, range.story);
      if (story && range.start <= range.end && range.end <= story->text.size() &&
          utf8::is_char_boundary(story->text, range.start) &&
          utf8::is_char_boundary(story->text, range.end) &&
          std::string_view(story->text).substr(range.start, range.end - range.start) == marker) {
        story_replace_text(*story, range.start, range.end, "");
        shift_placeholder_ranges(doc, range.story, range.end, -static_cast<std::int64_t>(marker.size()));
      }
    }
    std::erase_if(list, [&](const Placeholder& p) { return p.id == *id; });
    return json::Value();
  });
}

}  // namespace pm
