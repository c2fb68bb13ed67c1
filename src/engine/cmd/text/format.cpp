#include "engine/cmd/text/format.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <optional>
#include <utility>

#include "base/utf8.h"
#include "doc/edit/doc_items.h"
#include "doc/edit/xref_ops.h"
#include "doc/opentype.h"
#include "doc/text/attrs_ops.h"
#include "doc/text/resolve.h"
#include "doc/text/story_edit.h"
#include "doc/text/story_ops.h"
#include "engine/args.h"
#include "engine/cmd/shared/text_targets.h"
#include "engine/cmd/text/attrs.h"
#include "engine/cmd/text/typing.h"
#include "engine/edit.h"
#include "engine/engine.h"

namespace pm {

namespace {

// An answer a handler makes itself keeps the warnings of the edit it ran
// (what the edit left out of a generated story, say).
json::Value with_edit_warnings(const json::Value& edit, json::Value answer) {
  const json::Value* warnings = edit.is_object() ? edit.find("warnings") : nullptr;
  if (warnings && answer.is_object()) answer.as_object().insert_or_assign("warnings", *warnings);
  return answer;
}

using json::Value;

std::size_t clamp_floor(std::string_view text, std::size_t offset) {
  return utf8::floor_char_boundary(text, std::min(offset, text.size()));
}

Value single(std::string_view key, Value value) {
  json::Object o;
  o.insert_or_assign(std::string(key), std::move(value));
  return Value(std::move(o));
}

// The member "attrs" when there is one, else the whole argument.
const Value& attrs_of(const Value& args) {
  if (const Value* attrs = json_object_get(args, "attrs")) return *attrs;
  return args;
}

template <class Attrs, class Setter>
Result<std::pair<Attrs, std::vector<std::string>>, CommandError> parse_attrs(std::string_view id,
                                                                             const Value& attrs, Setter set) {
  Attrs out;
  if (!attrs.is_object()) return std::pair<Attrs, std::vector<std::string>>{std::move(out), {}};
  for (const auto& [key, value] : attrs.as_object())
    if (auto done = set(out, key, value); !done) return Err(invalid_params_error(id, done.error().message));
  return std::pair<Attrs, std::vector<std::string>>{std::move(out), null_attr_keys(attrs)};
}

// The run that decides a toggle: the one holding the first selected
// character, or for a caret the one before it.
const CharFormat* deciding_run(const Story& story, std::size_t c) {
  std::size_t at = 0;
  for (const CharRun& run : story.chars) {
    const std::size_t end = at + run.len;
    if (c < end || (at < c && c == end)) return &run.format;
    at = end;
  }
  return story.chars.empty() ? nullptr : &story.chars.back().format;
}

CommandResult toggle_char_flag(Engine& engine, const Value& args, std::string_view key,
                               std::optional<bool> CharAttrs::*field) {
  std::optional<bool> state;
  if (const Value* on = json_object_get(args, "on"); on && on->is_bool()) state = on->as_bool();
  if (!state) {
    state = true;
    const std::vector<TextTarget> targets = resolve_text_targets(engine);
    if (!targets.empty())
      if (const Story* story = resolve_text_ref(*engine.active_slot()->document, targets.front().ref)) {
        const TextTarget& t = targets.front();
        const CharFormat* run = deciding_run(*story, t.start + (t.start < t.end ? 1 : 0));
        state = !(run && (run->over.*field).value_or(false));
      }
  }
  return apply_char_attrs(engine, single(key, Value(*state)));
}

// Bold or Italic laid over [s, e) of the story, each run keeping the other
// part of the style it shows (its own, its character style's or its
// paragraph's).
void story_add_style_part(Story& story, const Styles& styles, std::size_t start, std::size_t end, bool bold) {
  const std::size_t s = clamp_floor(story.text, start), e = clamp_floor(story.text, end);
  if (s >= e || story.paras.empty()) return;
  story_split_run_at(story, s);
  story_split_run_at(story, e);
  std::size_t at = 0, para = 0;
  std::optional<std::size_t> resolved_para;
  CharProps para_chars;
  for (CharRun& run : story.chars.mut()) {
    const std::size_t run_end = at + run.len;
    if (run.len > 0 && at >= s && run_end <= e) {
      const std::size_t p = std::min(para, story.paras.size() - 1);
      if (resolved_para != p) {
        para_chars = resolve_para_format(styles, story.paras[p]).chars;
        resolved_para = p;
      }
      run.format.over.fontStyle =
          font_style_with(resolve_char_format(styles, para_chars, run).fontStyle, bold);
    }
    para += static_cast<std::size_t>(std::count(story.text.begin() + std::ptrdiff_t(at),
                                                story.text.begin() + std::ptrdiff_t(run_end), '\n'));
    at = run_end;
  }
  story_merge_runs(story);
  story.rev += 1;
}

CommandResult apply_style_part(Engine& engine, bool bold) {
  const std::vector<TextTarget> targets = resolve_text_targets(engine);
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    for (const TextTarget& t : targets) {
      Story* story = resolve_text_ref_mut(doc, t.ref);
      if (!story) continue;
      if (t.start < t.end) {
        story_add_style_part(*story, *doc.styles, t.start, t.end, bold);
      } else if (story->text.empty()) {
        if (story->chars.empty()) story->chars.push_back(CharRun{0, char_format_default()});
        const CharProps para_chars =
            story->paras.empty() ? CharProps{} : resolve_para_format(*doc.styles, story->paras[0]).chars;
        CharRun& run = story->chars.mut().front();
        run.format.over.fontStyle =
            font_style_with(resolve_char_format(*doc.styles, para_chars, run).fontStyle, bold);
        story->rev += 1;
      }
    }
    return Value();
  });
}

