#include "ui/story_editor/story_editor_body.h"

#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/utf8.h"
#include "ui/shared/style_names.h"
#include "ui/widgets/widget_core.h"

namespace pm {

namespace {

constexpr std::string_view kStoryFieldReplacement = "\xEF\xBF\xBD";  // U+FFFD
constexpr float kStyleColumnWidth = 130;
constexpr float kStyleColumnTextSize = 11;

// The UTF-8 text the active field holds now.
std::string story_field_text(const ImGuiInputTextState& state) {
  std::string out(std::size_t(state.CurLenW) * 3 + 1, '\0');
  const int n =
      ImTextStrToUtf8(out.data(), int(out.size()), state.TextW.Data, state.TextW.Data + state.CurLenW);
  out.resize(std::size_t(n));
  return out;
}

}  // namespace

TextEditRange minimal_text_edit(std::string_view old_text, std::string_view new_text) {
  const std::size_t a = old_text.size(), b = new_text.size(), m = std::min(a, b);
  std::size_t p = 0;
  while (p < m && old_text[p] == new_text[p]) ++p;
  while (p > 0 && !(utf8::is_char_boundary(old_text, p) && utf8::is_char_boundary(new_text, p))) --p;
  std::size_t s = 0;
  if (p < m) {
    // The suffix never reaches into the prefix of the shorter text.
    while (s < m - p && old_text[a - 1 - s] == new_text[b - 1 - s]) ++s;
    while (s > 0 && !(utf8::is_char_boundary(old_text, a - s) && utf8::is_char_boundary(new_text, b - s)))
      --s;
  }
  return TextEditRange{p, a - s, std::string(new_text.substr(p, b - s - p))};
}

std::string field_text_of(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const utf8::Decoded d = utf8::decode(text, i);
    if (d.cp > 0xFFFF)
      out.append(kStoryFieldReplacement);
    else
      out.append(text, i, d.size);
    i += d.size;
  }
  return out;
}

TextEditRange story_range_of_field_edit(std::string_view story_text, const TextEditRange& field_range) {
  // Walk both texts character by character: a character beyond U+FFFF is
  // four bytes in the story and three in the field.
  std::size_t story_at = 0, field_at = 0;
  std::optional<std::size_t> start, end;
  auto note = [&] {
    if (!start && field_at >= field_range.start) start = story_at;
    if (!end && field_at >= field_range.end) end = story_at;
  };
  note();
  while (story_at < story_text.size() && !(start && end)) {
    const utf8::Decoded d = utf8::decode(story_text, story_at);
    story_at += d.size;
    field_at += d.cp > 0xFFFF ? kStoryFieldReplacement.size() : d.size;
    note();
  }
  TextEditRange out;
  out.start = start.value_or(story_text.size());
  out.end = std::max(end.value_or(story_text.size()), out.start);
  out.text = field_range.text;
  return out;
}

float story_editor_text_size(float size) {
  return std::clamp(std::isfinite(size) ? size : 14.0f, 8.0f, 36.0f);
}

