#include "doc/document.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <vector>

#include "doc/document_fields.inc"
#include "support/json_support.h"

namespace pm {
namespace {

using test::read_message;
using test::read_ok;

Page sample_page(Id id, double x, PageSide side) {
  Page p;
  p.id = id;
  p.width = 612;
  p.height = 792;
  p.x = x;
  p.margins = {36, 36, 36, 36};
  p.columns = {1, 12, std::nullopt};
  p.parent = 2;
  p.side = side;
  return p;
}

// Two spreads (a single right page, then a left and right pair), a parent,
// two sections, two layers, guides, an asset and a data source.
Document sample_document() {
  Document d;
  d.title = "Sample";
  d.settings.bleed = {9, 9, 9, 9};
  Spread parent;
  parent.id = 2;
  parent.pages = {sample_page(3, 0, PageSide::Single)};
  parent.pages[0].parent.reset();
  parent.parent = ParentInfo{"A", "Parent", std::nullopt};
  d.parents = {share(std::move(parent))};
  Spread first;
  first.id = 4;
  first.pages = {sample_page(5, 0, PageSide::Right)};
  first.pages[0].guides = {Guide{Orientation::Horizontal, 144, false, true, 1, false}};
  Spread second;
  second.id = 6;
  second.pages = {sample_page(7, 0, PageSide::Left), sample_page(8, 612, PageSide::Right)};
  second.pages[1].guides = {Guide{Orientation::Vertical, 918, true, false, std::nullopt, false}};
  d.spreads = {share(std::move(first)), share(std::move(second))};
  d.layers = {Layer{10, "Text", {255, 72, 103}}, Layer{1, "Layer 1", {43, 155, 255}}};
  d.sections = {Section{0, std::nullopt, NumberStyle::LowerRoman, "", "", false},
                Section{1, 1, NumberStyle::Arabic, "B", "Body", true}};
  Asset a;
  a.id = 11;
  a.name = "cover.png";
  a.mime = "image/png";
  a.pixels = {{640, 480}};
  d.assets[11] = share(std::move(a));
  DataSource src;
  src.id = 12;
  src.name = "people.csv";
  src.fields_ = {{"Name", DataFieldKind::Text}};
  src.rows = {{"Ann"}, {"Bob"}};
  d.dataMerge.sources = {src};
  d.created = 1700000000;
  d.modified = 1700000100;
  d.nextId = 12;
  return d;
}

// Checked by hand against the key tables: absent conditional keys, key
// order, number forms and the id-keyed asset map.
constexpr std::string_view kSampleText = R"({
  "title": "Sample",
  "settings": {
    "intent": "print",
    "pageWidth": 612.0,
    "pageHeight": 792.0,
    "facingPages": true,
    "primaryTextFrame": false,
    "bleed": [
      9.0,
      9.0,
      9.0,
      9.0
    ],
    "slug": [
      0.0,
      0.0,
      0.0,
      0.0
    ],
    "horizontalUnits": "picas",
    "verticalUnits": "picas",
    "baselineGrid": {
      "start": 36.0,
      "increment": 12.0,
      "relativeTo": "topOfPage",
      "color": [
        140,
        205,
        230
      ],
      "viewThreshold": 0.75
    },
    "grid": {
      "horizontal": 72.0,
      "vertical": 72.0,
      "subdivisions": 8,
      "color": [
        200,
        200,
        200
      ],
      "inBack": true
    },
    "pasteboard": [
      72.0,
      72.0
    ],
    "marginColor": [
      255,
      56,
      255
    ],
    "columnColor": [
      166,
      40,
      255
    ],
    "bleedColor": [
      255,
      72,
      103
    ],
    "slugColor": [
      100,
      188,
      221
    ],
    "keyboardIncrement": 1.0,
    "chapterNumber": 1,
    "globalLight": 120.0,
    "advancedType": {
      "superscriptSize": 58.3,
      "superscriptPosition": 33.3,
      "subscriptSize": 58.3,
      "subscriptPosition": 33.3
    },
    "blendSpace": "cmyk",
    "overprintBlack": true,
    "trackChanges": false,
    "glyphFallback": true
  },
  "spreads": [
    {
      "id": 4,
      "pages": [
        {
          "id": 5,
          "width": 612.0,
          "height": 792.0,
          "x": 0.0,
          "margins": {
            "top": 36.0,
            "bottom": 36.0,
            "inside": 36.0,
            "outside": 36.0
          },
          "columns": {
            "count": 1,
            "gutter": 12.0
          },
          "parent": 2,
          "side": "right",
          "guides": [
            {
              "orientation": "horizontal",
              "position": 144.0,
              "spread": false,
              "locked": true,
              "layer": 1
            }
          ],
          "showParentItems": true
        }
      ],
      "items": [],
      "allowShuffle": true
    },
    {
      "id": 6,
      "pages": [
        {
          "id": 7,
          "width": 612.0,
          "height": 792.0,
          "x": 0.0,
          "margins": {
            "top": 36.0,
            "bottom": 36.0,
            "inside": 36.0,
            "outside": 36.0
          },
          "columns": {
            "count": 1,
            "gutter": 12.0
          },
          "parent": 2,
          "side": "left",
          "showParentItems": true
        },
        {
          "id": 8,
          "width": 612.0,
          "height": 792.0,
          "x": 612.0,
          "margins": {
            "top": 36.0,
            "bottom": 36.0,
            "inside": 36.0,
            "outside": 36.0
          },
          "columns": {
            "count": 1,
            "gutter": 12.0
          },
          "parent": 2,
          "side": "right",
          "guides": [
            {
              "orientation": "vertical",
              "position": 918.0,
              "spread": true,
              "locked": false
            }
          ],
          "showParentItems": true
        }
      ],
      "items": [],
      "allowShuffle": true
    }
  ],
  "parents": [
    {
      "id": 2,
      "pages": [
        {
          "id": 3,
          "width": 612.0,
          "height": 792.0,
          "x": 0.0,
          "margins": {
            "top": 36.0,
            "bottom": 36.0,
            "inside": 36.0,
            "outside": 36.0
          },
          "columns": {
            "count": 1,
            "gutter": 12.0
          },
          "side": "single",
          "showParentItems": true
        }
      ],
      "items": [],
      "parent": {
        "prefix": "A",
        "name": "Parent"
      },
      "allowShuffle": true
    }
  ],
  "layers": [
    {
      "id": 10,
      "name": "Text",
      "color": [
        255,
        72,
        103
      ],
      "visible": true,
      "locked": false,
      "printable": true,
      "showGuides": true,
      "suppressWrapWhenHidden": false
    },
    {
      "id": 1,
      "name": "Layer 1",
      "color": [
        43,
        155,
        255
      ],
      "visible": true,
      "locked": false,
      "printable": true,
      "showGuides": true,
      "suppressWrapWhenHidden": false
    }
  ],
  "stories": {},
  "styles": {
    "paragraph": [],
    "character": [],
    "object": [],
    "cell": [],
    "table": [],
    "defaultParagraph": "",
    "defaultCharacter": "",
    "defaultTextFrame": "",
    "defaultGraphicFrame": ""
  },
  "swatches": [],
  "endnoteOptions": {
    "style": "arabic",
    "startAt": 1,
    "prefix": "",
    "suffix": "",
    "heading": "Endnotes",
    "headingStyle": "[Basic Paragraph]",
    "paraStyle": "[Basic Paragraph]",
    "separator": "\t"
  },
  "sections": [
    {
      "start": 0,
      "style": "lowerRoman",
      "includePrefix": false
    },
    {
      "start": 1,
      "startNumber": 1,
      "style": "arabic",
      "prefix": "B",
      "marker": "Body",
      "includePrefix": true
    }
  ],
  "assets": {
    "11": {
      "id": 11,
      "name": "cover.png",
      "mime": "image/png",
      "pixels": [
        640,
        480
      ]
    }
  },
  "dataMerge": {
    "sources": [
      {
        "id": 12,
        "name": "people.csv",
        "delimiter": "comma",
        "fields": [
          {
            "name": "Name",
            "kind": "text"
          }
        ],
        "rows": [
          [
            "Ann"
          ],
          [
            "Bob"
          ]
        ],
        "status": "ok"
      }
    ]
  },
  "textVariables": [],
  "footnoteOptions": {
    "style": "arabic",
    "startAt": 1,
    "restart": "never",
    "prefix": "",
    "suffix": "",
    "affixIn": "none",
    "refPosition": "superscript",
    "refCharStyle": "[None]",
    "paraStyle": "[Basic Paragraph]",
    "separator": "\t",
    "spaceBefore": 0.0,
    "spaceBetween": 0.0,
    "firstBaseline": "leading",
    "firstBaselineMin": 0.0,
    "spanColumns": false,
    "rule": {
      "on": true,
      "weight": 1.0,
      "color": "[Black]",
      "tint": 1.0,
      "width": 72.0,
      "offset": 0.0,
      "leftIndent": 0.0
    }
  },
  "xrefFormats": [],
  "created": 1700000000,
  "modified": 1700000100,
  "nextId": 12
})";

