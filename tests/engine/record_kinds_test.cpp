// The kinds of record that what moves between documents refers to
// (kRecordKinds) are read off the one record mapping: every field of every
// record a document holds that can name another record has a row here,
// giving the kind it names or why it names none. A field added without a
// row fails, and so does a row naming a kind the list lacks.
//
// The rule, from the mapping: a field can name another record when what
// it holds, looking inside optionals, lists, pairs, arrays, shared values
// and maps (keys too), is an `Id` (std::uint64_t, which counts and offsets
// share), a string (a name), a page index, or a value type of its own that
// the walk does not know. Records and tagged variants inside a field are
// walked in their turn, starting from `Document`.

#include <cxxabi.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <variant>
#include <vector>

#include "base/cow_vector.h"
#include "base/shared_values.h"
#include "doc/document.h"
#include "doc/document_fields.inc"
#include "doc/story_kinds.h"
#include "engine/transfer.h"
#include "geom/path.h"

namespace pm {
namespace record_kind_fields {

// A record's name as the C++ type is spelled, without the namespace.
template <class T>
std::string type_label() {
  int status = 0;
  char* demangled = abi::__cxa_demangle(typeid(T).name(), nullptr, nullptr, &status);
  std::string name = demangled ? demangled : typeid(T).name();
  std::free(demangled);
  if (name.starts_with("pm::")) name.erase(0, 4);
  return name;
}

// What the rows' visitor needs to accept of a field's rules.
struct Chain {
  template <class... A>
  Chain& when(A&&...) {
    return *this;
  }
  Chain& alias(std::string_view) { return *this; }
  Chain& as_usize() { return *this; }
  template <class C>
  Chain& with() {
    return *this;
  }
};

// Value types that hold no reference: geometry.
template <class T>
constexpr bool kPlainValue = std::is_same_v<T, Affine> || std::is_same_v<T, Anchor>;

template <class T>
struct Holds {
  // A leaf: whether it can name a record.
  static constexpr bool reference() {
    if constexpr (std::is_same_v<T, std::uint64_t> || std::is_same_v<T, std::string> ||
                  std::is_same_v<T, PageIndex>)
      return true;
    else if constexpr (json::Record<T> || json::TaggedVariant<T> || json::ValueWrapper<T>)
      return false;  // walked as a record of its own
    else if constexpr (std::is_class_v<T>)
      return !std::is_empty_v<T> && !kPlainValue<T>;  // a value type the walk does not know
    else
      return false;  // a number of another width, a flag, an enumeration
  }
};
template <class T, class A>
struct Holds<std::vector<T, A>> : Holds<T> {};
template <class T>
struct Holds<std::optional<T>> : Holds<T> {};
template <class T>
struct Holds<std::shared_ptr<const T>> : Holds<T> {};
template <class T>
struct Holds<CowVector<T>> : Holds<T> {};
template <class T>
struct Holds<SharedValues<T>> : Holds<T> {};
template <class T, std::size_t N>
struct Holds<std::array<T, N>> : Holds<T> {};
template <class A, class B>
struct Holds<std::pair<A, B>> {
  static constexpr bool reference() { return Holds<A>::reference() || Holds<B>::reference(); }
};
template <class K, class T, class C, class A>
struct Holds<std::map<K, T, C, A>> {
  static constexpr bool reference() { return Holds<K>::reference() || Holds<T>::reference(); }
};
template <class... T>
struct Holds<std::variant<T...>> {
  static constexpr bool reference() { return false; }  // its alternatives are walked
};

struct Walk {
  std::set<std::string> records;  // walked
  std::set<std::string> fields;   // "Record.key" that can name a record

