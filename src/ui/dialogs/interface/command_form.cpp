#include "ui/dialogs/interface/command_form.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <map>
#include <utility>

#include "base/json/writer.h"
#include "base/strings.h"
#include "base/utf8.h"
#include "doc/edit/doc_items.h"
#include "doc/edit/equation_target.h"
#include "doc/frame.h"
#include "engine/engine.h"
#include "engine/registry.h"
#include "geom/corners.h"
#include "ui/app_state.h"
#include "ui/dialogs/dialog_defaults.h"
#include "ui/dialogs/dialog_fields.h"
#include "ui/i18n/translate.h"
#include "ui/lib/toolkit.h"
#include "ui/widgets/widgets.h"

namespace pm {

namespace {

bool form_is_identifier(std::string_view s) {
  if (s.empty() || std::isdigit(static_cast<unsigned char>(s[0]))) return false;
  return std::all_of(s.begin(), s.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
  });
}

bool form_opens(char c) { return c == '(' || c == '[' || c == '{'; }
bool form_closes(char c) { return c == ')' || c == ']' || c == '}'; }

// Whether `s` starts with Unicode white space.
bool form_starts_with_space(std::string_view s) {
  const std::string_view t = trim_unicode_space(s);
  return !s.empty() && (t.empty() || t.data() != s.data());
}

std::vector<std::string_view> form_words(std::string_view s) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n')) ++i;
    std::size_t start = i;
    while (i < s.size() && !(s[i] == ' ' || s[i] == '\t' || s[i] == '\n')) ++i;
    if (i > start) out.push_back(s.substr(start, i - start));
  }
  return out;
}

// How one element of a query's answer reads in the status line: a text as
// it is, an object by the first of its naming members, anything else as
// compact JSON.
std::string form_answer_element(const json::Value& v) {
  if (v.is_string()) return v.as_string();
  if (v.is_object())
    for (const char* key : {"word", "name", "title", "label", "text", "id"})
      if (const json::Value* m = v.find(key); m && (m->is_string() || m->is_number()))
        return m->is_string() ? m->as_string() : json::to_compact(*m);
  return json::to_compact(v);
}

// Optional target ids stand for the selection, which the command takes
// when they are left out: in a window nobody types item ids.
bool is_selection_targets(const CommandArgument& a) { return a.optional && a.name == "ids"; }

// A field the command needs one value of, left mixed.
constexpr std::string_view kMixedFieldNeedsOne = "{}: the values differ across the selection; enter one";

// A number as a field shows it: whole numbers without a fraction.
std::string form_number(double x) {
  if (std::isfinite(x) && x == std::floor(x) && std::abs(x) < 1e15)
    return std::to_string(static_cast<long long>(x));
  return json::to_compact(json_number_or_null(x));
}

// One field's value over several records: theirs when they agree, null
// (mixed) when they differ.
class CommonValue {
 public:
  void add(json::Value v) {
    if (!seen_)
      value_ = std::move(v), seen_ = true;
    else if (!(value_ == v))
      mixed_ = true;
  }
  bool seen() const { return seen_; }
  json::Value value() const { return mixed_ ? json::Value() : value_; }

 private:
  json::Value value_;
  bool seen_ = false, mixed_ = false;
};

// The label a field's row shows, in the interface language.
std::string form_label(const UiApp& app, const CommandArgument& a) {
  return std::string(localize_text(app.french, humanize_argument_name(a.name)));
}

const CommandSpec* form_command(const UiApp& app, std::string_view dialog_id) {
  if (!dialog_id.starts_with("cmd:")) return nullptr;
  return find_command_in(app.engine.commands, dialog_id.substr(4));
}

// An equation chosen from the menu goes into the one object selected when
// that object can become one (an equation, an empty frame), as the command
// puts it given that object's id (in a window nobody types item ids);
// beside a picture, a group, a frame of text, with no object or at a text
// insertion point it is placed in a new frame, as before.
json::Value with_selected_object(const UiApp& app, std::string_view id, json::Value args) {
  if (id != "math.insert" || !args.is_object() || args.find("id")) return args;
  const DocSlot* slot = app.engine.active_slot();
  if (!slot || slot->selection.text || slot->selection.items.size() != 1) return args;
  const Shared<Item> item = item_by_id(*slot->document, slot->selection.items.front());
  if (!item || why_not_equation(*slot->document, *item)) return args;
  args.as_object().insert_or_assign("id", json::Value(item->id));
  return args;
}

}  // namespace

bool is_target_argument(const CommandArgument& argument) {
  static constexpr std::string_view kTargets[] = {"ids", "id", "index", "story", "pages"};
  return argument.optional &&
         std::find(std::begin(kTargets), std::end(kTargets), argument.name) != std::end(kTargets);
}

