#include "ui/dialogs/styles/paragraph_style_options.h"

#include <imgui.h>

#include <cmath>
#include <cstdio>
#include <optional>
#include <utility>

#include "base/strings.h"
#include "doc/document.h"
#include "doc/text/resolve.h"
#include "engine/engine.h"
#include "engine/text_attrs_json.h"
#include "fonts/catalogue.h"
#include "fonts/folder_fonts.h"
#include "fonts/font_lists.h"
#include "ui/app_state.h"
#include "ui/dialogs/dialog_defaults.h"
#include "ui/dialogs/dialog_fields.h"
#include "ui/dialogs/dialog_layouts.h"
#include "ui/dialogs/styles/style_list_editors.h"
#include "ui/i18n/translate.h"
#include "ui/lib/toolkit.h"
#include "ui/shared/font_family_list.h"
#include "ui/shared/style_names.h"
#include "ui/widgets/spin_field.h"
#include "ui/widgets/widgets.h"

namespace pm {

const AlignChoice kAlignChoices[9] = {
    {"left", "Align left"},
    {"center", "Align center"},
    {"right", "Align right"},
    {"leftJustified", "Justify with last line aligned left"},
    {"centerJustified", "Justify with last line aligned center"},
    {"rightJustified", "Justify with last line aligned right"},
    {"fullyJustified", "Justify all lines"},
    {"towardsSpine", "Align towards spine"},
    {"awayFromSpine", "Align away from spine"},
};

std::string_view alignment_of(const json::Value& value) {
  std::string name;
  if (value.is_string()) name = value.as_string();
  if (value.is_object() && value.as_object().size() == 1) name = value.as_object().begin()->first;
  for (const AlignChoice& a : kAlignChoices)
    if (a.name == name) return a.name;
  return "left";
}

namespace {

constexpr std::string_view kUntilKinds[] = {"sentences", "words",           "characters", "letters", "digits",
                                            "tab",       "forcedLineBreak", "emSpace",    "enSpace", "chars"};
constexpr std::string_view kExportTags[] = {"[Automatic]", "p",          "h1",    "h2",         "h3",
                                            "h4",          "h5",         "h6",    "blockquote", "pre",
                                            "li",          "figcaption", "aside", "div"};

// What every section row reads: the open dialog and the style's effective
// values.
struct PsoInputs {
  UiApp& app;
  json::Value& fields;
  std::string name;
  json::Value para;   // effective paragraph properties, or null
  json::Value chars;  // effective character properties, or null
  Unit unit = Unit::Points;
  std::optional<std::string> parent;
  std::vector<std::string> others;
  std::vector<std::string> character_styles;
  const Document* document = nullptr;
};

json::Value pso_effective(const json::Value& props, std::string_view member) {
  const json::Value* v = props.is_object() ? props.find(member) : nullptr;
  return v ? *v : json::Value();
}

// The row's value: its field when present, else the effective value.
json::Value pso_value(const PsoInputs& in, std::string_view prefix, std::string_view member) {
  const json::Value& props = prefix == "p." ? in.para : in.chars;
  return dialog_field_or_default(in.fields, cat(prefix, member), pso_effective(props, member));
}

std::optional<double> pso_number(const json::Value& v) {
  if (v.is_number()) return v.as_f64();
  return std::nullopt;
}

void pso_row_label(const PsoInputs& in, std::string_view label) {
  dialog_grid_cell();
  dialog_label(in.app, label);
  dialog_grid_cell();
}

std::optional<double> pso_spin(std::optional<double> value, std::string salt, SpinFormat format,
                               float width) {
  SpinField request;
  request.value = value;
  request.id_salt = std::move(salt);
  request.format = std::move(format);
  request.width = width;
  return spin_field(request);
}

void pso_number_row(PsoInputs& in, std::string_view label, std::string_view prefix, std::string_view member,
                    SpinFormat format, float width) {
  pso_row_label(in, label);
  if (std::optional<double> v =
          pso_spin(pso_number(pso_value(in, prefix, member)), cat("ps", member), format, width))
    set_dialog_field(in.fields, cat(prefix, member), json_number_or_null(*v));
}

std::string pso_language(const UiApp& app) { return app.french ? "fr" : ""; }

void general_rows(PsoInputs& in) {
  json::Value& f = in.fields;
  if (!f.is_object() || !f.find("rename")) set_dialog_field(f, "rename", json::Value(in.name));
  pso_row_label(in, "Style Name:");
  dialog_field_text_edit(f, "rename", 220);
  pso_row_label(in, "Based On:");
  const json::Value* based = f.find("basedOn");
  const std::string current = based && based->is_string() ? based->as_string()
                              : in.parent                 ? *in.parent
                                                          : std::string("[No Paragraph Style]");
  const std::string language = pso_language(in.app);
  const std::string face(localize_style_name(language, current));
  ImGui::SetNextItemWidth(220);
  if (ImGui::BeginCombo("##psbased", face.c_str())) {
    const VerbatimTexts verbatim;
    std::size_t i = 0;
    for (const std::string& n : in.others)
      if (ui::selectable(cat(localize_style_name(language, n), "##", i++), n == current).clicked)
        set_dialog_field(f, "basedOn", json::Value(n));
    ImGui::EndCombo();
  }
}

void character_rows(PsoInputs& in) {
  json::Value& f = in.fields;
  const FontSet fonts = active_font_set(in.app);
  const json::Value family_value = pso_value(in, "c.", "fontFamily");
  FontFamilyListState families{font_family_entries(in.app),
                               family_value.is_string() ? family_value.as_string() : std::string()};
  const std::string& family = families.current;
  std::string face = family;
  for (const FontFamilyEntry& e : *families.entries)
    if (e.family == family)
      face = std::string(font_family_display_name(e, in.app.engine.prefs.showFontNamesInEnglish));
  pso_row_label(in, "Font Family:");
  ImGui::SetNextItemWidth(200);
  bool family_open = false;
  {
    const VerbatimTexts verbatim;  // a font's own name
    family_open = ImGui::BeginCombo("##psfam", face.c_str());
  }
  if (family_open) {
    // The family list every font menu shows; the style is left as it is.
    std::optional<std::string> picked;
    pick_font_family(in.app, families, picked);
    ImGui::EndCombo();
    if (picked) set_dialog_field(f, "c.fontFamily", json::Value(std::move(*picked)));
  }
  const json::Value style_value = pso_value(in, "c.", "fontStyle");
  const std::string style = style_value.is_string() ? style_value.as_string() : std::string();
  pso_row_label(in, "Font Style:");
  ImGui::SetNextItemWidth(200);
  if (ImGui::BeginCombo("##pssty", style.c_str())) {
    const VerbatimTexts verbatim;
    for (const std::string& s : family_styles(fonts, family))
      if (ui::selectable(cat(s, "##style"), s == style).clicked)
        set_dialog_field(f, "c.fontStyle", json::Value(s));
    ImGui::EndCombo();
  }
  pso_number_row(in, "Size:", "c.", "size", SpinCustom{" pt", 2}, 80);
  pso_number_row(in, "Tracking:", "c.", "tracking", SpinCustom{"", 2}, 80);
  pso_row_label(in, "Leading:");
  const json::Value leading = pso_value(in, "c.", "leading");
  std::optional<double> shown;
  if (leading.is_object()) {
    const json::Value* kind = leading.find("kind");
    const json::Value* value = leading.find("value");
    if (kind && kind->is_string() && kind->as_string() == "points" && value && value->is_number())
      shown = value->as_f64();
  }
  if (std::optional<double> v = pso_spin(shown, "pslead", SpinCustom{" pt", 2}, 80)) {
    json::Object o;
    o.insert_or_assign("kind", "points");
    o.insert_or_assign("value", json_number_or_null(*v));
    set_dialog_field(f, "c.leading", json::Value(std::move(o)));
  }
}

void indent_rows(PsoInputs& in) {
  const std::string_view align = alignment_of(pso_value(in, "p.", "align"));
  std::string face;
  for (const AlignChoice& a : kAlignChoices)
    if (a.name == align) face = std::string(dialog_text(in.app, a.label));
  pso_row_label(in, "Alignment:");
  ImGui::SetNextItemWidth(240);
  if (ImGui::BeginCombo("##psalign", face.c_str())) {
    const VerbatimTexts verbatim;
    for (const AlignChoice& a : kAlignChoices)
      if (ui::selectable(cat(dialog_text(in.app, a.label), "##", a.name), a.name == align).clicked)
        set_dialog_field(in.fields, "p.align", json::Value(a.name));
    ImGui::EndCombo();
  }
  for (auto [label, member] :
       {std::pair{"Left Indent:", "leftIndent"}, std::pair{"First Line Indent:", "firstLineIndent"},
        std::pair{"Right Indent:", "rightIndent"}, std::pair{"Space Before:", "spaceBefore"},
        std::pair{"Space After:", "spaceAfter"}})
    pso_number_row(in, label, "p.", member, in.unit, 80);
}

void hyphenation_rows(PsoInputs& in) {
  for (auto [label, member] :
       {std::pair{"Words with at Least:", "hyphMinWord"}, std::pair{"After First:", "hyphAfterFirst"},
        std::pair{"Before Last:", "hyphBeforeLast"}, std::pair{"Hyphen Limit:", "hyphLimit"}}) {
    pso_row_label(in, label);
    if (std::optional<double> v =
            pso_spin(pso_number(pso_value(in, "p.", member)), cat("ps", member), SpinCustom{"", 0}, 60))
      set_dialog_field(in.fields, cat("p.", member), json::Value(saturating_count(*v)));
  }
}

void justification_rows(PsoInputs& in) {
  dialog_grid_cell();
  ui::label("");
  for (std::string_view h : {"Minimum", "Desired", "Maximum"}) {
    dialog_grid_cell();
    dialog_label(in.app, h);
  }
  for (auto [label, base] :
       {std::pair{"Word Spacing:", "wordSpace"}, std::pair{"Letter Spacing:", "letterSpace"},
        std::pair{"Glyph Scaling:", "glyphScale"}}) {
    dialog_grid_cell();
    dialog_label(in.app, label);
    for (std::string_view end : {"Min", "Desired", "Max"}) {
      dialog_grid_cell();
      const std::string member = cat(base, end);
      std::optional<double> shown = pso_number(pso_value(in, "p.", member));
      if (shown) *shown *= 100;
      if (std::optional<double> v = pso_spin(shown, cat("ps", member), SpinCustom{"%", 0}, 60))
        set_dialog_field(in.fields, cat("p.", member), json_number_or_null(*v / 100));
    }
  }
  const json::Value composer = pso_value(in, "p.", "composer");
  const bool single = composer.is_string() && composer.as_string() == "singleLine";
  dialog_grid_cell();
  dialog_label(in.app, "Composer:");
  dialog_grid_cell();
  {
    const VerbatimTexts verbatim;
    if (ui::selectable(cat(dialog_text(in.app, "Paragraph Composer"), "##pscomp_p"), !single).clicked)
      set_dialog_field(in.fields, "p.composer", json::Value("paragraph"));
    dialog_grid_cell();
    if (ui::selectable(cat(dialog_text(in.app, "Single-line Composer"), "##pscomp_s"), single).clicked)
      set_dialog_field(in.fields, "p.composer", json::Value("singleLine"));
  }
  dialog_grid_next_row();
  for (auto [label, member, box, fallback] :
       {std::tuple{"Insert Kashidas:", "kashidas", "In justified Arabic text", true},
        std::tuple{"Korean Line Breaks:", "koreanCharBreaks", "Between syllables (not only at spaces)",
                   false}}) {
    dialog_grid_cell();
    dialog_label(in.app, label);
    dialog_grid_cell();
    const json::Value v = pso_value(in, "p.", member);
    bool on = v.is_bool() ? v.as_bool() : fallback;
    const VerbatimTexts verbatim;
    if (ui::checkbox(cat(dialog_text(in.app, box), "##ps", member), &on).changed)
      set_dialog_field(in.fields, cat("p.", member), json::Value(on));
    dialog_grid_next_row();
  }
}

void export_rows(PsoInputs& in) {
  json::Value& f = in.fields;
  if (!f.find("x.tag")) {
    std::string tag = "[Automatic]", class_name;
    if (in.document)
      if (auto found = paragraph_export_tag(*in.document->styles, in.name)) {
        if (!found->first.empty()) tag = std::move(found->first);
        class_name = std::move(found->second);
      }
    set_dialog_field(f, "x.tag", json::Value(tag));
    set_dialog_field(f, "x.class", json::Value(class_name));
  }
  if (!begin_dialog_grid("psx", 2)) return;
  pso_row_label(in, "Tag:");
  const std::string tag = dialog_field_text(f, "x.tag");
  const std::string face(dialog_text(in.app, tag));
  ImGui::SetNextItemWidth(160);
  if (ImGui::BeginCombo("##pstag", face.c_str())) {
    export_tag_choices(in.app, tag, f);
    ImGui::EndCombo();
  }
  pso_row_label(in, "Class:");
  dialog_field_text_edit(f, "x.class", 160);
  end_dialog_grid();
}

// The document's swatches, the one the style's fill names selected; a
// click stores its name as the fill.
void character_color_rows(PsoInputs& in) {
  const json::Value fill = pso_value(in, "c.", "fill");
  const std::string current = fill.is_string() ? fill.as_string() : std::string();
  if (!in.document) return;
  if (!ImGui::BeginChild("##pscolor", ImVec2(0, 260))) {
    ImGui::EndChild();
    return;
  }
  const VerbatimTexts verbatim;  // swatch names are shown as they are
  std::size_t i = 0;
  for (const Swatch& sw : in.document->swatches) {
    const ImVec2 at = ImGui::GetCursorScreenPos();
    ImGui::Dummy(ImVec2(14, 14));
    paint_swatch_chip(*ImGui::GetWindowDrawList(), at, ImVec2(at.x + 14, at.y + 14),
                      swatch_chip_fill(*in.document, sw.name, 1.0f));
    ImGui::SameLine();
    if (ui::selectable(cat(sw.name, "##pscolor", i++), sw.name == current).clicked)
      set_dialog_field(in.fields, "c.fill", json::Value(sw.name));
  }
  ImGui::EndChild();
}

constexpr std::string_view kPsoSections[] = {"general", "chars", "indents", "hyph",  "justify",
                                             "nested",  "grep",  "color",   "export"};

}  // namespace

void pick_nested_until(json::Value& row, std::string_view kind) {
  if (!row.is_object()) row = json::Object{};
  json::Object until;
  until.insert_or_assign("kind", std::string(kind));
  if (kind == "chars") until.insert_or_assign("chars", ":");
  row.as_object().insert_or_assign("until", json::Value(std::move(until)));
}

void row_character_style_choices(const UiApp& app, const std::vector<std::string>& names,
                                 std::string_view current, json::Value& row, bool& changed) {
  const std::string language = pso_language(app);
  const VerbatimTexts verbatim;
  std::size_t i = 0;
  for (const std::string& n : names)
    if (ui::selectable(cat(localize_style_name(language, n), "##", i++), n == current).clicked) {
      if (!row.is_object()) row = json::Object{};
      row.as_object().insert_or_assign("style", json::Value(n));
      changed = true;
    }
}

void nested_until_choices(const UiApp& app, std::string_view current, json::Value& row, bool& changed) {
  const VerbatimTexts verbatim;
  for (std::string_view kind : kUntilKinds)
    if (ui::selectable(cat(dialog_text(app, kind), "##", kind), kind == current).clicked) {
      pick_nested_until(row, kind);
      changed = true;
    }
}

void nested_through_choices(const UiApp& app, bool current, json::Value& row, bool& changed) {
  const VerbatimTexts verbatim;
  for (auto [label, value] : {std::pair{"through", true}, std::pair{"up to", false}})
    if (ui::selectable(cat(dialog_text(app, label), "##through"), value == current).clicked) {
      if (!row.is_object()) row = json::Object{};
      row.as_object().insert_or_assign("through", json::Value(value));
      changed = true;
    }
}

void export_tag_choices(const UiApp& app, std::string_view current, json::Value& fields) {
  const VerbatimTexts verbatim;
  for (std::string_view tag : kExportTags)
    if (ui::selectable(cat(dialog_text(app, tag), "##tag"), tag == current).clicked)
      set_dialog_field(fields, "x.tag", json::Value(tag));
}

void paragraph_style_options_content(UiApp& app, OpenDialog& dialog) {
  const std::string name = dialog_field_text(dialog.values, "name");
  const DocSlot* slot = app.engine.active_slot();
  if (!slot) return;
  const Document& doc = *slot->document;
  const ParagraphStyle* style = nullptr;
  for (const ParagraphStyle& s : doc.styles->paragraph)
    if (s.name == name) {
      style = &s;
      break;
    }
  if (!style) {
    const VerbatimTexts verbatim;
    ui::label(cat(dialog_text(app, "No style named "), name));
    return;
  }
  PsoInputs in{app,
               dialog.values,
               name,
               json::Value(),
               json::Value(),
               doc.settings.horizontalUnits,
               style->basedOn,
               {},
               {},
               &doc};
  for (const ParagraphStyle& s : doc.styles->paragraph)
    if (s.name != name) in.others.push_back(s.name);
  const ResolvedPara resolved = resolve_paragraph_style(*doc.styles, name);
  in.para = para_props_to_json(resolved.para);
  in.chars = char_props_to_json(resolved.chars);
  ImGui::Dummy(ImVec2(560, 0));
  paragraph_style_options_layout(
      app,
      [&](std::span<const StyleOptionsSection> sections) {
        const std::string current = dialog_field_text(dialog.values, "section");
        const VerbatimTexts verbatim;
        for (const StyleOptionsSection& s : sections)
          if (ui::selectable(cat(dialog_text(app, s.title), "##", s.key), s.key == current).clicked)
            set_dialog_field(dialog.values, "section", json::Value(s.key));
      },
      [&](const std::vector<std::string>& character_styles) {
        in.character_styles = character_styles;
        std::string section = dialog_field_text(dialog.values, "section");
        bool known = false;
        for (std::string_view s : kPsoSections) known = known || s == section;
        if (!known) section = "general";
        if (section == "general" && begin_dialog_grid("psg", 2)) {
          general_rows(in);
          end_dialog_grid();
          const json::Value size = pso_effective(in.chars, "size");
          std::string label;
          for (const AlignChoice& a : kAlignChoices)
            if (a.name == alignment_of(pso_effective(in.para, "align")))
              label = std::string(dialog_text(app, a.label));
          char points[32] = "";
          if (size.is_number()) std::snprintf(points, sizeof points, "%.1f", size.as_f64());
          ImGui::Dummy(ImVec2(0, 8));
          const VerbatimTexts verbatim;
          ui::label_colored(cat(dialog_field_text(in.chars, "fontFamily"), " ",
                                dialog_field_text(in.chars, "fontStyle"), " ", points, " pt \u00b7 ", label),
                            widget_color(widget_palette(), palette_slot::text_muted));
        } else if (section == "chars" && begin_dialog_grid("psc", 2)) {
          character_rows(in);
          end_dialog_grid();
        } else if (section == "indents" && begin_dialog_grid("psi", 2)) {
          indent_rows(in);
          end_dialog_grid();
        } else if (section == "hyph") {
          const json::Value v = pso_value(in, "p.", "hyphenate");
          bool on = v.is_bool() ? v.as_bool() : true;
          {
            const VerbatimTexts verbatim;
            if (ui::checkbox(cat(dialog_text(app, "Hyphenate"), "##pshyph"), &on).changed)
              set_dialog_field(dialog.values, "p.hyphenate", json::Value(on));
          }
          if (begin_dialog_grid("psh", 2)) {
            hyphenation_rows(in);
            end_dialog_grid();
          }
        } else if (section == "justify" && begin_dialog_grid("psj", 4)) {
          justification_rows(in);
          end_dialog_grid();
        } else if (section == "nested") {
          const StyleListEditorInput lists{app, dialog.values, in.para, in.character_styles};
          nested_styles_editor(lists);
          ImGui::Dummy(ImVec2(0, 8));
          nested_line_styles_editor(lists);
        } else if (section == "grep") {
          grep_styles_editor(StyleListEditorInput{app, dialog.values, in.para, in.character_styles});
        } else if (section == "color") {
          character_color_rows(in);
        } else if (section == "export") {
          export_rows(in);
        }
      });
}

CommandResult apply_paragraph_style_options(UiApp& app, const OpenDialog& dialog) {
  const json::Value& f = dialog.values;
  const std::string name = dialog_field_text(f, "name");
  json::Object para, chars;
  if (f.is_object())
    for (const auto& [key, value] : f.as_object()) {
      if (key.size() < 2) continue;
      if (key.starts_with("p."))
        para.insert_or_assign(key.substr(2), value);
      else if (key.starts_with("c."))
        chars.insert_or_assign(key.substr(2), value);
    }
  json::Object args;
  args.insert_or_assign("name", name);
  args.insert_or_assign("para", json::Value(std::move(para)));
  args.insert_or_assign("chars", json::Value(std::move(chars)));
  const std::string based = dialog_field_text(f, "basedOn");
  if (!based.empty())
    args.insert_or_assign("basedOn", based == "[No Paragraph Style]" ? json::Value() : json::Value(based));
  const std::string rename = dialog_field_text(f, "rename");
  const bool renamed = !rename.empty() && rename != name;
  if (renamed) args.insert_or_assign("rename", rename);
  CommandResult edited = run_ui_command(app, "style.paragraph.edit", json::Value(std::move(args)));
  if (!edited || !f.is_object() || !f.find("x.tag")) return edited;
  json::Object tag;
  tag.insert_or_assign("style", renamed ? rename : name);
  const std::string tag_text = dialog_field_text(f, "x.tag");
  tag.insert_or_assign("tag", tag_text == "[Automatic]" ? std::string() : tag_text);
  tag.insert_or_assign("class", dialog_field_text(f, "x.class"));
  CommandResult tagged = run_ui_command(app, "style.exportTag", json::Value(std::move(tag)));
  if (!tagged) return tagged;
  return edited;
}

}  // namespace pm