bool case_word_char(char32_t c) { return is_letter_or_digit(c) || c == 0x27 || c == 0x2019; }

// Rewrites the converted characters of [s, e) in place, run by run, from
// the end, keeping line feeds, markers and every run's format. The change
// in length.
std::ptrdiff_t change_case_in(Story& story, std::size_t s, std::size_t e, std::string_view case_name) {
  const std::string source = story.text.substr(s, e - s);
  const std::vector<std::string> converted = convert_case(source, case_name);
  std::vector<std::size_t> offsets;
  for (auto [offset, c] : utf8::chars(source)) offsets.push_back(s + offset);
  // Stretches of characters whose form changes, each inside one run.
  struct Stretch {
    std::size_t from, to;
    std::string text;
  };
  std::vector<Stretch> stretches;
  std::vector<std::size_t> run_ends;
  {
    std::size_t at = 0;
    for (const CharRun& run : story.chars) run_ends.push_back(at += run.len);
  }
  auto run_index = [&](std::size_t offset) {
    return static_cast<std::size_t>(std::upper_bound(run_ends.begin(), run_ends.end(), offset) -
                                    run_ends.begin());
  };
  for (std::size_t i = 0; i < offsets.size(); ++i) {
    const std::size_t from = offsets[i];
    const std::size_t to = i + 1 < offsets.size() ? offsets[i + 1] : e;
    const std::string_view current = std::string_view(story.text).substr(from, to - from);
    if (converted[i] == current) continue;
    if (!stretches.empty() && stretches.back().to == from &&
        run_index(stretches.back().from) == run_index(from)) {
      stretches.back().to = to;
      stretches.back().text += converted[i];
    } else {
      stretches.push_back({from, to, converted[i]});
    }
  }
  std::ptrdiff_t change = 0;
  bool in_place = false;
  for (auto it = stretches.rbegin(); it != stretches.rend(); ++it) {
    // A stretch of the same length is written over where it stands, inside
    // its one run: nothing after it moves, so a long story is not copied
    // again for every word.
    if (it->text.size() == it->to - it->from) {
      story.text.replace(it->from, it->text.size(), it->text);
      in_place = true;
      continue;
    }
    const std::size_t r = std::min(run_index(it->from), story.chars.size() - 1);
    CharFormat format = story.chars[r].format;
    story_delete_range(story, it->from, it->to);
    story_insert_formatted_text(story, it->from, it->text, std::move(format));
    change += static_cast<std::ptrdiff_t>(it->text.size()) - static_cast<std::ptrdiff_t>(it->to - it->from);
  }
  if (in_place) story.rev += 1;
  return change;
}

}  // namespace

