// Every field of the style records and of the text attributes, set away
// from its default, through our IDML and back: each comes back as it was,
// or the export names it. The fields are the record mapping's, so a field
// added later that the export neither writes nor names fails here.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/json/mapping.h"
#include "base/json/value.h"
#include "base/json/writer.h"
#include "base/strings.h"
#include "doc/edit/doc_frames.h"
#include "doc/edit/doc_new.h"
#include "doc/text/attrs_ops.h"
#include "doc/text/resolve.h"
#include "doc/text/story_edit.h"
#include "doc/text/story_insert.h"
#include "idml/export/idml_export.h"
#include "idml/import/idml_import.h"
#include "support/json_support.h"

namespace pm {
namespace {
// Named apart from the other files of the unity batch.
namespace style_fields {

template <class R>
R record_from(std::string_view text) {
  auto v = json::parse(text);
  EXPECT_TRUE(v) << R::type_name;
  if (!v) return R{};
  auto r = json::read<R>(std::move(*v));
  EXPECT_TRUE(r) << R::type_name << ": " << r.error().message;
  return r ? *r : R{};
}

// Each field of the record left at its default, but those another walk
// sets (`elsewhere`).
template <class R>
void expect_every_field_set(const R& r, const std::set<std::string_view>& elsewhere = {}) {
  for (const json::FieldDesc& f : json::record_desc<R>().fields) {
    if (!elsewhere.contains(f.key)) {
      EXPECT_FALSE(f.ops->is_default(&r)) << R::type_name << " leaves " << f.key << " at its default";
    }
  }
}

// Every text attribute away from its default, on a value the package has a
// form for where it has one.
constexpr std::string_view kCharAttrs = R"({
  "fontFamily": "Source Sans 3", "fontStyle": "Bold", "size": 13, "leading": {"kind": "points", "value": 17},
  "kerning": {"kind": "manual", "value": -20}, "tracking": 15, "leadingAki": 0.25, "trailingAki": null,
  "tsume": 0.5, "jidori": 2, "characterAlignment": "emCenter", "leadingModel": "akiAbove",
  "kentenCharacter": "*", "hScale": 0.9, "vScale": 1.1, "baselineShift": 2, "skew": 5, "fill": "Brand",
  "fillTint": 0.5, "stroke": "Brand", "strokeTint": 0.25, "strokeWeight": 0.5, "capitalization": "smallCaps",
  "position": "subscript", "underline": true, "strikethrough": true, "underlineWeight": 0.75,
  "underlineOffset": null, "underlineColor": "Brand", "underlineTint": 0.4, "strikethroughWeight": 1.5,
  "strikethroughOffset": 3, "strikethroughColor": "Brand", "strikethroughTint": 0.6, "glyphForm": "JIS04Form",
  "ligatures": false, "noBreak": true, "tateChuYoko": true, "tateChuYokoXOffset": 1, "tateChuYokoYOffset": 2,
  "ruby": "ru", "kenten": true, "digits": "hindi", "characterDirection": "rightToLeft", "allowKashidas": false,
  "diacriticPosition": "loose", "diacriticXOffset": 3, "diacriticYOffset": 4, "positionalForm": "Initial",
  "language": "French", "otfFeatures": ["dlig", "smcp"], "conditions": ["Print"], "change": "inserted",
  "xmlTag": "em"})";

constexpr std::string_view kParaAttrs = R"({
  "align": "center", "direction": "rightToLeft", "leftIndent": 10, "rightIndent": 11, "firstLineIndent": 12,
  "lastLineIndent": 13, "spaceBefore": 4, "spaceAfter": 5, "dropCapLines": 3, "dropCapChars": 2,
  "nestedStyles": [{"style": "Em", "through": false, "count": 2, "until": {"kind": "words"}}],
  "grepStyles": [{"style": "Em", "pattern": "\\d+"}], "nestedLineStyles": [{"style": "Em", "lines": 2}],
  "gridAlign": "firstLineOnly", "composer": "singleLine", "hyphenate": false, "hyphMinWord": 7,
  "hyphAfterFirst": 3, "hyphBeforeLast": 4, "hyphLimit": 2, "hyphZone": 20, "hyphCapitalized": false,
  "hyphLastWord": false, "hyphAcrossColumn": false, "hyphWeight": 0.7, "wordSpaceMin": 0.7,
  "wordSpaceDesired": 0.9, "wordSpaceMax": 1.5, "letterSpaceMin": -0.05, "letterSpaceDesired": 0.01,
  "letterSpaceMax": 0.1, "glyphScaleMin": 0.97, "glyphScaleDesired": 0.99, "glyphScaleMax": 1.03,
  "autoLeading": 1.5, "singleWordJustify": "left", "kashidas": false, "arabicJustification": "Naskh",
  "paragraphKashidaWidth": 2, "koreanCharBreaks": true, "keepWithNext": 2, "keepLinesTogether": true,
  "keepAllLines": false, "keepFirst": 3, "keepLast": 4, "startParagraph": "nextPage",
  "spanColumns": {"kind": "span", "columns": 2},
  "ruleAbove": {"on": true, "weight": 2, "color": "Brand", "tint": 0.5, "columnWidth": false, "offset": 3,
                "leftIndent": 1, "rightIndent": 2},
  "ruleBelow": {"on": true, "weight": 3, "color": "[Black]", "tint": 1, "columnWidth": true, "offset": 4,
                "leftIndent": 0, "rightIndent": 0},
  "tabs": [{"position": 72, "align": "char", "leader": ".", "alignOn": ","}], "listType": "numbers",
  "listName": "Steps", "startAt": 3, "bulletChar": "\u25aa", "numberStyle": "upperRoman",
  "listSeparator": " ", "balanceRagged": true, "opticalMargin": true,
  "kinsoku": {"name": "Hard Kinsoku", "noStart": "", "noEnd": "", "inseparable": "", "hanging": ""},
  "mojikumi": "Mojikumi", "kinsokuType": "KinsokuPushOutOnly", "kinsokuHang": "force", "bunriKinshi": false,
  "rensuuji": false, "treatIdeographicSpaceAsSpace": true, "shadingOn": true, "shadingColor": "Brand",
  "shadingTint": 0.3, "shadingOffsets": [1, 2, 3, 4], "borderOn": true, "borderWeights": [1, 2, 3, 4],
  "borderColor": "Brand", "borderTint": 0.7, "borderOffsets": [4, 3, 2, 1]})";

