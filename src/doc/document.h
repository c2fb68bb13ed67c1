#pragma once
// The document: the root record of a project file. Spreads, stories, styles
// and assets are shared by reference and copied on write; everything else is
// held by value.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/id.h"
#include "base/json/mapping.h"
#include "base/out_of_line.h"
#include "base/shared.h"
#include "color/swatch.h"
#include "doc/asset.h"
#include "doc/data_merge.h"
#include "doc/hyperlink.h"
#include "doc/ink.h"
#include "doc/layer.h"
#include "doc/long_doc.h"
#include "doc/note_options.h"
#include "doc/section.h"
#include "doc/settings.h"
#include "doc/spread.h"
#include "doc/story.h"
#include "doc/stroke.h"
#include "doc/styles.h"
#include "doc/text_variable.h"
#include "doc/xml_settings.h"

namespace pm {

struct Document {
  std::string title;
  DocSettings settings;
  std::vector<Shared<Spread>> spreads;  // in document order
  std::vector<Shared<Spread>> parents;  // the parent spreads
  std::vector<Layer> layers;            // frontmost first
  std::map<Id, Shared<Story>> stories;
  Shared<Styles> styles = share(Styles{});
  std::vector<Swatch> swatches;  // in swatch-list order
  std::vector<ColorGroup> colorGroups;
  XmlSettings xml;
  std::vector<Article> articles;
  std::vector<StrokeStyleDef> strokeStyles;  // the document's own stroke styles
  InkManager inks;
  EndnoteOptions endnoteOptions;
  std::optional<Id> endnoteStory;  // the story that holds the endnotes
  std::vector<Condition> conditions;
  std::vector<Section> sections;
  std::map<Id, Shared<Asset>> assets;
  std::vector<Hyperlink> hyperlinks;
  DataMerge dataMerge;
  std::vector<Bookmark> bookmarks;  // the top level of the bookmark tree
  std::vector<std::string> userWords;
  // A word with "~" wherever it may break; without "~" it is never hyphenated.
  std::vector<std::string> hyphenationExceptions;
  std::optional<Toc> toc;
  std::vector<TextVariable> textVariables;
  FootnoteOptions footnoteOptions;
  std::vector<XrefFormat> xrefFormats;
  std::optional<IndexSpec> index;
  std::int64_t created = 0;   // whole seconds since 1970-01-01 UTC
  std::int64_t modified = 0;  // 0 when no change is recorded
  Id nextId = 0;              // the last id issued
  // The document's own font set, from the fonts beside its file; 0 for none.
  // Not stored in the file.
  std::uint32_t font_set_id = 0;

  // Shared parts compare by value.
  friend bool operator==(const Document& a, const Document& b);

  PM_OUT_OF_LINE_COPY(Document)
  static constexpr std::string_view type_name = "Document";
  template <class V>
  static void fields(V& v);
};

}  // namespace pm

PM_JSON_EXTERN_RECORD(pm::Document)
