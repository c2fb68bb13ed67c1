#include "ui/shared/control_strip.h"

#include <imgui_internal.h>

#include <cfloat>
#include <cmath>
#include <limits>

#include "doc/document.h"
#include "engine/engine.h"
#include "ui/app_state.h"
#include "ui/rtl/rtl_widgets.h"
#include "ui/shared/panel_support.h"
#include "ui/widgets/spin_field.h"
#include "ui/widgets/widget_core.h"

namespace pm {

const std::array<AlignmentInfo, 9> kAlignments{{
    {"left", "Align left"},
    {"center", "Align center"},
    {"right", "Align right"},
    {"leftJustified", "Justify with last line aligned left"},
    {"centerJustified", "Justify with last line aligned center"},
    {"rightJustified", "Justify with last line aligned right"},
    {"fullyJustified", "Justify all lines"},
    {"towardsSpine", "Align towards spine"},
    {"awayFromSpine", "Align away from spine"},
}};

namespace {

constexpr float kIconSize = 20;
constexpr float kLabelSize = 11;

// Items of one row side by side.
class StripRow {
 public:
  void next() {
    if (!first_) ImGui::SameLine();
    first_ = false;
  }

 private:
  bool first_ = true;
};

void run(UiApp& app, std::string_view id, json::Value args) {
  // A refusal becomes the status message; the next frame shows the result.
  (void)run_ui_command(app, id, std::move(args));
}

json::Value one(std::string_view key, json::Value value) {
  json::Value args = json::Object{};
  args[key] = std::move(value);
  return args;
}

// StripRow labels are interface texts: the toolkit's hook translates them.
void row_label(StripRow& row, std::string_view text) {
  row.next();
  ui::RichText rich;
  rich.text = std::string(text);
  rich.size = kLabelSize;
  rich.color = widget_color(widget_palette(), palette_slot::text);
  ImGui::AlignTextToFramePadding();
  ui::rtl_label_rich_text(rich);
}

bool strip_icon_button(StripRow& row, std::string_view icon, bool selected, std::string_view hover) {
  row.next();
  return icon_button(icon, kIconSize, selected, hover).clicked;
}

bool strip_text_button(StripRow& row, std::string_view label, std::string_view hover) {
  row.next();
  const bool clicked = ui::small_button(label).clicked;
  ui::hover_text(hover);
  return clicked;
}

const json::Value* member(const json::Value* v, std::string_view key) { return v ? v->find(key) : nullptr; }

std::uint64_t count_member(const json::Value* attrs, std::string_view key) {
  const json::Value* v = member(attrs, key);
  return v && v->kind() == json::Kind::U64 ? v->as_u64() : 0;
}

const Document* active_document(const UiApp& app) {
  const std::optional<std::size_t> active = active_document_index(app);
  return active ? app.engine.docs[*active].document.get() : nullptr;
}

// The fill and stroke rows' swatch chip.
void swatch_row(UiApp& app, StripRow& row, const ControlStripFields& fields, std::string_view id,
                const std::string& current, std::string_view command) {
  const Document* doc = active_document(app);
  if (!doc || !fields.swatch_picker_chip) return;
  row.next();
  if (std::optional<std::string> picked =
          fields.swatch_picker_chip(id, current, swatch_chip_fill(*doc, current, 1)))
    run(app, command, one("swatch", *picked));
}

SpinField strip_field(std::string id, std::optional<double> value, SpinCustom format, float width, double min,
                      double max) {
  SpinField f;
  f.value = value;
  f.id_salt = std::move(id);
  f.format = std::move(format);
  f.width = width;
  f.min = min;
  f.max = max;
  return f;
}

void align_button(UiApp& app, StripRow& row, std::string_view icon, std::size_t value, std::size_t current) {
  if (strip_icon_button(row, icon, current == value, kAlignments[value].hover_text)) {
    json::Value attrs = json::Object{};
    attrs["align"] = kAlignments[value].name;
    run(app, "type.para", one("attrs", std::move(attrs)));
  }
}

struct ModeButton {
  std::string_view icon;
  std::string_view value;
  std::string_view hover;
};

void fit_buttons(UiApp& app, std::span<const ModeButton> buttons) {
  StripRow row;
  for (const ModeButton& b : buttons)
    if (strip_icon_button(row, b.icon, false, b.hover)) run(app, "object.fit", one("mode", b.value));
}

void wrap_buttons(UiApp& app, const SelectionSummary* summary, std::span<const ModeButton> buttons) {
  StripRow row;
  for (const ModeButton& b : buttons) {
    const bool selected = summary && summary->text_wrap == b.value;
    if (strip_icon_button(row, b.icon, selected, b.hover)) run(app, "object.textWrap", one("mode", b.value));
  }
}

}  // namespace

// ------------------------------------------------- what the controls read

std::size_t text_attrs_alignment(const json::Value* attrs) {
  const json::Value* align = member(member(attrs, "para"), "align");
  if (!align || !align->is_string()) return 0;
  for (std::size_t i = 0; i < kAlignments.size(); ++i)
    if (kAlignments[i].name == align->as_string()) return i;
  return 0;
}

bool text_attrs_hyphenate(const json::Value* attrs) {
  const json::Value* v = member(member(attrs, "para"), "hyphenate");
  return v && v->is_bool() ? v->as_bool() : true;
}

bool text_attrs_overridden(const json::Value* attrs) {
  if (!attrs) return false;
  const std::uint64_t para = count_member(attrs, "paraOverrides"),
                      chars = count_member(attrs, "charOverrides");
  return para != 0 || chars != 0;
}

std::string text_attrs_string(const json::Value* attrs, std::string_view group, std::string_view key) {
  const json::Value* scope = group.empty() ? attrs : member(attrs, group);
  const json::Value* v = member(scope, key);
  return v && v->is_string() ? v->as_string() : std::string();
}

ShownLeading shown_leading(const json::Value* chars, const json::Value* para) {
  const json::Value* leading = props::member_of(chars, "leading");
  if (props::string_of(props::member_of(leading, "kind")) == std::optional<std::string>("points"))
    return {props::number_of(props::member_of(leading, "value")), false};
  const std::optional<double> size = props::number_of(props::member_of(chars, "size"));
  if (!size) return {std::nullopt, true};
  const double factor = props::number_of(props::member_of(para, "autoLeading")).value_or(1.2);
  return {std::round(*size * factor * 100) / 100, true};
}

std::uint32_t column_count_from_value(double v) {
  if (std::isnan(v) || v < 1) return 1;
  constexpr double kMax = std::numeric_limits<std::uint32_t>::max();
  if (v >= kMax) return std::numeric_limits<std::uint32_t>::max();
  return static_cast<std::uint32_t>(v);
}

// ------------------------------------------------------------------ groups

void show_two_row_group(const std::function<void()>& row1, const std::function<void()>& row2) {
  ImGui::BeginGroup();
  for (const std::function<void()>* row : {&row1, &row2}) {
    ImGui::BeginGroup();
    (*row)();
    ImGui::EndGroup();
  }
  ImGui::EndGroup();
}

void show_rotate_left_and_flip_horizontal(UiApp& app) {
  StripRow row;
  if (strip_icon_button(row, "tool-rotate", false, "Rotate 90° Counterclockwise"))
    run(app, "transform.rotate", one("angle", 90));
  if (strip_text_button(row, "⇋", "Flip Horizontal")) run(app, "transform.flip", one("axis", "horizontal"));
}

void show_rotate_right_and_flip_vertical(UiApp& app) {
  StripRow row;
  if (strip_text_button(row, "↻", "Rotate 90° Clockwise")) run(app, "transform.rotate", one("angle", -90));
  if (strip_text_button(row, "⇵", "Flip Vertical")) run(app, "transform.flip", one("axis", "vertical"));
}

void show_fill_row(UiApp& app, const SelectionSummary* summary, const ControlStripFields& fields) {
  StripRow row;
  row_label(row, "Fill");
  swatch_row(app, row, fields, "ctlfill", summary ? summary->fill_swatch : std::string(), "object.fill");
}

void show_stroke_row(UiApp& app, const SelectionSummary* summary, const ControlStripFields& fields) {
  StripRow row;
  row_label(row, "Stroke");
  swatch_row(app, row, fields, "ctlstroke", summary ? summary->stroke_swatch : std::string(),
             "object.stroke");
  // A weight is never negative nor beyond what a stroke can have.
  const SpinField field = strip_field("csw", summary ? std::optional(summary->stroke_weight) : std::nullopt,
                                      SpinCustom{" pt", 3}, 46, 0, kMaxStrokeWeight);
  row.next();
  if (std::optional<double> v = spin_field(field)) run(app, "object.stroke", one("weight", *v));
}

void show_opacity_row(UiApp& app, const SelectionSummary* summary) {
  StripRow row;
  row_label(row, "Opacity");
  // Typed as a percentage, kept within 0 to 100 %.
  const SpinField field = strip_field("cop", summary ? std::optional(summary->opacity * 100) : std::nullopt,
                                      SpinCustom{"%", 0}, 42, 0, kMaxOpacityPercent);
  row.next();
  if (std::optional<double> v = spin_field(field)) run(app, "object.opacity", one("opacity", *v / 100));
}

void show_drop_shadow_row(UiApp& app, const SelectionSummary* summary) {
  StripRow row;
  if (strip_icon_button(row, "panel-effects", summary && summary->drop_shadow, "Drop Shadow"))
    run(app, "object.dropShadow", json::Object{});
}

void show_fit_buttons(UiApp& app) {
  static constexpr ModeButton kButtons[] = {
      {"fit-fill", "fillProportionally", "Fill Frame Proportionally"},
      {"fit-prop", "fitProportionally", "Fit Content Proportionally"},
      {"fit-content", "fitContentToFrame", "Fit Content to Frame"},
  };
  fit_buttons(app, kButtons);
}

void show_fit_frame_buttons(UiApp& app) {
  static constexpr ModeButton kButtons[] = {
      {"fit-frame", "fitFrameToContent", "Fit Frame to Content"},
      {"fit-center", "centerContent", "Center Content"},
  };
  fit_buttons(app, kButtons);
}

void show_wrap_buttons(UiApp& app, const SelectionSummary* summary) {
  static constexpr ModeButton kButtons[] = {
      {"wrap-none", "none", "No Text Wrap"},
      {"wrap-bbox", "boundingBox", "Wrap Around Bounding Box"},
      {"wrap-contour", "contour", "Wrap Around Object Shape"},
  };
  wrap_buttons(app, summary, kButtons);
}

void show_wrap_jump_buttons(UiApp& app, const SelectionSummary* summary) {
  static constexpr ModeButton kButtons[] = {
      {"wrap-jump", "jumpObject", "Jump Object"},
      {"wrap-next", "jumpToNextColumn", "Jump to Next Column"},
  };
  wrap_buttons(app, summary, kButtons);
}

void show_columns_field(UiApp& app, const SelectionSummary* summary) {
  StripRow row;
  row_label(row, "Columns");
  std::optional<double> value;
  if (summary && summary->text_frame_columns) value = *summary->text_frame_columns;
  const SpinField field = strip_field("ccols", value, SpinCustom{"", 0}, 36, -DBL_MAX, DBL_MAX);
  row.next();
  if (std::optional<double> v = spin_field(field))
    run(app, "object.textFrameOptions", one("columns", column_count_from_value(*v)));
}

namespace {
void mode_label(std::string_view text, ImU32 color) {
  ui::RichText rich;
  rich.text = std::string(text);
  rich.family = "semibold";
  rich.size = 15;
  rich.color = color;
  ui::rtl_label_rich_text(rich);
}
}  // namespace

void show_char_mode_label(ImU32 color) { mode_label("A", color); }
void show_para_mode_label(ImU32 color) { mode_label("¶", color); }

void show_font_fields(UiApp& app, const json::Value* attrs, const ControlStripFields& fields) {
  const std::string family = text_attrs_string(attrs, "chars", "fontFamily");
  const std::string style = text_attrs_string(attrs, "chars", "fontStyle");
  if (fields.font_family_field) fields.font_family_field(app, family, 170);
  if (fields.font_style_field) fields.font_style_field(app, family, style, 170);
}

void show_align_buttons(UiApp& app, const json::Value* attrs) {
  const std::size_t current = text_attrs_alignment(attrs);
  StripRow row;
  align_button(app, row, "align-left", 0, current);
  align_button(app, row, "align-center", 1, current);
  align_button(app, row, "align-right", 2, current);
}

void show_justify_buttons(UiApp& app, const json::Value* attrs) {
  const std::size_t current = text_attrs_alignment(attrs);
  StripRow row;
  align_button(app, row, "align-justify", 3, current);
  align_button(app, row, "align-justify-all", 6, current);
}

void show_alignment_group(UiApp& app, const json::Value* attrs) {
  show_two_row_group([&] { show_align_buttons(app, attrs); }, [&] { show_justify_buttons(app, attrs); });
}

void show_paragraph_style_and_hyphenate(UiApp& app, const json::Value* attrs,
                                        const ControlStripFields& fields) {
  const std::string style = text_attrs_string(attrs, "", "paragraphStyle");
  if (fields.paragraph_style_field)
    fields.paragraph_style_field(app, style, text_attrs_overridden(attrs), 170);
  bool hyphenate = text_attrs_hyphenate(attrs);
  if (ui::checkbox("Hyphenate", &hyphenate).changed) {
    json::Value para = json::Object{};
    para["hyphenate"] = hyphenate;
    run(app, "type.para", one("attrs", std::move(para)));
  }
}

void show_text_frame_options_button(UiApp& app) {
  if (!icon_button("frame-options", 24, false, "Text Frame Options").clicked) return;
  // Its constant start values, in place of any open dialog.
  open_ui_dialog(app, "textFrameOptions", json::Object{});
}

}  // namespace pm