Document walk_document() {
  NewDocumentOptions options;
  options.title = "Fields";
  options.width = 612;
  options.height = 792;
  options.pages = 1;
  Document doc = document_new(options);
  doc.swatches.push_back(new_color_swatch("Brand", Rgb{0, 0.5f, 1}));
  doc.conditions.push_back(Condition{"Print", {1, 2, 3}, true});
  doc.settings.lists.push_back(NumberedList{"Steps", false});
  Styles styles = *doc.styles;
  CharacterStyle em;
  em.name = "Em";
  styles.character.push_back(em);
  doc.styles = share(std::move(styles));
  return doc;
}

// What the export says it left out of a text attribute, of a style's own
// field, or of the style sheets.
std::string attribute_named(std::string_view key) {
  return cat("IDML export left out the ", key, " text attribute of ");
}

bool said(const std::vector<std::string>& warnings, const std::string& start, std::string_view end = {}) {
  return std::any_of(warnings.begin(), warnings.end(),
                     [&](const std::string& w) { return w.starts_with(start) && w.ends_with(end); });
}

bool style_field_said(const std::vector<std::string>& warnings, std::string_view kind, std::string_view key) {
  return said(warnings, cat("IDML export left out the ", key, " setting of "), cat(" ", kind, " style(s)"));
}

std::string lines(const std::vector<std::string>& list) {
  std::string out;
  for (const std::string& s : list) out += s + "\n";
  return out;
}

std::string shown(const json::Value* v) { return v ? json::to_compact(*v) : "absent"; }

// Each attribute of `before` and `after` (the value forms of a CharAttrs
// or ParaAttrs): equal, or named.
void compare_attributes(const std::string& where, const json::Value& before, const json::Value& after,
                        const std::vector<std::string>& warnings, std::vector<std::string>& unexplained,
                        const std::map<std::string, std::string>& kinds = {}) {
  std::set<std::string> keys;
  for (const json::Value* v : {&before, &after})
    if (v->is_object())
      for (const auto& [key, value] : v->as_object()) keys.insert(key);
  for (const std::string& key : keys) {
    const json::Value* x = before.is_object() ? before.find(key) : nullptr;
    const json::Value* y = after.is_object() ? after.find(key) : nullptr;
    if ((x && y && test::near_values(*x, *y)) || (!x && !y)) continue;
    if (said(warnings, attribute_named(key))) continue;
    if (auto kind = kinds.find(key);
        kind != kinds.end() && said(warnings, "IDML export left out ", kind->second))
      continue;
    unexplained.push_back(cat(where, " ", key, ": ", shown(x), " -> ", shown(y)));
  }
}

// The fields of a style record: equal, or named; the attribute records
// within it attribute by attribute.
template <class S>
void compare_style(std::string_view kind, const S& before, const S* after,
                   const std::vector<std::string>& warnings, std::vector<std::string>& unexplained) {
  const std::string where = cat(kind, " style \"", before.name, "\"");
  if (!after) {
    unexplained.push_back(where + ": not there");
    return;
  }
  const json::Value x = json::to_value(before), y = json::to_value(*after);
  for (const json::FieldDesc& f : json::record_desc<S>().fields) {
    const json::Value* a = x.find(f.key);
    const json::Value* b = y.find(f.key);
    if (f.key == "para" || f.key == "chars") {
      static const json::Value empty{json::Object{}};
      compare_attributes(cat(where, " ", f.key), a ? *a : empty, b ? *b : empty, warnings, unexplained);
      continue;
    }
    if ((a && b && test::near_values(*a, *b)) || (!a && !b)) continue;
    if (style_field_said(warnings, kind, f.key)) continue;
    unexplained.push_back(cat(where, " ", f.key, ": ", shown(a), " -> ", shown(b)));
  }
}

