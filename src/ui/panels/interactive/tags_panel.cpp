#include "ui/panels/interactive/tags_panel.h"

#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "base/strings.h"
#include "base/utf8.h"
#include "doc/document.h"
#include "doc/text/text_unicode.h"
#include "engine/command_error.h"
#include "engine/engine.h"
#include "engine/runner.h"
#include "ui/app_state.h"
#include "ui/i18n/translate.h"
#include "ui/lib/toolkit.h"
#include "ui/widgets/widget_core.h"
#include "ui/widgets/widgets.h"

namespace pm {

namespace {

constexpr std::size_t kTagsElementTextChars = 40;

std::uint64_t& tags_structure_query_count() {
  static std::uint64_t n = 0;
  return n;
}

// The structure answer of one document revision.
struct TagsStructureCache {
  std::uint64_t slot = 0;
  std::uint64_t revision = 0;
  const void* document = nullptr;
  json::Value result;
  bool filled = false;
};

json::Value tags_obj(std::string_view key, json::Value v) {
  json::Object o;
  o.insert_or_assign(std::string(key), std::move(v));
  return json::Value(std::move(o));
}

std::string tags_string_member(const json::Value& v, std::string_view key) {
  const json::Value* m = v.is_object() ? v.find(key) : nullptr;
  return m && m->is_string() ? m->as_string() : std::string();
}

// A small button at the right end of the current row.
bool tags_right_small_button(std::string_view text) {
  const std::string shown = ui::widget_display_text(text);
  const float w = ImGui::CalcTextSize(shown.c_str()).x + ImGui::GetStyle().FramePadding.x * 2;
  ImGui::SameLine(std::max(ImGui::GetCursorPosX(), ImGui::GetWindowContentRegionMax().x - w));
  return ui::small_button(text).clicked;
}

ImGuiID tags_problems_key() { return ui::global_id("dtd_problems"); }

std::shared_ptr<TagsStructureCache> tags_structure(UiApp& app) {
  ImGuiContext& ctx = *ImGui::GetCurrentContext();
  const std::shared_ptr<TagsStructureCache> cache =
      ui::memory_shared<TagsStructureCache>(ctx, ui::global_id("xml_structure_cache"));
  const DocSlot* slot = app.engine.active_slot();
  if (!slot) {
    cache->filled = false;
    cache->result = json::Value();
    return cache;
  }
  if (!cache->filled || cache->slot != slot->uid || cache->revision != slot->revision ||
      cache->document != slot->document.get()) {
    ++tags_structure_query_count();
    CommandResult r = run_command(app.engine, "xml.structure", json::Value(json::Object{}));
    cache->result = r ? std::move(*r) : json::Value();
    cache->slot = slot->uid;
    cache->revision = slot->revision;
    cache->document = slot->document.get();
    cache->filled = true;
  }
  return cache;
}

void tags_row(UiApp& app, const json::Value& tag, bool selection, bool text_selected) {
  const std::string name = tags_string_member(tag, "name");
  const json::Value* color = tag.is_object() ? tag.find("color") : nullptr;
  std::vector<std::uint8_t> rgb;
  if (color && color->is_array())
    for (const json::Value& c : color->as_array())
      rgb.push_back(c.kind() == json::Kind::U64 ? std::uint8_t(c.as_u64() & 0xFF) : std::uint8_t(0));
  const ImVec2 p = ImGui::GetCursorScreenPos();
  const float line = ImGui::GetFrameHeight();
  ImGui::Dummy(ImVec2(12, line));
  if (rgb.size() == 3) {
    const float top = p.y + (line - 12) / 2;
    ImGui::GetWindowDrawList()->AddRectFilled(ImVec2(p.x, top), ImVec2(p.x + 12, top + 12),
                                              IM_COL32(rgb[0], rgb[1], rgb[2], 255), 2);
  }
  ImGui::SameLine();
  ImGui::BeginDisabled(!selection);
  bool clicked = false;
  {
    const VerbatimTexts verbatim;  // a tag's name is the user's
    clicked = ui::button(name.empty() ? std::string("##tag") : name).clicked;
  }
  if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) ui::show_tooltip("Tag the selection");
  ImGui::EndDisabled();
  if (clicked)
    (void)run_ui_command(app, text_selected ? "xml.tagText" : "xml.tag", tags_obj("tag", json::Value(name)));
  if (tags_right_small_button("Delete"))
    (void)run_ui_command(app, "xml.deleteTag", tags_obj("name", json::Value(name)));
}

void tags_new_tag_row(UiApp& app) {
  ImGuiContext& ctx = *ImGui::GetCurrentContext();
  const ImGuiID key = ui::global_id("new_tag_name");
  std::string text = ui::memory_get_temp_string(ctx, key).value_or("");
  ImGui::SetNextItemWidth(140);
  const std::string hint = ui::widget_display_text("New tag");
  ImGui::InputTextWithHint("##new_tag_name", hint.c_str(), &text);
  ImGui::SameLine();
  if (ui::button("New").clicked) {
    const std::string name(trim_unicode_white_space(text));
    if (!name.empty()) {
      const CommandResult r = run_ui_command(app, "xml.newTag", tags_obj("name", json::Value(name)));
      if (r)
        text.clear();
      else
        set_status_message(app, cat("Tags: ", fmt_command_error(r.error())));
    }
  }
  ui::memory_insert_temp_string(ctx, key, text);
}

void tags_dtd_rows(UiApp& app, bool dtd, ImU32 muted) {
  ImGuiContext& ctx = *ImGui::GetCurrentContext();
  std::optional<std::vector<std::string>> problems =
      ui::memory_get_temp<std::vector<std::string>>(ctx, tags_problems_key());
  if (ui::button("Load DTD…").clicked)
    (void)with_picked_file(app, "dtd", [](UiApp& a, const std::string& path) {
      CommandResult r = run_ui_command(a, "xml.loadDtd", tags_obj("path", json::Value(path)));
      if (r)
        ui::memory_remove_temp(*ImGui::GetCurrentContext(), tags_problems_key());
      else
        set_status_message(a, cat("Load DTD: ", fmt_command_error(r.error())));
      return r;
    });
  // The dialog may have answered at once.
  problems = ui::memory_get_temp<std::vector<std::string>>(ctx, tags_problems_key());
  ImGui::SameLine();
  ImGui::BeginDisabled(!dtd);
  if (ui::button("Validate").clicked) {
    const CommandResult r = run_command(app.engine, "xml.validate", json::Value(json::Object{}));
    if (r) {
      std::vector<std::string> found;
      const json::Value* list = r->is_object() ? r->find("problems") : nullptr;
      if (list && list->is_array())
        for (const json::Value& p : list->as_array())
          found.push_back(cat(tags_string_member(p, "path"), ": ", tags_string_member(p, "message")));
      problems = std::move(found);
    }
  }
  ImGui::EndDisabled();
  if (dtd) {
    ImGui::SameLine();
    if (ui::small_button("Delete DTD").clicked) {
      (void)run_ui_command(app, "xml.deleteDtd", json::Value(json::Object{}));
      problems.reset();
    }
  }
  if (problems) {
    widget::ScopedFont font("", 11);
    if (problems->empty()) {
      ui::label_colored("The structure is valid.", muted);
    } else {
      const VerbatimTexts verbatim;  // paths and the validator's messages
      for (const std::string& p : *problems) ui::label_wrapped(cat("\u26a0 ", p));
    }
    ui::memory_insert_temp(ctx, tags_problems_key(), *problems);
  } else {
    ui::memory_remove_temp(ctx, tags_problems_key());
  }
}

}  // namespace