// The 31 keys in field order, with the value that stands for each key the
// writer left out (for the array form).
const std::pair<std::string_view, std::string_view> kKeys[] = {{"title", ""},
                                                               {"settings", ""},
                                                               {"spreads", ""},
                                                               {"parents", ""},
                                                               {"layers", ""},
                                                               {"stories", ""},
                                                               {"styles", ""},
                                                               {"swatches", ""},
                                                               {"colorGroups", "[]"},
                                                               {"xml", "{}"},
                                                               {"articles", "[]"},
                                                               {"strokeStyles", "[]"},
                                                               {"inks", "[]"},
                                                               {"endnoteOptions", ""},
                                                               {"endnoteStory", "null"},
                                                               {"conditions", "[]"},
                                                               {"sections", ""},
                                                               {"assets", "{}"},
                                                               {"hyperlinks", "[]"},
                                                               {"dataMerge", "{}"},
                                                               {"bookmarks", "[]"},
                                                               {"userWords", "[]"},
                                                               {"hyphenationExceptions", "[]"},
                                                               {"toc", "null"},
                                                               {"textVariables", ""},
                                                               {"footnoteOptions", ""},
                                                               {"xrefFormats", ""},
                                                               {"index", "null"},
                                                               {"created", ""},
                                                               // clang-format off
    {"modified", ""}, {"nextId", ""}, {"endnoteLists", "[]"}};