template <class S>
const S* by_name(const std::vector<S>& list, std::string_view name) {
  auto it = std::find_if(list.begin(), list.end(), [&](const S& s) { return s.name == name; });
  return it == list.end() ? nullptr : &*it;
}

// One attribute alone, as a record of its own.
template <class A>
A attribute_alone(const A& all, std::string_view key) {
  const json::Value v = json::to_value(all);
  json::Object o;
  if (const json::Value* field = v.find(key)) o.emplace(std::string(key), *field);
  auto r = json::read<A>(json::Value(std::move(o)));
  EXPECT_TRUE(r) << key;
  return r ? *r : A{};
}

struct Exported {
  std::vector<std::string> warnings;
  Document back;
};

Exported export_and_reopen(const Document& doc) {
  Exported out;
  auto bytes = export_idml(share(doc), false, &out.warnings);
  EXPECT_TRUE(bytes) << bytes.error().message;
  if (!bytes) return out;
  auto back = import_idml(*bytes, nullptr);
  EXPECT_TRUE(back) << back.error().text();
  if (back) out.back = std::move(*back);
  return out;
}

// A paragraph the walk writes: its text (unique in the story), its format
// and the format of its one run.
struct WalkParagraph {
  std::string text;
  ParaFormat para;
  CharFormat run;
};

// A story of those paragraphs in one frame.
void add_story(Document& doc, const std::vector<WalkParagraph>& paragraphs) {
  std::string text;
  for (const WalkParagraph& p : paragraphs) text += (text.empty() ? "" : "\n") + p.text;
  auto made = new_text_frame(doc, SpreadList::Doc, 0, {36, 36, 560, 760}, doc.layers.front().id, "", {});
  ASSERT_TRUE(made);
  Story& story = make_mut(doc.stories.at(made->second));
  std::size_t at = 0;
  for (std::size_t i = 0; i < paragraphs.size(); ++i) {
    const std::string piece = (i ? "\n" : "") + paragraphs[i].text;
    story_insert_formatted_text(story, at, piece, paragraphs[i].run);
    at += piece.size();
  }
  ASSERT_EQ(story.paras.size(), paragraphs.size());
  for (std::size_t i = 0; i < paragraphs.size(); ++i) story.paras.mut()[i] = paragraphs[i].para;
  doc.nextId += 10;
}

// Each paragraph of the reopened story by its text, with every run in it:
// the paragraph's format and each run's attributes as they were, or named.
// A reader lays a paragraph range's character attributes over its runs, so
// a paragraph's own character attributes open as its runs' (the same text
// where the runs have no character style, as here). An XML tag and a
// tracked change on text are named as kinds of their own.
void compare_story(const Document& back, const std::vector<WalkParagraph>& paragraphs,
                   const std::vector<std::string>& warnings, std::vector<std::string>& unexplained) {
  ASSERT_FALSE(back.stories.empty());
  const std::map<std::string, std::string> kinds{
      {"xmlTag", " XML tag(s)"}, {"change", " tracked change(s), whose text is written as plain text"}};
  const Story& story = *back.stories.begin()->second;
  std::map<std::string, std::pair<std::size_t, std::size_t>> found;  // text -> (paragraph, start)
  std::size_t start = 0, index = 0;
  for (std::size_t i = 0; i <= story.text.size(); ++i)
    if (i == story.text.size() || story.text[i] == '\n') {
      found[story.text.substr(start, i - start)] = {index++, start};
      start = i + 1;
    }
  for (const WalkParagraph& p : paragraphs) {
    auto it = found.find(p.text);
    if (it == found.end()) {
      unexplained.push_back(cat("paragraph \"", p.text, "\": not there"));
      continue;
    }
    ASSERT_EQ(p.run.style, "[None]");
    const ParaFormat& para = story.paras[it->second.first];
    if (para.style != p.para.style)
      unexplained.push_back(cat("paragraph \"", p.text, "\" style: ", p.para.style, " -> ", para.style));
    compare_attributes(cat("paragraph \"", p.text, "\" para"), json::to_value(p.para.para),
                       json::to_value(para.para), warnings, unexplained);
    compare_attributes(cat("paragraph \"", p.text, "\" chars"), json::to_value(CharAttrs{}),
                       json::to_value(para.chars), warnings, unexplained);
    CharAttrs run_attrs = p.para.chars;
    char_attrs_overlay(run_attrs, p.run.over);
    // Every run within the paragraph (a marker splits it).
    const std::size_t from = it->second.second, to = from + p.text.size();
    std::size_t pos = 0;
    for (const CharRun& run : story.chars) {
      const std::size_t end = pos + run.len;
      if (end > from && pos < to) {
        if (run.format.style != p.run.style)
          unexplained.push_back(
              cat("run of \"", p.text, "\" style: ", p.run.style, " -> ", run.format.style));
        compare_attributes(cat("run of \"", p.text, "\""), json::to_value(run_attrs),
                           json::to_value(run.format.over), warnings, unexplained, kinds);
      }
      pos = end;
    }
  }
}