bool form_makes_copies(std::string_view command) { return command == "edit.stepAndRepeat"; }

std::vector<Id> path_type_targets(const UiApp& app) {
  std::vector<Id> out;
  const DocSlot* slot = app.engine.active_slot();
  if (!slot || !slot->document) return out;
  const Document& doc = *slot->document;
  for (Id id : slot->selection.items)
    if (const Shared<Item> item = item_by_id(doc, id))
      if (const auto* frame = std::get_if<TextFrame>(&item->content); frame && frame->options.path)
        out.push_back(id);
  if (out.empty() && !slot->selection.items.empty()) out.push_back(slot->selection.items.front());
  if (out.empty() && slot->selection.text)
    if (const Shared<Story> story = story_by_id(doc, slot->selection.text->ref.story);
        story && !story->frames.empty())
      out.push_back(story->frames.front());
  return out;
}

json::Object command_form_start(const UiApp& app, std::string_view command) {
  json::Object out;
  const DocSlot* slot = app.engine.active_slot();
  if (!slot || !slot->document) return out;
  const Document& doc = *slot->document;
  std::map<std::string, CommonValue> common;
  const auto each_item = [&](auto&& read) {
    for (Id id : slot->selection.items)
      if (const Shared<Item> item = item_by_id(doc, id)) read(*item);
  };
  if (command == "object.cornerOptions") {
    each_item([&](const Item& item) {
      for (const Corner& c : item.corners.corners) {
        common["shape"].add(json::to_value(c.shape));
        common["size"].add(json::Value(form_number(c.size)));
      }
    });
  } else if (command == "object.feather") {
    each_item([&](const Item& item) { common["width"].add(json::Value(form_number(item.effects.feather))); });
  } else if (command == "object.exportOptions") {
    each_item([&](const Item& item) {
      const ExportOptions& o = item.exportOptions;
      common["artifact"].add(json::Value(o.artifact));
      common["rasterize"].add(json::Value(o.rasterize));
      common["pageBreakBefore"].add(json::Value(o.pageBreakBefore));
      common["align"].add(json::Value(o.align));
      common["altText"].add(json::Value(item.altText));
    });
  } else if (command == "type.pathOptions") {
    for (Id target : path_type_targets(app)) {
      const Shared<Item> item = item_by_id(doc, target);
      const auto* frame = item ? std::get_if<TextFrame>(&item->content) : nullptr;
      if (!frame || !frame->options.path) continue;
      const PathType& path = *frame->options.path;
      common["start"].add(json::Value(form_number(path.start)));
      common["flip"].add(json::Value(path.flip ? "true" : "false"));
      common["align"].add(json::to_value(path.align));
    }
  } else if (command == "layout.marginsAndColumns") {
    // The pages it edits when none are named: all of them.
    for (const Shared<Spread>& spread : doc.spreads)
      for (const Page& page : spread->pages) {
        const Margins& m = page.margins;
        json::Object sides;
        for (auto [key, side] :
             {std::pair{"top", m.top}, {"bottom", m.bottom}, {"inside", m.inside}, {"outside", m.outside}})
          sides.emplace(key, json_number_or_null(side));
        const bool even = m.top == m.bottom && m.top == m.inside && m.top == m.outside;
        common["margins"].add(json::Value(even ? form_number(m.top) : json::to_compact(json::Value(sides))));
        common["columns"].add(json::Value(std::to_string(page.columns.count)));
        common["gutter"].add(json::Value(form_number(page.columns.gutter)));
      }
  }
  for (auto& [key, value] : common)
    if (value.seen()) out.emplace(key, value.value());
  return out;
}