// clang-format on

// The array form of a written document: each key's value by position.
json::Value array_form(std::string_view text) {
  auto v = json::parse(text);
  EXPECT_TRUE(v);
  json::Array a;
  for (const auto& [key, absent] : kKeys) {
    if (const json::Value* member = v->find(key))
      a.push_back(*member);
    else
      a.push_back(*json::parse(absent));
  }
  return json::Value(std::move(a));
}

TEST(Document, SampleWrittenForm) {
  const Document d = sample_document();
  EXPECT_EQ(json::to_text(d), kSampleText);
  // Written, read back (object and array form) and written again: the same.
  Document back = read_ok<Document>(kSampleText);
  EXPECT_EQ(back, d);
  EXPECT_EQ(json::to_text(back), kSampleText);
  auto from_array = json::read<Document>(array_form(kSampleText));
  ASSERT_TRUE(from_array) << from_array.error().message;
  EXPECT_EQ(*from_array, d);
  // A freshly read document shares nothing with the one written.
  EXPECT_FALSE(same(back.spreads[0], d.spreads[0]));
  EXPECT_FALSE(same(back.assets.at(11), d.assets.at(11)));
}

TEST(Document, EveryKeyRoundTrips) {
  Document d = sample_document();
  Story story;
  story.id = 20;
  story.text = "Hi";
  d.stories[20] = share(std::move(story));
  Story nine;
  nine.id = 9;
  d.stories[9] = share(std::move(nine));
  d.colorGroups = {ColorGroup{"Brand", {"Red"}}};
  d.xml.dtd = "<!ELEMENT Root ANY>";
  d.articles = {Article{"Main", {4}, false}};
  d.strokeStyles = {StrokeStyleDef{}};
  d.inks.allToProcess = true;
  d.endnoteStory = 20;
  d.endnoteLists = {EndnoteList{9, {3}}};
  d.conditions = {Condition{"Draft", {255, 0, 0}, true}};
  d.hyperlinks = {Hyperlink{13, "Home", HyperlinkSourceItem{4}, DestUrl{"https://example.org"}}};
  d.dataMerge.placeholders = {
      Placeholder{14, 12, "Name", PlaceholderRole::Text, PlaceholderAnchorText{20, 0, 2}}};
  d.bookmarks = {Bookmark{"Start", 0, {{"Inside", 1, {}}}}};
  d.userWords = {"kerned"};
  d.hyphenationExceptions = {"hy~phen"};
  d.toc = Toc{20, "Contents", {{"Heading", 1}}, true};
  d.index = IndexSpec{};
  d.settings.lists = {{"Figures", true}};
  d.settings.primaryStory = 20;
  Spread with_item = *d.spreads[0];
  with_item.items = {share(new_item(15, 1, Shape::Rectangle, PathData{}))};
  d.spreads[0] = share(std::move(with_item));

  std::string text = json::to_text(d);
  // Ids are written in numeric order, although "20" sorts before "9" as text.
  EXPECT_LT(text.find(R"("9": {)"), text.find(R"("20": {)"));
  auto back = json::read_text<Document>(text);
  ASSERT_TRUE(back) << back.error().message;
  EXPECT_EQ(*back, d);
  auto from_array = json::read<Document>(array_form(text));
  ASSERT_TRUE(from_array) << from_array.error().message;
  EXPECT_EQ(*from_array, d);
  for (std::string_view key :
       {"colorGroups", "xml", "articles", "strokeStyles", "inks", "endnoteStory", "endnoteLists",
        "conditions", "hyperlinks", "bookmarks", "userWords", "hyphenationExceptions", "toc", "index"})
    EXPECT_NE(text.find(json::quote(key)), std::string::npos) << key;
}

