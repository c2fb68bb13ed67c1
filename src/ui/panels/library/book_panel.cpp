#include "ui/panels/library/book_panel.h"

#include <imgui_internal.h>

#include <algorithm>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "base/strings.h"
#include "base/utf8.h"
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

json::Value book_obj(std::string_view key, json::Value v) {
  json::Object o;
  o.insert_or_assign(std::string(key), std::move(v));
  return json::Value(std::move(o));
}

std::optional<std::uint64_t> book_whole_number(const json::Value* v) {
  if (v && v->kind() == json::Kind::U64) return v->as_u64();
  return std::nullopt;
}

// Runs the command on the chosen file; a failure reads "Book: " and the
// error.
WithPath book_run_on_path(std::string id) {
  return [id = std::move(id)](UiApp& a, const std::string& path) {
    CommandResult r = run_ui_command(a, id, book_obj("path", json::Value(path)));
    if (!r) {
      set_status_message(a, cat("Book: ", fmt_command_error(r.error())));
    } else if (id == "book.exportPdf") {
      // Where the PDF went and what its chapters lacked, as other exports say it.
      std::string said =
          localize_format(!a.state.language.empty(), "Book PDF exported to {}", std::span(&path, 1));
      std::string line = said;
      if (const std::string warnings = said_warnings(a, *r); !warnings.empty()) line += ". " + warnings;
      set_status_message(a, std::move(line));
      keep_document_report(a, std::move(said), localized_warnings(a, *r));
    }
    return r;
  };
}

bool book_right_small_button(std::string_view text) {
  const std::string shown = ui::widget_display_text(text);
  const float w = ImGui::CalcTextSize(shown.c_str()).x + ImGui::GetStyle().FramePadding.x * 2;
  ImGui::SameLine(std::max(ImGui::GetCursorPosX(), ImGui::GetWindowContentRegionMax().x - w));
  return ui::small_button(text).clicked;
}

// A selectable as wide as its text, so that the row goes on after it.
bool book_fitted_selectable(const std::string& text, bool selected) {
  const std::size_t hashes = text.find("##");
  const std::string shown = text.substr(0, hashes);
  return ui::selectable(text, selected, ImVec2(ImGui::CalcTextSize(shown.c_str()).x, 0)).clicked;
}

void book_document_row(UiApp& app, const json::Value& doc, std::size_t position, std::uint64_t style_source,
                       ImU32 muted) {
  const json::Value* path_v = doc.is_object() ? doc.find("path") : nullptr;
  const std::string path = path_v && path_v->is_string() ? path_v->as_string() : std::string();
  const std::uint64_t first =
      book_whole_number(doc.is_object() ? doc.find("firstPage") : nullptr).value_or(1);
  const std::uint64_t pages = book_whole_number(doc.is_object() ? doc.find("pages") : nullptr).value_or(0);
  const bool source = position == style_source;
  bool marker = false, open = false;
  {
    const VerbatimTexts verbatim;  // the markers, names and ranges are not words
    marker = book_fitted_selectable(source ? "\u25c6##source" : "\u25c7##source", source);
  }
  if (ImGui::IsItemHovered()) ui::show_tooltip("Style source");
  ImGui::SameLine();
  {
    const VerbatimTexts verbatim;
    open = book_fitted_selectable(cat(book_file_stem(path), "##open"), false);
  }
  if (ImGui::IsItemHovered()) ui::show_tooltip("Open");
  ImGui::SameLine();
  {
    widget::ScopedFont font("", 10.5f);
    const VerbatimTexts verbatim;
    ui::label_colored(book_page_range(first, pages), muted);
  }
  const bool remove = book_right_small_button("Remove");
  if (marker)
    (void)run_ui_command(app, "book.styleSource", book_obj("index", json::Value(std::uint64_t(position))));
  if (open) (void)run_ui_command(app, "file.open", book_obj("path", json::Value(path)));
  if (remove)
    (void)run_ui_command(app, "book.remove", book_obj("index", json::Value(std::uint64_t(position))));
}

}  // namespace