std::vector<CommandArgument> parse_command_arguments(std::string_view help) {
  std::vector<CommandArgument> out;
  const std::size_t open = help.find('{');
  if (open == std::string_view::npos) return out;
  std::size_t end = help.size();
  int depth = 0;
  for (std::size_t i = open; i < help.size(); ++i) {
    if (form_opens(help[i])) ++depth;
    if (form_closes(help[i]) && --depth == 0) {
      end = i;
      break;
    }
  }
  std::vector<std::string_view> pieces;
  std::size_t start = open + 1;
  depth = 0;
  for (std::size_t i = open + 1; i < end; ++i) {
    if (form_opens(help[i]))
      ++depth;
    else if (form_closes(help[i]))
      --depth;
    else if (help[i] == ',' && depth == 0) {
      pieces.push_back(help.substr(start, i - start));
      start = i + 1;
    }
  }
  pieces.push_back(help.substr(start, end - start));
  for (std::string_view piece : pieces) {
    piece = trim_unicode_space(piece);
    std::size_t stop = 0;
    while (stop < piece.size() && piece[stop] != '(' && piece[stop] != ':' &&
           !form_starts_with_space(piece.substr(stop)))
      ++stop;
    std::string_view name = piece.substr(0, stop);
    CommandArgument arg;
    while (!name.empty() && name.back() == '?') {
      arg.optional = true;
      name.remove_suffix(1);
    }
    if (!form_is_identifier(name)) continue;
    if (std::any_of(out.begin(), out.end(), [&](const CommandArgument& a) { return a.name == name; }))
      continue;
    arg.name = std::string(name);
    std::string_view rest = trim_unicode_space(piece.substr(stop));
    if (rest.size() >= 2 && rest.front() == '(' && rest.back() == ')')
      rest = rest.substr(1, rest.size() - 2);
    else if (!rest.empty() && rest.front() == ':')
      rest.remove_prefix(1);
    rest = trim_unicode_space(rest);
    arg.description = std::string(rest);
    arg.boolean = rest.starts_with("bool") || rest.starts_with("true|false") ||
                  (rest.starts_with("true") && rest.size() <= 5);
    if (!arg.boolean)
      for (std::string_view word : form_words(rest)) {
        if (word.find('|') == std::string_view::npos) continue;
        std::vector<std::string> parts;
        bool all = true;
        std::size_t from = 0;
        while (true) {
          std::size_t bar = word.find('|', from);
          std::string_view part =
              word.substr(from, bar == std::string_view::npos ? std::string_view::npos : bar - from);
          if (!form_is_identifier(part)) all = false;
          parts.emplace_back(part);
          if (bar == std::string_view::npos) break;
          from = bar + 1;
        }
        if (all) arg.choices = std::move(parts);
        break;
      }
    out.push_back(std::move(arg));
  }
  return out;
}

std::string humanize_argument_name(std::string_view name) {
  std::string out;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    if (i == 0)
      out.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    else if (c >= 'A' && c <= 'Z') {
      out.push_back(' ');
      out.push_back(static_cast<char>(c - 'A' + 'a'));
    } else {
      out.push_back(c);
    }
  }
  return out;
}

json::Value command_form_arguments(const std::vector<CommandArgument>& arguments, const json::Value& fields) {
  json::Object args;
  for (const CommandArgument& a : arguments) {
    const json::Value* v = fields.is_object() ? fields.find(a.name) : nullptr;
    if (!v) continue;
    if (v->is_bool()) {
      args.insert_or_assign(a.name, *v);
    } else if (v->is_string()) {
      const std::string_view text = trim_unicode_space(v->as_string());
      if (text.empty()) continue;
      Result<json::Value> parsed = json::parse(text);
      if (parsed && !parsed->is_string())
        args.insert_or_assign(a.name, std::move(*parsed));
      else
        args.insert_or_assign(a.name, json::Value(text));
    }
  }
  return json::Value(std::move(args));
}

std::vector<DialogChoice> command_form_choices(const CommandArgument& argument) {
  std::vector<DialogChoice> choices{{"", "\u2014"}};
  for (const std::string& c : argument.choices) choices.push_back({c, humanize_argument_name(c)});
  return choices;
}

void command_form_body(UiApp& app, OpenDialog& dialog) {
  std::vector<CommandArgument> arguments;
  if (const CommandSpec* spec = form_command(app, dialog.dialog))
    arguments = parse_command_arguments(spec->help);
  const UiPalette palette = widget_palette();
  const ImU32 muted = widget_color(palette, palette_slot::text_muted);
  if (!arguments.empty() && ImGui::BeginTable("cmdform", 2, ImGuiTableFlags_SizingFixedFit)) {
    for (const CommandArgument& a : arguments) {
      if (is_selection_targets(a)) continue;
      ImGui::TableNextRow();
      ImGui::TableNextColumn();
      const std::string label =
          cat(localize_text(app.french, humanize_argument_name(a.name)), a.optional ? "" : " *");
      {
        const VerbatimTexts verbatim;
        ui::label(label);
      }
      ImGui::TableNextColumn();
      if (a.boolean) {
        dialog_field_checkbox(
            dialog.values, a.name,
            dialog_field_mixed(dialog, a.name) ? localize_text(app.french, kMixedFieldHint) : "");
      } else if (!a.choices.empty()) {
        std::vector<DialogChoice> choices = command_form_choices(a);
        // Left out while mixed: each keeps its own, which the face says.
        if (dialog_field_mixed(dialog, a.name)) choices.front().label = std::string(kMixedFieldHint);
        dialog_field_combo(app, dialog.values, a.name, choices, 240);
      } else {
        std::string text = dialog_field_text(dialog.values, a.name);
        ImGui::SetNextItemWidth(240);
        ImGui::PushStyleColor(ImGuiCol_TextDisabled, muted);
        const std::string id = cat("##arg.", a.name);
        const std::string hint(
            localize_text(app.french, dialog_field_mixed(dialog, a.name) ? kMixedFieldHint : a.description));
        if (ImGui::InputTextWithHint(id.c_str(), hint.c_str(), &text))
          set_dialog_field(dialog.values, a.name, json::Value(std::move(text)));
        ImGui::PopStyleColor();
      }
    }
    ImGui::EndTable();
  }
  if (const json::Value* status = dialog.values.is_object() ? dialog.values.find("status") : nullptr)
    if (status->is_string()) {
      const VerbatimTexts verbatim;
      ui::label_colored(status->as_string(), muted);
    }
}

