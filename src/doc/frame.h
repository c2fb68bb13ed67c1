#pragma once
// Text frames: the frame options, type on a path, the text wrap every item
// imposes on other frames' text, and the text-frame content of an item.
//
// Reference points ("autoSizeRef", a graphic's "fitAlign", an anchored
// object's points) number a box's nine points row by row from the top left:
// 0 top left, 1 top centre, 2 top right, 3 left centre, 4 centre, ...,
// 8 bottom right.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "base/id.h"
#include "base/json/mapping.h"
#include "doc/enums.h"

namespace pm {

// Type on a path.
struct PathType {
  double start = 0.0;  // distance along the path where the text starts
  bool flip = false;
  PathAlign align = PathAlign::Baseline;

  friend bool operator==(const PathType&, const PathType&) = default;
  static constexpr std::string_view type_name = "PathType";
  template <class V>
  static void fields(V& v) {
    v("start", &PathType::start);
    v("flip", &PathType::flip);
    v("align", &PathType::align);
  }
};

struct TextFrameOptions {
  std::uint32_t columns = 1;
  ColumnsKind columnsKind = ColumnsKind::FixedNumber;
  double gutter = 12.0;
  double columnWidth = 0.0;
  bool balanceColumns = false;
  std::array<double, 4> inset{};  // top, left, bottom, right
  VerticalJustification verticalJustification = VerticalJustification::Top;
  double vjParagraphSpacingLimit = 0.0;
  FirstBaseline firstBaseline = FirstBaseline::Ascent;
  double firstBaselineMin = 0.0;
  bool ignoreWrap = false;
  AutoSize autoSize = AutoSize::Off;
  std::uint8_t autoSizeRef = 1;  // top centre
  bool columnRule = false;
  double columnRuleWeight = 1.0;
  std::string columnRuleColor = "[Black]";
  std::optional<std::pair<double, double>> baselineGrid;  // start offset, increment
  std::optional<PathType> path;

  friend bool operator==(const TextFrameOptions&, const TextFrameOptions&) = default;
  static constexpr std::string_view type_name = "TextFrameOptions";
  template <class V>
  static void fields(V& v) {
    v("columns", &TextFrameOptions::columns);
    v("columnsKind", &TextFrameOptions::columnsKind);
    v("gutter", &TextFrameOptions::gutter);
    v("columnWidth", &TextFrameOptions::columnWidth);
    v("balanceColumns", &TextFrameOptions::balanceColumns);
    v("inset", &TextFrameOptions::inset);
    v("verticalJustification", &TextFrameOptions::verticalJustification);
    v("vjParagraphSpacingLimit", &TextFrameOptions::vjParagraphSpacingLimit);
    v("firstBaseline", &TextFrameOptions::firstBaseline);
    v("firstBaselineMin", &TextFrameOptions::firstBaselineMin);
    v("ignoreWrap", &TextFrameOptions::ignoreWrap);
    v("autoSize", &TextFrameOptions::autoSize);
    v("autoSizeRef", &TextFrameOptions::autoSizeRef);
    v("columnRule", &TextFrameOptions::columnRule);
    v("columnRuleWeight", &TextFrameOptions::columnRuleWeight);
    v("columnRuleColor", &TextFrameOptions::columnRuleColor);
    v("baselineGrid", &TextFrameOptions::baselineGrid, json::optional).when(json::if_some);
    v("path", &TextFrameOptions::path, json::optional).when(json::if_some);
  }
};

// The options of a new text frame: one column, gutter 12, no inset.
TextFrameOptions text_frame_options_default();

// The wrap an item imposes on the text of other frames; written for every
// item, also when off.
struct TextWrap {
  WrapMode mode = WrapMode::None;
  std::array<double, 4> offsets{};  // top, left, bottom, right
  bool invert = false;
  WrapSide side = WrapSide::BothSides;

  friend bool operator==(const TextWrap&, const TextWrap&) = default;
  static constexpr std::string_view type_name = "TextWrap";
  template <class V>
  static void fields(V& v) {
    v("mode", &TextWrap::mode);
    v("offsets", &TextWrap::offsets);
    v("invert", &TextWrap::invert);
    v("side", &TextWrap::side);
  }
};

// The content of a text frame: part of a story's text. The frames of one
// story form its thread.
struct TextFrame {
  Id story = 0;
  TextFrameOptions options;

  friend bool operator==(const TextFrame&, const TextFrame&) = default;
  static constexpr std::string_view type_name = "TextFrame";
  template <class V>
  static void fields(V& v) {
    v("story", &TextFrame::story, json::required);
    v("options", &TextFrame::options);
  }
};

}  // namespace pm

PM_JSON_EXTERN_RECORD(pm::PathType)
PM_JSON_EXTERN_RECORD(pm::TextFrameOptions)
PM_JSON_EXTERN_RECORD(pm::TextWrap)
PM_JSON_EXTERN_RECORD(pm::TextFrame)
