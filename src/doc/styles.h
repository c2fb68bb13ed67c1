#pragma once
// The style sheets of a document: composite fonts and mojikumi tables,
// export tags, the five style lists and the four default style names.
// Styles refer to one another and to swatches by name.

#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/json/mapping.h"
#include "base/out_of_line.h"
#include "doc/composite_font.h"
#include "doc/enums.h"
#include "doc/frame.h"
#include "doc/stroke.h"
#include "doc/table_format.h"
#include "doc/text_attrs.h"

namespace pm {

struct ParagraphStyle {
  std::string name;
  std::optional<std::string> basedOn;
  std::optional<std::string> nextStyle;
  ParaAttrs para;
  CharAttrs chars;
  std::string shortcut;

  static constexpr std::string_view type_name = "ParagraphStyle";
  template <class V>
  static void fields(V& v) {
    v("name", &ParagraphStyle::name, json::required);
    v("basedOn", &ParagraphStyle::basedOn, json::optional).when(json::if_some);
    v("nextStyle", &ParagraphStyle::nextStyle, json::optional).when(json::if_some);
    v("para", &ParagraphStyle::para);
    v("chars", &ParagraphStyle::chars);
    v("shortcut", &ParagraphStyle::shortcut).when(json::if_not_empty);
  }
  friend bool operator==(const ParagraphStyle&, const ParagraphStyle&) = default;
};

struct CharacterStyle {
  std::string name;
  std::optional<std::string> basedOn;
  CharAttrs chars;
  std::string shortcut;

  static constexpr std::string_view type_name = "CharacterStyle";
  template <class V>
  static void fields(V& v) {
    v("name", &CharacterStyle::name, json::required);
    v("basedOn", &CharacterStyle::basedOn, json::optional).when(json::if_some);
    v("chars", &CharacterStyle::chars);
    v("shortcut", &CharacterStyle::shortcut).when(json::if_not_empty);
  }
  friend bool operator==(const CharacterStyle&, const CharacterStyle&) = default;
};

// Frame settings; an absent one is not set by the style.
struct ObjectStyle {
  std::string name;
  std::optional<std::string> basedOn;
  std::optional<Fill> fill;
  std::optional<Stroke> stroke;
  std::optional<std::string> paragraphStyle;
  std::optional<TextFrameOptions> textFrame;

  static constexpr std::string_view type_name = "ObjectStyle";
  template <class V>
  static void fields(V& v) {
    v("name", &ObjectStyle::name);
    v("basedOn", &ObjectStyle::basedOn, json::optional).when(json::if_some);
    v("fill", &ObjectStyle::fill, json::optional).when(json::if_some);
    v("stroke", &ObjectStyle::stroke, json::optional).when(json::if_some);
    v("paragraphStyle", &ObjectStyle::paragraphStyle, json::optional).when(json::if_some);
    v("textFrame", &ObjectStyle::textFrame, json::optional).when(json::if_some);
  }
  friend bool operator==(const ObjectStyle&, const ObjectStyle&) = default;
};

struct CellStyle {
  std::string name;
  std::optional<std::string> fill;
  std::optional<float> fillTint;
  std::optional<std::array<double, 4>> insets;  // top, left, bottom, right
  std::optional<VerticalJustification> vj;
  std::optional<CellStroke> stroke;
  std::optional<std::string> paragraphStyle;

  PM_OUT_OF_LINE_COPY(CellStyle)
  static constexpr std::string_view type_name = "CellStyle";
  template <class V>
  static void fields(V& v) {
    v("name", &CellStyle::name);
    v("fill", &CellStyle::fill, json::optional).when(json::if_some);
    v("fillTint", &CellStyle::fillTint, json::optional).when(json::if_some);
    v("insets", &CellStyle::insets, json::optional).when(json::if_some);
    v("vj", &CellStyle::vj, json::optional).when(json::if_some);
    v("stroke", &CellStyle::stroke, json::optional).when(json::if_some);
    v("paragraphStyle", &CellStyle::paragraphStyle, json::optional).when(json::if_some);
  }
  friend bool operator==(const CellStyle&, const CellStyle&);
};

// Every cell-style reference is a CellStyle name.
struct TableStyle {
  std::string name;
  std::optional<std::string> header;
  std::optional<std::string> body;
  std::optional<std::string> footer;
  std::optional<std::string> leftColumn;
  std::optional<std::string> rightColumn;
  std::optional<CellStroke> border;
  std::optional<AltFills> altRows;
  std::optional<double> spaceBefore;
  std::optional<double> spaceAfter;