std::string command_answer_summary(bool french, std::string_view id, const json::Value& answer) {
  constexpr std::size_t kShown = 5;
  if (answer.is_null() || (answer.is_object() && answer.as_object().empty())) return {};
  if (!answer.is_array()) {
    std::string text = json::to_compact(answer);
    if (text.size() > 200) text = text.substr(0, utf8::floor_char_boundary(text, 200)) + "\u2026";
    return text;
  }
  const json::Array& list = answer.as_array();
  const bool spelling = id == "spelling.check";
  if (list.empty())
    return std::string(localize_text(french, spelling ? "No misspelled words" : "No results"));
  std::string first;
  for (std::size_t i = 0; i < std::min(list.size(), kShown); ++i)
    first += cat(i ? ", " : "", form_answer_element(list[i]));
  if (list.size() > kShown) first += ", \u2026";
  return localize_format(french, spelling ? "{} misspelled word(s): {}" : "{} result(s): {}",
                         std::array{std::to_string(list.size()), first});
}

CommandResult apply_command_form(UiApp& app, OpenDialog dialog) {
  const std::string id = dialog.dialog.substr(4);
  std::vector<CommandArgument> arguments;
  const CommandSpec* spec = form_command(app, dialog.dialog);
  if (spec) arguments = parse_command_arguments(spec->help);
  // Only what the user changed goes: a field left as it opened (the
  // selection's value, or empty) is not the user's.
  json::Object changed;
  for (const CommandArgument& a : arguments)
    if (!dialog_field_untouched(dialog, a.name))
      if (const json::Value* v = dialog.values.find(a.name)) changed.insert_or_assign(a.name, *v);
  const bool edits_targets = spec && spec->edits_document && !form_makes_copies(spec->id) &&
                             std::any_of(arguments.begin(), arguments.end(), is_target_argument);
  // A form of what is already there, confirmed untouched, changes nothing.
  if (edits_targets && changed.empty()) return json::Value();
  // An argument the command needs goes as shown; one the selection holds
  // several values of cannot.
  for (const CommandArgument& a : arguments) {
    if (a.optional || changed.find(a.name) != changed.end()) continue;
    if (dialog_field_mixed(dialog, a.name)) {
      std::string message = localize_format(app.french, kMixedFieldNeedsOne, std::array{form_label(app, a)});
      set_dialog_field(dialog.values, "status", json::Value(message));
      app.open_dialog = std::move(dialog);
      return Err(CommandError::msg(std::move(message)));
    }
    if (const json::Value* shown = dialog.start.find(a.name); shown && !shown->is_null())
      changed.insert_or_assign(a.name, *shown);
  }
  json::Value args =
      with_selected_object(app, id, command_form_arguments(arguments, json::Value(std::move(changed))));
  // Type on a Path Options edits one object a run: each selected one gets
  // the fields changed, and keeps its own others.
  std::vector<json::Value> runs;
  if (id == "type.pathOptions" && args.is_object() && !args.find("id"))
    for (Id target : path_type_targets(app)) {
      json::Value one = args;
      one.as_object().insert_or_assign("id", json::Value(target));
      runs.push_back(std::move(one));
    }
  CommandResult result = runs.empty() ? run_ui_command(app, id, std::move(args))
                                      : run_form_command_on_each(app, id, std::move(runs));
  if (!result) {
    set_dialog_field(dialog.values, "status", json::Value(fmt_command_error(result.error())));
    app.open_dialog = std::move(dialog);
  } else if (spec && !spec->changes_state) {
    // A query's answer is what the user asked for: show it.
    if (std::string summary = command_answer_summary(app.french, id, *result); !summary.empty())
      set_status_message(app, std::move(summary));
  }
  return result;
}

}  // namespace pm
