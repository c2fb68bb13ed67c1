#include "ui/dialogs/text/cross_reference.h"

#include <imgui.h>

#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "base/strings.h"
#include "doc/document.h"
#include "engine/engine.h"
#include "ui/app_state.h"
#include "ui/dialogs/dialog_fields.h"
#include "ui/dialogs/text/xref_lists.h"
#include "ui/i18n/translate.h"
#include "ui/lib/toolkit.h"
#include "ui/widgets/widgets.h"

namespace pm {

namespace {

constexpr std::string_view kXrefNoDestination = "Choose a destination paragraph or text anchor.";

void xref_anchor_list(const UiApp& app, const Document& doc, json::Value& f) {
  const std::string target = dialog_field_text(f, "target");
  ImGui::BeginChild("xr_anchors", ImVec2(460, 220), true);
  bool any = false;
  for (const auto& [id, story] : doc.stories)
    for (const auto& anchor : story->anchors) {
      any = true;
      const std::string key = cat("a:", anchor->id);
      if (ui::selectable(cat(anchor->name, "##", key), key == target).clicked)
        set_dialog_field(f, "target", json::Value(key));
    }
  if (!any)
    ui::label_colored(localize_text(app.french, "No text anchors in this document."),
                      widget_color(widget_palette(), palette_slot::text_muted));
  ImGui::EndChild();
}

// The paragraph mode's place: the style filter (180 wide) and the
// paragraphs that pass it (330 wide) are the destination-list widgets'.
// The paragraph styles to filter by, every paragraph first.
void xref_paragraph_mode(const Document& doc, json::Value& fields) {
  std::vector<std::string> entries{std::string(kAllParagraphs)};
  for (const ParagraphStyle& style : doc.styles->paragraph) entries.push_back(style.name);
  xref_destination_row_ui(entries, xref_style_filter(fields), doc, fields);
}

}  // namespace

std::optional<std::uint64_t> xref_target_number(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t n = 0;
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
    if (n > (kMax - digit) / 10) return std::nullopt;
    n = n * 10 + digit;
  }
  return n;
}

void cross_reference_body(UiApp& app, OpenDialog& dialog) {
  const DocSlot* slot = app.engine.active_slot();
  if (!slot) return;
  const Document& doc = *slot->document;
  json::Value& f = dialog.values;
  const VerbatimTexts verbatim;
  ui::label(localize_text(app.french, "Link To:"));
  ImGui::SameLine();
  static const DialogChoice kLinkTo[] = {{"paragraph", "Paragraph"}, {"anchor", "Text Anchor"}};
  dialog_field_combo(app, f, "linkTo", kLinkTo);
  ImGui::Dummy(ImVec2(0, 6));
  if (dialog_field_text(f, "linkTo") == "anchor")
    xref_anchor_list(app, doc, f);
  else
    xref_paragraph_mode(doc, f);
  ImGui::Dummy(ImVec2(0, 8));
  dialog_heading(app, "Cross-Reference Format");
  if (dialog_field_text(f, "format").empty() && !doc.xrefFormats.empty())
    set_dialog_field(f, "format", json::Value(doc.xrefFormats.front().name));
  std::vector<DialogChoice> formats;
  for (const XrefFormat& x : doc.xrefFormats) formats.push_back({x.name, x.name});
  ui::label(localize_text(app.french, "Format:"));
  ImGui::SameLine();
  dialog_field_combo(app, f, "format", formats, 260);
}

CommandResult apply_insert_xref(UiApp& app, const OpenDialog& dialog) {
  const json::Value& f = dialog.values;
  const std::string format = dialog_field_text(f, "format");
  const std::string target = dialog_field_text(f, "target");
  const std::size_t colon = target.find(':');
  std::optional<std::uint64_t> first, second;
  if (colon != std::string::npos) {
    const std::string_view head = std::string_view(target).substr(0, colon);
    second = xref_target_number(std::string_view(target).substr(colon + 1));
    first = head == "a" ? std::optional<std::uint64_t>(0) : xref_target_number(head);
  }
  if (!first || !second) {
    // A target that does not read is no destination: never story 0.
    OpenDialog back = dialog;
    set_dialog_field(back.values, "status", json::Value(localize_text(app.french, kXrefNoDestination)));
    app.open_dialog = std::move(back);
    return Err(CommandError::msg("no destination chosen"));
  }
  json::Object args;
  if (target.starts_with("a:")) {
    args.insert_or_assign("anchor", *second);
  } else {
    args.insert_or_assign("story", *first);
    args.insert_or_assign("para", *second);
  }
  args.insert_or_assign("format", format);
  return run_ui_command(app, "xref.insert", json::Value(std::move(args)));
}

}  // namespace pm
