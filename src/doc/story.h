#pragma once
// A story: one flow of UTF-8 text addressed by byte offsets, one paragraph
// format per paragraph, character runs laid end to end, the frames that show
// it, and the records its marker characters stand for, tables among them.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/cow_vector.h"
#include "base/id.h"
#include "base/json/mapping.h"
#include "base/out_of_line.h"
#include "base/shared.h"
#include "base/shared_values.h"
#include "doc/anchor.h"
#include "doc/enums.h"
#include "doc/item.h"
#include "doc/story_marks.h"
#include "doc/table_format.h"
#include "doc/text_attrs.h"

namespace pm {

struct Table;     // below; a cell holds a whole story
struct Footnote;  // below; a note holds a whole story

// The format of one paragraph.
struct ParaFormat {
  std::string style = "[Basic Paragraph]";
  ParaAttrs para;
  CharAttrs chars;          // set on the whole paragraph
  std::optional<Id> table;  // the table this paragraph anchors

  static constexpr std::string_view type_name = "ParaFormat";
  template <class V>
  static void fields(V& v) {
    v("style", &ParaFormat::style, json::required);
    v("para", &ParaFormat::para).when(json::if_not_default);
    v("chars", &ParaFormat::chars).when(json::if_not_default);
    v("table", &ParaFormat::table, json::optional).when(json::if_some);
  }
  // The very same format (shared by copies of a story) is equal at once.
  friend bool operator==(const ParaFormat& a, const ParaFormat& b) {
    return &a == &b || (a.style == b.style && a.para == b.para && a.chars == b.chars && a.table == b.table);
  }
};

// A run's format without its length: what text is inserted with.
struct CharFormat {
  std::string style = "[None]";  // "[None]": no character style
  CharAttrs over;

  static constexpr std::string_view type_name = "CharFormat";
  template <class V>
  static void fields(V& v) {
    v("style", &CharFormat::style, json::required);
    v("over", &CharFormat::over).when(json::if_not_default);
  }
  friend bool operator==(const CharFormat&, const CharFormat&) = default;
};

// A stretch of text in one format. The format's keys stand in the run's own
// object, so a run has no array form.
struct CharRun {
  std::uint64_t len = 0;  // bytes of the story text
  CharFormat format;

  static constexpr std::string_view type_name = "CharRun";
  template <class V>
  static void fields(V& v) {
    v("len", &CharRun::len, json::required).as_usize();
    v("format", &CharRun::format, json::flatten);
  }
  friend bool operator==(const CharRun& a, const CharRun& b) {
    return &a == &b || (a.len == b.len && a.format == b.format);
  }
};

// An object that travels with the text: a whole page item and its place.
struct AnchoredObject {
  Item item;
  AnchorPosition position;

  static constexpr std::string_view type_name = "AnchoredObject";
  template <class V>
  static void fields(V& v) {
    v("item", &AnchoredObject::item, json::required);
    v("position", &AnchoredObject::position);
  }
  friend bool operator==(const AnchoredObject&, const AnchoredObject&) = default;
};

// The room a story's text of `bytes` gets when copied or grown in the
// middle: a long one is rounded up to a fixed grid with some room beyond,
// so that typing seldom reallocates it and its size stays the same for
// many keys (the room a freed copy leaves then fits the next one).
std::size_t story_text_capacity(std::size_t bytes);

// (parent story id, the parent's rev when this story last copied it)
using StoryLink = std::pair<Id, std::uint64_t>;

struct Story {
  Id id = 0;  // 0 for a story held inside another record
  std::string text;
  // Copies of a story share these until one of them changes them: typing
  // changes the text and one run, not the paragraph formats. Paragraphs in
  // one format share one copy of it.
  SharedValues<ParaFormat> paras;
  CowVector<CharRun> chars;
  std::vector<Id> frames;  // the thread, in flow order
  TextDirection direction = TextDirection::LeftToRight;
  bool vertical = false;
  std::uint64_t rev = 0;
  std::map<Id, Shared<Table>> tables;
  std::vector<Shared<Footnote>> notes;           // one per U+E00A
  std::vector<Shared<Footnote>> endnotes;        // one per U+E00F
  std::vector<Shared<TextAnchor>> anchors;       // one per U+E00B
  std::vector<Shared<CrossRef>> xrefs;           // one per U+E00C
  std::vector<Shared<IndexRef>> indexRefs;       // one per U+E00D
  std::vector<Shared<AnchoredObject>> objects;   // one per U+E00E
  std::vector<Shared<EditorialNote>> editorial;  // one per U+E010
  std::optional<StoryLink> link;