std::vector<std::string> null_attr_keys(const json::Value& attrs) {
  std::vector<std::string> out;
  if (!attrs.is_object()) return out;
  for (const auto& [key, value] : attrs.as_object())
    if (value.is_null()) out.push_back(key);
  return out;
}

void story_set_char_attrs(Story& story, std::size_t start, std::size_t end, const CharAttrs& set,
                          const std::vector<std::string>& clear) {
  const std::size_t s = clamp_floor(story.text, start);
  const std::size_t e = clamp_floor(story.text, end);
  if (s >= e) return;
  story_split_run_at(story, s);
  story_split_run_at(story, e);
  std::size_t at = 0;
  for (CharRun& run : story.chars.mut()) {
    const std::size_t run_end = at + run.len;
    if (run.len > 0 && at >= s && run_end <= e) {
      char_attrs_overlay(run.format.over, set);
      for (const std::string& key : clear) (void)char_attrs_set(run.format.over, key, Value());
    }
    at = run_end;
  }
  story_merge_runs(story);
  story.rev += 1;
}

void story_set_para_attrs(Story& story, std::size_t start, std::size_t end, const ParaAttrs& set,
                          const std::vector<std::string>& clear) {
  if (story.paras.empty()) return;
  const std::size_t s = clamp_floor(story.text, start);
  const std::size_t l = clamp_floor(story.text, std::max(start, end));
  const std::size_t first = std::min(count_lf(story.text, s), story.paras.size() - 1);
  const std::size_t last = std::min(count_lf(story.text, l), story.paras.size() - 1);
  story.paras.edit_range(first, last + 1, [&](ParaFormat& para) {
    para_attrs_overlay(para.para, set);
    for (const std::string& key : clear) (void)para_attrs_set(para.para, key, Value());
  });
  story.rev += 1;
}

CommandResult apply_char_attrs(Engine& engine, const json::Value& attrs) {
  auto parsed = PM_TRY(
      (parse_attrs<CharAttrs>("type.char", attrs, [](CharAttrs& a, std::string_view k, const Value& v) {
        return char_attrs_set(a, k, v);
      })));
  const std::vector<TextTarget> targets = resolve_text_targets(engine);
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    for (const TextTarget& t : targets) {
      Story* story = resolve_text_ref_mut(doc, t.ref);
      if (!story) continue;
      if (t.start < t.end) {
        story_set_char_attrs(*story, t.start, t.end, parsed.first, parsed.second);
      } else if (story->text.empty()) {
        if (story->chars.empty()) story->chars.push_back(CharRun{0, char_format_default()});
        char_attrs_overlay(story->chars.mut().front().format.over, parsed.first);
        story->rev += 1;
      }
    }
    return Value();
  });
}

CommandResult apply_para_attrs(Engine& engine, const json::Value& attrs) {
  auto parsed = PM_TRY(
      (parse_attrs<ParaAttrs>("type.para", attrs, [](ParaAttrs& a, std::string_view k, const Value& v) {
        return para_attrs_set(a, k, v);
      })));
  const std::vector<TextTarget> targets = resolve_text_targets(engine);
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    for (const TextTarget& t : targets)
      if (Story* story = resolve_text_ref_mut(doc, t.ref))
        story_set_para_attrs(*story, t.start, t.end, parsed.first, parsed.second);
    return Value();
  });
}