// Where each member a visitor of the table is given lies in the record.
struct MemberSpan {
  std::size_t at = 0, size = 0, align = 1;
  std::string_view name;
};
struct MemberSpans {
  const Document& d;
  std::vector<MemberSpan> spans;
  template <class M>
  void add(std::string_view name, const M& member) {
    const auto at = static_cast<std::size_t>(reinterpret_cast<const std::byte*>(&member) -
                                             reinterpret_cast<const std::byte*>(&d));
    spans.push_back({at, sizeof(M), alignof(M), name});
  }
  struct Rules {
    template <class A>
    Rules& when(A&&) {
      return *this;
    }
  };
  template <class M, class... R>
  Rules operator()(std::string_view key, M Document::*member, R&&...) {
    add(key, d.*member);
    return {};
  }
};

// Every member of the document is a field of its table, which the project
// file and == both come from, or one of the four named here that the file
// does not hold: laid side by side the members tile the record, so a member
// added without its row leaves a hole (one that fits in the padding after
// `font_set_id`, four bytes, is the only one that hides). A member with its
// row is asked for its own by the walks over the table, such as
// IdmlRecordFields.EveryFieldOfTheDocumentHasARow in tests/idml.
TEST(Document, EveryMemberIsAFieldOfItsTable) {
  const Document d;
  MemberSpans spans{d, {}};
  Document::fields(spans);
  spans.add("font_set_id", d.font_set_id);
  spans.add("file_name", d.file_name);
  spans.add("itemIndex", d.itemIndex);
  spans.add("census", d.census);
  std::sort(spans.spans.begin(), spans.spans.end(),
            [](const MemberSpan& a, const MemberSpan& b) { return a.at < b.at; });
  const auto aligned = [](std::size_t at, std::size_t align) { return (at + align - 1) / align * align; };
  std::size_t end = 0;
  std::string_view after = "the start";
  for (const MemberSpan& span : spans.spans) {
    EXPECT_EQ(span.at, aligned(end, span.align))
        << "a member without its row between " << after << " and " << span.name;
    end = span.at + span.size;
    after = span.name;
  }
  EXPECT_EQ(aligned(end, alignof(Document)), sizeof(Document)) << "a member without its row after " << after;
}

// == comes from the table; the comparisons apart from the stories, and
// from their hyperlinks too, leave out those fields alone, and the
// document's fonts are compared though the file does not hold them.
TEST(Document, TheComparisonsLeaveOutWhatTheySay) {
  const Document base;
  Document with_text = base;
  with_text.stories[5] = share(Story{});
  EXPECT_FALSE(with_text == base);
  EXPECT_TRUE(equal_apart_from_stories(with_text, base));
  Document linked = with_text;
  linked.hyperlinks.push_back(Hyperlink{});
  EXPECT_FALSE(equal_apart_from_stories(linked, base));
  EXPECT_TRUE(equal_apart_from_stories_and_hyperlinks(linked, base));
  Document fonts = base;
  fonts.font_set_id = 3;
  EXPECT_FALSE(equal_apart_from_stories_and_hyperlinks(fonts, base));
  Document named = base;
  named.file_name = "other.kvbe";
  EXPECT_TRUE(named == base);
  Document later = base;
  later.endnoteLists = {EndnoteList{9, {3}}};
  EXPECT_FALSE(equal_apart_from_stories_and_hyperlinks(later, base)) << "the table's last field";
}

