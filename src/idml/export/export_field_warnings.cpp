// What the package leaves out of the style records and the text
// attributes, by field: taken from the record mappings, so that a field the
// writers do not know is named rather than lost unsaid.

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "base/strings.h"
#include "doc/edit/style_ops.h"
#include "doc/opentype.h"
#include "doc/text/text_unicode.h"
#include "idml/export/idml_export.h"
#include "idml/idml_cjk.h"

namespace pm {

namespace {

// The fields of each style record the style writers carry.
constexpr std::array<std::string_view, 5> kParagraphStyleFieldsCarried{"name", "basedOn", "nextStyle", "para",
                                                                       "chars"};
constexpr std::array<std::string_view, 3> kCharacterStyleFieldsCarried{"name", "basedOn", "chars"};
constexpr std::array<std::string_view, 6> kObjectStyleFieldsCarried{"name",   "basedOn",        "fill",
                                                                    "stroke", "paragraphStyle", "textFrame"};
constexpr std::array<std::string_view, 7> kCellStyleFieldsCarried{"name", "fill",   "fillTint",      "insets",
                                                                  "vj",   "stroke", "paragraphStyle"};
constexpr std::array<std::string_view, 10> kTableStyleFieldsCarried{
    "name",        "header", "body",    "footer",      "leftColumn",
    "rightColumn", "border", "altRows", "spaceBefore", "spaceAfter"};
// The fields of the style sheets themselves; the others (the export tags,
// the default styles) open as a new document has them.
constexpr std::array<std::string_view, 7> kStylesFieldsCarried{
    "compositeFonts", "mojikumiTables", "paragraph", "character", "object", "cell", "table"};

template <std::size_t N>
bool carried(const std::array<std::string_view, N>& list, std::string_view key) {
  return std::find(list.begin(), list.end(), key) != list.end();
}

// Each field a record sets that its writer does not carry; the fields are
// sorted out once per record kind (each kind has one list).
template <class R, std::size_t N>
void uncarried_fields(const R& r, const std::array<std::string_view, N>& list,
                      std::vector<std::string_view>& out) {
  static const std::vector<const json::FieldDesc*>* fields = [&] {
    auto* v = new std::vector<const json::FieldDesc*>;
    for (const json::FieldDesc& f : json::record_desc<R>().fields)
      if (!carried(list, f.key)) v->push_back(&f);
    return v;
  }();
  for (const json::FieldDesc* f : *fields)
    if (!f->ops->is_default(&r)) out.push_back(f->key);
}

// The feature list a reader builds from what the writer gives for `list`:
// the fifteen switches, the figure style and the stylistic sets.
std::vector<std::string> otf_features_read_back(const std::vector<std::string>& list) {
  std::vector<std::string> back;
  for (const SwitchableFeature& f : switchable_features())
    otf_features_set(back, f.tag, otf_feature_enabled(list, f.tag));
  const std::string_view figure = otf_figure_style(list);
  std::string_view name = "default";
  for (const FigureStyle& style : figure_styles())
    if (style.name == figure) name = style.name;
  otf_features_set_figure_style(back, name);
  otf_features_clear_stylistic_sets(back);
  otf_features_add_stylistic_sets(back, otf_stylistic_set_mask(list), 1, 20);
  return back;
}

void char_values_left_out(const CharAttrs& a, std::vector<std::string_view>& out) {
  if (a.fontFamily) {
    const std::string_view trimmed = trim_unicode_white_space(*a.fontFamily);
    const std::string_view family = trimmed.substr(0, trimmed.find('\t'));
    if (family != *a.fontFamily || family.empty() || family == "$ID/") out.push_back("fontFamily");
  }
  if (const auto* manual = a.kerning ? std::get_if<KerningManual>(&*a.kerning) : nullptr;
      manual && !(std::fabs(manual->value) < 1e10))
    out.push_back("kerning");
  // A negative aki reads as automatic.
  for (const auto& [key, v] :
       {std::pair<std::string_view, const TriState<double>*>{"leadingAki", &a.leadingAki},
        {"trailingAki", &a.trailingAki}})
    if (*v && **v && !(***v >= 0)) out.push_back(key);
  // The reader keeps a tsume within 0 … 1 and a jidori up to 10000.
  if (a.tsume && !(*a.tsume >= 0 && *a.tsume <= 1)) out.push_back("tsume");
  if (a.jidori && *a.jidori > 10000) out.push_back("jidori");
  // An automatic weight or offset of a line is written as none at all
  // (-9999), as is one at -9000 or below.
  for (const auto& [key, v] :
       {std::pair<std::string_view, const TriState<double>*>{"underlineWeight", &a.underlineWeight},
        {"underlineOffset", &a.underlineOffset},
        {"strikethroughWeight", &a.strikethroughWeight},
        {"strikethroughOffset", &a.strikethroughOffset}})
    if (*v && !(**v && ***v > -9000)) out.push_back(key);
  // An empty line colour is not written.
  if (a.underlineColor && a.underlineColor->empty()) out.push_back("underlineColor");
  if (a.strikethroughColor && a.strikethroughColor->empty()) out.push_back("strikethroughColor");
  if (a.otfFeatures && otf_features_read_back(*a.otfFeatures) != *a.otfFeatures) out.push_back("otfFeatures");
  // The emphasis mark's character as the one KentenKind gives it back.
  if (a.kenten || a.kentenCharacter) {
    std::optional<std::string> back;
    if (a.kenten && *a.kenten && a.kentenCharacter && !a.kentenCharacter->empty())
      back = a.kentenCharacter;
    else if (a.kenten)
      back = kenten_character_for_kind(*a.kenten ? "KentenSesameDot" : "None");
    if (back != a.kentenCharacter) out.push_back("kentenCharacter");
  }
  if (a.language && (trim_unicode_white_space(*a.language) != *a.language || a.language->starts_with("$ID/")))
    out.push_back("language");
}

void para_values_left_out(const ParaAttrs& a, std::vector<std::string_view>& out) {
  // An automatic kashida width or kinsoku set is not written.
  if (a.paragraphKashidaWidth && !*a.paragraphKashidaWidth) out.push_back("paragraphKashidaWidth");
  if (a.kinsoku && !*a.kinsoku) out.push_back("kinsoku");
  // Numbering starts at 1 at the least.
  if (a.startAt && *a.startAt && **a.startAt == 0) out.push_back("startAt");
  if (const auto* split = a.spanColumns ? std::get_if<SpanSplit>(&*a.spanColumns) : nullptr;
      split && split->value < 2)
    out.push_back("spanColumns");
  // The weight is written in tenths.
  if (a.hyphWeight && !(std::fabs(std::round(*a.hyphWeight * 10) - *a.hyphWeight * 10) < 1e-9))
    out.push_back("hyphWeight");
  // A tab aligned on "." is written as the package's default, which reads
  // as none.
  if (a.tabs &&
      std::any_of(a.tabs->begin(), a.tabs->end(), [](const TabStop& t) { return t.alignOn == "."; }))
    out.push_back("tabs");
}

}  // namespace

void text_attrs_left_out(const ParaAttrs* para, const CharAttrs* chars, std::vector<std::string_view>& out) {
  if (para) {
    uncarried_fields(*para, kIdmlParaAttrsCarried, out);
    para_values_left_out(*para, out);
  }
  if (chars) {
    uncarried_fields(*chars, kIdmlCharAttrsCarried, out);
    char_values_left_out(*chars, out);
  }
  // Both records write one Kashidas attribute, the character writer's
  // value standing: a reader gives it to both.
  if (para && chars) {
    const std::optional<bool>& written = chars->allowKashidas ? chars->allowKashidas : para->kashidas;
    if (para->kashidas != written) out.push_back("kashidas");
    if (chars->allowKashidas != written) out.push_back("allowKashidas");
  }
}

namespace {

using FieldCounts = std::map<std::string_view, std::size_t>;

// Each key once per element; `skip` are named by kinds of their own.
void count_element(const ParaAttrs* para, const CharAttrs* chars, FieldCounts& counts,
                   std::initializer_list<std::string_view> skip = {}) {
  std::vector<std::string_view> keys;
  text_attrs_left_out(para, chars, keys);
  std::sort(keys.begin(), keys.end());
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  for (std::string_view key : keys)
    if (std::find(skip.begin(), skip.end(), key) == skip.end()) ++counts[key];
}

// A story's paragraphs and runs, and those of its footnotes and cells (the
// endnotes are left out whole). An XML tag and a tracked change on text
// are named as kinds of their own.
void count_story(const Story& story, FieldCounts& counts) {
  for (const ParaFormat& p : story.paras) count_element(&p.para, &p.chars, counts, {"xmlTag"});
  for (const CharRun& run : story.chars)
    if (run.len > 0) count_element(nullptr, &run.format.over, counts, {"xmlTag", "change"});
  for (const Shared<Footnote>& note : story.notes) count_story(note->text, counts);
  for (const auto& [id, table] : story.tables)
    for (const Cell& cell : table->cells) count_story(cell.text, counts);
}

template <class S, std::size_t N>
void name_style_fields(const std::vector<S>& list, const std::array<std::string_view, N>& fields,
                       std::string_view kind, std::vector<std::string>& warnings) {
  FieldCounts counts;
  for (const S& s : list) {
    std::vector<std::string_view> keys;
    uncarried_fields(s, fields, keys);
    for (std::string_view key : keys) ++counts[key];
  }
  for (const auto& [key, n] : counts)
    warnings.push_back(cat("IDML export left out the ", key, " setting of ", n, " ", kind, " style(s)"));
}

}  // namespace

void name_uncarried_style_fields(const Document& doc, std::vector<std::string>& warnings) {
  const Styles& styles = *doc.styles;
  // The style sheets' own fields, against what a new document holds.
  static const json::Value defaults = json::to_value(default_styles());
  const json::Value now = json::to_value(styles);
  for (const json::FieldDesc& f : json::record_desc<Styles>().fields) {
    if (carried(kStylesFieldsCarried, f.key)) continue;
    const json::Value* a = now.find(f.key);
    const json::Value* b = defaults.find(f.key);
    if (a ? !b || *a != *b : b != nullptr)
      warnings.push_back(cat("IDML export left out the style sheets' ", f.key));
  }
  name_style_fields(styles.paragraph, kParagraphStyleFieldsCarried, "paragraph", warnings);
  name_style_fields(styles.character, kCharacterStyleFieldsCarried, "character", warnings);
  name_style_fields(styles.object, kObjectStyleFieldsCarried, "object", warnings);
  name_style_fields(styles.cell, kCellStyleFieldsCarried, "cell", warnings);
  name_style_fields(styles.table, kTableStyleFieldsCarried, "table", warnings);
  FieldCounts counts;
  for (const ParagraphStyle& s : styles.paragraph) count_element(&s.para, &s.chars, counts);
  for (const CharacterStyle& s : styles.character) count_element(nullptr, &s.chars, counts);
  for (const auto& [id, story] : doc.stories) count_story(*story, counts);
  for (const auto& [key, n] : counts)
    warnings.push_back(
        cat("IDML export left out the ", key, " text attribute of ", n, " style(s), paragraph(s) or run(s)"));
}

}  // namespace pm