std::string font_style_with(std::string_view style, bool bold) {
  std::string weight, slant;
  std::size_t i = 0;
  while (i < style.size()) {
    while (i < style.size() && style[i] == ' ') ++i;
    const std::size_t from = i;
    while (i < style.size() && style[i] != ' ') ++i;
    const std::string_view word = style.substr(from, i - from);
    if (word.empty()) continue;
    if (word == "Italic" || word == "Oblique") {
      slant = std::string(word);
    } else if (word != "Regular" && word != "Roman" && word != "Normal") {
      if (!weight.empty()) weight += ' ';
      weight += word;
    }
  }
  if (bold)
    weight = "Bold";
  else if (slant.empty())
    slant = "Italic";
  if (weight.empty()) return slant.empty() ? std::string("Regular") : slant;
  return slant.empty() ? weight : weight + " " + slant;
}

std::vector<std::string> convert_case(std::string_view text, std::string_view case_name) {
  std::vector<std::string> out;
  char32_t previous = U' ';
  bool sentence = true;
  for (auto [offset, c] : utf8::chars(text)) {
    const bool word_start = !case_word_char(previous);
    bool upper = false;
    if (case_name == "upper")
      upper = true;
    else if (case_name == "title")
      upper = word_start;
    else if (case_name == "sentence")
      upper = sentence && is_letter_or_digit(c);
    out.push_back(case_mapping(c, upper));
    if (is_letter_or_digit(c))
      sentence = false;
    else if (c == U'.' || c == U'!' || c == U'?' || c == U'\n' || c == 0x2028)
      sentence = true;
    previous = c;
  }
  return out;
}

CommandResult step_point_size(Engine& engine, double step) {
  const Value report = PM_TRY(handle_type_selection_attrs(engine, Value(json::Object{})));
  double size = 12;
  if (const Value* chars = json_object_get(report, "chars"))
    if (const Value* s = json_object_get(*chars, "size"); s && s->is_number()) size = s->as_f64();
  const double next = std::min(std::max(size + step, 0.1), 1296.0);
  return apply_char_attrs(engine, single("size", Value(next)));
}

CommandResult handle_type_char(Engine& engine, json::Value args) {
  return apply_char_attrs(engine, attrs_of(args));
}
CommandResult handle_type_para(Engine& engine, json::Value args) {
  return apply_para_attrs(engine, attrs_of(args));
}

CommandResult handle_type_align(Engine& engine, json::Value args) {
  const Value* align = json_object_get(args, "align");
  return apply_para_attrs(engine, single("align", align ? *align : Value("left")));
}

CommandResult handle_type_align_left(Engine& engine, json::Value) {
  return apply_para_attrs(engine, single("align", Value("left")));
}
CommandResult handle_type_align_center(Engine& engine, json::Value) {
  return apply_para_attrs(engine, single("align", Value("center")));
}
CommandResult handle_type_align_right(Engine& engine, json::Value) {
  return apply_para_attrs(engine, single("align", Value("right")));
}
CommandResult handle_type_justify(Engine& engine, json::Value) {
  return apply_para_attrs(engine, single("align", Value("leftJustified")));
}
CommandResult handle_type_bold(Engine& engine, json::Value) { return apply_style_part(engine, true); }
CommandResult handle_type_italic(Engine& engine, json::Value) { return apply_style_part(engine, false); }
CommandResult handle_type_underline(Engine& engine, json::Value) {
  return apply_char_attrs(engine, single("underline", Value(true)));
}
CommandResult handle_type_all_caps(Engine& engine, json::Value) {
  return apply_char_attrs(engine, single("capitalization", Value("allCaps")));
}

CommandResult handle_type_tate_chu_yoko(Engine& engine, json::Value args) {
  return toggle_char_flag(engine, args, "tate_chu_yoko", &CharAttrs::tateChuYoko);
}

