// The record mapping of the document's own records through our IDML: the
// settings (grids included), stories, tables and cells, the notes' options,
// the index, text variables and anchors. Each walk takes its fields from the
// mapping, sees each set away from its default in the document it exports,
// and finds each as it was in the reopened document or named by the export.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <type_traits>
#include <variant>
#include <vector>

#include "base/json/mapping.h"
#include "base/json/value.h"
#include "base/json/writer.h"
#include "base/strings.h"
#include "base/zip.h"
#include "doc/doc_error.h"
#include "doc/document.h"
#include "doc/document_fields.inc"
#include "doc/edit/doc_frames.h"
#include "doc/edit/doc_items.h"
#include "doc/edit/doc_new.h"
#include "doc/edit/story_ops_tables.h"
#include "doc/edit/table_ops.h"
#include "doc/text/story_edit.h"
#include "doc/text/story_insert.h"
#include "doc/text/story_ops.h"
#include "geom/shapes.h"
#include "idml/export/idml_export.h"
#include "idml/import/idml_import.h"
#include "support/json_support.h"
#include "support/settings_away.h"

namespace pm {
namespace {

// What a field's rules chain on, taken and dropped.
struct Rules {
  template <class A>
  Rules& when(A&&) {
    return *this;
  }
  Rules& alias(std::string_view) { return *this; }
  template <class C>
  Rules& with() {
    return *this;
  }
  Rules& as_usize() { return *this; }
};

template <class T>
struct is_vector : std::false_type {};
template <class T, class A>
struct is_vector<std::vector<T, A>> : std::true_type {};
template <class T>
struct is_optional : std::false_type {};
template <class T>
struct is_optional<std::optional<T>> : std::true_type {};
template <class T>
struct is_shared : std::false_type {};
template <class T>
struct is_shared<std::shared_ptr<const T>> : std::true_type {};
template <class T>
struct is_map : std::false_type {};
template <class K, class V, class C, class A>
struct is_map<std::map<K, V, C, A>> : std::true_type {};
template <class T>
struct is_array : std::false_type {};
template <class T, std::size_t N>
struct is_array<std::array<T, N>> : std::true_type {};
template <class T>
struct is_variant : std::false_type {};
template <class... T>
struct is_variant<std::variant<T...>> : std::true_type {};

// The kinds whose fields other walks take: page items (and a cell's
// picture, an item's content), paragraph and character formats. A story
// held in a cell or a note is a story: its fields are the story's.
template <class M>
constexpr bool walked_elsewhere =
    std::is_same_v<M, Item> || std::is_same_v<M, Graphic> || std::is_same_v<M, ParaFormat> ||
    std::is_same_v<M, CharRun> || std::is_same_v<M, CharFormat> || std::is_same_v<M, Story>;

// The fields the document derives from others, which neither the census
// asks to be set nor a round sets alone: a page's side and place on its
// spread are the layout's (the page sizes and the facing setting), and a
// spread of the document is no parent.
const std::array<std::string_view, 7> kDerivedEnums{
    "/spreads/pages/side", "/parents/pages/side", "/spreads/pages/x", "/parents/pages/x", "/spreads/parent",
    // A document has one paper: the kinds of its colour are those of a
    // colour swatch, walked there.
    "/swatches/value=1/color alternative 0", "/swatches/value=1/color alternative 2"};

// Every field of a record and of the records it holds, by path without
// indices ("/tables/cells/rowSpan"), and those some record sets away from
// its default; every alternative of a variant field, by path, met.
class FieldCensus {
 public:
  std::set<std::string> fields, set_away;
  std::map<std::string, std::set<std::size_t>> alternatives;
  std::map<std::string, std::size_t> alternative_count;
  // Which of the document's own fields to walk, when walking a document.
  bool (*keep)(std::string_view key) = nullptr;

  template <class R>
  void walk(const R& rec, const std::string& path) {
    Visitor<R> v{this, &rec, path};
    R::fields(v);
  }

  // The fields no record set away from its default, and the variants with
  // an alternative never met.
  std::vector<std::string> left_at_default() const {
    std::vector<std::string> out;
    for (const std::string& f : fields)
      if (!set_away.contains(f) &&
          std::find(kDerivedEnums.begin(), kDerivedEnums.end(), f) == kDerivedEnums.end())
        out.push_back(f);
    for (const auto& [path, n] : alternative_count)
      for (std::size_t i = 0; i < n; ++i)
        if (const std::string alt = cat(path, " alternative ", i);
            !alternatives.at(path).contains(i) &&
            std::find(kDerivedEnums.begin(), kDerivedEnums.end(), alt) == kDerivedEnums.end())
          out.push_back(alt);
    return out;
  }

 private:
  template <class R>
  struct Visitor {
    FieldCensus* census;
    const R* rec;
    std::string path;
    std::size_t index = 0;
    template <class M, class... Given>
    Rules operator()(std::string_view key, M R::*member, Given&&...) {
      const json::FieldDesc& f = json::record_desc<R>().fields.at(index++);
      if constexpr (std::is_same_v<R, Document>)
        if (census->keep && !census->keep(key)) return {};
      const std::string at = cat(path, "/", key);
      census->fields.insert(at);
      if constexpr (is_variant<M>::value)
        if (!std::is_same_v<M, StrokeType>) {
          census->alternative_count[at] = std::variant_size_v<M>;
          census->alternatives[at].insert((rec->*member).index());
        }
      if (!f.ops->is_default(rec)) {
        census->set_away.insert(at);
        census->descend(rec->*member, at);
      }
      return {};
    }
  };

  template <class M>
  void descend(const M& m, const std::string& path) {
    if constexpr (walked_elsewhere<M>) {
      return;
    } else if constexpr (json::Record<M>) {
      walk(m, path);
    } else if constexpr (is_optional<M>::value) {
      if (m) descend(*m, path);
    } else if constexpr (is_shared<M>::value) {
      if (m) descend(*m, path);
    } else if constexpr (is_map<M>::value) {
      for (const auto& [key, value] : m) descend(value, path);
    } else if constexpr (is_variant<M>::value) {
      std::visit([&](const auto& alt) { descend(alt, cat(path, "=", m.index())); }, m);
    } else if constexpr (is_vector<M>::value || is_array<M>::value || (requires(const M& x) {
                           x.begin();
                           typename M::value_type;
                         } && !std::is_same_v<M, std::string>)) {
      for (const auto& e : m) descend(e, path);
    }
  }
};

// Where each record the open numbers anew stands, by order: stories, page
// items, tables and text anchors, so that two documents' references can
// be set side by side.
struct Places {
  std::map<Id, std::size_t> stories, items, tables, anchors, spreads, layers, assets;

