#pragma once
// How IDML and the program name the same things: Self ids of named
// resources (kind, "/" and the escaped name), the few built-in style names,
// the number format of every fractional value written into IDML, and the
// IDML words of the enumerations.

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "doc/enums.h"
#include "doc/settings.h"
#include "doc/story_marks.h"
#include "doc/stroke.h"
#include "doc/text_attrs.h"
#include "geom/corners.h"
#include "geom/units.h"

namespace pm {

// (program name, IDML name); lookups take the first whole-name match.
using IdmlNamePair = std::pair<std::string_view, std::string_view>;
using IdmlNameTable = std::span<const IdmlNamePair>;

inline constexpr std::array<IdmlNamePair, 3> kIdmlObjectStyleNames{{
    {"[None]", "$ID/[None]"},
    {"[Basic Graphics Frame]", "$ID/[Normal Graphics Frame]"},
    {"[Basic Text Frame]", "$ID/[Normal Text Frame]"},
}};
inline constexpr std::array<IdmlNamePair, 1> kIdmlCharacterStyleNames{
    {{"[None]", "$ID/[No character style]"}}};
inline constexpr std::array<IdmlNamePair, 2> kIdmlParagraphStyleNames{{
    {"[No Paragraph Style]", "$ID/[No paragraph style]"},
    {"[Basic Paragraph]", "$ID/NormalParagraphStyle"},
}};
inline constexpr std::array<IdmlNamePair, 1> kIdmlTableStyleNames{{{"[Basic Table]", "$ID/[Basic Table]"}}};
inline constexpr std::array<IdmlNamePair, 1> kIdmlCellStyleNames{{{"[None]", "$ID/[None]"}}};

// The user-interface colours layers are named by; the IDML word is the
// name without its spaces.
struct IdmlUiColor {
  std::string_view name;
  ScreenColor color;
};
inline constexpr std::array<IdmlUiColor, 16> kIdmlUiColors{{
    {"Light Blue", {43, 155, 255}},
    {"Red", {255, 0, 0}},
    {"Green", {79, 255, 79}},
    {"Blue", {0, 0, 255}},
    {"Yellow", {255, 255, 79}},
    {"Magenta", {255, 79, 255}},
    {"Cyan", {0, 255, 255}},
    {"Gray", {128, 128, 128}},
    {"Black", {0, 0, 0}},
    {"Orange", {255, 102, 0}},
    {"Dark Green", {0, 84, 0}},
    {"Teal", {0, 153, 153}},
    {"Tan", {204, 153, 102}},
    {"Brown", {153, 51, 0}},
    {"Violet", {153, 51, 255}},
    {"Gold", {255, 153, 0}},
}};

// Names.
std::string escape_idml_name(std::string_view prefix, IdmlNameTable table, std::string_view name);
// Takes back every escape escape_idml_name_part and escape_idml_list_id_part
// make; another "%" stays as it is.
std::string unescape_idml_name(std::string_view name);
// A style's Name in the package: the table's name, else the name with "/"
// (the program's group separator) as ":", IDML's; a colon of the user's
// stays, so that another reader shows it. program_name_from_idml takes a
// Name back ("%" escapes of colons and control characters, which packages
// of this program once wrote, included).
std::string idml_name_from_program(IdmlNameTable table, std::string_view name);
std::string program_name_from_idml(IdmlNameTable table, std::string_view name);
// The name a style's id is made of: as its Name, but with a colon of the
// user's, control characters, U+FFFE and U+FFFF as "%" and their bytes in
// hexadecimal, so that "a:b" and "a/b" have ids of their own;
// program_name_from_idml takes it back.
std::string idml_id_name_from_program(IdmlNameTable table, std::string_view name);
// The name part of a Self id: "%" as "%25", ":" as "%3a", and each byte of
// what XML cannot carry (control characters, U+FFFE, U+FFFF, bytes that
// are not UTF-8) as "%" and its hexadecimal, so that two names give two ids
// and no writer or reader mends one. An id that stands in a white-space
// separated list of references escapes a space ("%20") and every control
// character ("%09") too.
std::string escape_idml_name_part(std::string_view name);
std::string escape_idml_list_id_part(std::string_view name);

// A record's exact name where the package's Name cannot carry it (what XML
// has no form for, a style's own colon): kept in a label under this key,
// which only this program's reader looks at; "%" and what XML cannot carry
// as "%" and their hexadecimal bytes.
inline constexpr std::string_view kIdmlExactNameKey = "pmExactName";
std::string idml_exact_name_value(std::string_view name);
// What only this program's reader takes from the labels of its own
// packages: each document setting the preferences do not carry, under this
// prefix and its key, as JSON (on the document), and a paper colour written
// as it is (CMYK 0/0/0/0, which other packages mean as plain white).
inline constexpr std::string_view kIdmlSettingKeyPrefix = "pmSetting:";
inline constexpr std::string_view kIdmlPaperAsWrittenKey = "pmPaperAsWritten";
// The document's own records no part carries (the endnote options, the
// index settings and the user's words and hyphenation exceptions, keys of
// its record mapping), kept in its label under this prefix and the key, as
// JSON; the open takes no other field from a label. The inks are also
// written as the spot inks' own settings, which hold no "all to process"
// and no ink without a spot colour: the open takes the label's while every
// ink of the package still says what it implies.
inline constexpr std::string_view kIdmlDocumentKeyPrefix = "pmDocument:";
inline constexpr std::array<std::string_view, 5> kIdmlDocumentFieldsInLabel{
    "endnoteOptions", "index", "userWords", "hyphenationExceptions", "inks"};
// The document's fields the package leaves out, each named where it is set
// ("IDML export left out the document's toc"): what names items or stories
// by ids the open gives anew (articles, the table of contents, the data
// merge's placeholders) and the XML structure's settings. (The endnotes'
// list story is written as a story, and the endnotes are named.)
inline constexpr std::array<std::string_view, 4> kIdmlDocumentFieldsLeftOut{"xml", "articles", "dataMerge",
                                                                            "toc"};
// A cell edge's or a table border's stroke kind whose word does not read
// back as it (a dash pattern of its own), under this prefix and the
// attribute prefix ("TopBorder"), as JSON, in the element's label.
inline constexpr std::string_view kIdmlStrokeKindKeyPrefix = "pmStrokeKind:";
// A colour by a swatch name the document does not hold, written as None:
// the name under this prefix and the attribute ("FillColor"), as an exact
// name, in the element's label.
inline constexpr std::string_view kIdmlSwatchKeyPrefix = "pmSwatch:";
// An index marker the page reference does not carry as it is (a sort key,
// a "see" or "see also" reference, which the package holds on the topic),
// as JSON, in its label; the open takes it while the reference still says
// what was written (idml_index_ref_as_written), and a topic's
// cross-reference a marker so placed stands for is not placed again.
inline constexpr std::string_view kIdmlIndexRefKey = "pmIndexRef";
// What a page reference says of an index marker: its topics and the range
// its type names; a "see" reference is written as one that shows no page
// number, a "see also" as one of the current page.
IndexRef idml_index_ref_as_written(const IndexRef& ref);

// The document settings (keys of their record mapping) the preferences
// part carries, and those the package leaves out ("IDML export left out the
// document's primaryStory setting": a story id, which the open gives anew).
// Every other setting, a field added later among them, is kept in the
// document's label, which only this program reads; the open takes no other
// setting from a label.
inline constexpr std::array<std::string_view, 18> kIdmlSettingsCarried{
    "intent",           "pageWidth",  "pageHeight",    "facingPages",       "rightToLeftBinding",
    "primaryTextFrame", "bleed",      "slug",          "horizontalUnits",   "verticalUnits",
    "baselineGrid",     "grid",       "pasteboard",    "keyboardIncrement", "lists",
    "advancedType",     "blendSpace", "overprintBlack"};
inline constexpr std::array<std::string_view, 1> kIdmlSettingsLeftOut{"primaryStory"};

inline bool idml_setting_in_label(std::string_view key) {
  const auto listed = [&](const auto& keys) {
    return std::find(keys.begin(), keys.end(), key) != keys.end();
  };
  return !listed(kIdmlSettingsCarried) && !listed(kIdmlSettingsLeftOut);
}

// An item's export alignment that has no IDML word, in the same form.
inline constexpr std::string_view kIdmlImageAlignmentKey = "pmImageAlignment";
// What a page holds that the package has no form of its own for, in the
// page's label: the turn of its spread's view (its quarter turns), and its
// transition as JSON, whose kind the spread's words name but not its exact
// duration, nor which page of the spread shows it.
inline constexpr std::string_view kIdmlViewRotationKey = "pmViewRotation";
inline constexpr std::string_view kIdmlTransitionKey = "pmTransition";
// A footnote reference's OpenType position, which the options' marker
// positioning has no word for, by its wire name in the options' label.
inline constexpr std::string_view kIdmlRefPositionKey = "pmRefPosition";
// The words of a page's liquid rule (LiquidRule order) and of a spread's
// transition kind (TransitionKind order), and the word of a duration in
// seconds: the package knows three speeds, which open as 0.5, 1 and 2 s.
inline constexpr std::array<std::string_view, 5> kIdmlLayoutRuleWords{"Off", "Scale", "ReCenter",
                                                                      "GuideBased", "ObjectBased"};
inline constexpr std::array<std::string_view, 12> kIdmlTransitionWords{
    "BlindsTransition",   "BoxTransition",  "CombTransition",   "CoverTransition",
    "DissolveTransition", "FadeTransition", "PushTransition",   "SplitTransition",
    "UncoverTransition",  "WipeTransition", "ZoomInTransition", "ZoomOutTransition"};
inline std::string_view idml_transition_duration_word(double seconds) {
  return seconds < 0.75 ? "Fast" : seconds <= 1.5 ? "Medium" : "Slow";
}

// How the package names the kind of a placed file: the element that holds
// it and its link's format ("$ID/" and the words), by media type, so that
// a file the package does not hold (a missing link) opens as its kind.
struct IdmlLinkKind {
  std::string_view mime, element, format;
};
inline constexpr std::array<IdmlLinkKind, 10> kIdmlLinkKinds{{
    {"image/png", "Image", "Portable Network Graphics (PNG)"},
    {"image/jpeg", "Image", "JPEG"},
    {"image/tiff", "Image", "TIFF"},
    {"image/gif", "Image", "GIF"},
    {"image/webp", "Image", "WebP"},
    {"image/bmp", "Image", "Windows Bitmap (BMP)"},
    {"image/vnd.adobe.photoshop", "Image", "Photoshop"},
    {"application/pdf", "PDF", "Adobe Portable Document Format (PDF)"},
    {"application/postscript", "EPS", "Encapsulated PostScript (EPS)"},
    {"image/svg+xml", "SVG", "Scalable Vector Graphics (SVG)"},
}};
// The row of the media type; none for one the table does not list.
inline const IdmlLinkKind* idml_link_kind_of(std::string_view mime) {
  for (const IdmlLinkKind& k : kIdmlLinkKinds)
    if (k.mime == mime) return &k;
  return nullptr;
}
// None for a value this writer would not have written (a bad escape, not
// UTF-8).
std::optional<std::string> program_name_from_exact_value(std::string_view value);
// Whether XML carries every character of the text as it is.
bool idml_xml_carries(std::string_view text);

// Numbers: rounded to 9 decimals, integers below 1e15 without a point,
// others in the shortest positional form; not finite gives "0".
std::string format_idml_number(double x);
std::string format_idml_pair(double a, double b);

// IDML words to the program's values; none leaves a setting inherited.
std::optional<Position> position_from_idml(std::string_view word);
AutoSize auto_size_from_idml(std::string_view word);
WrapSide wrap_side_from_idml(std::string_view word);
NumberStyle number_style_from_idml(std::string_view word);
std::optional<StartParagraph> start_paragraph_from_idml(std::string_view word);
NestedUntil nested_until_from_idml(std::string_view type, std::string_view text);
Unit unit_from_idml(std::string_view word);
std::optional<Align> align_from_idml(std::string_view word);
Arrowhead arrowhead_from_idml(std::string_view word);
// 0 to 8, row by row from the top left.
std::uint8_t anchor_point_from_idml(std::string_view word);
CornerShape corner_shape_from_idml(std::string_view word);
std::optional<Digits> digits_from_idml(std::string_view word);
std::optional<DiacriticPosition> diacritic_position_from_idml(std::string_view word);
std::optional<ScreenColor> ui_color_from_idml(std::string_view word);
StrokeType stroke_type_from_idml(std::string_view reference);

// The program's values to IDML words.
struct IdmlDelimiter {
  std::string_view type;  // "enumeration" or "string"
  std::string value;
};
IdmlDelimiter nested_until_to_idml(const NestedUntil& until);
std::optional<std::string> ui_color_to_idml(ScreenColor color);

}  // namespace pm