// A record of each style kind with every field set, the text attributes
// `chars` and `para`, and the styles they name.
struct EveryStyle {
  ParagraphStyle paragraph;
  CharacterStyle character;
  ObjectStyle object;
  CellStyle cell;
  TableStyle table;
};

EveryStyle every_style(const CharAttrs& chars, const ParaAttrs& para) {
  EveryStyle out;
  ParagraphStyle& ps = out.paragraph;
  ps.name = "Every";
  ps.basedOn = "Trail ";
  ps.nextStyle = "Trail ";
  ps.para = para;
  ps.chars = chars;
  ps.shortcut = "Ctrl+Alt+1";
  expect_every_field_set(ps);
  CharacterStyle& cs = out.character;
  cs.name = "Every";
  cs.basedOn = "Trail ";
  cs.chars = chars;
  cs.shortcut = "Ctrl+Alt+2";
  expect_every_field_set(cs);
  out.object = record_from<ObjectStyle>(R"({
    "name": "Every", "basedOn": "[Basic Graphics Frame]", "fill": {"swatch": "Brand", "tint": 0.5},
    "stroke": {"swatch": "Brand", "tint": 0.5, "weight": 2}, "paragraphStyle": "Every",
    "textFrame": {"columns": 2, "gutter": 10}})");
  expect_every_field_set(out.object);
  out.cell = record_from<CellStyle>(R"({
    "name": "Every", "fill": "Brand", "fillTint": 0.5, "insets": [1, 2, 3, 4], "vj": "center",
    "stroke": {"weight": 2, "color": "Brand", "tint": 0.5, "kind": {"kind": "dashed", "pattern": [6, 4]}},
    "paragraphStyle": "Every"})");
  expect_every_field_set(out.cell);
  out.table = record_from<TableStyle>(R"({
    "name": "Every", "header": "Every", "body": "Every", "footer": "Every", "leftColumn": "Every",
    "rightColumn": "Every", "border": {"weight": 2, "color": "Brand", "tint": 0.5,
                                       "kind": {"kind": "dashed", "pattern": [6, 4]}},
    "altRows": {"first": 2, "firstColor": "Brand", "firstTint": 0.5, "next": 3, "nextColor": "[Black]",
                "nextTint": 0.4, "skipFirst": 1, "skipLast": 1},
    "spaceBefore": 6, "spaceAfter": 7})");
  expect_every_field_set(out.table);
  return out;
}

// The records of `every` and the styles they name: two whose names end in
// white space, which the package keeps in its ids.
void add_every_style(Styles& styles, const EveryStyle& every) {
  ParagraphStyle trail_para;
  trail_para.name = "Trail ";
  styles.paragraph.push_back(trail_para);
  CharacterStyle trail_char;
  trail_char.name = "Trail ";
  styles.character.push_back(trail_char);
  styles.paragraph.push_back(every.paragraph);
  styles.character.push_back(every.character);
  styles.object.push_back(every.object);
  styles.cell.push_back(every.cell);
  styles.table.push_back(every.table);
}

// A record of kind S for each key `every` leaves out once unset, at any
// depth below its own fields: `every` with that key taken away, named
// "Unset " and the key's path. A key the record cannot lack (its reader
// refuses the record) or writes again (a default, not an unset field) has
// none. The text attributes are the alone walk's.
template <class S>
std::vector<S> unset_variants(const S& every) {
  using Path = std::vector<std::string>;
  const json::Value whole = json::to_value(every);
  std::vector<Path> paths;
  Path path;
  const auto walk = [&](const auto& self, const json::Value& v) -> void {
    if (v.is_object()) {
      for (const auto& [key, child] : v.as_object()) {
        if (path.empty() && (key == "name" || key == "para" || key == "chars")) continue;
        path.push_back(key);
        paths.push_back(path);
        self(self, child);
        path.pop_back();
      }
    } else if (v.is_array()) {
      for (std::size_t i = 0; i < v.as_array().size(); ++i) {
        path.push_back(std::to_string(i));
        self(self, v.as_array()[i]);
        path.pop_back();
      }
    }
  };
  walk(walk, whole);
  // The value `path` leads to, but for its last `drop` steps.
  const auto reach = [](auto& v, const Path& p, std::size_t drop) {
    auto* at = &v;
    for (std::size_t i = 0; at && i + drop < p.size(); ++i) {
      if (at->is_object()) {
        auto it = at->as_object().find(p[i]);
        at = it == at->as_object().end() ? nullptr : &it->second;
      } else {
        const std::size_t n = std::stoul(p[i]);
        at = at->is_array() && n < at->as_array().size() ? &at->as_array()[n] : nullptr;
      }
    }
    return at;
  };
  std::vector<S> out;
  for (const Path& p : paths) {
    json::Value v = whole;
    json::Object& parent = reach(v, p, 1)->as_object();
    parent.erase(parent.find(p.back()));
    auto r = json::read<S>(std::move(v));
    if (!r) continue;
    const json::Value back = json::to_value(*r);
    const json::Value* at = reach(back, p, 1);
    if (!at || at->find(p.back())) continue;
    std::string name = "Unset";
    for (const std::string& key : p) name += (name.size() == 5 ? " " : ".") + key;
    r->name = std::move(name);
    out.push_back(std::move(*r));
  }
  // Every field the mapping calls optional is among them.
  for (const json::FieldDesc& f : json::record_desc<S>().fields)
    if (f.absence == json::Absence::Optional) {
      EXPECT_TRUE(
          std::any_of(out.begin(), out.end(), [&](const S& s) { return s.name == cat("Unset ", f.key); }))
          << S::type_name << " " << f.key;
    }
  return out;
}