CommandResult handle_type_kenten(Engine& engine, json::Value args) {
  return toggle_char_flag(engine, args, "kenten", &CharAttrs::kenten);
}

CommandResult handle_type_ruby(Engine& engine, json::Value args) {
  return apply_char_attrs(engine,
                          single("ruby", Value(std::string(json_get_str(args, "text").value_or("")))));
}

CommandResult handle_type_size_up(Engine& engine, json::Value) { return step_point_size(engine, 2); }
CommandResult handle_type_size_down(Engine& engine, json::Value) { return step_point_size(engine, -2); }

CommandResult handle_type_open_type(Engine& engine, json::Value args) {
  const Value report = PM_TRY(handle_type_selection_attrs(engine, Value(json::Object{})));
  std::vector<std::string> list;
  if (const Value* chars = json_object_get(report, "chars"))
    if (const Value* features = json_object_get(*chars, "otfFeatures"); features && features->is_array())
      for (const Value& f : features->as_array())
        if (f.is_string()) list.push_back(f.as_string());
  if (args.is_object()) {
    if (auto tag = json_get_str(args, "feature")) {
      const bool ok = !tag->empty() && tag->size() <= 4 && std::all_of(tag->begin(), tag->end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
      });
      if (!ok)
        return Err(invalid_params_error("type.openType", "bad feature tag `" + std::string(*tag) + "`"));
      const Value* on = json_object_get(args, "on");
      const bool state = on && on->is_bool() ? on->as_bool() : !otf_feature_enabled(list, *tag);
      otf_features_set(list, *tag, state);
    }
    if (auto figures = json_get_str(args, "figures"))
      if (!otf_features_set_figure_style(list, *figures))
        return Err(
            invalid_params_error("type.openType", "unknown figure style `" + std::string(*figures) + "`"));
    if (const Value* sets = json_object_get(args, "stylisticSets"); sets && sets->is_array()) {
      std::uint32_t mask = 0;
      for (const Value& n : sets->as_array())
        if (n.kind() == json::Kind::U64 && n.as_u64() >= 1 && n.as_u64() <= 20)
          mask |= std::uint32_t{1} << (n.as_u64() - 1);
      otf_features_clear_stylistic_sets(list);
      otf_features_add_stylistic_sets(list, mask, 1, 20);
    }
  }
  json::Array features;
  for (const std::string& f : list) features.push_back(Value(f));
  const Value applied = PM_TRY(apply_char_attrs(engine, single("otfFeatures", Value(features))));
  json::Object out;
  out.insert_or_assign("features", Value(std::move(features)));
  out.insert_or_assign("figures", Value(otf_figure_style(list)));
  return with_edit_warnings(applied, Value(std::move(out)));
}

CommandResult handle_type_change_case(Engine& engine, json::Value args) {
  const std::string case_name(json_get_str(args, "case").value_or("upper"));
  if (case_name != "upper" && case_name != "lower" && case_name != "title" && case_name != "sentence")
    return Err(invalid_params_error("type.changeCase", "unknown case `" + case_name + "`"));
  const std::vector<TextTarget> targets = resolve_text_targets(engine);
  return edit_active_document(engine, [&](Document& doc, Selection& sel) -> CommandResult {
    for (const TextTarget& t : targets) {
      Story* story = resolve_text_ref_mut(doc, t.ref);
      if (!story) continue;
      const std::size_t s = clamp_floor(story->text, t.start);
      const std::size_t e = std::max(s, clamp_floor(story->text, t.end));
      const std::size_t start = std::min(t.start, story->text.size());
      const std::size_t end = std::min(t.end, story->text.size());
      const std::ptrdiff_t change = s < e ? change_case_in(*story, s, e, case_name) : 0;
      if (sel.text && !sel.text->is_caret() && sel.text->ref == t.ref) {
        const std::size_t later = static_cast<std::size_t>(std::max<std::ptrdiff_t>(
            static_cast<std::ptrdiff_t>(start), static_cast<std::ptrdiff_t>(end) + change));
        if (sel.text->anchor > sel.text->focus)
          sel.text->anchor = later;
        else
          sel.text->focus = later;
      }
    }
    return Value();
  });
}