  PM_OUT_OF_LINE_COPY(Story)
  static constexpr std::string_view type_name = "Story";
  template <class V>
  static void fields(V& v) {
    v("id", &Story::id, json::required);
    v("text", &Story::text, json::required);
    v("paras", &Story::paras, json::required);
    v("chars", &Story::chars, json::required);
    v("frames", &Story::frames, json::required);
    v("direction", &Story::direction);
    v("vertical", &Story::vertical).when(json::if_not_default);
    v("rev", &Story::rev);
    v("tables", &Story::tables).when(json::if_not_empty);
    v("notes", &Story::notes).when(json::if_not_empty);
    v("endnotes", &Story::endnotes).when(json::if_not_empty);
    v("anchors", &Story::anchors).when(json::if_not_empty);
    v("xrefs", &Story::xrefs).when(json::if_not_empty);
    v("indexRefs", &Story::indexRefs).when(json::if_not_empty);
    v("objects", &Story::objects).when(json::if_not_empty);
    v("editorial", &Story::editorial).when(json::if_not_empty);
    v("link", &Story::link, json::optional).when(json::if_some);
  }
  // Shared entries compare by value, not identity.
  friend bool operator==(const Story& a, const Story& b);
  // Equal but for their text, paragraphs, runs and revision.
  friend bool equal_apart_from_text(const Story& a, const Story& b);
};

// A footnote or an endnote.
struct Footnote {
  Id id = 0;
  Story text;

  static constexpr std::string_view type_name = "Footnote";
  template <class V>
  static void fields(V& v) {
    v("id", &Footnote::id, json::required);
    v("text", &Footnote::text, json::required);
  }
  friend bool operator==(const Footnote&, const Footnote&) = default;
};

// Tables: a grid of rows and columns with one cell per slot, row-major; a
// cell spanning several slots leaves the covered entries in place. Each cell
// holds its own story, and copies of a table share the cells neither has
// changed: a key typed into one cell copies that cell, not the table.

struct Cell {
  std::uint32_t rowSpan = 1;
  std::uint32_t colSpan = 1;
  Story text;
  std::string fill = "[None]";
  float fillTint = 1.0f;
  std::array<double, 4> insets{4, 4, 4, 4};  // top, left, bottom, right
  VerticalJustification vj = VerticalJustification::Top;
  double rotation = 0;                  // degrees
  std::array<CellStroke, 4> strokes{};  // top, left, bottom, right
  // On an outer edge, true draws the cell's own stroke instead of the
  // table's border.
  std::array<bool, 4> borderOverrides{};
  std::string style;
  std::optional<Graphic> graphic;

  PM_OUT_OF_LINE_COPY(Cell)
  static constexpr std::string_view type_name = "Cell";
  template <class V>
  static void fields(V& v) {
    v("rowSpan", &Cell::rowSpan);
    v("colSpan", &Cell::colSpan);
    v("text", &Cell::text, json::required);
    v("fill", &Cell::fill);
    v("fillTint", &Cell::fillTint);
    v("insets", &Cell::insets);
    v("vj", &Cell::vj);
    v("rotation", &Cell::rotation);
    v("strokes", &Cell::strokes);
    v("borderOverrides", &Cell::borderOverrides);
    v("style", &Cell::style).when(json::if_not_empty);
    v("graphic", &Cell::graphic, json::optional).when(json::if_some);
  }
  friend bool operator==(const Cell&, const Cell&);
};

struct Table {
  Id id = 0;
  std::vector<Row> rows;  // header rows, then body, then footer
  std::vector<Column> columns;
  SharedValues<Cell> cells;  // rows × columns, row-major
  TableOptions options;
  std::string style;

  PM_OUT_OF_LINE_COPY(Table)
  static constexpr std::string_view type_name = "Table";
  template <class V>
  static void fields(V& v) {
    v("id", &Table::id, json::required);
    v("rows", &Table::rows, json::required);
    v("columns", &Table::columns, json::required);
    v("cells", &Table::cells, json::required);
    v("options", &Table::options);
    v("style", &Table::style).when(json::if_not_empty);
  }
  friend bool operator==(const Table&, const Table&);
};

}  // namespace pm

PM_JSON_EXTERN_RECORD(pm::ParaFormat)
PM_JSON_EXTERN_RECORD(pm::CharFormat)
PM_JSON_EXTERN_RECORD(pm::CharRun)
PM_JSON_EXTERN_RECORD(pm::AnchoredObject)
PM_JSON_EXTERN_RECORD(pm::Story)
PM_JSON_EXTERN_RECORD(pm::Footnote)
PM_JSON_EXTERN_RECORD(pm::Cell)
PM_JSON_EXTERN_RECORD(pm::Table)