  template <class T>
  void type();
  template <class R>
  struct Visitor {
    Walk* walk;
    template <class M, class... Rules>
    Chain operator()(std::string_view key, M R::*, Rules&&...) {
      if (Holds<M>::reference()) walk->fields.insert(type_label<R>() + "." + std::string(key));
      walk->type<M>();
      return {};
    }
  };
};

template <class T>
struct Inner {
  static void go(Walk& walk) {
    if constexpr (json::Record<T>) {
      if (!walk.records.insert(type_label<T>()).second) return;
      Walk::Visitor<T> v{&walk};
      T::fields(v);
    } else if constexpr (json::ValueWrapper<T>) {
      // An alternative holding one value, its "value".
      using V = decltype(std::declval<T>().value);
      if (!walk.records.insert(type_label<T>()).second) return;
      if (Holds<V>::reference()) walk.fields.insert(type_label<T>() + ".value");
      walk.type<V>();
    }
  }
};
template <class T, class A>
struct Inner<std::vector<T, A>> {
  static void go(Walk& w) { w.type<T>(); }
};
template <class T>
struct Inner<std::optional<T>> {
  static void go(Walk& w) { w.type<T>(); }
};
template <class T>
struct Inner<std::shared_ptr<const T>> {
  static void go(Walk& w) { w.type<T>(); }
};
template <class T>
struct Inner<CowVector<T>> {
  static void go(Walk& w) { w.type<T>(); }
};
template <class T>
struct Inner<SharedValues<T>> {
  static void go(Walk& w) { w.type<T>(); }
};
template <class T, std::size_t N>
struct Inner<std::array<T, N>> {
  static void go(Walk& w) { w.type<T>(); }
};
template <class K, class T, class C, class A>
struct Inner<std::map<K, T, C, A>> {
  static void go(Walk& w) {
    w.type<K>();
    w.type<T>();
  }
};
template <class A, class B>
struct Inner<std::pair<A, B>> {
  static void go(Walk& w) {
    w.type<A>();
    w.type<B>();
  }
};
template <class... T>
struct Inner<std::variant<T...>> {
  static void go(Walk& w) { (w.type<T>(), ...); }
};

template <class T>
void Walk::type() {
  Inner<std::remove_cv_t<T>>::go(*this);
}

// Why a field that could name a record names none, or names one no way
// carries.
constexpr std::string_view kOwn = "the record's own id or name";
constexpr std::string_view kNumber = "a count, an offset, a revision or an index into the record's own list";
constexpr std::string_view kText = "text the user gave, or a value from a fixed list: it names no record";
constexpr std::string_view kFont = "a font of the machine, not a record: the missing-font checks name it";
constexpr std::string_view kDocument =
    "the document's own setting or list, which no way carries: what comes takes the target's";
constexpr std::string_view kPage = "a page of the document: pages do not travel, only their items";
constexpr std::string_view kPdfLayers = "the layers of the placed PDF, not of the document";
constexpr std::string_view kKinsoku = "a built-in set's name; a set of its own comes inside the paragraph";
constexpr std::string_view kExportTags =
    "keyed by a style's name: comes with a style that comes (bring_looks), else the target's stays";
constexpr std::string_view kRunningHeader =
    "a paragraph or character style's name, inside a variable that comes by name with the styles it names";
constexpr std::string_view kXrefDefinition =
    "the format's text; the character styles it names come by name with the rest";

struct Row {
  std::string_view field;
  std::optional<RecordKind> kind;  // the kind it names
  std::string_view why = {};       // else why none
};
using K = RecordKind;

const Row kRows[] = {
    {"AltFills.firstColor", K::Swatch},
    {"AltFills.nextColor", K::Swatch},
    {"Article.items", {}, kDocument},
    {"Article.name", {}, kOwn},
    {"Asset.id", {}, kOwn},
    {"Asset.link", {}, kText},
    {"Asset.mime", {}, kText},
    {"Asset.name", {}, kText},
    {"Bevel.highlight", K::Swatch},
    {"Bevel.shadow", K::Swatch},
    {"Bookmark.name", {}, kOwn},
    {"Bookmark.page", {}, kDocument},
    {"Cell.fill", K::Swatch},
    {"Cell.style", K::CellStyle},
    {"CellStroke.color", K::Swatch},
    {"CellStyle.fill", K::Swatch},
    {"CellStyle.name", {}, kOwn},
    {"CellStyle.paragraphStyle", K::ParagraphStyle},
    {"CharAttrs.conditions", K::Condition},
    {"CharAttrs.fill", K::Swatch},
    {"CharAttrs.fontFamily", K::CompositeFont},
    {"CharAttrs.fontStyle", {}, kFont},
    {"CharAttrs.glyphForm", {}, kText},
    {"CharAttrs.kentenCharacter", {}, kText},
    {"CharAttrs.language", {}, kText},
    {"CharAttrs.otfFeatures", {}, kText},
    {"CharAttrs.positionalForm", {}, kText},
    {"CharAttrs.ruby", {}, kText},
    {"CharAttrs.strikethroughColor", K::Swatch},
    {"CharAttrs.stroke", K::Swatch},
    {"CharAttrs.underlineColor", K::Swatch},
    {"CharAttrs.xmlTag", K::XmlTag},
    {"CharFormat.style", K::CharacterStyle},
    {"CharRun.len", {}, kNumber},
    {"CharacterStyle.basedOn", K::CharacterStyle},
    {"CharacterStyle.name", {}, kOwn},
    {"CharacterStyle.shortcut", {}, kText},
    {"ColorGroup.name", {}, kOwn},
    {"ColorGroup.swatches", {}, kDocument},
    {"CompositeFont.name", {}, kOwn},
    {"CompositeFontEntry.characters", {}, kText},
    {"CompositeFontEntry.family", {}, kFont},
    {"CompositeFontEntry.name", {}, kOwn},
    {"CompositeFontEntry.style", {}, kFont},
    {"Condition.name", {}, kOwn},
    {"CrossRef.format", K::XrefFormat},
    {"CrossRef.target", K::TextAnchor},
    {"DataField.name", {}, kOwn},
    {"DataSource.id", {}, kOwn},
    {"DataSource.name", {}, kText},
    {"DataSource.path", {}, kText},
    {"DataSource.relativePath", {}, kText},
    {"DataSource.rows", {}, kText},
    {"DataSource.sheet", {}, kText},
    {"DataSource.warnings", {}, kText},
    {"DestEmail.value", {}, kText},
    {"DestPage.value", K::Hyperlink},
    {"DestUrl.value", {}, kText},
    {"DocSettings.primaryStory", {}, kDocument},
    {"Document.assets", {}, kOwn},
    {"Document.endnoteStory", {}, kDocument},
    {"Document.hyphenationExceptions", {}, kText},
    {"Document.nextId", {}, kNumber},
    {"Document.stories", {}, kOwn},
    {"Document.title", {}, kText},
    {"Document.userWords", {}, kText},
    {"DropShadow.color", K::Swatch},
    {"EditorialNote.author", {}, kText},
    {"EditorialNote.id", {}, kOwn},
    {"EditorialNote.text", {}, kText},
    {"EndnoteList.stories", {}, kDocument},
    {"EndnoteList.story", {}, kDocument},
    {"EndnoteOptions.heading", {}, kText},
    {"EndnoteOptions.headingStyle", {}, kDocument},
    {"EndnoteOptions.paraStyle", {}, kDocument},
    {"EndnoteOptions.prefix", {}, kText},
    {"EndnoteOptions.separator", {}, kText},
    {"EndnoteOptions.suffix", {}, kText},
    {"ExportOptions.align", {}, kText},
    {"ExportTag.class", {}, kText},
    {"ExportTag.tag", {}, kText},
    {"Fill.swatch", K::Swatch},
    {"Fingerprint.size", {}, kNumber},
    {"Footnote.id", {}, kOwn},
    {"FootnoteOptions.paraStyle", {}, kDocument},
    {"FootnoteOptions.prefix", {}, kText},
    {"FootnoteOptions.refCharStyle", {}, kDocument},
    {"FootnoteOptions.separator", {}, kText},
    {"FootnoteOptions.suffix", {}, kText},
    {"FormField.name", {}, kText},
    {"FormField.options", {}, kText},
    {"FormField.value", {}, kText},
    {"GoToPage.page", K::ButtonPage},
    {"GoToUrl.url", {}, kText},
    {"Graphic.asset", K::Picture},
    {"GrepStyle.pattern", {}, kText},
    {"GrepStyle.style", K::CharacterStyle},
    {"Guide.layer", {}, kPage},
    {"Hyperlink.id", {}, kOwn},
    {"Hyperlink.name", {}, kOwn},
    {"HyperlinkSourceItem.id", K::Hyperlink},
    {"HyperlinkSourceText.end", {}, kNumber},
    {"HyperlinkSourceText.start", {}, kNumber},
    {"HyperlinkSourceText.story", K::Hyperlink},
    {"IndexRef.sort", {}, kText},
    {"IndexRef.topics", K::IndexTopic},
    {"IndexSpec.beforeCrossRef", {}, kText},
    {"IndexSpec.betweenEntries", {}, kText},
    {"IndexSpec.betweenPages", {}, kText},
    {"IndexSpec.followingTopic", {}, kText},
    {"IndexSpec.pageRange", {}, kText},
    {"IndexSpec.story", {}, kDocument},
    {"IndexSpec.title", {}, kText},
    {"InkManager.aliases", {}, kDocument},
    {"InkManager.toProcess", {}, kDocument},
    {"InnerGlow.color", K::Swatch},
    {"InnerShadow.color", K::Swatch},
    {"Item.activeState", {}, kNumber},
    {"Item.altText", {}, kText},
    {"Item.id", {}, kOwn},
    {"Item.label", {}, kText},
    {"Item.layer", K::Layer},
    {"Item.name", {}, kText},
    {"Item.objectStyle", K::ObjectStyle},
    {"Item.overrides", K::ParentItem},
    {"Item.pdfHiddenLayers", {}, kPdfLayers},
    {"Item.states", {}, kOwn},
    {"Item.xmlTag", K::XmlTag},
    {"Kinsoku.hanging", {}, kText},
    {"Kinsoku.inseparable", {}, kText},
    {"Kinsoku.name", {}, kOwn},
    {"Kinsoku.noEnd", {}, kText},
    {"Kinsoku.noStart", {}, kText},
    {"Layer.id", {}, kOwn},
    {"Layer.name", {}, kOwn},
    {"LiveCaption.source", K::LiveCaption},
    {"LiveCaption.template", {}, kText},
    {"MediaOptions.poster", K::Picture},
    {"MergeOptions.arrange", {}, kText},
    {"MergeOptions.fitting", {}, kText},
    {"MergeOptions.perPage", {}, kText},
    {"MergeOptions.range", {}, kText},
    {"MergeOptions.records", {}, kText},
    {"MojikumiTable.basedOn", K::MojikumiTable},
    {"MojikumiTable.name", {}, kOwn},
    {"NestedLineStyle.style", K::CharacterStyle},
    {"NestedStyle.style", K::CharacterStyle},
    {"NoteRule.color", {}, kDocument},
    {"NumberedList.name", {}, kOwn},
    {"ObjectStyle.basedOn", K::ObjectStyle},
    {"ObjectStyle.name", {}, kOwn},
    {"ObjectStyle.paragraphStyle", K::ParagraphStyle},
    {"OuterGlow.color", K::Swatch},
    {"Page.id", {}, kOwn},
    {"Page.overridden", {}, kPage},
    {"Page.parent", {}, kPage},
    {"ParaAttrs.arabicJustification", {}, kText},
    {"ParaAttrs.borderColor", K::Swatch},
    {"ParaAttrs.bulletChar", {}, kText},
    {"ParaAttrs.kinsokuType", {}, kKinsoku},
    {"ParaAttrs.listName", K::NumberedList},
    {"ParaAttrs.listSeparator", {}, kText},
    {"ParaAttrs.mojikumi", K::MojikumiTable},
    {"ParaAttrs.shadingColor", K::Swatch},
    {"ParaFormat.style", K::ParagraphStyle},
    {"ParaFormat.table", K::Table},
    {"ParagraphStyle.basedOn", K::ParagraphStyle},
    {"ParagraphStyle.name", {}, kOwn},
    {"ParagraphStyle.nextStyle", K::ParagraphStyle},
    {"ParagraphStyle.shortcut", {}, kText},
    {"ParentInfo.basedOn", {}, kPage},
    {"ParentInfo.name", {}, kOwn},
    {"ParentInfo.prefix", {}, kOwn},
    {"Placeholder.field", {}, kDocument},
    {"Placeholder.id", {}, kOwn},
    {"Placeholder.sourceId", {}, kDocument},
    {"PlaceholderAnchorItem.id", K::Placeholder},
    {"PlaceholderAnchorText.end", {}, kNumber},
    {"PlaceholderAnchorText.start", {}, kNumber},
    {"PlaceholderAnchorText.story", K::Placeholder},
    {"RangeSee.value", K::IndexTopic},
    {"RangeSeeAlso.value", K::IndexTopic},
    {"Rule.color", K::Swatch},
    {"Satin.color", K::Swatch},
    {"Section.marker", {}, kText},
    {"Section.prefix", {}, kText},
    {"Section.start", {}, kPage},
    {"Spread.id", {}, kOwn},
    {"Story.frames", K::Story},
    {"Story.id", {}, kOwn},
    {"Story.link", K::StoryLink},
    {"Story.rev", {}, kNumber},
    {"Story.tables", {}, kOwn},
    {"Story.text", {}, kText},
    {"Stroke.gapSwatch", K::Swatch},
    {"Stroke.swatch", K::Swatch},
    {"StrokeStyle.name", K::StrokeStyle},
    {"StrokeStyleDef.name", {}, kOwn},
    {"Styles.defaultCharacter", {}, kDocument},
    {"Styles.defaultGraphicFrame", {}, kDocument},
    {"Styles.defaultParagraph", {}, kDocument},
    {"Styles.defaultTextFrame", {}, kDocument},
    {"Styles.exportTags", {}, kExportTags},
    {"Swatch.name", {}, kOwn},
    {"SwatchTint.base", K::Swatch},
    {"TabStop.alignOn", {}, kText},
    {"TabStop.leader", {}, kText},
    {"Table.id", {}, kOwn},
    {"Table.style", K::TableStyle},
    {"TableStyle.body", K::CellStyle},
    {"TableStyle.footer", K::CellStyle},
    {"TableStyle.header", K::CellStyle},
    {"TableStyle.leftColumn", K::CellStyle},
    {"TableStyle.name", {}, kOwn},
    {"TableStyle.rightColumn", K::CellStyle},
    {"TextAnchor.id", {}, kOwn},
    {"TextAnchor.name", {}, kOwn},
    {"TextFrame.story", K::Story},
    {"TextFrameOptions.columnRuleColor", K::Swatch},
    {"TextVariable.after", {}, kText},
    {"TextVariable.before", {}, kText},
    {"TextVariable.name", {}, kOwn},
    {"Toc.story", {}, kDocument},
    {"Toc.title", {}, kText},
    {"TocEntry.style", {}, kDocument},
    {"UntilChars.value", {}, kText},
    {"VarCreationDate.format", {}, kText},
    {"VarCustom.text", {}, kText},
    {"VarModificationDate.format", {}, kText},
    {"VarOutputDate.format", {}, kText},
    {"VarRunningHeader.style", {}, kRunningHeader},
    {"XmlSettings.dtd", {}, kDocument},
    {"XmlSettings.root", {}, kDocument},
    {"XmlSettings.styleMap", {}, kDocument},
    {"XmlTag.name", {}, kOwn},
    {"XrefFormat.definition", {}, kXrefDefinition},
    {"XrefFormat.name", {}, kOwn},
};

TEST(RecordKinds, EveryFieldThatCanNameARecordHasARow) {
  Walk walk;
  walk.type<Document>();
  std::map<std::string, const Row*> rows;
  for (const Row& row : kRows) {
    EXPECT_TRUE(rows.emplace(std::string(row.field), &row).second) << "two rows for " << row.field;
    EXPECT_NE(row.kind.has_value(), !row.why.empty()) << row.field << ": a kind or a reason";
  }
  std::string missing;
  for (const std::string& field : walk.fields)
    if (!rows.contains(field)) missing += "    {\"" + field + "\", K::?},\n";
  EXPECT_TRUE(missing.empty()) << "fields that can name a record and have no row (give the kind it "
                                  "names, adding a kRecordKinds row where none fits, or why it names none):\n"
                               << missing;
  for (const auto& [field, row] : rows)
    EXPECT_TRUE(walk.fields.contains(field)) << "a row for a field the mapping no longer has: " << field;
  // Each kind of the list is named by some field, or by a mark of the
  // story's text, whose record the story holds in its own list.
  std::set<RecordKind> named;
  for (const Row& row : kRows)
    if (row.kind) named.insert(*row.kind);
  for (const auto& [kind, mark] :
       {std::pair{K::AnchoredItem, StoryKind::Object}, std::pair{K::Note, StoryKind::Footnote},
        std::pair{K::Note, StoryKind::Endnote}, std::pair{K::EditorialNote, StoryKind::Editorial},
        std::pair{K::TextVariable, StoryKind::Variable}}) {
    EXPECT_NE(story_kind_mark(mark), 0u) << kStoryKindNames[static_cast<std::size_t>(mark)];
    named.insert(kind);
  }
  for (const RecordKindRow& kind : kRecordKinds)
    EXPECT_TRUE(named.contains(kind.kind)) << "no field names the kind " << kind.name;
}

}  // namespace record_kind_fields
}  // namespace pm