std::uint64_t tags_structure_queries() { return tags_structure_query_count(); }

std::string tags_element_row_text(const json::Value& element) {
  const std::string tag = tags_string_member(element, "tag");
  const std::string text = tags_string_member(element, "text");
  std::size_t end = text.size(), n = 0;
  for (auto [offset, cp] : utf8::chars(text)) {
    (void)cp;
    if (n == kTagsElementTextChars) {
      end = offset;
      break;
    }
    ++n;
  }
  return cat("  <", tag, "> ", std::string_view(text).substr(0, end));
}

void show_tags_panel(UiApp& app) {
  const std::optional<UiPalette> stored = ui::ui_palette(*ImGui::GetCurrentContext());
  const ImU32 muted =
      stored ? ui::palette_color(*stored, palette_slot::text_muted) : IM_COL32(154, 163, 165, 255);
  const CommandResult tags = run_command(app.engine, "xml.tags", json::Value(json::Object{}));
  if (!tags) return;
  const DocSlot* slot = app.engine.active_slot();
  const bool items_selected = slot && !slot->selection.items.empty();
  const bool text_selected = slot && slot->selection.text && !slot->selection.text->is_caret();
  const bool selection = items_selected || text_selected;
  ImGui::PushID("tags");

  tags_new_tag_row(app);
  const json::Value* list = tags->is_object() ? tags->find("tags") : nullptr;
  if (list && list->is_array()) {
    const json::Array rows = list->as_array();
    for (std::size_t i = 0; i < rows.size(); ++i) {
      ImGui::PushID(static_cast<int>(i));
      tags_row(app, rows[i], selection, text_selected);
      ImGui::PopID();
    }
  }
  if (selection && ui::small_button("Untag Selection").clicked)
    (void)run_ui_command(app, text_selected ? "xml.tagText" : "xml.tag", tags_obj("tag", json::Value()));
  bool markers = app.state.tagMarkers;
  if (ui::checkbox("Show Tag Markers", &markers).changed)
    (void)run_ui_command(app, "view.tagMarkers", tags_obj("on", json::Value(markers)));
  ImGui::Separator();
  ui::label_colored("Structure", widget_color(widget_palette(), palette_slot::text_strong));

  const std::shared_ptr<TagsStructureCache> cached = tags_structure(app);
  const json::Value& structure = cached->result;
  {
    widget::ScopedFont font("", 11);
    const json::Value* root = structure.is_object() ? structure.find("root") : nullptr;
    // An unnamed root is called "Root" by the structure query: say it in
    // the interface language.
    const Document* doc = app.engine.active_slot() ? app.engine.active_slot()->document.get() : nullptr;
    const bool unnamed =
        root && root->is_string() && root->as_string() == "Root" && doc && doc->xml.root.empty();
    if (root && root->is_string() && !unnamed) {
      const VerbatimTexts verbatim;
      ui::label_colored(root->as_string(), muted);
    } else {
      ui::label_colored("Root", muted);
    }
    const json::Value* elements = structure.is_object() ? structure.find("elements") : nullptr;
    if (elements && elements->is_array()) {
      const json::Array& rows = elements->as_array();
      for (std::size_t i = 0; i < rows.size(); ++i) {
        ImGui::PushID(static_cast<int>(i));
        bool clicked = false;
        {
          const VerbatimTexts verbatim;  // tags and the document's text
          clicked = ui::selectable(cat(tags_element_row_text(rows[i]), "##element"), false).clicked;
        }
        ImGui::PopID();
        if (clicked) {
          const json::Value* id = rows[i].is_object() ? rows[i].find("id") : nullptr;
          json::Array ids;
          ids.push_back(id ? *id : json::Value());
          (void)run_ui_command(app, "selection.set", tags_obj("ids", json::Value(std::move(ids))));
        }
      }
    }
  }

  const json::Value* dtd = tags->is_object() ? tags->find("dtd") : nullptr;
  tags_dtd_rows(app, dtd && dtd->is_bool() && dtd->as_bool(), muted);
  ImGui::Separator();
  if (ui::button("Export XML…").clicked)
    (void)run_ui_command(app, "app.exportXml", json::Value(json::Object{}));
  ImGui::SameLine();
  if (ui::button("Import XML…").clicked)
    (void)with_picked_file(app, "xml", [](UiApp& a, const std::string& path) {
      CommandResult r = run_ui_command(a, "file.importXml", tags_obj("path", json::Value(path)));
      if (!r) set_status_message(a, cat("Import XML: ", fmt_command_error(r.error())));
      return r;
    });
  ImGui::PopID();
}

}  // namespace pm