  explicit Places(const Document& d) {
    for (const auto* list : {&d.spreads, &d.parents})
      for (const Shared<Spread>& spread : *list) {
        spreads.emplace(spread->id, spreads.size());
        add_items(spread->items);
      }
    for (const Layer& layer : d.layers) layers.emplace(layer.id, layers.size());
    for (const auto& [id, asset] : d.assets) assets.emplace(id, assets.size());
    for (const auto& [id, story] : d.stories) {
      stories.emplace(id, stories.size());
      add_story(*story);
    }
  }

 private:
  void add_items(const std::vector<Shared<Item>>& list) {
    for (const Shared<Item>& item : list) {
      items.emplace(item->id, items.size());
      if (const auto* group = std::get_if<Group>(&item->content)) add_items(group->items);
    }
  }
  void add_story(const Story& story) {
    for (const Shared<TextAnchor>& a : story.anchors) anchors.emplace(a->id, anchors.size());
    for (const auto& [id, table] : story.tables) {
      tables.emplace(id, tables.size());
      for (const Cell& cell : table->cells) add_story(cell.text);
    }
    for (const auto* notes : {&story.notes, &story.endnotes})
      for (const Shared<Footnote>& note : *notes) add_story(note->text);
  }
};

// A record's value with the numbers the open gives anew made places: an id
// of its own dropped (the open numbers what it makes, and a story's
// revision counts the edits of this session), a reference to a story, an
// item, a table or an anchor as where that record stands, an id-keyed map
// as its values in order. The attributes of paragraphs and runs are left to
// the walks of paragraph and character attributes.
json::Value placed(const json::Value& v, const Places& p, std::string_view key = {}) {
  const auto place = [](const std::map<Id, std::size_t>& where, const json::Value& id) {
    if (id.kind() != json::Kind::U64) return id;
    auto it = where.find(id.as_u64());
    return it == where.end() ? json::Value("nowhere") : json::Value(cat("#", it->second));
  };
  if (key == "id" || key == "rev") return json::Value();
  // A spread's items are walked by the item walk.
  if (key == "items") return json::Value();
  if ((key == "parent" || key == "basedOn") && v.kind() == json::Kind::U64) return place(p.spreads, v);
  if (key == "layer" && v.kind() == json::Kind::U64) return place(p.layers, v);
  if (key == "asset" && v.kind() == json::Kind::U64) return place(p.assets, v);
  if (key == "overridden" && v.is_array()) {
    json::Array out;
    for (const json::Value& id : v.as_array()) out.push_back(place(p.items, id));
    return json::Value(std::move(out));
  }
  if (key == "target") return place(p.anchors, v);
  if (key == "table") return place(p.tables, v);
  if (key == "story" || key == "primaryStory") return place(p.stories, v);
  if (key == "frames" && v.is_array()) {
    json::Array out;
    for (const json::Value& id : v.as_array()) out.push_back(place(p.items, id));
    return json::Value(std::move(out));
  }
  if (key == "link" && v.is_array() && v.as_array().size() == 2)
    return json::Value(json::Array{place(p.stories, v.as_array()[0]), v.as_array()[1]});
  if (v.is_array()) {
    json::Array out;
    for (const json::Value& e : v.as_array()) {
      json::Value kept = placed(e, p, key == "paras" || key == "chars" ? key : "");
      // Runs that differ only in their attributes are one run here.
      if (key == "chars" && !out.empty() && out.back().is_object() && kept.is_object() &&
          out.back().find("style") && kept.find("style") &&
          *out.back().find("style") == *kept.find("style") && out.back().find("len") && kept.find("len")) {
        const std::uint64_t len = out.back().find("len")->as_u64() + kept.find("len")->as_u64();
        json::Object merged = out.back().as_object();
        merged["len"] = json::Value(len);
        out.back() = json::Value(std::move(merged));
        continue;
      }
      out.push_back(std::move(kept));
    }
    return json::Value(std::move(out));
  }
  if (!v.is_object()) return v;
  const auto& members = v.as_object();
  const bool by_id = key == "tables" || key == "assets";
  if (by_id) {
    json::Array out;
    for (const auto& [k, e] : members) out.push_back(placed(e, p));
    return json::Value(std::move(out));
  }
  json::Object out;
  for (const auto& [k, e] : members)
    if (k != "id" && k != "rev" && !(key == "paras" && (k == "para" || k == "chars")) &&
        !(key == "chars" && k == "over"))
      out.emplace(k, placed(e, p, k));
  return json::Value(std::move(out));
}

// Where two values part, leaf by leaf.
void leaf_diff(const json::Value* x, const json::Value* y, const std::string& path,
               std::map<std::string, std::string>& differ) {
  if (x && y && test::near_values(*x, *y)) return;
  const auto kids = [](const json::Value* v) {
    std::map<std::string, const json::Value*> out;
    if (v && v->is_array())
      for (std::size_t i = 0; i < v->as_array().size(); ++i) out[cat("[", i, "]")] = &v->as_array()[i];
    if (v && v->is_object())
      for (const auto& [k, e] : v->as_object()) out[k] = &e;
    return out;
  };
  const bool x_open = x && (x->is_array() || x->is_object()), y_open = y && (y->is_array() || y->is_object());
  if (x_open && y_open && x->is_array() == y->is_array()) {
    auto a = kids(x), b = kids(y);
    std::set<std::string> names;
    for (const auto& [k, v] : a) names.insert(k);
    for (const auto& [k, v] : b) names.insert(k);
    for (const std::string& k : names)
      leaf_diff(a.contains(k) ? a[k] : nullptr, b.contains(k) ? b[k] : nullptr, cat(path, "/", k), differ);
    return;
  }
  differ[path] = cat(x ? json::to_compact(*x) : "absent", " -> ", y ? json::to_compact(*y) : "absent");
}

// Each field of the record's mapping as it was and as it opens, by path.
template <class R>
void compare_fields(const R& was, const Places& p, const R& back, const Places& q, const std::string& path,
                    std::map<std::string, std::string>& differ) {
  for (const json::FieldDesc& f : json::record_desc<R>().fields) {
    const json::Value x = placed(f.ops->to_value(&was), p, f.key);
    const json::Value y = placed(f.ops->to_value(&back), q, f.key);
    leaf_diff(&x, &y, cat(path, "/", f.key), differ);
  }
}

// A document whose own records set every field away from its default:
// the settings, one story with a table, notes, anchors, a cross-reference,
// index markers of every range, anchored objects and an editorial note, the
// notes' options, the index settings and a text variable of every kind.
struct FieldsDocument {
  Document doc;
  Id story = 0;
};

FieldsDocument fields_document() {
  NewDocumentOptions options;
  options.title = "Fields";
  options.pages = 2;
  FieldsDocument out{document_new(options)};
  Document& doc = out.doc;
  DocSettings& s = doc.settings;
  test::set_settings_away_from_defaults(s);
  s.baselineGrid = BaselineGrid{40, 14, GridRelative::TopMargin, {10, 20, 30}, 1.5};
  s.grid = DocumentGrid{50, 60, 4, {40, 50, 60}, false};
  s.lists = {NumberedList{"Steps", false}};
  s.advancedType = AdvancedType{60, 30, 55, 20};

  Styles styles = *doc.styles;
  for (const char* name : {"Head", "Note text"}) {
    ParagraphStyle p;
    p.name = name;
    styles.paragraph.push_back(p);
    CharacterStyle c;
    c.name = name;
    styles.character.push_back(c);
  }
  CellStyle cell_style;
  cell_style.name = "Framed";
  styles.cell.push_back(cell_style);
  TableStyle table_style;
  table_style.name = "Grid";
  styles.table.push_back(table_style);
  doc.styles = share(std::move(styles));
  doc.swatches.push_back(new_color_swatch("Rule", Rgb{1, 0, 0}));
  doc.swatches.push_back(new_color_swatch("Fill", Rgb{0, 1, 0}));

  FootnoteOptions& f = doc.footnoteOptions;
  f = FootnoteOptions{NumberStyle::LowerRoman,
                      3,
                      NoteRestart::Page,
                      "[",
                      "]",
                      AffixIn::Both,
                      Position::Subscript,
                      "Note text",
                      "Note text",
                      ". ",
                      5,
                      6,
                      FirstBaseline::CapHeight,
                      7,
                      true,
                      NoteRule{false, 2, "Rule", 0.5f, 100, 3, 4}};
  doc.endnoteOptions =
      EndnoteOptions{NumberStyle::UpperLetters, 2, "(", ")", "Notes at the end", "Head", "Note text", ": "};
  doc.textVariables = {
      TextVariable{"Custom", VarCustom{"words"}, "<", ">"},
      TextVariable{"Last page", VarLastPageNumber{true}, "p. ", "."},
      TextVariable{"Chapter", VarChapterNumber{}, "ch. ", "."},
      TextVariable{"File", VarFileName{true}, "[", "]"},
      TextVariable{"Made", VarCreationDate{"yyyy"}, "(", ")"},
      TextVariable{"Changed", VarModificationDate{"MM yyyy"}, "(", ")"},
      TextVariable{"Printed", VarOutputDate{"d MMMM"}, "(", ")"},
      TextVariable{"Running", VarRunningHeader{"Head", RunningHeaderUse::LastOnPage, true}, "-", "-"},
  };

  auto made = new_text_frame(doc, SpreadList::Doc, 0, {36, 36, 300, 300}, doc.layers.front().id,
                             "Body text here", {});
  EXPECT_TRUE(made);
  if (!made) return out;
  out.story = made->second;
  Story& story = make_mut(doc.stories.at(out.story));
  story_insert_footnote(story, 4, "note", para_format_default());
  story_insert_endnote(story, 4, "end", para_format_default());
  const Id anchor = story_insert_text_anchor(story, 2, "X\x01");
  story_insert_text_anchor(story, 2, "X\xEF\xBF\xBD");
  story_insert_xref(story, 1, CrossRef{anchor, doc.xrefFormats.back().name});
  const std::vector<std::string> topics{"Alpha", "Beta"};
  for (IndexRange range :
       std::vector<IndexRange>{RangeCurrentPage{}, RangeToEndOfStory{}, RangeNextParagraphs{3},
                               RangeSuppressPageRange{}, RangeSee{"Gamma"}, RangeSeeAlso{"Delta"}})
    story_insert_index_marker(story, 7, IndexRef{topics, {"aaa", "bbb"}, range});
  for (AnchorPosition position : std::vector<AnchorPosition>{
           AnchorInline{3}, AnchorAboveLine{AnchorAlign::Right, 2, 5},
           AnchorCustom{AnchorRelative::PageEdge, AnchorRelative::TextFrame, 4, 5, 2, 7, true}}) {
    Item item = new_item(issue_id(doc), doc.layers.front().id, Shape::Rectangle, rect_path({0, 0, 10, 10}));
    story_insert_anchored_object(story, 9, AnchoredObject{std::move(item), position});
  }
  story_insert_formatted_text(story, 3, marker_text(kMarkEditorial), char_format_default());
  story_sync_marks(story);
  make_mut(story.editorial.front()) = EditorialNote{story.editorial.front()->id, "Ann", "check"};

  Table t = table_from_cells(doc.nextId + 10, {{"a", "b", "c"}, {"d", "e", "f"}}, 300, para_format_default(),
                             char_format_default());
  t.rows = {Row{20, RowHeightMode::Exactly, RowKind::Header},
            Row{30, RowHeightMode::Exactly, RowKind::Footer}};
  t.columns = {Column{80}, Column{90}, Column{100}};
  t.options.direction = TextDirection::RightToLeft;
  t.options.border = CellStroke{2, "Rule", 0.5f, StrokeDashed{{6, 4}}};
  t.options.spaceBefore = 7;
  t.options.spaceAfter = 8;
  t.options.repeatHeader = false;
  t.options.repeatFooter = false;
  t.options.altRows = AltFills{2, "Fill", 0.4f, 3, "Rule", 0.6f, 1, 2};
  t.options.altCols = AltFills{3, "Rule", 0.3f, 2, "Fill", 0.7f, 2, 1};
  t.style = "Grid";
  EXPECT_TRUE(merge_cells(t, CellRange{0, 0, 0, 1}));
  EXPECT_TRUE(merge_cells(t, CellRange{0, 2, 1, 2}));
  for (Cell& c : t.cells.mut()) {
    c.fill = "Fill";
    c.fillTint = 0.5f;
    c.insets = {1, 2, 3, 5};
    c.vj = VerticalJustification::Bottom;
    c.rotation = 90;
    c.strokes = {CellStroke{2, "Rule", 0.5f, StrokeDotted{}}, CellStroke{3, "Fill", 0.25f, StrokeThinThin{}},
                 CellStroke{4, "Rule", 0.75f, StrokeDashed{{2, 1}}},
                 CellStroke{0.5, "Fill", 0.1f, StrokeWavy{}}};
    c.borderOverrides = {true, true, true, true};
    c.style = "Framed";
  }
  t.cells.mut()[4].graphic.emplace();
  story_insert_table(story, story.text.size(), std::move(t));
  story.direction = TextDirection::RightToLeft;
  story.vertical = true;
  story.rev = 7;
  story.link = StoryLink{out.story, 2};
  doc.settings.primaryStory = out.story;
  doc.index = IndexSpec{out.story, "Register", false, true, ": ", "; ", "-", ", ", " - "};
  doc.nextId += 200;
  return out;
}

// Deletes every marker of that kind from the story.
void delete_marks(Story& story, std::string_view mark) {
  for (std::size_t at = story.text.rfind(mark); at != std::string::npos;
       at = at == 0 ? std::string::npos : story.text.rfind(mark, at - 1))
    story_delete_range(story, at, at + mark.size());
}

// What the export names in its warnings, and what the document is without
// it: the walk expects that document back.
struct NamedLoss {
  std::string_view words;
  void (*apply)(Document&);
};
const NamedLoss kNamedLosses[] = {
    {"IDML export left out 1 endnote(s)",
     [](Document& d) {
       for (auto& [id, story] : d.stories) delete_marks(make_mut(story), "\xEE\x80\x8F");
     }},
    {"IDML export left out 1 editorial note(s)",
     [](Document& d) {
       for (auto& [id, story] : d.stories) delete_marks(make_mut(story), "\xEE\x80\x90");
     }},
    {"IDML export left out 1 picture(s) in table cells",
     [](Document& d) {
       for (auto& [id, story] : d.stories)
         for (auto& [tid, table] : make_mut(story).tables)
           for (Cell& cell : make_mut(table).cells.mut()) cell.graphic.reset();
     }},
    {"IDML export left out the direction and orientation of 1 footnote(s)' text",
     [](Document& d) {
       for (auto& [id, story] : d.stories)
         for (Shared<Footnote>& note : make_mut(story).notes) {
           make_mut(note).text.direction = TextDirection::LeftToRight;
           make_mut(note).text.vertical = false;
         }
     }},
    {"IDML export left out the locked setting of 1 swatch(es)",
     [](Document& d) {
       for (Swatch& s : d.swatches)
         if (!s.name.starts_with("[")) s.locked = false;
     }},
    {"IDML export left out the hidden setting of 1 swatch(es)",
     [](Document& d) {
       for (Swatch& s : d.swatches) s.hidden = false;
     }},
    {"IDML export left out the opacity of 1 gradient stop(s)",
     [](Document& d) {
       for (Swatch& s : d.swatches)
         if (auto* g = std::get_if<SwatchGradient>(&s.value))
           for (GradientStop& stop : g->gradient.stops) stop.opacity = 1;
     }},
    {"IDML export left out 2 grey colour(s), written as CMYK",
     [](Document& d) {
       const auto cmyk = [](Color& c) {
         if (const auto* g = std::get_if<Gray>(&c)) c = Cmyk{0, 0, 0, g->k};
       };
       for (Swatch& s : d.swatches) {
         if (auto* c = std::get_if<SwatchColor>(&s.value)) cmyk(c->color);
         if (auto* g = std::get_if<SwatchGradient>(&s.value))
           for (GradientStop& stop : g->gradient.stops) cmyk(stop.color);
       }
     }},
    {"IDML export left out the colour of 1 [Black] swatch(es), which opens as black ink",
     [](Document& d) {
       for (Swatch& s : d.swatches)
         if (s.name == "[Black]") s.value = SwatchColor{Cmyk{0, 0, 0, 1}, ColorType::Process};
     }},
    {"IDML export left out 1 freeform gradient(s), written as linear",
     [](Document& d) {
       for (Swatch& s : d.swatches)
         if (auto* g = std::get_if<SwatchGradient>(&s.value); g && g->gradient.kind == GradientKind::Freeform)
           g->gradient.kind = GradientKind::Linear;
     }},
    {"IDML export left out the link setting of 1 story(ies)",
     [](Document& d) {
       for (auto& [id, story] : d.stories) make_mut(story).link.reset();
     }},
    {"IDML export left out the document's primaryStory setting",
     [](Document& d) { d.settings.primaryStory.reset(); }},
    {"IDML export left out the settings of 2 cell(s) covered by a merged cell",
     [](Document& d) {
       for (auto& [id, story] : d.stories)
         for (auto& [tid, table] : make_mut(story).tables) {
           const auto grid = table_cell_grid(*table);
           Table& t = make_mut(table);
           for (std::size_t slot = 0; slot < grid.size(); ++slot)
             if (grid[slot] != CellPos{slot / t.columns.size(), slot % t.columns.size()})
               t.cells.set(slot, default_cell());
         }
     }},
};

TEST(IdmlRecordFields, EveryFieldOfTheDocumentsOwnRecordsComesBackOrIsNamed) {
  const FieldsDocument made = fields_document();
  const Document& doc = made.doc;
  const Story& story = *doc.stories.at(made.story);

  FieldCensus census;
  census.walk(doc.settings, "/settings");
  census.walk(story, "/stories");
  census.walk(doc.footnoteOptions, "/footnoteOptions");
  census.walk(doc.endnoteOptions, "/endnoteOptions");
  census.walk(*doc.index, "/index");
  for (const TextVariable& v : doc.textVariables) census.walk(v, "/textVariables");
  EXPECT_EQ(census.left_at_default(), std::vector<std::string>{});

  std::vector<std::string> warnings;
  auto bytes = export_idml(share(doc), false, &warnings);
  ASSERT_TRUE(bytes) << bytes.error().message;
  std::vector<std::string> read_warnings;
  auto back = import_idml(*bytes, nullptr, &read_warnings);
  ASSERT_TRUE(back) << back.error().text();

  // The document the export says it wrote: without what it names.
  Document expected = doc;
  for (const NamedLoss& loss : kNamedLosses)
    if (std::find(warnings.begin(), warnings.end(), loss.words) != warnings.end()) loss.apply(expected);
  const Places p(expected), q(*back);
  std::map<std::string, std::string> differ;
  // The document's own records, each field of their mapping by path.
  for (const json::FieldDesc& f : json::record_desc<Document>().fields)
    if (f.key == "settings" || f.key == "footnoteOptions" || f.key == "endnoteOptions" || f.key == "index" ||
        f.key == "textVariables") {
      const json::Value x = placed(f.ops->to_value(&expected), p), y = placed(f.ops->to_value(&*back), q);
      leaf_diff(&x, &y, cat("/", f.key), differ);
    }
  ASSERT_EQ(back->stories.size(), doc.stories.size());
  compare_fields(*expected.stories.at(made.story), p,
                 *std::next(back->stories.begin(), p.stories.at(made.story))->second, q, "/stories", differ);
  std::vector<std::string> unnamed;
  for (const auto& [path, change] : differ) unnamed.push_back(cat(path, ": ", change));
  for (const std::string& field : unnamed)
    ADD_FAILURE() << field << " (the export said: " << testing::PrintToString(warnings) << ")";
}

// How the walk below treats each field of the document's record: compared
// after the round trip (every field of the records it holds set away from
// its default first, every enumerated field in each of its alternatives),
// walked by another test, left out and named by the export, or state of
// the program the package has no business with. A field of `Document`
// added without a row fails the walk.
enum class How { Walked, Elsewhere, Named, NamedAtOpen, Program };
struct DocumentRow {
  std::string_view key;
  How how;
  std::string_view why;
};
const DocumentRow kDocumentRows[] = {
    {"title", How::Walked, "the designmap's Name"},
    {"settings", How::Walked, "the preferences, and the document's label"},
    {"spreads", How::Walked, "the spreads; their items by IdmlExport.EveryFieldOfAnItemComesBackOrIsNamed"},
    {"parents", How::Walked, "the master spreads"},
    {"layers", How::Walked, "the designmap's layers"},
    {"stories", How::Walked, "the stories; runs and paragraphs by the attribute walks"},
    {"styles", How::Elsewhere, "IdmlStyleFields.EveryFieldOfEveryStyleKindComesBackOrIsNamed"},
    {"swatches", How::Walked, "the colours, tints and gradients of Graphic.xml"},
    {"colorGroups", How::Walked, "the colour groups of Graphic.xml"},
    {"xml", How::Named, "IDML export left out the document's xml"},
    {"articles", How::Named, "IDML export left out the document's articles"},
    {"strokeStyles", How::Walked, "the stroke styles of Graphic.xml"},
    {"inks", How::Walked, "the inks of Graphic.xml"},
    {"endnoteOptions", How::Walked, "the document's label"},
    {"endnoteStory", How::Program, "the endnotes' list, written as a story; the endnotes are named"},
    {"conditions", How::Walked, "the designmap's conditions"},
    {"sections", How::Walked, "the designmap's sections"},
    {"assets", How::Walked, "the links of the placed files"},
    // Written, but the open reads only the cross-references among them.
    {"hyperlinks", How::NamedAtOpen, "hyperlink(s)"},
    {"dataMerge", How::Named, "IDML export left out the document's dataMerge"},
    {"bookmarks", How::Named, "IDML export left out 1 bookmark(s)"},
    {"userWords", How::Walked, "the document's label"},
    {"hyphenationExceptions", How::Walked, "the document's label"},
    {"toc", How::Named, "IDML export left out the document's toc"},
    {"textVariables", How::Walked, "the text variables"},
    {"footnoteOptions", How::Walked, "the footnote options"},
    {"xrefFormats", How::Walked, "the cross-reference formats"},
    {"index", How::Walked, "the document's label"},
    {"created", How::Program, "the open makes a new document, created as it opens"},
    {"modified", How::Program, "the open makes a new document, not yet modified"},
    {"nextId", How::Program, "the open numbers every record anew"},
    {"endnoteLists", How::Program, "made from the endnotes, which the export names"},
};

const DocumentRow* document_row(std::string_view key) {
  for (const DocumentRow& row : kDocumentRows)
    if (row.key == key) return &row;
  return nullptr;
}

// Sets every enumerated field of the records the document's walked fields
// hold to its alternative `round` (the last where it has fewer), and
// counts the rounds that takes: the records walked elsewhere aside.
class EnumRounds {
 public:
  std::size_t round = 0, rounds = 1;
  std::set<std::string> fields;

