#pragma once
// The plain enumerations of the project file, each with its wire names in
// declaration order. Enumerations that belong to geometry (AnchorKind, Unit,
// CornerShape) and colour (GradientKind, ColorType) live with those records.

#include <array>
#include <cstdint>
#include <string_view>

#include "base/enum_names.h"
#include "base/json/mapping.h"

namespace pm {

// Item shape
enum class Shape : std::uint8_t { Rectangle, Oval, Polygon, GraphicLine, Path, Group };
// Item blend
enum class BlendMode : std::uint8_t {
  Normal,
  Darken,
  Multiply,
  ColorBurn,
  Lighten,
  Screen,
  ColorDodge,
  Overlay,
  SoftLight,
  HardLight,
  Difference,
  Exclusion,
  Hue,
  Saturation,
  Color,
  Luminosity
};
// Stroke align
enum class StrokeAlign : std::uint8_t { Center, Inside, Outside };
// Stroke cap
enum class Cap : std::uint8_t { Butt, Round, Projecting };
// Stroke join
enum class Join : std::uint8_t { Miter, Round, Bevel };
// Stroke start and end
enum class Arrowhead : std::uint8_t {
  None,
  SimpleWide,
  Simple,
  Triangle,
  TriangleWide,
  Barbed,
  Curved,
  Circle,
  CircleSolid,
  Square,
  SquareSolid,
  Bar
};
// FormField kind
enum class FieldKind : std::uint8_t { TextField, CheckBox, ComboBox, ListBox, Signature };
// Graphic autoFit (also in the graphic variant of Content)
enum class Fitting : std::uint8_t {
  None,
  FillProportionally,
  FitProportionally,
  FitContentToFrame,
  CenterContent
};
// TextFrameOptions columnsKind
enum class ColumnsKind : std::uint8_t { FixedNumber, FixedWidth, FlexibleWidth };
// TextFrameOptions verticalJustification; Cell vj; CellStyle vj (optional)
enum class VerticalJustification : std::uint8_t { Top, Center, Bottom, Justify };
// TextFrameOptions firstBaseline; FootnoteOptions firstBaseline
enum class FirstBaseline : std::uint8_t { Ascent, CapHeight, Leading, XHeight, Fixed };
// TextFrameOptions autoSize
enum class AutoSize : std::uint8_t {
  Off,
  HeightOnly,
  WidthOnly,
  HeightAndWidth,
  HeightAndWidthProportionally
};
// PathType align
enum class PathAlign : std::uint8_t { Baseline, Ascender, Descender, Center };
// TextWrap mode
enum class WrapMode : std::uint8_t { None, BoundingBox, Contour, JumpObject, JumpToNextColumn };
// TextWrap side
enum class WrapSide : std::uint8_t {
  BothSides,
  RightSide,
  LeftSide,
  TowardsSpine,
  AwayFromSpine,
  LargestArea
};
// AnchorPosition, variant custom: x_relative and y_relative
enum class AnchorRelative : std::uint8_t { Anchor, TextFrame, ColumnEdge, PageMargin, PageEdge };
// AnchorPosition, variant aboveLine: align
enum class AnchorAlign : std::uint8_t { Left, Center, Right };
// ParaAttrs direction (optional); Story direction; TableOptions direction
enum class TextDirection : std::uint8_t { LeftToRight, RightToLeft };
// CharAttrs characterDirection (optional)
enum class CharacterDirection : std::uint8_t { Default, LeftToRight, RightToLeft };
// CharAttrs digits (optional)
enum class Digits : std::uint8_t { Default, Arabic, Hindi, Farsi, Native };
// CharAttrs change (optional)
enum class ChangeMark : std::uint8_t { None, Inserted, Deleted };
// CharAttrs capitalization (optional)
enum class Capitalization : std::uint8_t { Normal, AllCaps, SmallCaps, OpenTypeAllSmallCaps };
// CharAttrs position (optional); FootnoteOptions refPosition
enum class Position : std::uint8_t {
  Normal,
  Superscript,
  Subscript,
  OtSuperscript,
  OtSubscript,
  OtNumerator,
  OtDenominator
};
// CharAttrs leadingModel (optional)
enum class LeadingModel : std::uint8_t { Roman, AkiBelow, AkiAbove, Center, CenterDown };
// CharAttrs characterAlignment (optional)
enum class CharacterAlignment : std::uint8_t { Baseline, EmTop, EmCenter, EmBottom, IcfTop, IcfBottom };
// CharAttrs diacriticPosition (optional)
enum class DiacriticPosition : std::uint8_t { Default, OpenType, OpenTypeFromBaseline, Loose, Medium, Tight };
// ParaAttrs align and singleWordJustify (optional)
enum class Align : std::uint8_t {
  Left,
  Center,
  Right,
  LeftJustified,
  CenterJustified,
  RightJustified,
  FullyJustified,
  TowardsSpine,
  AwayFromSpine
};
// ParaAttrs composer (optional)
enum class Composer : std::uint8_t { Paragraph, SingleLine };
// ParaAttrs gridAlign (optional)
enum class GridAlign : std::uint8_t { None, AllLines, FirstLineOnly };
// ParaAttrs startParagraph (optional)
enum class StartParagraph : std::uint8_t {
  Anywhere,
  NextColumn,
  NextFrame,
  NextPage,
  NextOddPage,
  NextEvenPage
};
// ParaAttrs listType (optional)
enum class ListType : std::uint8_t { None, Bullets, Numbers };
// ParaAttrs numberStyle (optional); Section style; FootnoteOptions style; EndnoteOptions style
enum class NumberStyle : std::uint8_t {
  Arabic,
  UpperRoman,
  LowerRoman,
  UpperLetters,
  LowerLetters,
  ArabicLeadingZero,
  Symbols
};
// ParaAttrs kinsokuHang (optional)
enum class KinsokuHang : std::uint8_t { None, Regular, Force };
// TabStop align
enum class TabAlign : std::uint8_t { Left, Center, Right, Char };
// FootnoteOptions restart
enum class NoteRestart : std::uint8_t { Never, Page, Spread, Section };
// FootnoteOptions affixIn
enum class AffixIn : std::uint8_t { None, Reference, Text, Both };
// VarKind, variant runningHeader: use
enum class RunningHeaderUse : std::uint8_t { FirstOnPage, LastOnPage };
// Row kind
enum class RowKind : std::uint8_t { Header, Body, Footer };
// Row mode
enum class RowHeightMode : std::uint8_t { AtLeast, Exactly };
// DocSettings intent
enum class Intent : std::uint8_t { Print, Web, Mobile };
// DocSettings blendSpace
enum class BlendSpace : std::uint8_t { Cmyk, Rgb };
// BaselineGrid relativeTo
enum class GridRelative : std::uint8_t { TopOfPage, TopMargin };
// Guide orientation
enum class Orientation : std::uint8_t { Horizontal, Vertical };
// Page side
enum class PageSide : std::uint8_t { Single, Left, Right };
// Page liquid
enum class LiquidRule : std::uint8_t { Off, Scale, ReCenter, GuideBased, ObjectBased };
// PageTransition kind
enum class TransitionKind : std::uint8_t {
  Blinds,
  Box,
  Comb,
  Cover,
  Dissolve,
  Fade,
  Push,
  Split,
  Uncover,
  Wipe,
  ZoomIn,
  ZoomOut
};
// DataSource delimiter
enum class Delimiter : std::uint8_t { Comma, Tab, Semicolon };
// DataSource status
enum class SourceStatus : std::uint8_t { Ok, Missing, Modified };
// DataField kind
enum class DataFieldKind : std::uint8_t { Text, Image, Qr };
// Placeholder role
enum class PlaceholderRole : std::uint8_t { Text, Image, Qr, Hyperlink };

}  // namespace pm

