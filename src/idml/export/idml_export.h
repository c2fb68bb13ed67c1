#pragma once
// Writing a document as an IDML package: the export state the part writers
// share, the part writers themselves and the entry that zips their parts.

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "base/result.h"
#include "base/shared.h"
#include "doc/document.h"
#include "doc/story_kinds.h"
#include "doc/text/paragraph_bound.h"
#include "doc/text/resolve.h"
#include "idml/idml_names.h"
#include "idml/xml_tree.h"

namespace pm {

using IdmlSwatchIds = std::unordered_map<std::string, std::string>;
// A text frame's previous and next frame in its story's thread.
using IdmlFrameLinks = std::unordered_map<Id, std::pair<std::optional<Id>, std::optional<Id>>>;
// Font family to the styles used with it, both in byte order.
using IdmlFontUsage = std::map<std::string, std::set<std::string>>;
// (path, bytes) in package order.
using IdmlPartList = std::vector<std::pair<std::string, std::string>>;

struct IdmlExportContext {
  Shared<Document> doc;
  bool embedImages = true;
  IdmlSwatchIds swatchIds;
  IdmlFrameLinks frameLinks;
  std::uint64_t counter = 0;  // the last fresh id handed out
  IdmlFontUsage fonts;
  // (source Self, destination key) of every cross-reference source written.
  std::vector<std::pair<std::string, std::uint64_t>> xrefSources;
  // Topic paths of the index markers written, each level included.
  std::set<std::vector<std::string>> indexTopics;
  // (topic path, "See" or "SeeAlso", the topic referred to).
  std::vector<std::tuple<std::vector<std::string>, std::string, std::string>> indexCrossRefs;
  // Every Self handed out by name, so that two names which escape alike
  // still get ids of their own.
  std::unordered_set<std::string> usedSelfs;
  // The destination key of each text anchor met, unique within the package.
  std::map<Id, std::uint32_t> destinationKeys;
  std::unordered_set<std::uint32_t> usedDestinationKeys;
  // Items written with an effect the package does not carry, by kind
  // (kIdmlUnwrittenEffects).
  std::array<std::size_t, 7> unwrittenEffects{};
  // The document's hyperlinks the package carries, by their index in
  // `hyperlinks`: those from text by story, as (start, end, index) in text
  // order, none overlapping; those from page items; then the Self of every
  // text source written.
  std::map<Id, std::vector<std::tuple<std::size_t, std::size_t, std::size_t>>> textLinks;
  std::vector<std::size_t> itemLinks;
  std::vector<std::pair<std::string, std::size_t>> linkSources;
  // The hyperlinks it cannot carry (an address other than http, https or
  // mailto, a page or a source that is not there, text that overlaps
  // another link's), by destination kind: URL, e-mail, page.
  std::array<std::size_t, 3> unwrittenLinks{};
  // The things met that the package does not carry, by kind (the named
  // rows of kIdmlStoryKinds).
  std::array<std::size_t, kStoryKindCount> unwrittenKinds{};
  void left_out(StoryKind kind, std::size_t n = 1) { unwrittenKinds[static_cast<std::size_t>(kind)] += n; }
  // A part was written with something the XML writer cannot vouch for
  // (write_xml_dom): the parts are read back before they are zipped.
  bool unvouchedPart = false;
  // Every Self the parts hold, as written, and the first one met twice.
  std::unordered_set<std::string> writtenSelfs;
  std::string repeatedSelf;
  // The characters XML has no form for that the parts hold U+FFFD for.
  std::size_t replacedCharacters = 0;
  // The placed files of a kind the link table does not name whose bytes
  // the package does not hold (kIdmlLinkKinds), written as PNG.
  std::size_t unlistedLinkKinds = 0;
  // The footnotes whose text has a direction or an orientation of its own.
  std::size_t turnedNotes = 0;
  // The carriage returns of story text written as paragraph breaks.
  std::size_t carriageReturns = 0;
  // The colours by a swatch name the document does not hold written as
  // None where no label keeps the name (idml_swatch_id tallies them as it
  // hands out their id).
  mutable std::size_t unheldSwatchRefs = 0;
  // The cells under a merged cell that hold more than a new cell, which
  // the package has no place for.
  std::size_t coveredCells = 0;
  // Every paragraph of story text written, measured as the reader counts
  // it, and the first its bound refuses.
  WrittenParagraphs written;