  PM_OUT_OF_LINE_COPY(TableStyle)
  static constexpr std::string_view type_name = "TableStyle";
  template <class V>
  static void fields(V& v) {
    v("name", &TableStyle::name);
    v("header", &TableStyle::header, json::optional).when(json::if_some);
    v("body", &TableStyle::body, json::optional).when(json::if_some);
    v("footer", &TableStyle::footer, json::optional).when(json::if_some);
    v("leftColumn", &TableStyle::leftColumn, json::optional).when(json::if_some);
    v("rightColumn", &TableStyle::rightColumn, json::optional).when(json::if_some);
    v("border", &TableStyle::border, json::optional).when(json::if_some);
    v("altRows", &TableStyle::altRows, json::optional).when(json::if_some);
    v("spaceBefore", &TableStyle::spaceBefore, json::optional).when(json::if_some);
    v("spaceAfter", &TableStyle::spaceAfter, json::optional).when(json::if_some);
  }
  friend bool operator==(const TableStyle&, const TableStyle&);
};

// How text in one style is tagged on export; an empty tag means automatic.
struct ExportTag {
  std::string tag;
  std::string class_;

  static constexpr std::string_view type_name = "ExportTag";
  template <class V>
  static void fields(V& v) {
    v("tag", &ExportTag::tag);
    v("class", &ExportTag::class_);
  }
  friend bool operator==(const ExportTag&, const ExportTag&) = default;
};

struct Styles {
  std::vector<CompositeFont> compositeFonts;
  std::vector<MojikumiTable> mojikumiTables;
  // Keyed "p:" + paragraph style name or "c:" + character style name.
  std::map<std::string, ExportTag> exportTags;
  std::vector<ParagraphStyle> paragraph;
  std::vector<CharacterStyle> character;
  std::vector<ObjectStyle> object;
  std::vector<CellStyle> cell;
  std::vector<TableStyle> table;
  std::string defaultParagraph;
  std::string defaultCharacter;
  std::string defaultTextFrame;
  std::string defaultGraphicFrame;

  PM_OUT_OF_LINE_COPY(Styles)
  static constexpr std::string_view type_name = "Styles";
  template <class V>
  static void fields(V& v) {
    v("compositeFonts", &Styles::compositeFonts).when(json::if_not_empty);
    v("mojikumiTables", &Styles::mojikumiTables).when(json::if_not_empty);
    v("exportTags", &Styles::exportTags).when(json::if_not_empty);
    v("paragraph", &Styles::paragraph, json::required);
    v("character", &Styles::character, json::required);
    v("object", &Styles::object, json::required);
    v("cell", &Styles::cell);
    v("table", &Styles::table);
    v("defaultParagraph", &Styles::defaultParagraph, json::required);
    v("defaultCharacter", &Styles::defaultCharacter, json::required);
    v("defaultTextFrame", &Styles::defaultTextFrame, json::required);
    v("defaultGraphicFrame", &Styles::defaultGraphicFrame, json::required);
  }
  friend bool operator==(const Styles&, const Styles&);
};

}  // namespace pm

PM_JSON_EXTERN_RECORD(pm::ParagraphStyle)
PM_JSON_EXTERN_RECORD(pm::CharacterStyle)
PM_JSON_EXTERN_RECORD(pm::ObjectStyle)
PM_JSON_EXTERN_RECORD(pm::CellStyle)
PM_JSON_EXTERN_RECORD(pm::TableStyle)
PM_JSON_EXTERN_RECORD(pm::ExportTag)
PM_JSON_EXTERN_RECORD(pm::Styles)