// The attributes the writers are said to carry are attributes, each once.
TEST(IdmlStyleFields, TheCarriedAttributesAreKeysOfTheMapping) {
  const auto check = [](const json::RecordDesc& desc, const auto& carried) {
    std::set<std::string_view> seen;
    for (std::string_view key : carried) {
      EXPECT_TRUE(seen.insert(key).second) << key << " twice";
      EXPECT_TRUE(std::any_of(desc.fields.begin(), desc.fields.end(),
                              [&](const json::FieldDesc& f) { return f.key == key; }))
          << desc.name << " has no " << key;
    }
  };
  check(json::record_desc<CharAttrs>(), kIdmlCharAttrsCarried);
  check(json::record_desc<ParaAttrs>(), kIdmlParaAttrsCarried);
}

// Every field of every style kind and of the style sheets, set at once.
TEST(IdmlStyleFields, EveryFieldOfEveryStyleKindComesBackOrIsNamed) {
  Document doc = walk_document();
  const CharAttrs chars = record_from<CharAttrs>(kCharAttrs);
  const ParaAttrs para = record_from<ParaAttrs>(kParaAttrs);
  expect_every_field_set(chars);
  expect_every_field_set(para);
  Styles styles = *doc.styles;
  const EveryStyle every = every_style(chars, para);
  add_every_style(styles, every);
  const ParagraphStyle& ps = every.paragraph;
  const CharacterStyle& cs = every.character;
  const ObjectStyle& os = every.object;
  const CellStyle& cell = every.cell;
  const TableStyle& table = every.table;
  styles.exportTags["p:Every"] = ExportTag{"h2", "lead"};
  styles.defaultParagraph = "Every";
  styles.defaultCharacter = "Every";
  styles.defaultTextFrame = "Every";
  styles.defaultGraphicFrame = "Every";
  const CompositeFont font = record_from<CompositeFont>(R"({
    "name": "Mixed", "entries": [{"name": "Kanji", "characters": "\u4e00\u4e01", "family": "Source Sans 3",
                                  "style": "Bold", "relativeSize": 1.1, "horizontalScale": 0.9,
                                  "verticalScale": 1.2, "baselineShift": -2, "scaleOption": false}]})");
  expect_every_field_set(font);
  expect_every_field_set(font.entries.front());
  styles.compositeFonts.push_back(font);
  const MojikumiTable mojikumi = record_from<MojikumiTable>(R"({
    "name": "Tight", "basedOn": "Mojikumi Default",
    "overrides": [{"targetClass": 3, "sideClass": 5, "after": true, "minimum": 0.1, "desired": 0.25,
                   "maximum": 0.5, "priority": 2, "doesNotFloat": true}]})");
  expect_every_field_set(mojikumi);
  expect_every_field_set(mojikumi.overrides.front());
  styles.mojikumiTables.push_back(mojikumi);
  expect_every_field_set(styles);
  const Styles written = styles;
  doc.styles = share(std::move(styles));
  // The table a paragraph anchors is the tables' walk's.
  expect_every_field_set(ParaFormat{"Every", para, chars, {}}, {"table"});
  ASSERT_NO_FATAL_FAILURE(
      add_story(doc, {{"every", ParaFormat{"Every", para, chars, {}}, CharFormat{"[None]", chars}}}));

  const Exported out = export_and_reopen(doc);
  const Styles& back = *out.back.styles;
  std::vector<std::string> unexplained;
  compare_style("paragraph", ps, by_name(back.paragraph, ps.name), out.warnings, unexplained);
  compare_style("character", cs, by_name(back.character, cs.name), out.warnings, unexplained);
  compare_style("object", os, by_name(back.object, os.name), out.warnings, unexplained);
  compare_style("cell", cell, by_name(back.cell, cell.name), out.warnings, unexplained);
  compare_style("table", table, by_name(back.table, table.name), out.warnings, unexplained);
  // The style sheets' own fields; the lists of styles are compared above.
  const json::Value x = json::to_value(written), y = json::to_value(back);
  for (const json::FieldDesc& f : json::record_desc<Styles>().fields) {
    if (f.key == "paragraph" || f.key == "character" || f.key == "object" || f.key == "cell" ||
        f.key == "table")
      continue;
    const json::Value* a = x.find(f.key);
    const json::Value* b = y.find(f.key);
    if ((a && b && test::near_values(*a, *b)) || (!a && !b)) continue;
    if (said(out.warnings, cat("IDML export left out the style sheets' ", f.key))) continue;
    unexplained.push_back(cat("styles ", f.key, ": ", shown(a), " -> ", shown(b)));
  }
  compare_story(out.back, {{"every", ParaFormat{"Every", para, chars, {}}, CharFormat{"[None]", chars}}},
                out.warnings, unexplained);
  EXPECT_TRUE(unexplained.empty()) << unexplained.size() << " field(s):\n" << lines(unexplained);
}