  const Document& document() const { return *doc; }
  // Adds 1 to the counter and gives the new value.
  std::uint64_t fresh_id();
  // "u" and the fresh id in hexadecimal.
  std::string fresh_self();
  // `base`, or `base` followed by " 2", " 3", ... when taken; marks it taken.
  std::string unique_self(std::string base);
  // The anchor's low 32 bits, or the next free key when another anchor
  // has them (anchor ids 2^32 apart would otherwise collide).
  std::uint32_t destination_key(Id anchor);
  // A destination key no other destination has.
  std::uint32_t fresh_destination_key();
  // The Self of a style: its escaped name, with a number when another
  // style's name escapes alike ("a/b" and "a:b"). Every style of the
  // document has its id before the first part is written.
  std::map<std::string, std::string, std::less<>> styleIds;  // kind + "/" + name to Self
  std::string style_id(std::string_view kind, IdmlNameTable table, std::string_view name) const;
  // The Self of a condition or a numbered list, by kind and name, made once
  // for every record: two names give two ids. A condition's id escapes
  // white space, as it stands in lists of references.
  std::map<std::string, std::string, std::less<>> recordIds;  // kind + "/" + name to Self
  std::string record_id(std::string_view kind, std::string_view name) const;
};

// The context for one export of `doc`: swatch ids, frame links and the
// counter at `nextId` + 256.
IdmlExportContext new_idml_export_context(Shared<Document> doc, bool embed_images);

// The fields of an item (the keys of its record mapping) the page-item
// writer carries, or whose loss the export names in words of its own (a
// label, a button, a live caption, an XML tag, the effects above). Every
// other field an item sets, a field added later among them, is named by
// its key ("IDML export left out the isolate setting of 2 item(s)").
inline constexpr std::array<std::string_view, 24> kIdmlItemFieldsCarried{
    "id",          "name",    "layer",   "shape",         "path",  "xf",          "fill",   "stroke",
    "corners",     "opacity", "blend",   "effects",       "wrap",  "locked",      "hidden", "nonprinting",
    "objectStyle", "content", "altText", "exportOptions", "label", "liveCaption", "button", "xmlTag"};

// The fields of spreads, pages and what they hold (the keys of their
// record mappings) the spread writer carries. A page's columns carry their
// count and gutter; its parent, on a parent spread's page, and its
// showParentItems, where its spread's pages differ, have no place (the
// package shows parent items by spread); a parent spread's allowShuffle
// has none either. Every other field a record sets, a field added later
// among them, is named by its key ("IDML export left out the
// columns.positions setting of 2 page(s)").
inline constexpr std::array<std::string_view, 5> kIdmlSpreadFieldsCarried{"id", "pages", "items", "parent",
                                                                          "allowShuffle"};
inline constexpr std::array<std::string_view, 3> kIdmlParentInfoFieldsCarried{"prefix", "name", "basedOn"};
inline constexpr std::array<std::string_view, 14> kIdmlPageFieldsCarried{
    "id",   "width",      "height", "x",      "margins",         "columns",    "parent",
    "side", "overridden", "guides", "liquid", "showParentItems", "transition", "viewRotation"};
inline constexpr std::array<std::string_view, 4> kIdmlMarginsFieldsCarried{"top", "bottom", "inside",
                                                                           "outside"};
inline constexpr std::array<std::string_view, 2> kIdmlColumnsFieldsCarried{"count", "gutter"};
inline constexpr std::array<std::string_view, 6> kIdmlGuideFieldsCarried{"orientation", "position", "spread",
                                                                         "locked",      "layer",    "liquid"};

// The effects the page-item writer leaves out, as the export's warnings
// name them.
inline constexpr std::array<std::string_view, 7> kIdmlUnwrittenEffects{
    "inner shadow(s)", "outer glow(s)",          "inner glow(s)",      "bevel and emboss effect(s)",
    "satin effect(s)", "directional feather(s)", "gradient feather(s)"};

// What the package does with each kind of thing in story text and on
// items: a named kind is counted where it is met and its count given in
// the warnings ("IDML export left out 2 endnote(s)"). A text variable's
// marker is never written: its text stands in its place.
inline constexpr std::array<StoryKindRow, kStoryKindCount> kIdmlStoryKinds{{
    {StoryKind::PageNumber, KindOut::Written},
    {StoryKind::Section, KindOut::Written},
    {StoryKind::ColumnBreak, KindOut::Written},
    {StoryKind::FrameBreak, KindOut::Written},
    {StoryKind::PageBreak, KindOut::Written},
    {StoryKind::IndentToHere, KindOut::Written},
    {StoryKind::RightIndentTab, KindOut::Written},
    // The package's page number character is the current page's: the next
    // and the previous page's number have no form of their own there.
    {StoryKind::NextPageNumber, KindOut::Named, "next page number(s), written as the current page number"},
    {StoryKind::PreviousPageNumber, KindOut::Named,
     "previous page number(s), written as the current page number"},
    {StoryKind::Table, KindOut::Written},
    {StoryKind::Footnote, KindOut::Written},
    {StoryKind::Anchor, KindOut::Written},
    {StoryKind::Xref, KindOut::Written},
    {StoryKind::Index, KindOut::Written},
    {StoryKind::Object, KindOut::Written},
    {StoryKind::Endnote, KindOut::Named, "endnote(s)"},
    {StoryKind::Editorial, KindOut::Named, "editorial note(s)"},
    {StoryKind::Variable, KindOut::Named, "text variable(s), whose text is written as plain text"},
    {StoryKind::CellPicture, KindOut::Named, "picture(s) in table cells"},
    {StoryKind::Condition, KindOut::Written},
    {StoryKind::Bookmark, KindOut::Named, "bookmark(s)"},
    {StoryKind::TrackedChange, KindOut::Named, "tracked change(s), whose text is written as plain text"},
    {StoryKind::XmlTag, KindOut::Named, "XML tag(s)"},
    {StoryKind::Hyperlink, KindOut::Written},  // those it cannot carry are named by kind of address
    {StoryKind::LiveCaption, KindOut::Named, "live caption link(s), whose text is written as plain text"},
    {StoryKind::Button, KindOut::Named, "button action(s)"},
}};
static_assert(story_kind_rows_complete(kIdmlStoryKinds), "one row per story kind, in list order");

// The package's bytes. Fails only when the archive cannot be built (a part
// of 4 GiB or more); then nothing is to be written. What the package leaves
// out goes to `warnings` when given, one text a kind ("IDML export left out
// 2 URL hyperlink(s)").
Result<std::string> export_idml(Shared<Document> doc, bool embed_images,
                                std::vector<std::string>* warnings = nullptr);

IdmlPartList write_idml_parts(IdmlExportContext& context);

// Shared builders.
std::string idml_uid(Id id);  // "u" + lower-case hexadecimal
XmlElement write_idml_part_root(std::string_view kind);
XmlElement& attach_properties(XmlElement& element, std::vector<XmlNode> nodes);
// A key and value in the element's label (its "Properties"), which other
// readers keep and do not show.
void set_idml_label(XmlElement& element, std::string_view key, std::string_view value);
// The record's exact name in its label, where the Name written (`written`)
// does not read back as it: XML cannot carry it, or `reads_back` is false
// (a style's own colon, which the Name writes as IDML's group separator).
// The package renames nothing, and another reader shows the Name.
void keep_exact_name(XmlElement& element, std::string_view exact, std::string_view written,
                     bool reads_back = true);
std::string format_item_transform(const Affine& xf);
// The Self of the swatch of that name; "Swatch/None" for a name the
// document does not hold, which is counted as written so.
std::string idml_swatch_id(const IdmlExportContext& context, std::string_view name);
// Sets the attribute to the swatch's Self; a name the document does not hold
// is written as None and kept in the element's label (kIdmlSwatchKeyPrefix),
// which this program's reader reads first.
void write_swatch_ref(const IdmlExportContext& context, XmlElement& element, std::string_view attribute,
                      std::string_view name);
XmlElement enumeration_property(std::string_view name, std::string_view value);
// Notes every Self of the part in `writtenSelfs`, and the first repeat.
void note_written_selfs(IdmlExportContext& context, const XmlElement& root);
std::string idml_part_text(IdmlExportContext& context, const XmlElement& root);
// Base64 of `bytes` with a line feed before every 19th group of three bytes.
std::string base64_encode_wrapped(std::string_view bytes);

// The word of an enumeration value from its table; values past the end
// take the last word.
template <std::size_t N>
std::string_view idml_word(const std::array<std::string_view, N>& words, auto value) {
  return words[std::min<std::size_t>(static_cast<std::size_t>(value), N - 1)];
}

// The part writers.
XmlElement write_margin_preference(const Page& page);
XmlElement write_graphic_resources(IdmlExportContext& context);
XmlElement write_fonts(IdmlExportContext& context);
XmlElement write_preferences(IdmlExportContext& context);
std::string write_styles(IdmlExportContext& context);
XmlElement write_spread(IdmlExportContext& context, const Spread& spread, bool parent,
                        std::uint64_t first_page);
XmlElement write_page_item(IdmlExportContext& context, const Item& item, const Affine& transform);
std::vector<XmlNode> write_story(IdmlExportContext& context, const Story& story);
// The bytes the reader makes of a text written in Content: each control
// character (a line end among them) three, as U+FFFD or U+2028.
std::uint64_t idml_read_bytes(std::string_view text);
XmlElement write_text_frame_preference(const TextFrameOptions& options);
void write_stroke_attributes(IdmlExportContext& context, XmlElement& element, const Stroke& stroke);
void write_char_attributes(IdmlExportContext& context, XmlElement& element, std::vector<XmlNode>& props,
                           const CharAttrs& attrs);
void write_para_attributes(IdmlExportContext& context, XmlElement& element, std::vector<XmlNode>& props,
                           const ParaAttrs& attrs);
// The text attributes (the keys of their record mappings) the attribute
// writers carry. Every other attribute a style, a paragraph or a run sets,
// one added later among them, is named by its key ("IDML export left out
// the opticalMargin text attribute of 2 style(s), paragraph(s) or run(s)").
inline constexpr std::array<std::string_view, 52> kIdmlCharAttrsCarried{"fontFamily",
                                                                        "fontStyle",
                                                                        "size",
                                                                        "leading",
                                                                        "kerning",
                                                                        "tracking",
                                                                        "leadingAki",
                                                                        "trailingAki",
                                                                        "tsume",
                                                                        "jidori",
                                                                        "characterAlignment",
                                                                        "leadingModel",
                                                                        "kentenCharacter",
                                                                        "hScale",
                                                                        "vScale",
                                                                        "baselineShift",
                                                                        "skew",
                                                                        "fill",
                                                                        "fillTint",
                                                                        "stroke",
                                                                        "strokeTint",
                                                                        "strokeWeight",
                                                                        "capitalization",
                                                                        "position",
                                                                        "underline",
                                                                        "strikethrough",
                                                                        "underlineWeight",
                                                                        "underlineOffset",
                                                                        "underlineColor",
                                                                        "underlineTint",
                                                                        "strikethroughWeight",
                                                                        "strikethroughOffset",
                                                                        "strikethroughColor",
                                                                        "strikethroughTint",
                                                                        "glyphForm",
                                                                        "ligatures",
                                                                        "noBreak",
                                                                        "tateChuYoko",
                                                                        "tateChuYokoXOffset",
                                                                        "tateChuYokoYOffset",
                                                                        "ruby",
                                                                        "kenten",
                                                                        "digits",
                                                                        "characterDirection",
                                                                        "allowKashidas",
                                                                        "diacriticPosition",
                                                                        "diacriticXOffset",
                                                                        "diacriticYOffset",
                                                                        "positionalForm",
                                                                        "language",
                                                                        "otfFeatures",
                                                                        "conditions"};
inline constexpr std::array<std::string_view, 69> kIdmlParaAttrsCarried{"align",
                                                                        "direction",
                                                                        "leftIndent",
                                                                        "rightIndent",
                                                                        "firstLineIndent",
                                                                        "lastLineIndent",
                                                                        "spaceBefore",
                                                                        "spaceAfter",
                                                                        "dropCapLines",
                                                                        "dropCapChars",
                                                                        "nestedStyles",
                                                                        "grepStyles",
                                                                        "nestedLineStyles",
                                                                        "gridAlign",
                                                                        "composer",
                                                                        "hyphenate",
                                                                        "hyphMinWord",
                                                                        "hyphAfterFirst",
                                                                        "hyphBeforeLast",
                                                                        "hyphLimit",
                                                                        "hyphZone",
                                                                        "hyphCapitalized",
                                                                        "hyphLastWord",
                                                                        "hyphAcrossColumn",
                                                                        "hyphWeight",
                                                                        "wordSpaceMin",
                                                                        "wordSpaceDesired",
                                                                        "wordSpaceMax",
                                                                        "letterSpaceMin",
                                                                        "letterSpaceDesired",
                                                                        "letterSpaceMax",
                                                                        "glyphScaleMin",
                                                                        "glyphScaleDesired",
                                                                        "glyphScaleMax",
                                                                        "autoLeading",
                                                                        "singleWordJustify",
                                                                        "kashidas",
                                                                        "arabicJustification",
                                                                        "paragraphKashidaWidth",
                                                                        "keepWithNext",
                                                                        "keepLinesTogether",
                                                                        "keepAllLines",
                                                                        "keepFirst",
                                                                        "keepLast",
                                                                        "startParagraph",
                                                                        "spanColumns",
                                                                        "ruleAbove",
                                                                        "ruleBelow",
                                                                        "tabs",
                                                                        "listType",
                                                                        "listName",
                                                                        "startAt",
                                                                        "balanceRagged",
                                                                        "kinsoku",
                                                                        "mojikumi",
                                                                        "kinsokuType",
                                                                        "kinsokuHang",
                                                                        "bunriKinshi",
                                                                        "rensuuji",
                                                                        "treatIdeographicSpaceAsSpace",
                                                                        "shadingOn",
                                                                        "shadingColor",
                                                                        "shadingTint",
                                                                        "shadingOffsets",
                                                                        "borderOn",
                                                                        "borderWeights",
                                                                        "borderColor",
                                                                        "borderTint",
                                                                        "borderOffsets"};
// The keys of the attributes one element carries (a paragraph style or a
// paragraph range holds both records, a character style or a run only its
// character attributes) that a reopen would not give back as they are:
// those not carried, and carried ones whose value has no form there (an
// automatic underline offset, a tsume past 100 %, an OpenType feature
// without a switch, an emphasis mark character without the marks on).
void text_attrs_left_out(const ParaAttrs* para, const CharAttrs* chars, std::vector<std::string_view>& out);
// The export's warnings for the fields of the style records and for the
// text attributes of styles, paragraphs and runs the package leaves out.
void name_uncarried_style_fields(const Document& doc, std::vector<std::string>& warnings);
XmlElement write_table(IdmlExportContext& context, const Table& table);
void write_stroke_attrs(IdmlExportContext& context, XmlElement& element, std::string_view prefix,
                        const CellStroke& stroke);
// The elements of the story markers that stand for objects, or none.
std::optional<XmlElement> write_footnote_range(IdmlExportContext& context, const Story& story,
                                               std::size_t index, const CharFormat& run);
std::optional<XmlElement> write_text_destination(IdmlExportContext& context, const Story& story,
                                                 std::size_t index);
std::optional<XmlElement> write_cross_reference_source(IdmlExportContext& context, const Story& story,
                                                       std::size_t index, const CharFormat& run);
std::optional<XmlElement> write_page_reference(IdmlExportContext& context, const Story& story,
                                               std::size_t index);
std::optional<XmlElement> write_anchored_item(IdmlExportContext& context, const Story& story,
                                              std::size_t index);
XmlElement write_char_style_range(IdmlExportContext& context, const CharFormat& run);
ParaAttrs para_attrs_from_props(const std::optional<ParaProps>& props);
CharAttrs char_attrs_from_props(const std::optional<CharProps>& props);
std::string index_topic_id(const std::vector<std::string>& path);
std::string tag_attribute_value(std::string_view tag, std::string_view name);
std::string write_designmap(IdmlExportContext& context, const IdmlPartList& parents,
                            const IdmlPartList& spreads, const IdmlPartList& stories);

// Refuses a part of a package the reader would refuse: an XML part whose
// text is not UTF-8 or that the reader's parse refuses (markup not well
// formed to its end, an attribute twice, nesting too deep) ("the IDML
// package was not written: its part {path} would not open again (…)").
Result<void> check_idml_part(std::string_view path, std::string_view bytes);

}  // namespace pm