CommandResult handle_style_break_link(Engine& engine, json::Value args) {
  const std::string kind(json_get_str(args, "kind").value_or("paragraph"));
  if (kind != "paragraph" && kind != "character")
    return Err(invalid_params_error("style.breakLink", "unknown kind `" + kind + "`"));
  const std::vector<TextTarget> targets = resolve_text_targets(engine);
  if (!engine.active_slot()) return Err(CommandError::no_active_document());
  const Shared<Styles> styles = engine.active_slot()->document->styles;
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    for (const TextTarget& t : targets) {
      Story* story = resolve_text_ref_mut(doc, t.ref);
      if (!story || story->paras.empty()) continue;
      if (kind == "paragraph") {
        const std::size_t s = clamp_floor(story->text, t.start);
        const std::size_t l = clamp_floor(story->text, std::max(t.start, t.end));
        const std::size_t first = std::min(count_lf(story->text, s), story->paras.size() - 1);
        const std::size_t last = std::min(count_lf(story->text, l), story->paras.size() - 1);
        story->paras.edit_range(first, last + 1, [&](ParaFormat& para) {
          const ResolvedPara resolved = resolve_para_format(*styles, para);
          para.style = "[No Paragraph Style]";
          para.para = para_props_diff(para_props_defaults(), resolved.para);
          para.chars = char_props_diff(char_props_defaults(), resolved.chars);
        });
        story->rev += 1;
        continue;
      }
      const auto ranges = story_paragraph_ranges(*story);
      for (std::size_t i = 0; i < ranges.size() && i < story->paras.size(); ++i) {
        const std::size_t a = clamp_floor(story->text, std::max(ranges[i].first, t.start));
        const std::size_t b = clamp_floor(story->text, std::min(ranges[i].second, t.end));
        if (a >= b) continue;
        const CharProps base = resolve_para_format(*styles, story->paras[i]).chars;
        story_split_run_at(*story, a);
        story_split_run_at(*story, b);
        std::size_t at = 0;
        for (CharRun& run : story->chars.mut()) {
          const std::size_t run_end = at + run.len;
          if (run.len > 0 && at >= a && run_end <= b) {
            const CharProps resolved = resolve_char_format(*styles, base, run.format);
            run.format.style = "[None]";
            run.format.over = char_props_diff(base, resolved);
          }
          at = run_end;
        }
        story_merge_runs(*story);
        story->rev += 1;
      }
    }
    return Value();
  });
}

CommandResult handle_type_story_direction(Engine& engine, json::Value args) {
  const Value* vertical = json_object_get(args, "vertical");
  if (!vertical || !vertical->is_bool())
    return Err(invalid_params_error("type.storyDirection", "missing vertical"));
  const DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  std::vector<Id> stories;
  auto add = [&](Id id) {
    if (std::find(stories.begin(), stories.end(), id) == stories.end()) stories.push_back(id);
  };
  if (slot->selection.text) add(slot->selection.text->ref.story);
  if (slot->selection.cells) add(slot->selection.cells->story);
  for (Id id : slot->selection.items)
    if (Shared<Item> item = item_by_id(*slot->document, id))
      if (const auto* frame = std::get_if<TextFrame>(&item->content)) add(frame->story);
  const bool value = vertical->as_bool();
  const Value edited = PM_TRY(edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    for (Id id : stories) {
      Shared<Story> current = story_by_id(doc, id);
      if (!current || current->vertical == value) continue;
      Story* story = story_by_id_mut(doc, id);
      story->vertical = value;
      story->rev += 1;
    }
    return Value();
  }));
  return with_edit_warnings(edited, single("stories", Value(static_cast<std::uint64_t>(stories.size()))));
}

}  // namespace pm