// Each field of each style kind that may be left unset, unset alone (at
// any depth), beside every other field set: it comes back unset and the
// others as they were, or the export names them.
TEST(IdmlStyleFields, EachOptionalFieldLeftUnsetComesBackUnsetOrIsNamed) {
  Document doc = walk_document();
  const EveryStyle every =
      every_style(record_from<CharAttrs>(kCharAttrs), record_from<ParaAttrs>(kParaAttrs));
  Styles styles = *doc.styles;
  add_every_style(styles, every);
  const std::vector<ParagraphStyle> paragraph = unset_variants(every.paragraph);
  const std::vector<CharacterStyle> character = unset_variants(every.character);
  const std::vector<ObjectStyle> object = unset_variants(every.object);
  const std::vector<CellStyle> cell = unset_variants(every.cell);
  const std::vector<TableStyle> table = unset_variants(every.table);
  styles.paragraph.insert(styles.paragraph.end(), paragraph.begin(), paragraph.end());
  styles.character.insert(styles.character.end(), character.begin(), character.end());
  styles.object.insert(styles.object.end(), object.begin(), object.end());
  styles.cell.insert(styles.cell.end(), cell.begin(), cell.end());
  styles.table.insert(styles.table.end(), table.begin(), table.end());
  doc.styles = share(std::move(styles));

  const Exported out = export_and_reopen(doc);
  const Styles& back = *out.back.styles;
  std::vector<std::string> unexplained;
  for (const ParagraphStyle& s : paragraph)
    compare_style("paragraph", s, by_name(back.paragraph, s.name), out.warnings, unexplained);
  for (const CharacterStyle& s : character)
    compare_style("character", s, by_name(back.character, s.name), out.warnings, unexplained);
  for (const ObjectStyle& s : object)
    compare_style("object", s, by_name(back.object, s.name), out.warnings, unexplained);
  for (const CellStyle& s : cell)
    compare_style("cell", s, by_name(back.cell, s.name), out.warnings, unexplained);
  for (const TableStyle& s : table)
    compare_style("table", s, by_name(back.table, s.name), out.warnings, unexplained);
  EXPECT_TRUE(unexplained.empty()) << unexplained.size() << " field(s):\n" << lines(unexplained);
}

// A style with no parent takes nothing from the root style; one based on
// the root takes what the root holds. Each keeps its parent through our
// IDML, in both kinds whose styles take the root's attributes, with the
// roots holding attributes of their own.
TEST(IdmlStyleFields, StylesWithNoParentAndBasedOnTheRootKeepTheirParent) {
  Document doc = walk_document();
  Styles styles = *doc.styles;
  for (ParagraphStyle& s : styles.paragraph)
    if (s.name == "[No Paragraph Style]") s.chars.characterAlignment = CharacterAlignment::EmCenter;
  for (CharacterStyle& s : styles.character)
    if (s.name == "[None]") s.chars.size = 20;
  const std::optional<std::string> none;
  const std::vector<std::pair<std::string, std::optional<std::string>>> paragraph{
      {"P none", none}, {"P root", "[No Paragraph Style]"}, {"P basic", "[Basic Paragraph]"}};
  const std::vector<std::pair<std::string, std::optional<std::string>>> character{
      {"C none", none}, {"C root", "[None]"}, {"C em", "Em"}};
  for (const auto& [name, parent] : paragraph) {
    ParagraphStyle s;
    s.name = name;
    s.basedOn = parent;
    styles.paragraph.push_back(s);
  }
  for (const auto& [name, parent] : character) {
    CharacterStyle s;
    s.name = name;
    s.basedOn = parent;
    styles.character.push_back(s);
  }
  doc.styles = share(std::move(styles));
  const Exported out = export_and_reopen(doc);
  EXPECT_EQ(out.warnings, std::vector<std::string>{});
  for (const auto& [name, parent] : paragraph) {
    const ParagraphStyle* back = by_name(out.back.styles->paragraph, name);
    ASSERT_TRUE(back) << name;
    EXPECT_EQ(back->basedOn, parent) << name;
    const ResolvedPara x = resolve_paragraph_style(*doc.styles, name);
    const ResolvedPara y = resolve_paragraph_style(*out.back.styles, name);
    EXPECT_TRUE(x.para == y.para && x.chars == y.chars) << name;
  }
  for (const auto& [name, parent] : character) {
    const CharacterStyle* back = by_name(out.back.styles->character, name);
    ASSERT_TRUE(back) << name;
    EXPECT_EQ(back->basedOn, parent) << name;
    CharFormat format;
    format.style = name;
    EXPECT_EQ(resolve_char_format(*out.back.styles, CharProps{}, format),
              resolve_char_format(*doc.styles, CharProps{}, format))
        << name;
  }
}

