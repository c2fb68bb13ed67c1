#include "ui/dialogs/dialog_defaults.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/strings.h"
#include "doc/edit/doc_items.h"
#include "doc/edit/style_ops.h"
#include "doc/frame.h"
#include "doc/note_options.h"
#include "doc/styles.h"
#include "engine/engine.h"
#include "ui/dialogs/document/insert_pages.h"
#include "ui/dialogs/interface/command_form.h"
#include "ui/widgets/spin_field.h"

namespace pm {

const std::array<PagePreset, 16> kPagePresets{{
    {"Letter", 612, 792, Unit::Picas, PresetIntent::Print},
    {"Legal", 612, 1008, Unit::Picas, PresetIntent::Print},
    {"Tabloid", 792, 1224, Unit::Picas, PresetIntent::Print},
    {"Letter - Half", 396, 612, Unit::Picas, PresetIntent::Print},
    {"A3", 841.8897637795277, 1190.5511811023623, Unit::Millimeters, PresetIntent::Print},
    {"A4", 595.2755905511812, 841.8897637795277, Unit::Millimeters, PresetIntent::Print},
    {"A5", 419.52755905511816, 595.2755905511812, Unit::Millimeters, PresetIntent::Print},
    {"B5", 498.8976377952756, 708.6614173228347, Unit::Millimeters, PresetIntent::Print},
    {"Business Card", 252, 144, Unit::Picas, PresetIntent::Print},
    {"Postcard", 432, 288, Unit::Picas, PresetIntent::Print},
    {"Web 1920 \u00d7 1080", 1920, 1080, Unit::Pixels, PresetIntent::Web},
    {"Web 1366 \u00d7 768", 1366, 768, Unit::Pixels, PresetIntent::Web},
    {"Web 1024 \u00d7 768", 1024, 768, Unit::Pixels, PresetIntent::Web},
    {"Mobile 1080 \u00d7 1920", 1080, 1920, Unit::Pixels, PresetIntent::Mobile},
    {"Mobile 390 \u00d7 844", 390, 844, Unit::Pixels, PresetIntent::Mobile},
    {"Tablet 1024 \u00d7 1366", 1024, 1366, Unit::Pixels, PresetIntent::Mobile},
}};

std::string_view recognised_page_preset(double width, double height) {
  for (const PagePreset& p : kPagePresets)
    if (std::fabs(p.width - width) < 0.5 && std::fabs(p.height - height) < 0.5) return p.name;
  return "Custom";
}

namespace {

json::Value defaults_text(std::string_view s) { return json::Value(s); }

// The constant start values by dialog id.
void add_constant_defaults(std::string_view id, json::Object& fields) {
  auto add = [&](std::string_view key, json::Value v) {
    if (fields.find(key) == fields.end()) fields.emplace(std::string(key), std::move(v));
  };
  if (id == "qrCode") {
    add("type", defaults_text("url"));
    add("content", defaults_text("https://"));
    add("color", defaults_text("[Black]"));
  } else if (id == "goToPage") {
    add("page", defaults_text("1"));
  } else if (id == "insertXref") {
    add("linkTo", defaults_text("paragraph"));
    add("style", defaults_text(""));
    add("target", defaults_text(""));
    add("format", defaults_text(""));
  } else if (id == "findChange") {
    add("find", defaults_text(""));
    add("change", defaults_text(""));
    add("grep", false);
    add("caseSensitive", false);
    add("wholeWord", false);
    add("scope", defaults_text("document"));
  } else if (id == "newDocument") {
    add("preset", defaults_text("A4"));
    add("width", defaults_text("210 mm"));
    add("height", defaults_text("297 mm"));
    add("pages", 1u);
    add("facingPages", false);
    add("columns", 1u);
    add("gutter", defaults_text("5 mm"));
    add("marginTop", defaults_text("15 mm"));
    add("marginBottom", defaults_text("15 mm"));
    add("marginInside", defaults_text("15 mm"));
    add("marginOutside", defaults_text("15 mm"));
    add("bleed", defaults_text("3 mm"));
    add("primaryTextFrame", false);
  } else if (id == "insertTable") {
    add("bodyRows", 4u);
    add("columns", 4u);
    add("headerRows", 0u);
    add("footerRows", 0u);
  } else if (id == "textFrameOptions") {
    add("columns", 1u);
    add("gutter", defaults_text("1p0"));
    add("inset", defaults_text("0p0"));
    add("verticalJustification", defaults_text("top"));
  }
}

std::string replace_all_of(std::string text, std::string_view from, std::string_view to) {
  std::size_t at = 0;
  while ((at = text.find(from, at)) != std::string::npos) {
    text.replace(at, from.size(), to);
    at += to.size();
  }
  return text;
}

}  // namespace

// The record's own mapping writes a number that is not finite as null.
json::Value footnote_options_to_json(const FootnoteOptions& options) { return json::to_value(options); }

json::Value footnote_restart_to_json(NoteRestart restart) { return json::to_value(restart); }

json::Value footnote_affix_in_to_json(AffixIn affix_in) { return json::to_value(affix_in); }

json::Value note_rule_to_json(const NoteRule& rule) { return json::to_value(rule); }

std::optional<std::pair<std::string, std::string>> paragraph_export_tag(const Styles& styles,
                                                                        std::string_view name) {
  std::optional<ExportTag> tag = find_export_tag(styles, name, false);
  if (!tag) return std::nullopt;
  return std::pair{std::move(tag->tag), std::move(tag->class_)};
}

OpenDialog dialog_defaults(std::string_view id, json::Value start) {
  json::Object fields = start.is_object() ? std::move(start.as_object()) : json::Object{};
  add_constant_defaults(id, fields);
  if (id == "frameSize") {
    for (std::string_view key : {std::string_view("width"), std::string_view("height")}) {
      auto it = fields.find(key);
      if (it != fields.end() && it->second.is_number())
        it->second = json::Value(format_measurement(it->second.as_f64(), Unit::Picas, 3));
    }
  } else if (id == "footnoteOptions") {
    auto rule = fields.find("rule");
    if (rule != fields.end()) {
      json::Value held = std::move(rule->second);
      fields.erase(rule);
      if (held.is_object())
        for (auto& [name, v] : held.as_object()) fields.insert_or_assign(cat("rule.", name), std::move(v));
    }
    auto sep = fields.find("separator");
    std::string text =
        sep != fields.end() && sep->second.is_string() ? sep->second.as_string() : std::string();
    text = replace_all_of(std::move(text), "\t", "^t");
    text = replace_all_of(std::move(text), "\u2003", "^m");
    text = replace_all_of(std::move(text), "\u2002", "^>");
    fields.insert_or_assign("separator", json::Value(std::move(text)));
    if (fields.find("tab") == fields.end()) fields.emplace("tab", json::Value("numbering"));
  } else if (id == "paragraphStyleOptions") {
    if (fields.find("section") == fields.end()) fields.emplace("section", json::Value("general"));
  }
  OpenDialog dialog;
  dialog.dialog = std::string(id);
  dialog.values = json::Value(std::move(fields));
  dialog.start = dialog.values;
  return dialog;
}

std::vector<Id> selected_text_frame_ids(const UiApp& app) {
  std::vector<Id> out;
  const DocSlot* slot = app.engine.active_slot();
  if (!slot || !slot->document) return out;
  const auto is_text_frame = [&](Id id) {
    const Shared<Item> item = item_by_id(*slot->document, id);
    return item && std::holds_alternative<TextFrame>(item->content);
  };
  if (slot->selection.text) {
    const Shared<Story> story = story_by_id(*slot->document, slot->selection.text->ref.story);
    if (story)
      for (Id id : story->frames)
        if (is_text_frame(id)) out.push_back(id);
    return out;
  }
  for (Id id : slot->selection.items)
    if (is_text_frame(id)) out.push_back(id);
  return out;
}

std::vector<const TextFrameOptions*> selected_text_frames_options(const UiApp& app) {
  std::vector<const TextFrameOptions*> out;
  const DocSlot* slot = app.engine.active_slot();
  if (!slot || !slot->document) return out;
  for (Id id : selected_text_frame_ids(app))
    if (const Shared<Item> item = item_by_id(*slot->document, id))
      if (const auto* frame = std::get_if<TextFrame>(&item->content)) out.push_back(&frame->options);
  return out;
}

CommandResult run_form_command_on_each(UiApp& app, std::string_view id, std::vector<json::Value> runs) {
  DocSlot* slot = app.engine.active_slot();
  const std::size_t below = slot ? slot->undo.size() : 0;
  // At the history's limit each step drops the oldest, and the steps of
  // this OK can no longer be told apart: they stay steps of their own.
  const bool room = slot && below + runs.size() <= slot->history_limit;
  const std::uint64_t document = slot ? slot->uid : 0;
  CommandResult last = json::Value();
  for (json::Value& args : runs) {
    last = run_ui_command(app, id, std::move(args));
    if (!last) break;
  }
  slot = app.engine.active_slot();
  if (room && slot && slot->uid == document && slot->undo.size() > below + 1)
    erase_undo_steps(*slot, below + 1, slot->undo.size());
  return last;
}

const TextFrameOptions* selected_text_frame_options(const UiApp& app) {
  const std::vector<const TextFrameOptions*> all = selected_text_frames_options(app);
  return all.empty() ? nullptr : all.front();
}

Unit frame_size_unit(const UiApp& app) {
  const DocSlot* slot = app.engine.active_slot();
  return slot && slot->document ? slot->document->settings.horizontalUnits : Unit::Picas;
}

// The application object's way to open a dialog by id: with the dialog
// host's start values when it set them, else with the constant ones.
void open_ui_dialog(UiApp& app, std::string_view dialog, json::Value fields) {
  if (!fields.is_object()) fields = json::Object{};
  if (dialog == kInsertPagesDialog) add_insert_pages_start(app, fields.as_object());
  if (dialog == "frameSize") {
    // The tools give lengths in points; the user reads them in the document's unit.
    const Unit unit = frame_size_unit(app);
    json::Object& f = fields.as_object();
    for (std::string_view key : {std::string_view("width"), std::string_view("height")})
      if (auto it = f.find(key); it != f.end() && it->second.is_number())
        it->second =
            json::Value(app.french ? with_decimal_comma(format_measurement(it->second.as_f64(), unit, 3))
                                   : format_measurement(it->second.as_f64(), unit, 3));
  }
  // Fields whose values differ across what the dialog edits: shown empty
  // and mixed, and left out unless the user fills them.
  std::vector<std::string> mixed;
  // A command's form: the values of what it edits are its start; fields an
  // opener gives it are typed ones.
  std::optional<json::Object> form_start;
  if (dialog.starts_with("cmd:")) {
    form_start = command_form_start(app, dialog.substr(4));
    for (auto& [key, value] : *form_start) {
      json::Object& f = fields.as_object();
      if (f.find(key) != f.end()) continue;
      if (value.is_null()) mixed.push_back(key);
      f.emplace(key, value.is_null() ? json::Value("") : value);
    }
  }
  if (dialog == "fittingOptions")
    // Its opener gives null for an option the selected pictures differ in.
    for (auto& [key, value] : fields.as_object())
      if (value.is_null()) {
        mixed.push_back(key);
        value = json::Value("");
      }
  if (dialog == "textFrameOptions" && app.engine.active_slot()) {
    json::Object& f = fields.as_object();
    // The dialog opens on the frames' own options, so that OK with nothing
    // touched leaves them as they were; an option the frames differ in is
    // shown mixed.
    const std::vector<const TextFrameOptions*> frames = selected_text_frames_options(app);
    const Unit unit = frame_size_unit(app);
    const auto length_text = [&](double points) {
      const std::string text = format_measurement(points, unit, 3);
      return json::Value(app.french ? with_decimal_comma(text) : text);
    };
    const auto start = [&](std::string_view key, auto&& read) {
      if (f.find(key) != f.end() || frames.empty()) return;
      json::Value first = read(*frames.front());
      for (const TextFrameOptions* o : frames)
        if (!(read(*o) == first)) {
          mixed.emplace_back(key);
          f.emplace(std::string(key), json::Value(""));
          return;
        }
      f.emplace(std::string(key), std::move(first));
    };
    start("columns", [](const TextFrameOptions& o) { return json::Value(std::uint64_t(o.columns)); });
    start("gutter", [&](const TextFrameOptions& o) { return length_text(o.gutter); });
    // One inset field: the frames' insets when every side of each is the same.
    start("inset", [&](const TextFrameOptions& o) {
      return std::all_of(o.inset.begin(), o.inset.end(), [&](double side) { return side == o.inset[0]; })
                 ? length_text(o.inset[0])
                 : json::Value();
    });
    start("verticalJustification",
          [](const TextFrameOptions& o) { return json::to_value(o.verticalJustification); });
    if (auto it = f.find("inset"); it != f.end() && it->second.is_null()) {
      mixed.emplace_back("inset");
      it->second = json::Value("");
    }
    // A length given as a number is in points; it shows in the document's
    // unit, as do the defaults without a frame.
    for (auto [key, points] :
         {std::pair{std::string_view("gutter"), 12.0}, std::pair{std::string_view("inset"), 0.0}}) {
      if (auto it = f.find(key); it == f.end())
        f.emplace(std::string(key), length_text(points));
      else if (it->second.is_number())
        it->second = length_text(it->second.as_f64());
    }
  }
  if (!app.dialog_defaults) {
    app.open_dialog = dialog_defaults(dialog, std::move(fields));
  } else {
    json::Value values = app.dialog_defaults(dialog, fields);
    app.open_dialog = OpenDialog{std::string(dialog), std::move(values)};
  }
  // What OK compares the fields with.
  app.open_dialog->start = form_start ? json::Value(std::move(*form_start)) : app.open_dialog->values;
  for (const std::string& key : mixed) set_dialog_field(app.open_dialog->start, key, json::Value());
}

}  // namespace pm