namespace pm::json {

template <>
struct EnumInfo<pm::Shape> {
  static constexpr std::string_view name = "Shape";
  static constexpr auto wire =
      enum_names<pm::Shape>("rectangle", "oval", "polygon", "graphicLine", "path", "group");
};
template <>
struct EnumInfo<pm::BlendMode> {
  static constexpr std::string_view name = "BlendMode";
  static constexpr auto wire = enum_names<pm::BlendMode>(
      "Normal", "Darken", "Multiply", "ColorBurn", "Lighten", "Screen", "ColorDodge", "Overlay", "SoftLight",
      "HardLight", "Difference", "Exclusion", "Hue", "Saturation", "Color", "Luminosity");
};
template <>
struct EnumInfo<pm::StrokeAlign> {
  static constexpr std::string_view name = "StrokeAlign";
  static constexpr auto wire = enum_names<pm::StrokeAlign>("center", "inside", "outside");
};
template <>
struct EnumInfo<pm::Cap> {
  static constexpr std::string_view name = "Cap";
  static constexpr auto wire = enum_names<pm::Cap>("butt", "round", "projecting");
};
template <>
struct EnumInfo<pm::Join> {
  static constexpr std::string_view name = "Join";
  static constexpr auto wire = enum_names<pm::Join>("miter", "round", "bevel");
};
template <>
struct EnumInfo<pm::Arrowhead> {
  static constexpr std::string_view name = "Arrowhead";
  static constexpr auto wire =
      enum_names<pm::Arrowhead>("none", "simpleWide", "simple", "triangle", "triangleWide", "barbed",
                                "curved", "circle", "circleSolid", "square", "squareSolid", "bar");
};
template <>
struct EnumInfo<pm::FieldKind> {
  static constexpr std::string_view name = "FieldKind";
  static constexpr auto wire =
      enum_names<pm::FieldKind>("textField", "checkBox", "comboBox", "listBox", "signature");
};
template <>
struct EnumInfo<pm::Fitting> {
  static constexpr std::string_view name = "Fitting";
  static constexpr auto wire = enum_names<pm::Fitting>("none", "fillProportionally", "fitProportionally",
                                                       "fitContentToFrame", "centerContent");
};
template <>
struct EnumInfo<pm::ColumnsKind> {
  static constexpr std::string_view name = "ColumnsKind";
  static constexpr auto wire = enum_names<pm::ColumnsKind>("fixedNumber", "fixedWidth", "flexibleWidth");
};
template <>
struct EnumInfo<pm::VerticalJustification> {
  static constexpr std::string_view name = "VerticalJustification";
  static constexpr auto wire = enum_names<pm::VerticalJustification>("top", "center", "bottom", "justify");
};
template <>
struct EnumInfo<pm::FirstBaseline> {
  static constexpr std::string_view name = "FirstBaseline";
  static constexpr auto wire =
      enum_names<pm::FirstBaseline>("ascent", "capHeight", "leading", "xHeight", "fixed");
};
template <>
struct EnumInfo<pm::AutoSize> {
  static constexpr std::string_view name = "AutoSize";
  static constexpr auto wire = enum_names<pm::AutoSize>("off", "heightOnly", "widthOnly", "heightAndWidth",
                                                        "heightAndWidthProportionally");
};
template <>
struct EnumInfo<pm::PathAlign> {
  static constexpr std::string_view name = "PathAlign";
  static constexpr auto wire = enum_names<pm::PathAlign>("baseline", "ascender", "descender", "center");
};
template <>
struct EnumInfo<pm::WrapMode> {
  static constexpr std::string_view name = "WrapMode";
  static constexpr auto wire =
      enum_names<pm::WrapMode>("none", "boundingBox", "contour", "jumpObject", "jumpToNextColumn");
};
template <>
struct EnumInfo<pm::WrapSide> {
  static constexpr std::string_view name = "WrapSide";
  static constexpr auto wire = enum_names<pm::WrapSide>("bothSides", "rightSide", "leftSide", "towardsSpine",
                                                        "awayFromSpine", "largestArea");
};
template <>
struct EnumInfo<pm::AnchorRelative> {
  static constexpr std::string_view name = "AnchorRelative";
  static constexpr auto wire =
      enum_names<pm::AnchorRelative>("anchor", "textFrame", "columnEdge", "pageMargin", "pageEdge");
};
template <>
struct EnumInfo<pm::AnchorAlign> {
  static constexpr std::string_view name = "AnchorAlign";
  static constexpr auto wire = enum_names<pm::AnchorAlign>("left", "center", "right");
};
template <>
struct EnumInfo<pm::TextDirection> {
  static constexpr std::string_view name = "TextDirection";
  static constexpr auto wire = enum_names<pm::TextDirection>("leftToRight", "rightToLeft");
};
template <>
struct EnumInfo<pm::CharacterDirection> {
  static constexpr std::string_view name = "CharacterDirection";
  static constexpr auto wire = enum_names<pm::CharacterDirection>("default", "leftToRight", "rightToLeft");
};
template <>
struct EnumInfo<pm::Digits> {
  static constexpr std::string_view name = "Digits";
  static constexpr auto wire = enum_names<pm::Digits>("default", "arabic", "hindi", "farsi", "native");
};
template <>
struct EnumInfo<pm::ChangeMark> {
  static constexpr std::string_view name = "ChangeMark";
  static constexpr auto wire = enum_names<pm::ChangeMark>("none", "inserted", "deleted");
};
template <>
struct EnumInfo<pm::Capitalization> {
  static constexpr std::string_view name = "Capitalization";
  static constexpr auto wire =
      enum_names<pm::Capitalization>("normal", "allCaps", "smallCaps", "openTypeAllSmallCaps");
};
template <>
struct EnumInfo<pm::Position> {
  static constexpr std::string_view name = "Position";
  static constexpr auto wire = enum_names<pm::Position>("normal", "superscript", "subscript", "otSuperscript",
                                                        "otSubscript", "otNumerator", "otDenominator");
};
template <>
struct EnumInfo<pm::LeadingModel> {
  static constexpr std::string_view name = "LeadingModel";
  static constexpr auto wire =
      enum_names<pm::LeadingModel>("roman", "akiBelow", "akiAbove", "center", "centerDown");
};
template <>
struct EnumInfo<pm::CharacterAlignment> {
  static constexpr std::string_view name = "CharacterAlignment";
  static constexpr auto wire =
      enum_names<pm::CharacterAlignment>("baseline", "emTop", "emCenter", "emBottom", "icfTop", "icfBottom");
};
template <>
struct EnumInfo<pm::DiacriticPosition> {
  static constexpr std::string_view name = "DiacriticPosition";
  static constexpr auto wire = enum_names<pm::DiacriticPosition>(
      "default", "openType", "openTypeFromBaseline", "loose", "medium", "tight");
};
template <>
struct EnumInfo<pm::Align> {
  static constexpr std::string_view name = "Align";
  static constexpr auto wire =
      enum_names<pm::Align>("left", "center", "right", "leftJustified", "centerJustified", "rightJustified",
                            "fullyJustified", "towardsSpine", "awayFromSpine");
};
template <>
struct EnumInfo<pm::Composer> {
  static constexpr std::string_view name = "Composer";
  static constexpr auto wire = enum_names<pm::Composer>("paragraph", "singleLine");
};
template <>
struct EnumInfo<pm::GridAlign> {
  static constexpr std::string_view name = "GridAlign";
  static constexpr auto wire = enum_names<pm::GridAlign>("none", "allLines", "firstLineOnly");
};
template <>
struct EnumInfo<pm::StartParagraph> {
  static constexpr std::string_view name = "StartParagraph";
  static constexpr auto wire = enum_names<pm::StartParagraph>("anywhere", "nextColumn", "nextFrame",
                                                              "nextPage", "nextOddPage", "nextEvenPage");
};
template <>
struct EnumInfo<pm::ListType> {
  static constexpr std::string_view name = "ListType";
  static constexpr auto wire = enum_names<pm::ListType>("none", "bullets", "numbers");
};
template <>
struct EnumInfo<pm::NumberStyle> {
  static constexpr std::string_view name = "NumberStyle";
  static constexpr auto wire = enum_names<pm::NumberStyle>(
      "arabic", "upperRoman", "lowerRoman", "upperLetters", "lowerLetters", "arabicLeadingZero", "symbols");
};
template <>
struct EnumInfo<pm::KinsokuHang> {
  static constexpr std::string_view name = "KinsokuHang";
  static constexpr auto wire = enum_names<pm::KinsokuHang>("none", "regular", "force");
};
template <>
struct EnumInfo<pm::TabAlign> {
  static constexpr std::string_view name = "TabAlign";
  static constexpr auto wire = enum_names<pm::TabAlign>("left", "center", "right", "char");
};
template <>
struct EnumInfo<pm::NoteRestart> {
  static constexpr std::string_view name = "NoteRestart";
  static constexpr auto wire = enum_names<pm::NoteRestart>("never", "page", "spread", "section");
};
template <>
struct EnumInfo<pm::AffixIn> {
  static constexpr std::string_view name = "AffixIn";
  static constexpr auto wire = enum_names<pm::AffixIn>("none", "reference", "text", "both");
};
template <>
struct EnumInfo<pm::RunningHeaderUse> {
  static constexpr std::string_view name = "RunningHeaderUse";
  static constexpr auto wire = enum_names<pm::RunningHeaderUse>("firstOnPage", "lastOnPage");
};
template <>
struct EnumInfo<pm::RowKind> {
  static constexpr std::string_view name = "RowKind";
  static constexpr auto wire = enum_names<pm::RowKind>("header", "body", "footer");
};
template <>
struct EnumInfo<pm::RowHeightMode> {
  static constexpr std::string_view name = "RowHeightMode";
  static constexpr auto wire = enum_names<pm::RowHeightMode>("atLeast", "exactly");
};
template <>
struct EnumInfo<pm::Intent> {
  static constexpr std::string_view name = "Intent";
  static constexpr auto wire = enum_names<pm::Intent>("print", "web", "mobile");
};
template <>
struct EnumInfo<pm::BlendSpace> {
  static constexpr std::string_view name = "BlendSpace";
  static constexpr auto wire = enum_names<pm::BlendSpace>("cmyk", "rgb");
};
template <>
struct EnumInfo<pm::GridRelative> {
  static constexpr std::string_view name = "GridRelative";
  static constexpr auto wire = enum_names<pm::GridRelative>("topOfPage", "topMargin");
};
template <>
struct EnumInfo<pm::Orientation> {
  static constexpr std::string_view name = "Orientation";
  static constexpr auto wire = enum_names<pm::Orientation>("horizontal", "vertical");
};
template <>
struct EnumInfo<pm::PageSide> {
  static constexpr std::string_view name = "PageSide";
  static constexpr auto wire = enum_names<pm::PageSide>("single", "left", "right");
};
template <>
struct EnumInfo<pm::LiquidRule> {
  static constexpr std::string_view name = "LiquidRule";
  static constexpr auto wire =
      enum_names<pm::LiquidRule>("off", "scale", "reCenter", "guideBased", "objectBased");
};
template <>
struct EnumInfo<pm::TransitionKind> {
  static constexpr std::string_view name = "TransitionKind";
  static constexpr auto wire =
      enum_names<pm::TransitionKind>("blinds", "box", "comb", "cover", "dissolve", "fade", "push", "split",
                                     "uncover", "wipe", "zoomIn", "zoomOut");
};
template <>
struct EnumInfo<pm::Delimiter> {
  static constexpr std::string_view name = "Delimiter";
  static constexpr auto wire = enum_names<pm::Delimiter>("comma", "tab", "semicolon");
};
template <>
struct EnumInfo<pm::SourceStatus> {
  static constexpr std::string_view name = "SourceStatus";
  static constexpr auto wire = enum_names<pm::SourceStatus>("ok", "missing", "modified");
};
template <>
struct EnumInfo<pm::DataFieldKind> {
  static constexpr std::string_view name = "DataFieldKind";
  static constexpr auto wire = enum_names<pm::DataFieldKind>("text", "image", "qr");
};
template <>
struct EnumInfo<pm::PlaceholderRole> {
  static constexpr std::string_view name = "PlaceholderRole";
  static constexpr auto wire = enum_names<pm::PlaceholderRole>("text", "image", "qr", "hyperlink");
};

}  // namespace pm::json