// Each text attribute alone, wherever text attributes stand: in a paragraph
// style (its paragraph and its character attributes), in a character
// style, on a paragraph (both again) and on a run. Alone it comes back
// alone: no other attribute is taken for it.
TEST(IdmlStyleFields, EachTextAttributeAloneComesBackAloneOrIsNamed) {
  Document doc = walk_document();
  const CharAttrs chars = record_from<CharAttrs>(kCharAttrs);
  const ParaAttrs para = record_from<ParaAttrs>(kParaAttrs);
  Styles styles = *doc.styles;
  std::vector<WalkParagraph> paragraphs;
  const std::string base = "[No Paragraph Style]";
  for (const json::FieldDesc& f : json::record_desc<ParaAttrs>().fields) {
    ParagraphStyle s;
    s.name = cat("p.", f.key);
    s.basedOn = base;
    s.para = attribute_alone(para, f.key);
    styles.paragraph.push_back(s);
    ParaFormat format;
    format.para = s.para;
    paragraphs.push_back({cat("para ", f.key), format, CharFormat{}});
  }
  for (const json::FieldDesc& f : json::record_desc<CharAttrs>().fields) {
    ParagraphStyle s;
    s.name = cat("pc.", f.key);
    s.basedOn = base;
    s.chars = attribute_alone(chars, f.key);
    styles.paragraph.push_back(s);
    CharacterStyle c;
    c.name = cat("c.", f.key);
    c.chars = s.chars;
    styles.character.push_back(c);
    ParaFormat format;
    format.chars = s.chars;
    paragraphs.push_back({cat("para chars ", f.key), format, CharFormat{}});
    CharFormat run;
    run.over = s.chars;
    paragraphs.push_back({cat("run ", f.key), ParaFormat{}, run});
  }
  // A footnote's reference stands in a run of its own format.
  paragraphs.push_back({"note", ParaFormat{}, CharFormat{}});
  const Styles written = styles;
  doc.styles = share(std::move(styles));
  ASSERT_NO_FATAL_FAILURE(add_story(doc, paragraphs));
  {
    Story& story = make_mut(doc.stories.begin()->second);
    story_insert_footnote(story, story.text.size(), "the note", ParaFormat{});
  }
  paragraphs.back().text += "\uE00A";

  const Exported out = export_and_reopen(doc);
  std::vector<std::string> unexplained;
  for (const ParagraphStyle& s : written.paragraph)
    if (s.name.find('.') != std::string::npos)
      compare_style("paragraph", s, by_name(out.back.styles->paragraph, s.name), out.warnings, unexplained);
  for (const CharacterStyle& s : written.character)
    if (s.name.find('.') != std::string::npos)
      compare_style("character", s, by_name(out.back.styles->character, s.name), out.warnings, unexplained);
  compare_story(out.back, paragraphs, out.warnings, unexplained);
  EXPECT_TRUE(unexplained.empty()) << unexplained.size() << " field(s):\n" << lines(unexplained);
}

// The root character style of an outside package may hold attributes of
// its own: they come back with it, or are named.
TEST(IdmlStyleFields, TheRootCharacterStylesAttributesComeBack) {
  Document doc = walk_document();
  Styles styles = *doc.styles;
  auto root = std::find_if(styles.character.begin(), styles.character.end(),
                           [](const CharacterStyle& c) { return c.name == "[None]"; });
  ASSERT_NE(root, styles.character.end());
  root->chars = record_from<CharAttrs>(kCharAttrs);
  const CharacterStyle written = *root;
  doc.styles = share(std::move(styles));
  const Exported out = export_and_reopen(doc);
  std::vector<std::string> unexplained;
  compare_style("character", written, by_name(out.back.styles->character, "[None]"), out.warnings,
                unexplained);
  EXPECT_TRUE(unexplained.empty()) << unexplained.size() << " field(s):\n" << lines(unexplained);
}

}  // namespace style_fields
}  // namespace
}  // namespace pm

