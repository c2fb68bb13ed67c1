#include "ui/dialogs/text/xref_lists.h"

#include <imgui.h>

#include "base/strings.h"
#include "base/utf8.h"
#include "doc/document.h"
#include "doc/text/story_ops.h"
#include "doc/text/xref_format.h"
#include "ui/dialogs/dialog_fields.h"
#include "ui/lib/toolkit.h"

namespace pm {

namespace {

constexpr std::size_t kXrefLabelChars = 52;

// The first `count` characters (not bytes) of the text.
std::string_view xref_first_chars(std::string_view text, std::size_t count) {
  std::size_t at = 0;
  for (std::size_t n = 0; n < count && at < text.size(); ++n) at += utf8::decode(text, at).size;
  return text.substr(0, at);
}

}  // namespace

std::string xref_style_filter(const json::Value& fields) {
  const json::Value* style = fields.is_object() ? fields.find("style") : nullptr;
  if (!style || !style->is_string() || style->as_string().empty()) return std::string(kAllParagraphs);
  return style->as_string();
}

std::vector<XrefParagraphRow> xref_paragraph_rows(const Document& doc, std::string_view filter) {
  std::vector<XrefParagraphRow> rows;
  const bool all = filter == kAllParagraphs;
  for (const auto& [id, story] : doc.stories) {
    // Stories no frame shows (notes, cells) cannot be pointed at.
    if (!story || story->frames.empty()) continue;
    const auto ranges = story_paragraph_ranges(*story);
    for (std::size_t i = 0; i < ranges.size(); ++i) {
      if (!all && (i >= story->paras.size() || story->paras[i].style != filter)) continue;
      const auto [start, end] = ranges[i];
      const std::string plain = clean_marker_text(std::string_view(story->text).substr(start, end - start));
      if (plain.empty()) continue;
      rows.push_back({cat(id, ":", i), std::string(xref_first_chars(plain, kXrefLabelChars))});
    }
  }
  return rows;
}

void xref_style_list_ui(std::span<const std::string> entries, std::string_view filter, json::Value& fields) {
  for (std::size_t i = 0; i < entries.size(); ++i) {
    ImGui::PushID(static_cast<int>(i));
    if (ui::selectable(entries[i], entries[i] == filter).clicked)
      set_dialog_field(fields, "style", json::Value(entries[i]));
    ImGui::PopID();
  }
}

void xref_paragraph_list_ui(const Document& doc, std::string_view filter, json::Value& fields) {
  const std::string target = dialog_field_text(fields, "target");
  for (const XrefParagraphRow& row : xref_paragraph_rows(doc, filter)) {
    ImGui::PushID(row.key.c_str());
    if (ui::selectable(row.label, row.key == target).clicked)
      set_dialog_field(fields, "target", json::Value(row.key));
    ImGui::PopID();
  }
}

void xref_destination_row_ui(std::span<const std::string> entries, std::string_view filter,
                             const Document& doc, json::Value& fields) {
  ImGui::BeginGroup();
  if (ImGui::BeginChild("xr_styles", ImVec2(180, 240), true)) xref_style_list_ui(entries, filter, fields);
  ImGui::EndChild();
  ImGui::SameLine(0, 8);
  if (ImGui::BeginChild("xr_paras", ImVec2(330, 240), true)) xref_paragraph_list_ui(doc, filter, fields);
  ImGui::EndChild();
  ImGui::EndGroup();
}

}  // namespace pm