  void document(Document& doc) {
    Setter<Document> v{this, &doc, ""};
    Document::fields(v);
  }

 private:
  template <class R>
  void walk(R& rec, const std::string& path) {
    Setter<R> v{this, &rec, path};
    R::fields(v);
  }
  template <class R>
  struct Setter {
    EnumRounds* rounds;
    R* rec;
    std::string path;
    template <class M, class... Given>
    Rules operator()(std::string_view key, M R::*member, Given&&...) {
      if constexpr (std::is_same_v<R, Document>) {
        const DocumentRow* row = document_row(key);
        if (!row || row->how != How::Walked) return {};
      }
      rounds->set(rec->*member, cat(path, "/", key));
      return {};
    }
  };
  template <class M>
  void set(M& m, const std::string& path) {
    if constexpr ((walked_elsewhere<M> && !std::is_same_v<M, Story>) || std::is_same_v<M, Styles>) {
      return;
    } else if constexpr (json::Enumeration<M>) {
      if (std::find(kDerivedEnums.begin(), kDerivedEnums.end(), path) != kDerivedEnums.end()) return;
      const std::size_t n = json::EnumInfo<M>::wire.size();
      fields.insert(path);
      rounds = std::max(rounds, n);
      m = static_cast<M>(std::min(round, n - 1));
    } else if constexpr (json::Record<M>) {
      walk(m, path);
    } else if constexpr (is_optional<M>::value) {
      if (m) set(*m, path);
    } else if constexpr (is_shared<M>::value) {
      if (m) set(make_mut(m), path);
    } else if constexpr (is_map<M>::value) {
      for (auto& [key, value] : m) set(value, path);
    } else if constexpr (is_variant<M>::value) {
      std::visit([&](auto& alt) { set(alt, cat(path, "=", m.index())); }, m);
    } else if constexpr (is_vector<M>::value || is_array<M>::value) {
      for (auto& e : m) set(e, path);
    }
  }
};

// The fields document with pages, spreads, parents, layers, placed files and
// sections that set every field of their records away from its default.
FieldsDocument pages_fields_document() {
  FieldsDocument made = fields_document();
  Document& doc = made.doc;
  Layer layer;
  layer.id = issue_id(doc);
  layer.name = "Under";
  layer.color = {10, 200, 30};
  layer.visible = false;
  layer.locked = true;
  layer.printable = false;
  layer.showGuides = false;
  layer.suppressWrapWhenHidden = true;
  doc.layers.push_back(layer);

  // Parents: B based on A, holding an item a page overrides; its shuffling off.
  Spread b = *doc.parents.front();
  b.id = issue_id(doc);
  for (Page& page : b.pages) page.id = issue_id(doc);
  b.items.clear();
  b.parent = ParentInfo{"B", "Other", doc.parents.front()->id};
  b.allowShuffle = false;
  doc.parents.push_back(share(std::move(b)));
  Item overridden =
      new_item(issue_id(doc), doc.layers.front().id, Shape::Rectangle, rect_path({0, 0, 20, 20}));
  const Id overridden_id = overridden.id;
  EXPECT_TRUE(insert_item(doc, SpreadList::Parent, 0, std::move(overridden)));

  Asset pdf;
  pdf.id = issue_id(doc);
  pdf.name = "three.pdf";
  pdf.mime = "application/pdf";
  pdf.link = "/nowhere/three.pdf";
  pdf.pixels = std::pair<std::uint32_t, std::uint32_t>{200, 100};
  pdf.page = 2;
  doc.assets.emplace(pdf.id, share(pdf));
  Item placed = new_item(issue_id(doc), doc.layers.front().id, Shape::Rectangle, rect_path({0, 0, 200, 100}));
  Graphic graphic;
  graphic.asset = pdf.id;
  graphic.size = {200, 100};
  placed.content = graphic;
  EXPECT_TRUE(insert_item(doc, SpreadList::Doc, 0, std::move(placed)));

  make_mut(doc.spreads.front()).allowShuffle = false;
  for (auto* list : {&doc.spreads, &doc.parents})
    for (Shared<Spread>& shared : *list) {
      Spread& spread = make_mut(shared);
      for (Page& page : spread.pages) {
        page.width = doc.settings.pageWidth;
        page.height = doc.settings.pageHeight;
        page.margins = {11, 12, 13, 14};
        page.columns = Columns{3, 9, std::vector<double>{0, 100, 200}};
        // A parent's page shows no parent: the export names it.
        page.parent = doc.parents.front()->id;
        // Parent A holds the item the others override.
        if (shared != doc.parents.front()) page.overridden = {overridden_id};
        page.guides = {Guide{Orientation::Vertical, 200, true, true, layer.id, true},
                       Guide{Orientation::Horizontal, 300.5, false, false, std::nullopt, false}};
        page.showParentItems = false;
        page.liquid = LiquidRule::Scale;
        page.transition = PageTransition{TransitionKind::Wipe, 2.5, true};
      }
      if (!spread.pages.empty()) spread.pages.front().viewRotation = 1;
    }
  doc.sections = {Section{0, 3, NumberStyle::UpperRoman, "S-", "M", true},
                  Section{1, std::nullopt, NumberStyle::LowerLetters, "", "", false}};
  // Colours of every kind, a colour group, stroke styles, inks and
  // conditions; hyperlinks of every source and destination.
  Swatch spot = new_color_swatch("Spot", Cmyk{0.1f, 0.2f, 0.3f, 0.4f});
  std::get<SwatchColor>(spot.value).color_type = ColorType::Spot;
  spot.locked = true;
  spot.named = true;
  spot.hidden = true;
  doc.swatches.push_back(spot);
  doc.swatches.push_back(new_color_swatch("Grey", Gray{0.25f}));
  doc.swatches.push_back(new_color_swatch("Sky", Rgb{0.1f, 0.2f, 0.9f}));
  doc.swatches.push_back(Swatch{"Tinted", SwatchTint{"Rule", 0.4f}, false, true, false});
  Gradient gradient;
  gradient.kind = GradientKind::Radial;
  gradient.stops = {GradientStop{0.1f, Rgb{0.2f, 0.4f, 0.6f}, 0.5f, 0.3f},
                    GradientStop{0.5f, Gray{0.5f}, 1, 0.5f},
                    GradientStop{0.9f, Cmyk{0.1f, 0.2f, 0.3f, 0.4f}, 1, 0.5f}};
  doc.swatches.push_back(Swatch{"Blend", SwatchGradient{gradient}, false, true, false});
  for (Swatch& paper : doc.swatches)
    if (std::holds_alternative<SwatchPaper>(paper.value))
      paper.value = SwatchPaper{Cmyk{0.01f, 0.02f, 0.03f, 0.04f}};
  doc.colorGroups.push_back(ColorGroup{"Group", {"Rule", "Fill"}});
  doc.xrefFormats.push_back(XrefFormat{"Own", "See <pageNumber/>"});
  doc.strokeStyles.push_back(StrokeStyleDef{"Own dash", StrokeDashed{{4, 2}}});
  doc.inks.allToProcess = true;
  doc.inks.toProcess = {"Spot"};
  doc.inks.aliases = {{"Spot", "Process Cyan"}};
  doc.conditions.push_back(Condition{"Draft", {200, 10, 10}, false});
  Item linked =
      new_item(issue_id(doc), doc.layers.front().id, Shape::Rectangle, rect_path({0, 300, 50, 350}));
  const Id linked_id = linked.id;
  EXPECT_TRUE(insert_item(doc, SpreadList::Doc, 0, std::move(linked)));
  doc.hyperlinks.push_back(Hyperlink{issue_id(doc), "Site", HyperlinkSourceText{made.story, 0, 1},
                                     DestUrl{"https://example.org/a"}});
  doc.hyperlinks.push_back(
      Hyperlink{issue_id(doc), "Mail", HyperlinkSourceItem{linked_id}, DestEmail{"mailto:a@example.org"}});
  doc.hyperlinks.push_back(
      Hyperlink{issue_id(doc), "Page", HyperlinkSourceText{made.story, 1, 2}, DestPage{PageIndex{1}}});
  doc.userWords = {"kestrel", "pressmere"};
  doc.hyphenationExceptions = {"ex~cep~tion"};
  return made;
}

// The page and spread fields the export names, and what they open as.
struct NamedPageLoss {
  std::string_view words;
  void (*apply)(Spread&, bool parent);
};
const NamedPageLoss kNamedPageLosses[] = {
    {"IDML export left out the columns.positions setting of ",
     [](Spread& s, bool) {
       for (Page& page : s.pages) page.columns.positions.reset();
     }},
    {"IDML export left out the parent setting of ",
     [](Spread& s, bool parent) {
       if (parent)
         for (Page& page : s.pages) page.parent.reset();
     }},
    {"IDML export left out the allowShuffle setting of ",
     [](Spread& s, bool parent) {
       if (parent) s.allowShuffle = true;
     }},
};

// Each walked field of the document as it was (without what the export
// named) and as it opens, leaf by leaf.
std::map<std::string, std::string> document_differences(const Document& doc, const Id story,
                                                        std::vector<std::string>& warnings) {
  std::map<std::string, std::string> differ;
  auto bytes = export_idml(share(doc), false, &warnings);
  if (!bytes) {
    differ["export"] = bytes.error().message;
    return differ;
  }
  std::vector<std::string> read_warnings;
  auto back = import_idml(*bytes, nullptr, &read_warnings);
  if (!back) {
    differ["open"] = back.error().text();
    return differ;
  }
  Document expected = doc;
  // What the open names it left out.
  for (const DocumentRow& row : kDocumentRows)
    if (row.how == How::NamedAtOpen) {
      const bool said = std::any_of(read_warnings.begin(), read_warnings.end(), [&](const std::string& w) {
        return w.starts_with("IDML import left out ") && w.ends_with(row.why);
      });
      if (said && row.key == "hyperlinks") expected.hyperlinks.clear();
      if (!said)
        differ[cat("/", row.key)] = cat("not named at the open: ", testing::PrintToString(read_warnings));
    }
  for (const NamedLoss& loss : kNamedLosses)
    if (std::find(warnings.begin(), warnings.end(), loss.words) != warnings.end()) loss.apply(expected);
  // A page or spread field the export names opens at its default.
  for (const NamedPageLoss& loss : kNamedPageLosses)
    if (std::any_of(warnings.begin(), warnings.end(),
                    [&](const std::string& w) { return w.starts_with(loss.words); }))
      for (auto* list : {&expected.spreads, &expected.parents})
        for (Shared<Spread>& spread : *list) loss.apply(make_mut(spread), list == &expected.parents);
  const Places p(expected), q(*back);
  for (const json::FieldDesc& f : json::record_desc<Document>().fields) {
    const DocumentRow* row = document_row(f.key);
    if (!row || row->how != How::Walked) continue;
    if (f.key == "stories") {
      if (back->stories.size() != doc.stories.size()) {
        differ["/stories"] = cat(doc.stories.size(), " -> ", back->stories.size(), " stories");
        continue;
      }
      compare_fields(*expected.stories.at(story), p,
                     *std::next(back->stories.begin(), p.stories.at(story))->second, q, "/stories", differ);
      continue;
    }
    const json::Value x = placed(f.ops->to_value(&expected), p, f.key),
                      y = placed(f.ops->to_value(&*back), q, f.key);
    leaf_diff(&x, &y, cat("/", f.key), differ);
  }
  return differ;
}

TEST(IdmlRecordFields, EveryFieldOfTheDocumentHasARow) {
  std::set<std::string_view> keys;
  for (const json::FieldDesc& f : json::record_desc<Document>().fields) {
    keys.insert(f.key);
    EXPECT_NE(document_row(f.key), nullptr) << "the document's " << f.key << " has no row";
  }
  for (const DocumentRow& row : kDocumentRows) EXPECT_TRUE(keys.contains(row.key)) << row.key;

  FieldsDocument made = pages_fields_document();
  Document& doc = made.doc;
  // What the export names, set so that it has something to name.
  doc.xml.tags.push_back(XmlTag{"Tag", {1, 2, 3}});
  doc.articles.push_back(Article{"A", {}, true});
  doc.endnoteStory = made.story;
  doc.dataMerge.placeholders.push_back(Placeholder{});
  doc.bookmarks.push_back(Bookmark{});
  doc.toc = Toc{};

  FieldCensus census;
  census.keep = [](std::string_view key) {
    const DocumentRow* row = document_row(key);
    return row && row->how == How::Walked && key != "stories";
  };
  census.walk(doc, "");
  census.walk(*doc.stories.at(made.story), "/stories");
  EXPECT_EQ(census.left_at_default(), std::vector<std::string>{});

  const auto check = [&](const Document& d, const std::string& what) {
    std::vector<std::string> warnings;
    const auto differ = document_differences(d, made.story, warnings);
    for (const auto& [path, change] : differ)
      ADD_FAILURE() << what << path << ": " << change
                    << " (the export said: " << testing::PrintToString(warnings) << ")";
    return warnings;
  };
  const std::vector<std::string> warnings = check(doc, "");
  for (const DocumentRow& row : kDocumentRows)
    if (row.how == How::Named) {
      EXPECT_FALSE(
          json::record_desc<Document>().fields.end() ==
          std::find_if(
              json::record_desc<Document>().fields.begin(), json::record_desc<Document>().fields.end(),
              [&](const json::FieldDesc& f) { return f.key == row.key && !f.ops->is_default(&doc); }))
          << row.key << " is left at its default";
      EXPECT_TRUE(std::any_of(warnings.begin(), warnings.end(),
                              [&](const std::string& w) { return w.starts_with(row.why); }))
          << row.key << ": " << testing::PrintToString(warnings);
    }

  // Every alternative of every enumerated field, each in a round of its own.
  EnumRounds rounds;
  {
    Document count = doc;
    rounds.document(count);
  }
  for (std::size_t round = 0; round < rounds.rounds; ++round) {
    Document d = doc;
    EnumRounds set;
    set.round = round;
    set.document(d);
    check(d, cat("round ", round, ": "));
  }
}

// A placed file the package does not hold (its link missing) opens as the
// kind it was, for every kind the link table names; another kind is named.
TEST(IdmlRecordFields, AMissingLinkKeepsItsKind) {
  std::vector<std::string_view> mimes;
  for (const IdmlLinkKind& kind : kIdmlLinkKinds) mimes.push_back(kind.mime);
  mimes.push_back("image/x-unlisted");
  for (std::string_view mime : mimes) {
    SCOPED_TRACE(mime);
    NewDocumentOptions options;
    options.pages = 1;
    Document doc = document_new(options);
    Asset asset;
    asset.id = issue_id(doc);
    asset.name = "gone";
    asset.mime = std::string(mime);
    asset.link = "/nowhere/gone";
    doc.assets.emplace(asset.id, share(asset));
    Item frame = new_item(issue_id(doc), doc.layers.front().id, Shape::Rectangle, rect_path({0, 0, 50, 50}));
    Graphic graphic;
    graphic.asset = asset.id;
    graphic.size = {50, 50};
    frame.content = graphic;
    ASSERT_TRUE(insert_item(doc, SpreadList::Doc, 0, std::move(frame)));
    std::vector<std::string> warnings;
    auto bytes = export_idml(share(doc), false, &warnings);
    ASSERT_TRUE(bytes) << bytes.error().message;
    auto back = import_idml(*bytes, nullptr);
    ASSERT_TRUE(back) << back.error().text();
    ASSERT_EQ(back->assets.size(), 1u);
    const bool listed = idml_link_kind_of(mime) != nullptr;
    EXPECT_EQ(back->assets.begin()->second->mime, listed ? mime : "image/png");
    EXPECT_EQ(std::count(warnings.begin(), warnings.end(),
                         "IDML export wrote the kind of 1 placed file(s) whose bytes the package does not "
                         "hold as PNG"),
              listed ? 0 : 1);
  }
}

// A colour by a swatch name the document does not hold (never made, or
// deleted since) keeps that name through the package wherever the element
// that holds it can carry a label; elsewhere (a run's colours) the export
// says how many it wrote as none. And the strokes of cell and table styles
// keep their tint and kind.
TEST(IdmlRecordFields, ColoursByAbsentSwatchesAndStyleStrokesComeBack) {
  NewDocumentOptions options;
  options.pages = 1;
  Document doc = document_new(options);
  doc.swatches.push_back(new_color_swatch("Deleted", Rgb{0, 0, 1}));
  Item rect = new_item(issue_id(doc), doc.layers.front().id, Shape::Rectangle, rect_path({0, 0, 50, 50}));
  rect.fill.swatch = "Gone";
  rect.stroke.swatch = "Gone too";
  rect.stroke.weight = 2;
  rect.stroke.gapSwatch = "Gap gone";
  ASSERT_TRUE(insert_item(doc, SpreadList::Doc, 0, std::move(rect)));
  doc.footnoteOptions.rule.color = "Rule gone";
  Styles styles = *doc.styles;
  CellStyle cell_style;
  cell_style.name = "Framed";
  cell_style.stroke = CellStroke{1.5, "[Black]", 0.5f, StrokeDashed{{6, 4}}};
  styles.cell.push_back(cell_style);
  TableStyle table_style;
  table_style.name = "Grid";
  table_style.border = CellStroke{2, "[Black]", 0.25f, StrokeDotted{}};
  styles.table.push_back(table_style);
  doc.styles = share(std::move(styles));
  auto made = new_text_frame(doc, SpreadList::Doc, 0, {100, 100, 300, 300}, doc.layers.front().id, "ab", {});
  ASSERT_TRUE(made);
  Story& story = make_mut(doc.stories.at(made->second));
  CharFormat run = char_format_default();
  run.over.fill = "Run gone";
  story_insert_formatted_text(story, 1, "x", run);
  Table t = table_from_cells(doc.nextId + 10, {{"c"}}, 100, para_format_default(), char_format_default());
  t.cells.mut()[0].fill = "Deleted";
  story_insert_table(story, story.text.size(), std::move(t));
  doc.nextId += 100;
  // The swatch is deleted with the cell still filled by its name.
  doc.swatches.erase(std::find_if(doc.swatches.begin(), doc.swatches.end(),
                                  [](const Swatch& s) { return s.name == "Deleted"; }));

  std::vector<std::string> warnings;
  auto bytes = export_idml(share(doc), false, &warnings);
  ASSERT_TRUE(bytes) << bytes.error().message;
  EXPECT_EQ(warnings, std::vector<std::string>{"IDML export wrote 1 colour(s) by a swatch name the document "
                                               "does not hold as [None]"});
  auto back = import_idml(*bytes, nullptr);
  ASSERT_TRUE(back) << back.error().text();
  const Item* item = nullptr;
  for (const Shared<Item>& i : back->spreads.front()->items)
    if (i->shape == Shape::Rectangle && !std::holds_alternative<TextFrame>(i->content)) item = i.get();
  ASSERT_TRUE(item);
  const Story& text = *back->stories.begin()->second;
  ASSERT_EQ(text.tables.size(), 1u);
  const auto style = [&](const auto& list, std::string_view name) {
    return std::find_if(list.begin(), list.end(), [&](const auto& s) { return s.name == name; });
  };
  const auto cell = style(back->styles->cell, "Framed");
  const auto table = style(back->styles->table, "Grid");
  ASSERT_NE(cell, back->styles->cell.end());
  ASSERT_NE(table, back->styles->table.end());
  const struct {
    std::string_view what;
    json::Value was, opened;
  } cases[] = {
      {"item fill", json::Value("Gone"), json::Value(item->fill.swatch)},
      {"item stroke", json::Value("Gone too"), json::Value(item->stroke.swatch)},
      {"item gap", json::Value("Gap gone"), json::Value(item->stroke.gapSwatch)},
      {"cell fill by a deleted swatch", json::Value("Deleted"),
       json::Value(text.tables.begin()->second->cells[0].fill)},
      {"footnote rule", json::Value("Rule gone"), json::Value(back->footnoteOptions.rule.color)},
      {"cell style stroke", json::to_value(*cell_style.stroke),
       json::to_value(cell->stroke.value_or(CellStroke{}))},
      {"table style border", json::to_value(*table_style.border),
       json::to_value(table->border.value_or(CellStroke{}))},
  };
  for (const auto& c : cases)
    EXPECT_TRUE(test::near_values(c.was, c.opened)) << c.what << ": " << json::to_compact(c.opened);
}

// The package with `from` replaced by `to` in every part, as another
// program that changed what it shows would write it.
std::string edited_package(const std::string& bytes, std::string_view from, std::string_view to) {
  auto zip = zip::Reader::open(bytes);
  EXPECT_TRUE(zip);
  if (!zip) return bytes;
  zip::Writer out;
  for (const std::string& name : zip->names()) {
    std::string part = *zip->read(name);
    for (std::size_t at = part.find(from); at != std::string::npos; at = part.find(from, at + to.size()))
      part.replace(at, from.size(), to);
    EXPECT_TRUE(out.add(name, part, name == "mimetype" ? zip::Method::Store : zip::Method::Deflate));
  }
  return *out.finish();
}

// What the labels keep is taken only while the package still says what was
// written: another program that gave the frame a colour, made the border
// solid or the marker an ordinary page reference is heard.
TEST(IdmlRecordFields, ALabelYieldsToWhatThePackageNowSays) {
  NewDocumentOptions options;
  options.pages = 1;
  Document doc = document_new(options);
  Item rect = new_item(issue_id(doc), doc.layers.front().id, Shape::Rectangle, rect_path({0, 0, 50, 50}));
  rect.fill.swatch = "Gone";
  ASSERT_TRUE(insert_item(doc, SpreadList::Doc, 0, std::move(rect)));
  auto made = new_text_frame(doc, SpreadList::Doc, 0, {100, 100, 300, 300}, doc.layers.front().id, "ab", {});
  ASSERT_TRUE(made);
  Story& story = make_mut(doc.stories.at(made->second));
  story_insert_index_marker(story, 1, IndexRef{{"Alpha"}, {"aaa"}, RangeSee{"Beta"}});
  Table t = table_from_cells(doc.nextId + 10, {{"c"}}, 100, para_format_default(), char_format_default());
  t.options.border.kind = StrokeDashed{{6, 4}};
  story_insert_table(story, story.text.size(), std::move(t));
  doc.nextId += 100;
  auto bytes = export_idml(share(doc), false);
  ASSERT_TRUE(bytes);

  const auto reopened = [](const std::string& package) {
    auto back = import_idml(package, nullptr);
    EXPECT_TRUE(back) << back.error().text();
    if (!back) return std::tuple<std::string, json::Value, json::Value>{};
    std::string fill;
    for (const Shared<Item>& i : back->spreads.front()->items)
      if (!std::holds_alternative<TextFrame>(i->content)) fill = i->fill.swatch;
    const Story& s = *back->stories.begin()->second;
    json::Array refs;
    for (const Shared<IndexRef>& r : s.indexRefs) refs.push_back(json::to_value(*r));
    return std::tuple{fill, json::Value(std::move(refs)),
                      json::to_value(s.tables.begin()->second->options.border.kind)};
  };
  const json::Value see =
      json::Value(json::Array{json::to_value(IndexRef{{"Alpha"}, {"aaa"}, RangeSee{"Beta"}})});
  const json::Value dashed = json::to_value(StrokeType{StrokeDashed{{6, 4}}});
  const struct {
    std::string_view from, to;
    std::string fill;
    json::Value refs, border;
  } cases[] = {
      {"", "", "Gone", see, dashed},
      {"FillColor=\"Swatch/None\"", "FillColor=\"Color/Black\"", "[Black]", see, dashed},
      {"PageReferenceType=\"SuppressPageNumbers\"", "PageReferenceType=\"CurrentPage\"", "Gone",
       json::Value(json::Array{json::to_value(IndexRef{{"Alpha"}, {}, RangeSee{"Beta"}}),
                               json::to_value(IndexRef{{"Alpha"}, {}, RangeCurrentPage{}})}),
       dashed},
      {"BorderStrokeType=\"StrokeStyle/$ID/Dashed\"", "BorderStrokeType=\"StrokeStyle/$ID/Solid\"", "Gone",
       see, json::to_value(StrokeType{StrokeSolid{}})},
  };
  for (const auto& c : cases) {
    const auto [fill, refs, border] =
        reopened(c.from.empty() ? *bytes : edited_package(*bytes, c.from, c.to));
    EXPECT_EQ(fill, c.fill) << c.to;
    EXPECT_EQ(json::to_compact(refs), json::to_compact(c.refs)) << c.to;
    EXPECT_EQ(json::to_compact(border), json::to_compact(c.border)) << c.to;
  }
}

}  // namespace
}  // namespace pm