namespace pm {
namespace {
namespace style_fields {

// Values whose package form reads back otherwise, each in a character
// style and in a paragraph style's character attributes: what opens, and
// the attribute the export names for it (none: it opens as it was).
TEST(IdmlStyleFields, ValuesWithoutAFormOpenAsNamed) {
  struct Case {
    std::string_view chars, back_chars, back_para, named;
  };
  const Case cases[] = {
      {R"({"tsume": 10})", R"({"tsume": 1.0})", "{}", "tsume"},
      {R"({"tsume": 0.25})", R"({"tsume": 0.25})", "{}", ""},
      {R"({"otfFeatures": ["smcp"]})", R"({"otfFeatures": []})", "{}", "otfFeatures"},
      {R"({"otfFeatures": ["dlig", "tnum", "onum", "ss02"]})",
       R"({"otfFeatures": ["dlig", "tnum", "onum", "ss02"]})", "{}", ""},
      {R"({"kentenCharacter": "*"})", "{}", "{}", "kentenCharacter"},
      {R"({"kenten": false, "kentenCharacter": "*"})", R"({"kenten": false, "kentenCharacter": ""})", "{}",
       "kentenCharacter"},
      {R"({"kenten": true, "kentenCharacter": "*"})", R"({"kenten": true, "kentenCharacter": "*"})", "{}",
       ""},
      {R"({"kenten": true})", R"({"kenten": true, "kentenCharacter": "\ufe45"})", "{}", "kentenCharacter"},
      {R"({"underlineOffset": null})", "{}", "{}", "underlineOffset"},
      {R"({"leadingAki": null})", R"({"leadingAki": null})", "{}", ""},
      // In a paragraph style the paragraph's kashidas takes the same value.
      {R"({"allowKashidas": false})", R"({"allowKashidas": false})", R"({"kashidas": false})", "kashidas"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chars);
    Document doc = walk_document();
    Styles styles = *doc.styles;
    CharacterStyle cs;
    cs.name = "Case";
    cs.chars = record_from<CharAttrs>(c.chars);
    styles.character.push_back(cs);
    ParagraphStyle ps;
    ps.name = "Case";
    ps.basedOn = "[No Paragraph Style]";
    ps.chars = cs.chars;
    styles.paragraph.push_back(ps);
    doc.styles = share(std::move(styles));
    const Exported out = export_and_reopen(doc);
    const CharacterStyle* back = by_name(out.back.styles->character, "Case");
    const ParagraphStyle* back_para = by_name(out.back.styles->paragraph, "Case");
    ASSERT_TRUE(back && back_para);
    EXPECT_TRUE(
        test::near_values(json::to_value(back->chars), json::to_value(record_from<CharAttrs>(c.back_chars))))
        << json::to_compact(json::to_value(back->chars));
    EXPECT_TRUE(test::near_values(json::to_value(back_para->para),
                                  json::to_value(record_from<ParaAttrs>(c.back_para))))
        << json::to_compact(json::to_value(back_para->para));
    std::vector<std::string> named;
    for (const std::string& w : out.warnings)
      if (w.find(" text attribute of ") != std::string::npos) named.push_back(w);
    if (c.named.empty())
      EXPECT_EQ(named, std::vector<std::string>{});
    else if (c.named == "kashidas")
      EXPECT_EQ(
          named,
          std::vector<std::string>{
              "IDML export left out the kashidas text attribute of 1 style(s), paragraph(s) or run(s)"});
    else
      EXPECT_EQ(named,
                std::vector<std::string>{cat("IDML export left out the ", c.named,
                                             " text attribute of 2 style(s), paragraph(s) or run(s)")});
  }
}

// A style based on one whose name ends in white space keeps its parent;
// so does one based on a name that trims to another style's.
TEST(IdmlStyleFields, StylesBasedOnNamesEndingInWhiteSpaceKeepTheirParent) {
  Document doc = walk_document();
  Styles styles = *doc.styles;
  for (const char* name : {"Trail", "Trail ", " Trail"}) {
    ParagraphStyle p;
    p.name = name;
    styles.paragraph.push_back(p);
    CharacterStyle c;
    c.name = name;
    styles.character.push_back(c);
    ParagraphStyle child;
    child.name = cat("child of [", name, "]");
    child.basedOn = name;
    styles.paragraph.push_back(child);
    CharacterStyle char_child;
    char_child.name = child.name;
    char_child.basedOn = name;
    styles.character.push_back(char_child);
  }
  doc.styles = share(std::move(styles));
  const Exported out = export_and_reopen(doc);
  for (const char* name : {"Trail", "Trail ", " Trail"}) {
    const std::string child = cat("child of [", name, "]");
    const ParagraphStyle* p = by_name(out.back.styles->paragraph, child);
    const CharacterStyle* c = by_name(out.back.styles->character, child);
    ASSERT_TRUE(p && c) << child;
    EXPECT_EQ(p->basedOn, std::optional<std::string>(name));
    EXPECT_EQ(c->basedOn, std::optional<std::string>(name));
  }
}

}  // namespace style_fields
}  // namespace
}  // namespace pm
