// The Links panel: linked stories, then every placed graphic with its
// status, page and resolution, and the actions on the chosen one.

#include <imgui_internal.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/runner.h"
#include "ui/app_state.h"
#include "ui/i18n/translate.h"
#include "ui/panels/properties/small_panels.h"
#include "ui/shared/panel_support.h"
#include "ui/widgets/widget_core.h"
#include "ui/widgets/widgets.h"

namespace pm {

using props::obj1;
using props::send;

namespace {

constexpr ImU32 kLinksAmber = IM_COL32(0xE8, 0xB3, 0x2C, 255);
constexpr ImU32 kLinksRed = IM_COL32(0xE5, 0x4B, 0x4B, 255);
constexpr ImU32 kLinksOrange = IM_COL32(0xE6, 0xA0, 0x28, 255);

// The last `links.list` answer, read again once the document changes or
// half a second has passed (a linked file may change on disk at any time),
// and the last `story.links` answer, which only the document changes.
struct LinksCache {
  std::uint64_t slot = 0;
  std::uint64_t revision = 0;
  double read_at = -1;
  double read_for = 0;  // seconds the last `links.list` took
  std::vector<json::Value> rows;
  std::uint64_t stories_slot = 0;
  std::uint64_t stories_revision = 0;
  std::vector<json::Value> stories;
};

// The chosen asset, with the document it was chosen in.
struct LinksChoice {
  std::uint64_t slot = 0;
  std::uint64_t asset = 0;
};

std::uint64_t link_asset_id(const json::Value& row) {
  const json::Value* a = props::member_of(&row, "asset");
  return a && a->kind() == json::Kind::U64 ? a->as_u64() : 0;
}

std::string json_text(const json::Value* v) { return v ? json::to_compact(*v) : std::string("null"); }

// A relink or an update that took a file from outside the document's folder
// says so on the status line.
CommandResult say_link_warnings(UiApp& app, CommandResult r) {
  if (r)
    if (std::string warnings = said_warnings(app, *r); !warnings.empty())
      set_status_message(app, std::move(warnings));
  return r;
}

}  // namespace

LinkRowTexts link_row_texts(const json::Value& row, const std::vector<std::string>& outside) {
  LinkRowTexts t;
  const std::string status = props::string_of(props::member_of(&row, "status")).value_or("");
  if (const std::optional<std::string> path = props::string_of(props::member_of(&row, "path")))
    t.outside = std::find(outside.begin(), outside.end(), *path) != outside.end();
  if (status == "modified") {
    t.status = "▲ Modified";
    t.status_tone = LinkRowTexts::Tone::Amber;
  } else if (status == "embedded") {
    t.status = "Embedded";
  } else if (status == "missing") {
    t.status = "⚠ Missing";
    t.status_tone = LinkRowTexts::Tone::Red;
  } else {
    t.status = "OK";
  }
  const json::Value* uses = props::member_of(&row, "uses");
  if (!uses || !uses->is_array() || uses->as_array().empty()) {
    t.page = "unused";
    return t;
  }
  const json::Value& first = uses->as_array().front();
  t.page = props::string_of(props::member_of(&first, "page")).value_or("PB");
  if (std::optional<double> ppi = props::number_of(props::member_of(&first, "ppi"))) {
    t.page += " · " + std::to_string(static_cast<long long>(std::nearbyint(*ppi))) + " ppi";
    t.page_amber = *ppi < 150;
  }
  if (uses->as_array().size() > 1) t.page += " (+" + std::to_string(uses->as_array().size() - 1) + ")";
  return t;
}

std::string linked_story_label(const json::Value& row) {
  return "Story " + json_text(props::member_of(&row, "story")) + " ← story " +
         json_text(props::member_of(&row, "parent"));
}

std::optional<std::string> folder_of_path(std::string_view path) {
  const std::size_t cut = path.find_last_of("/\\");
  if (cut == std::string_view::npos) return std::nullopt;
  // A file at the root lies in the root, not in an empty (working) folder.
  return std::string(path.substr(0, cut == 0 ? 1 : cut));
}

void show_links_panel(UiApp& app) {
  ImGuiContext& ctx = *ImGui::GetCurrentContext();
  const ImU32 muted = widget_color(widget_palette(), palette_slot::text_muted);

  const DocSlot* slot = props::active_slot_of(app);
  if (!slot) return;
  const std::shared_ptr<LinksCache> cache = ui::memory_shared<LinksCache>(ctx, ui::global_id("links_panel"));
  if (cache->stories_slot != slot->uid || cache->stories_revision != slot->revision) {
    cache->stories.clear();
    if (CommandResult r = run_command(app.engine, "story.links", json::Object{}); r && r->is_array())
      cache->stories = std::move(r->as_array());
    cache->stories_slot = slot->uid;
    cache->stories_revision = slot->revision;
  }
  const std::vector<json::Value>& stories = cache->stories;
  if (!stories.empty()) {
    props::strong_label("Linked Stories");
    for (std::size_t i = 0; i < stories.size(); ++i) {
      const json::Value& row = stories[i];
      ImGui::PushID(static_cast<int>(i));
      {
        const VerbatimTexts verbatim;
        ui::label(linked_story_label(row));
      }
      if (props::bool_of(props::member_of(&row, "outOfDate")).value_or(false)) {
        ImGui::SameLine();
        ui::label_colored("⚠ out of date", kLinksOrange);
        ImGui::SameLine();
        if (ui::small_button("Update").clicked) {
          const json::Value* story = props::member_of(&row, "story");
          send(app, "story.updateLink", obj1("story", story ? *story : json::Value()));
        }
      }
      ImGui::PopID();
    }
    ImGui::Separator();
  }

  // Files on disk are looked at again every half second, or less often
  // when a long list takes long to check: the panel keeps below a tenth of
  // the interface thread's time.
  const double now = ImGui::GetTime();
  const double every = std::max(0.5, 10 * cache->read_for);
  if (!(cache->slot == slot->uid && cache->revision == slot->revision && cache->read_at >= 0 &&
        now - cache->read_at < every)) {
    cache->rows.clear();
    const auto started = std::chrono::steady_clock::now();
    if (CommandResult r = run_command(app.engine, "links.list", json::Object{}); r && r->is_array())
      cache->rows = std::move(r->as_array());
    cache->read_for = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    cache->slot = slot->uid;
    cache->revision = slot->revision;
    cache->read_at = now;
  }
  const std::vector<json::Value>& rows = cache->rows;
  // The chosen asset holds only for the document it was chosen in, and only
  // while the asset is still listed.
  const ImGuiID choice_id = ui::global_id("links_panel_sel");
  std::optional<LinksChoice> choice = ui::memory_get_temp<LinksChoice>(ctx, choice_id);
  if (choice) {
    const bool listed = std::any_of(rows.begin(), rows.end(),
                                    [&](const json::Value& r) { return link_asset_id(r) == choice->asset; });
    if (choice->slot != slot->uid || !listed) {
      choice.reset();
      ui::memory_remove_temp(ctx, choice_id);
    }
  }

  if (rows.empty()) {
    props::muted_label("No placed graphics.");
    return;
  }

  if (ImGui::BeginTable("links_grid", 3, ImGuiTableFlags_RowBg)) {
    {
      widget::ScopedFont font("", 11);
      ImGui::TableNextColumn();
      ui::label_colored("Name", muted);
      ImGui::TableNextColumn();
      ui::label_colored("Status", muted);
      ImGui::TableNextColumn();
      ui::label_colored("Page · PPI", muted);
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const json::Value& row = rows[i];
      const std::uint64_t asset = link_asset_id(row);
      const std::string name = props::string_of(props::member_of(&row, "name")).value_or("");
      const LinkRowTexts texts = link_row_texts(row, slot->outside_links);
      ImGui::PushID(static_cast<int>(i));
      ImGui::TableNextColumn();
      {
        const VerbatimTexts verbatim;
        if (ui::selectable(name + "##link", choice && choice->asset == asset).clicked)
          choice = LinksChoice{slot->uid, asset};
      }
      props::note_control("link:" + name);
      if (texts.outside) {
        // A package that pulls a file from elsewhere on the disk says so.
        widget::ScopedFont small("", 11);
        ui::label_colored(localize_text(app.french, "⚠ Outside the folder"), kLinksAmber);
        props::note_control("outside:" + name);
        if (ImGui::IsItemHovered()) {
          const VerbatimTexts verbatim;
          ImGui::BeginTooltip();
          ui::label(props::string_of(props::member_of(&row, "path")).value_or(""));
          ImGui::EndTooltip();
        }
      }
      widget::ScopedFont font("", 11);
      ImGui::TableNextColumn();
      ui::label_colored(texts.status, texts.status_tone == LinkRowTexts::Tone::Red     ? kLinksRed
                                      : texts.status_tone == LinkRowTexts::Tone::Amber ? kLinksAmber
                                                                                       : muted);
      props::note_control("status:" + name);
      ImGui::TableNextColumn();
      {
        const VerbatimTexts verbatim;  // page names and numbers
        if (texts.page == "unused")
          ui::label_colored(localize_text(app.french, "unused"), muted);
        else
          ui::label_colored(texts.page, texts.page_amber ? kLinksAmber : muted);
      }
      props::note_control("page:" + name);
      ImGui::PopID();
    }
    ImGui::EndTable();
  }
  if (choice) ui::memory_insert_temp(ctx, choice_id, *choice);
  props::vspace(6);

  if (!choice) {
    widget::ScopedFont font("", 11);
    ui::label_colored("Choose a link.", muted);
  } else {
    const std::uint64_t id = choice->asset;
    if (ui::button("Relink…").clicked)
      (void)with_picked_file(app, "relink", [id](UiApp& a, const std::string& path) {
        json::Value args = obj1("asset", id);
        args["path"] = path;
        return say_link_warnings(a, run_ui_command(a, "links.relink", std::move(args)));
      });
    props::note_control("Relink…");
    ImGui::SameLine();
    if (ui::button("Go To").clicked) send(app, "links.goTo", obj1("asset", id));
    props::note_control("Go To");
    ImGui::SameLine();
    if (ui::button("Update").clicked)
      (void)say_link_warnings(app, run_ui_command(app, "links.update", obj1("asset", id)));
    props::note_control("Update");
    ImGui::SameLine();
    if (ui::button("Embed").clicked) send(app, "links.embed", obj1("asset", id));
    props::note_control("Embed");
    for (const bool ask : {false, true}) {
      if (ask) ImGui::SameLine();
      if (ui::button(ask ? "Edit With…" : "Edit Original").clicked) {
        CommandResult r = run_ui_command(app, ask ? "app.editWith" : "app.editOriginal", obj1("asset", id));
        if (!r) set_status_message(app, fmt_command_error(r.error()));
      }
      props::note_control(ask ? "Edit With…" : "Edit Original");
    }
  }
  const bool relink_folder = ui::button("Relink to Folder…").clicked;
  props::note_control("Relink to Folder…");
  if (ImGui::IsItemHovered()) {
    ImGui::BeginTooltip();
    ImGui::PushTextWrapPos(-1);
    ui::label("Pick a file in the folder holding the moved graphics");
    ImGui::PopTextWrapPos();
    ImGui::EndTooltip();
  }
  if (relink_folder)
    (void)with_picked_file(app, "relink", [](UiApp& a, const std::string& path) -> CommandResult {
      const std::optional<std::string> dir = folder_of_path(path);
      if (!dir) return json::Value();
      CommandResult r = run_ui_command(a, "links.relinkFolder", obj1("dir", *dir));
      if (r) {
        const std::string warnings = said_warnings(a, *r);
        set_status_message(a, "Relinked " + json_text(props::member_of(&*r, "relinked")) +
                                  (warnings.empty() ? "" : ". " + warnings));
      }
      return r;
    });
}

}  // namespace pm