std::string book_file_stem(std::string_view path) {
  // The last component, trailing separators and "." steps set aside.
  std::string_view rest = path;
  std::string_view name;
  while (!rest.empty()) {
    const std::size_t cut = rest.find_last_of("/\\");
    const std::string_view last = cut == std::string_view::npos ? rest : rest.substr(cut + 1);
    rest = cut == std::string_view::npos ? std::string_view() : rest.substr(0, cut);
    if (last.empty() || last == ".") continue;
    name = last;
    break;
  }
  if (name.empty() || name == "..") return {};
  const std::size_t dot = name.rfind('.');
  if (dot != std::string_view::npos && dot > 0) name = name.substr(0, dot);
  return utf8::sanitize(name);
}

std::string book_page_range(std::uint64_t first, std::uint64_t pages) {
  const std::uint64_t extra = pages == 0 ? 0 : pages - 1;
  const std::uint64_t last = first > std::numeric_limits<std::uint64_t>::max() - extra
                                 ? std::numeric_limits<std::uint64_t>::max()
                                 : first + extra;
  return cat(first, "\u2013", last);
}

void show_book_panel(UiApp& app) {
  const std::optional<UiPalette> stored = ui::ui_palette(*ImGui::GetCurrentContext());
  const ImU32 muted =
      stored ? ui::palette_color(*stored, palette_slot::text_muted) : IM_COL32(154, 163, 165, 255);
  ImGui::PushID("book");
  if (ui::button("New Book…").clicked) (void)with_save_path(app, "Book.pmbook", book_run_on_path("book.new"));
  ImGui::SameLine();
  if (ui::button("Open…").clicked) (void)with_picked_file(app, "book", book_run_on_path("book.open"), false);

  const CommandResult list = run_command(app.engine, "book.list", json::Value(json::Object{}));
  if (!list) {
    widget::ScopedFont font("", 11);
    ui::label_colored("No book open.", muted);
    ImGui::PopID();
    return;
  }
  ImGui::Separator();
  const json::Value* source_v = list->is_object() ? list->find("styleSource") : nullptr;
  const std::uint64_t style_source = book_whole_number(source_v).value_or(0);
  const json::Value* documents = list->is_object() ? list->find("documents") : nullptr;
  if (documents && documents->is_array()) {
    const json::Array& rows = documents->as_array();
    for (std::size_t i = 0; i < rows.size(); ++i) {
      ImGui::PushID(static_cast<int>(i));
      book_document_row(app, rows[i], i, style_source, muted);
      ImGui::PopID();
    }
  }
  ImGui::Separator();
  // The action row wraps when the panel is narrow.
  auto wrapped_button = [&](std::string_view text, bool first) {
    if (!first) {
      const std::string shown = ui::widget_display_text(text);
      const float w = ImGui::CalcTextSize(shown.c_str()).x + ImGui::GetStyle().FramePadding.x * 2;
      const float right = ImGui::GetItemRectMax().x + ImGui::GetStyle().ItemSpacing.x + w;
      if (right <= ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x) ImGui::SameLine();
    }
    return ui::button(text).clicked;
  };
  if (wrapped_button("Add Document…", true))
    (void)with_picked_file(app, "open", book_run_on_path("book.add"), false);
  if (wrapped_button("Update Numbering", false))
    (void)run_ui_command(app, "book.paginate", json::Value(json::Object{}));
  if (wrapped_button("Synchronize", false))
    (void)run_ui_command(app, "book.syncStyles", json::Value(json::Object{}));
  if (wrapped_button("Export PDF…", false))
    (void)with_save_path(app, "Book.pdf", book_run_on_path("book.exportPdf"));
  ImGui::PopID();
}

}  // namespace pm
