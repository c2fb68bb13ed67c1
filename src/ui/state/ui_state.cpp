#include "ui/state/ui_state.h"

#include <algorithm>
#include <iterator>

PM_JSON_INSTANTIATE_RECORD(pm::SavedWorkspace)
PM_JSON_INSTANTIATE_RECORD(pm::PrinterProfile)
PM_JSON_INSTANTIATE_RECORD(pm::UiState)

namespace pm {

namespace {
constexpr std::string_view kBuiltinWorkspaces[] = {
    "Essentials", "Advanced", "Book", "Digital Publishing", "Interactive for PDF", "Printing and Proofing",
    "Typography"};
}  // namespace

std::span<const std::string_view> builtin_workspace_names() { return kBuiltinWorkspaces; }

bool is_builtin_workspace(std::string_view name) {
  return std::find(std::begin(kBuiltinWorkspaces), std::end(kBuiltinWorkspaces), name) !=
         std::end(kBuiltinWorkspaces);
}

std::vector<ScriptEntry> builtin_scripts() {
  return {
      {"Number the pages",
       "# A page-number frame at the bottom of the current page.\n"
       R"(frame.create {"rect": [288, 740, 324, 760], "content": "text", "text": ""})"
       "\n"
       R"(text.select {"story": "$0.story", "anchor": 0, "focus": 0})"
       "\n"
       // The script's own JSON escape of the page-number marker, not the
       // marker character itself; `special` keeps it a mark.
       R"(text.insert {"text": "\ue000", "raw": true, "special": true})"},
      {"Two-column grid",
       "# Four text frames in a 2 \u00d7 2 grid.\n"
       R"(frame.grid {"rect": [36, 36, 576, 756], "cols": 2, "rows": 2, "gutter": 12})"},
  };
}

json::Value printer_profile_to_json(const PrinterProfile& profile) { return json::to_value(profile); }

}  // namespace pm

namespace pm::json {

Result<FloatingPanel> Codec<FloatingPanel>::read(Value&& v, const Ctx& c) {
  auto form = Codec<Form>::read(std::move(v), c);
  if (!form) return Err(std::move(form).error());
  return FloatingPanel{std::move(form->first), form->second[0], form->second[1]};
}

void Codec<FloatingPanel>::write(JsonWriter& w, const FloatingPanel& p) {
  Codec<Form>::write(w, Form(p.panel, {p.x, p.y}));
}

Value Codec<FloatingPanel>::to_value(const FloatingPanel& p) {
  return Codec<Form>::to_value(Form(p.panel, {p.x, p.y}));
}

}  // namespace pm::json

namespace pm {

PM_DEFINE_OUT_OF_LINE_COPY(UiState)

}  // namespace pm