TEST(Document, WriteConditionsOfSingleRecords) {
  auto written_keys = [](const Document& d) {
    auto v = json::parse(json::to_text(d));
    std::string keys;
    for (const auto& [k, _] : v->as_object()) keys += k + " ";
    return keys;
  };
  Document d;
  EXPECT_EQ(written_keys(d),
            "assets created endnoteOptions footnoteOptions layers modified nextId parents sections settings "
            "spreads "
            "stories styles swatches textVariables title xrefFormats ");
  d.xml.dtd = "x";  // the DTD alone makes "xml" written
  d.inks.allToProcess = true;
  d.dataMerge.options.center = true;
  std::string keys = written_keys(d);
  for (std::string_view key : {"xml ", "inks ", "dataMerge "})
    EXPECT_NE(keys.find(key), std::string::npos) << key;
}

// The written form of empty style sheets stands for "@STYLES" in texts.
std::string with_styles(std::string_view text) {
  std::string out(text);
  const std::string styles = json::to_text(Styles{}, json::JsonWriter::Style::Compact);
  for (std::size_t at; (at = out.find("@STYLES")) != std::string::npos;) out.replace(at, 7, styles);
  return out;
}

TEST(Document, AbsentKeysTakeDefaults) {
  constexpr std::string_view kMinimal =
      R"({"title": "T", "settings": {}, "spreads": [], "parents": [], "layers": [], "stories": {}, "styles": @STYLES,
          "swatches": [], "sections": [], "nextId": 7, "version": 3, "Title": "skipped",
          "endnoteStory": null, "toc": null, "index": null})";
  Document d = read_ok<Document>(with_styles(kMinimal));
  EXPECT_EQ(d.title, "T");
  EXPECT_EQ(d.nextId, 7u);
  EXPECT_EQ(d.settings, DocSettings{});
  EXPECT_TRUE(d.assets.empty());
  EXPECT_EQ(d.created, 0);
  EXPECT_EQ(d.modified, 0);
  EXPECT_FALSE(d.endnoteStory || d.toc || d.index);
  EXPECT_EQ(d.dataMerge, DataMerge{});
  EXPECT_EQ(d.footnoteOptions, FootnoteOptions{});
  EXPECT_EQ(d.endnoteOptions, EndnoteOptions{});
  EXPECT_EQ(d.font_set_id, 0u);
  EXPECT_EQ(d.textVariables.size(), 7u);
  EXPECT_EQ(d.xrefFormats.size(), 11u);
  ASSERT_TRUE(d.styles);
  auto from_array = json::read<Document>(array_form(json::to_text(d)));
  ASSERT_TRUE(from_array) << from_array.error().message;
  EXPECT_EQ(*from_array, d);
  // A present list is kept as it is, even when empty.
  EXPECT_TRUE(
      read_ok<Document>(with_styles(R"(["T", {}, [], [], [], {}, @STYLES, [], [], {}, [], [], {}, {}, null,
                                                 [], [], {}, [], {}, [], [], [], null, [], {}, [], null, 0, 0, 7])"))
          .textVariables.empty());
  EXPECT_EQ(read_ok<Document>(
                with_styles(R"({"title": "T", "settings": {}, "spreads": [], "parents": [], "layers": [],
                                   "stories": {"12": {"id": 3, "text": "", "paras": [], "chars": [], "frames": []}},
                                   "styles": @STYLES, "swatches": [], "sections": [], "nextId": 7, "created": -5})"))
                .stories.at(12)
                ->id,
            3u);
}

