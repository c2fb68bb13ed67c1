#pragma once
// The document's settings: page size and intent, bleed and slug, rulers,
// grids, guide colours, numbered lists, super- and subscript geometry and the
// output switches.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/id.h"
#include "base/json/mapping.h"
#include "base/out_of_line.h"
#include "doc/enums.h"
#include "geom/units.h"

namespace pm {

// Top, bottom, inside, outside in points; on single pages inside is the left edge.
using EdgeSet = std::array<double, 4>;
// A screen colour: red, green, blue.
using ScreenColor = std::array<std::uint8_t, 3>;

struct BaselineGrid {
  double start = 36;
  double increment = 12;
  GridRelative relativeTo = GridRelative::TopOfPage;
  ScreenColor color{140, 205, 230};
  double viewThreshold = 0.75;  // zoom factor: 0.75 is 75 %

  friend bool operator==(const BaselineGrid&, const BaselineGrid&) = default;

  static constexpr std::string_view type_name = "BaselineGrid";
  template <class V>
  static void fields(V& v) {
    v("start", &BaselineGrid::start);
    v("increment", &BaselineGrid::increment);
    v("relativeTo", &BaselineGrid::relativeTo);
    v("color", &BaselineGrid::color);
    v("viewThreshold", &BaselineGrid::viewThreshold);
  }
};

struct DocumentGrid {
  double horizontal = 72;
  double vertical = 72;
  std::uint32_t subdivisions = 8;
  ScreenColor color{200, 200, 200};
  bool inBack = true;  // drawn behind the page items

  friend bool operator==(const DocumentGrid&, const DocumentGrid&) = default;

  static constexpr std::string_view type_name = "DocumentGrid";
  template <class V>
  static void fields(V& v) {
    v("horizontal", &DocumentGrid::horizontal);
    v("vertical", &DocumentGrid::vertical);
    v("subdivisions", &DocumentGrid::subdivisions);
    v("color", &DocumentGrid::color);
    v("inBack", &DocumentGrid::inBack);
  }
};

// A named list definition; numbered paragraphs join a list by its name.
struct NumberedList {
  std::string name;
  bool continueAcrossStories = true;

  friend bool operator==(const NumberedList&, const NumberedList&) = default;

  static constexpr std::string_view type_name = "NumberedList";
  template <class V>
  static void fields(V& v) {
    v("name", &NumberedList::name);
    v("continueAcrossStories", &NumberedList::continueAcrossStories);
  }
};

// Superscript and subscript geometry, in % of the font size.
struct AdvancedType {
  double superscriptSize = 58.3;
  double superscriptPosition = 33.3;
  double subscriptSize = 58.3;
  double subscriptPosition = 33.3;

  friend bool operator==(const AdvancedType&, const AdvancedType&) = default;

  static constexpr std::string_view type_name = "AdvancedType";
  template <class V>
  static void fields(V& v) {
    v("superscriptSize", &AdvancedType::superscriptSize);
    v("superscriptPosition", &AdvancedType::superscriptPosition);
    v("subscriptSize", &AdvancedType::subscriptSize);
    v("subscriptPosition", &AdvancedType::subscriptPosition);
  }
};

struct DocSettings {
  Intent intent = Intent::Print;
  double pageWidth = 612;
  double pageHeight = 792;
  bool facingPages = true;
  bool rightToLeftBinding = false;
  bool primaryTextFrame = false;
  EdgeSet bleed{};
  EdgeSet slug{};
  Unit horizontalUnits = Unit::Picas;
  Unit verticalUnits = Unit::Picas;
  BaselineGrid baselineGrid;
  DocumentGrid grid;
  std::pair<double, double> pasteboard{72, 72};  // horizontal, vertical
  ScreenColor marginColor{255, 56, 255};
  ScreenColor columnColor{166, 40, 255};
  ScreenColor bleedColor{255, 72, 103};
  ScreenColor slugColor{100, 188, 221};
  double keyboardIncrement = 1;
  std::vector<NumberedList> lists;
  std::optional<Id> primaryStory;
  std::uint32_t chapterNumber = 1;
  double globalLight = 120;  // degrees, for effects that use the global light
  AdvancedType advancedType;
  BlendSpace blendSpace = BlendSpace::Cmyk;
  bool overprintBlack = true;
  bool trackChanges = false;
  // Characters a font lacks come from fallback fonts; off, they show its missing-glyph box.
  bool glyphFallback = true;

  friend bool operator==(const DocSettings&, const DocSettings&);

  PM_OUT_OF_LINE_COPY(DocSettings)
  static constexpr std::string_view type_name = "DocSettings";
  template <class V>
  static void fields(V& v) {
    v("intent", &DocSettings::intent);
    v("pageWidth", &DocSettings::pageWidth);
    v("pageHeight", &DocSettings::pageHeight);
    v("facingPages", &DocSettings::facingPages);
    v("rightToLeftBinding", &DocSettings::rightToLeftBinding).when(json::if_not_default);
    v("primaryTextFrame", &DocSettings::primaryTextFrame);
    v("bleed", &DocSettings::bleed);
    v("slug", &DocSettings::slug);
    v("horizontalUnits", &DocSettings::horizontalUnits);
    v("verticalUnits", &DocSettings::verticalUnits);
    v("baselineGrid", &DocSettings::baselineGrid);
    v("grid", &DocSettings::grid);
    v("pasteboard", &DocSettings::pasteboard);
    v("marginColor", &DocSettings::marginColor);
    v("columnColor", &DocSettings::columnColor);
    v("bleedColor", &DocSettings::bleedColor);
    v("slugColor", &DocSettings::slugColor);
    v("keyboardIncrement", &DocSettings::keyboardIncrement);
    v("lists", &DocSettings::lists).when(json::if_not_empty);
    v("primaryStory", &DocSettings::primaryStory, json::optional).when(json::if_some);
    v("chapterNumber", &DocSettings::chapterNumber);
    v("globalLight", &DocSettings::globalLight);
    v("advancedType", &DocSettings::advancedType);
    v("blendSpace", &DocSettings::blendSpace);
    v("overprintBlack", &DocSettings::overprintBlack);
    v("trackChanges", &DocSettings::trackChanges);
    v("glyphFallback", &DocSettings::glyphFallback);
  }
};

}  // namespace pm

PM_JSON_EXTERN_RECORD(pm::BaselineGrid)
PM_JSON_EXTERN_RECORD(pm::DocumentGrid)
PM_JSON_EXTERN_RECORD(pm::NumberedList)
PM_JSON_EXTERN_RECORD(pm::AdvancedType)
PM_JSON_EXTERN_RECORD(pm::DocSettings)