namespace {

// One paragraph of the style column: its style's shown name and the blank
// rows that follow it.
struct StyleColumnRow {
  std::string name;
  std::size_t blank_rows = 0;
};

// What the story editor shows of one story: its field text and its style
// column. Reading them walks the whole story, so the editor keeps them until
// the story changes.
struct StoryFieldView {
  Shared<Story> story;  // held, so that no other story can take its address
  std::string language;
  std::string shown;
  std::vector<StyleColumnRow> rows;
  bool field_edited = false;  // the field changed in the last frame
};

std::vector<StyleColumnRow> story_style_rows(const Story& story, std::string_view language) {
  std::vector<StyleColumnRow> rows;
  std::size_t para = 0, begin = 0;
  while (begin <= story.text.size()) {
    std::size_t end = story.text.find('\n', begin);
    if (end == std::string::npos) end = story.text.size();
    const std::string style =
        para < story.paras.size() ? story.paras[para].style : std::string("[Basic Paragraph]");
    rows.push_back(StyleColumnRow{std::string(localize_style_name(language, style)), (end - begin) / 60});
    if (end == story.text.size()) break;
    begin = end + 1;
    ++para;
  }
  return rows;
}

// The column with every row at the same height; rows outside the window's
// visible part are skipped over as one empty item each, so a long story
// costs a walk over its paragraphs and nothing more.
void draw_style_column(const std::vector<StyleColumnRow>& rows, ImU32 color) {
  ImGui::BeginGroup();
  ImGui::Dummy(ImVec2(kStyleColumnWidth, 0));
  const widget::ScopedFont font("", kStyleColumnTextSize);
  const float row_height = widget::plain_galley("Ag", kStyleColumnTextSize, color)->size().y;
  const float spacing = ImGui::GetStyle().ItemSpacing.y;
  const ImRect clip = ImGui::GetCurrentWindow()->ClipRect;
  std::size_t skipped = 0;  // items not drawn since the last drawn one
  auto skip_over = [&] {
    if (skipped == 0) return;
    ImGui::Dummy(ImVec2(kStyleColumnWidth, float(skipped) * row_height + float(skipped - 1) * spacing));
    skipped = 0;
  };
  for (const StyleColumnRow& row : rows) {
    const float top = ImGui::GetCursorScreenPos().y + float(skipped) * (row_height + spacing);
    const float bottom = top + float(row.blank_rows + 1) * (row_height + spacing);
    if (bottom < clip.Min.y || top > clip.Max.y) {
      skipped += row.blank_rows + 1;
      continue;
    }
    skip_over();
    const ui::GalleyRef g = widget::plain_galley(row.name, kStyleColumnTextSize, color);
    const ui::Response r = widget::allocate(ImVec2(kStyleColumnWidth, row_height), 0, false);
    widget::paint_galley_at(*ImGui::GetWindowDrawList(), *g, r.min, 0, 0);
    skipped = row.blank_rows;
    skip_over();
  }
  skip_over();
  ImGui::EndGroup();
}

void story_editor_view_ui(StoryFieldView& view, const Story& story, bool story_changed, float text_size,
                          ImU32 column_color, std::optional<TextEditRange>& pending) {
  draw_style_column(view.rows, column_color);
  ImGui::SameLine();
  ImGui::SeparatorEx(ImGuiSeparatorFlags_Vertical);
  ImGui::SameLine();
  std::string text = view.shown;
  const widget::ScopedFont font("", story_editor_text_size(text_size));
  const ImGuiID id = ImGui::GetID("##story_text");
  // An edit made elsewhere (undo, a script) while the field has the focus,
  // or a typed change the story did not take: the field shows the story
  // before this frame's keys apply.
  if (ImGui::GetActiveID() == id && (story_changed || view.field_edited))
    if (const ImGuiInputTextState* state = ImGui::GetInputTextState(id);
        state && story_field_text(*state) != view.shown)
      widget::replace_active_text(id, view.shown, true);
  view.field_edited = false;
  // Escape leaves the field and keeps what was typed. The toolkit's own
  // Escape puts back the text the field had when it was clicked, which
  // here is an edit that throws that typing away; the field does not see
  // the press, takes this frame's other keys, and lets go after them.
  const bool leave = ImGui::GetActiveID() == id && widget::take_key_press(ImGuiKey_Escape);
  const float rows = std::max(20.0f * ImGui::GetTextLineHeight(), ImGui::GetContentRegionAvail().y);
  if (ImGui::InputTextMultiline("##story_text", &text, ImVec2(-1, rows)) && text != view.shown) {
    pending = story_range_of_field_edit(story.text, minimal_text_edit(view.shown, text));
    view.field_edited = true;
  }
  if (leave && ImGui::GetActiveID() == id) ImGui::ClearActiveID();
}

}  // namespace

void story_style_column_ui(const Story& story, std::string_view language, ImU32 color) {
  draw_style_column(story_style_rows(story, language), color);
}

void story_editor_body_ui(const Story& story, std::string_view language, float text_size, ImU32 column_color,
                          std::optional<TextEditRange>& pending) {
  StoryFieldView view;
  view.shown = field_text_of(story.text);
  view.rows = story_style_rows(story, language);
  // Without a view kept from frame to frame, every frame compares.
  view.field_edited = true;
  story_editor_view_ui(view, story, true, text_size, column_color, pending);
}

void story_editor_body_ui(const Shared<Story>& story, std::string_view language, float text_size,
                          ImU32 column_color, std::optional<TextEditRange>& pending) {
  // The interface thread draws every story editor.
  thread_local StoryFieldView view;
  const bool changed = !same(view.story, story) || view.language != language;
  if (changed) {
    view.story = story;
    view.language = std::string(language);
    view.shown = field_text_of(story->text);
    view.rows = story_style_rows(*story, language);
  }
  story_editor_view_ui(view, *story, changed, text_size, column_color, pending);
}

}  // namespace pm