TEST(Document, Messages) {
  constexpr std::string_view kHead =
      R"({"settings": {}, "spreads": [], "parents": [], "layers": [], "styles": @STYLES,
                                         "swatches": [], "sections": [], )";
  auto doc = [&](std::string_view rest) { return with_styles(std::string(kHead) + std::string(rest) + "}"); };
  const std::string cases[][2] = {
      {doc(R"("title": "T", "stories": {})"), "missing field `nextId`"},
      {doc(R"("stories": {})"), "missing field `title`"},
      {doc(R"("title": null, "stories": {}, "nextId": 1)"), "invalid type: null, expected a string"},
      {doc(R"("title": "T", "stories": [], "nextId": 1)"), "invalid type: sequence, expected a map"},
      {doc(R"("title": "T", "stories": {"s12": {}}, "nextId": 1)"),
       "invalid value: expected key to be a number in quotes"},
      {doc(R"("title": "T", "stories": {}, "assets": {"01": {}}, "nextId": 1)"),
       "invalid number at line 1 column 2"},
      {doc(R"("title": "T", "stories": {}, "nextId": 1, "endnoteStory": -1)"),
       "invalid value: integer `-1`, expected u64"},
      {doc(R"("title": "T", "stories": {}, "nextId": 1, "dataMerge": null)"),
       "invalid type: null, expected struct DataMerge"},
      {doc(R"("title": "T", "stories": {}, "nextId": 1, "created": 1.5)"),
       "invalid type: floating point `1.5`, expected i64"},
      {doc(R"("title": "T", "stories": {}, "nextId": 1, "colorGroups": null)"),
       "invalid type: null, expected a sequence"},
      // The member whose key sorts first is reported, before any missing key.
      {doc(R"("stories": {}, "created": "x", "userWords": 1)"), "invalid type: string \"x\", expected i64"},
      {R"("x")", "invalid type: string \"x\", expected struct Document"},
  };
  for (const auto& c : cases) EXPECT_EQ(read_message<Document>(c[0]), c[1]) << c[0];

  // Array forms: the first absent required position decides the count.
  auto array_of = [](int n) {
    std::string s = "[";
    const std::string_view values[] = {R"("T")", "{}", "[]", "[]", "[]", "{}",   "@STYLES", "[]", "[]",
                                       "{}",     "[]", "[]", "{}", "{}", "null", "[]",      "[]", "{}",
                                       "[]",     "{}", "[]", "[]", "[]", "null", "[]",      "{}", "[]",
                                       "null",   "0",  "0",  "7",  "[]", "0"};
    for (int i = 0; i < n; ++i) s += std::string(i ? ", " : "") + std::string(values[i]);
    return with_styles(s + "]");
  };
  EXPECT_EQ(read_message<Document>(array_of(31)), "ok");
  EXPECT_EQ(read_message<Document>(array_of(32)), "ok");
  EXPECT_EQ(read_message<Document>(array_of(30)),
            "invalid length 30, expected struct Document with 32 elements");
  EXPECT_EQ(read_message<Document>(array_of(17)),
            "invalid length 30, expected struct Document with 32 elements");
  EXPECT_EQ(read_message<Document>(array_of(16)),
            "invalid length 16, expected struct Document with 32 elements");
  EXPECT_EQ(read_message<Document>(array_of(5)),
            "invalid length 5, expected struct Document with 32 elements");
  EXPECT_EQ(read_message<Document>(array_of(33)), "invalid length 33, expected fewer elements in array");
}

TEST(Document, FiveHundredSpreadsRoundTrip) {
  Document d;
  d.title = "Generated";
  d.settings.lists = {{"Figures", true}};
  d.layers = {Layer{1, "Layer 1", {43, 155, 255}}};
  Id next = 10;
  for (std::size_t i = 0; i < 500; ++i) {
    Spread s;
    s.id = next++;
    s.pages = {sample_page(next, 0, PageSide::Left), sample_page(next + 1, 612, PageSide::Right)};
    s.pages[1].guides = {Guide{Orientation::Vertical, 900.25, false, false, 1, false}};
    next += 2;
    d.spreads.push_back(share(std::move(s)));
    if (i % 50 == 0)
      d.sections.push_back(Section{2 * i, std::nullopt, NumberStyle::UpperRoman, "", "", false});
    d.bookmarks.push_back(Bookmark{"Chapter " + std::to_string(i), 2 * i, {}});
    d.hyperlinks.push_back(Hyperlink{next++, "Link", HyperlinkSourceItem{i}, DestPage{{2 * i + 1}}});
  }
  d.nextId = next;
  std::string text = json::to_text(d);
  auto back = json::read_text<Document>(text);
  ASSERT_TRUE(back) << back.error().message;
  EXPECT_EQ(back->spreads.size(), 500u);
  EXPECT_EQ(back->spreads[499]->pages[1].id, d.spreads[499]->pages[1].id);
  EXPECT_EQ(*back, d);
  EXPECT_EQ(json::to_text(*back), text);
}

}  // namespace
}  // namespace pm
