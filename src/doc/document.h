#pragma once
// The document: the root record of a project file. Spreads, stories, styles
// and assets are shared by reference and copied on write; everything else is
// held by value.

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/cow_vector.h"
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

struct ItemIndex;

// Where each item of a document lives, built the first time it is asked for
// and kept with the document, so that a snapshot builds it once. Copies of
// the document share it; look-ups check what it says against the document
// they are asked of, so a copy changed since is never misled.
class ItemIndexSlot {
 public:
  ItemIndexSlot() = default;
  ItemIndexSlot(const ItemIndexSlot& o) noexcept : index_(o.load()) {}
  ItemIndexSlot& operator=(const ItemIndexSlot& o) noexcept {
    store(o.load());
    return *this;
  }
  std::shared_ptr<const ItemIndex> load() const noexcept { return index_.load(std::memory_order_acquire); }
  void store(std::shared_ptr<const ItemIndex> index) const noexcept {
    index_.store(std::move(index), std::memory_order_release);
  }

 private:
  mutable std::atomic<std::shared_ptr<const ItemIndex>> index_;
};

struct ItemCensusData;

// What the items of a document's spreads hold that commands ask after
// every edit (doc/edit/item_census.h), made the first time it is asked for
// and shared by the document's copies: each brings it up to date with
// itself when it asks, so that a command pays for what changed since the
// last one.
class ItemCensusSlot {
 public:
  ItemCensusSlot() = default;
  ItemCensusSlot(const ItemCensusSlot& o) noexcept : data_(o.load()) {}
  ItemCensusSlot& operator=(const ItemCensusSlot& o) noexcept {
    data_.store(o.load(), std::memory_order_release);
    return *this;
  }
  std::shared_ptr<ItemCensusData> load() const noexcept { return data_.load(std::memory_order_acquire); }
  // The census held, or `made` when none was.
  std::shared_ptr<ItemCensusData> load_or_store(std::shared_ptr<ItemCensusData> made) const noexcept {
    std::shared_ptr<ItemCensusData> held;
    if (data_.compare_exchange_strong(held, made, std::memory_order_acq_rel)) return made;
    return held;
  }

 private:
  mutable std::atomic<std::shared_ptr<ItemCensusData>> data_;
};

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
  // Lists beside it, each of its own stories' endnotes (a merge's
  // records'); `endnoteStory` lists every other story's. Shared by the
  // document's copies, as edits seldom change it.
  CowVector<EndnoteList> endnoteLists;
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
  // The name of the file the document was opened from or last saved to
  // ("report.kvbe"), which its File Name variable shows; empty before.
  // Neither stored in the file nor compared: the same document saved under
  // two names is the same document.
  std::string file_name;
  // Not a part of the document: neither stored nor compared.
  ItemIndexSlot itemIndex;
  ItemCensusSlot census;

  // Shared parts compare by value.
  friend bool operator==(const Document& a, const Document& b);
  // Equal but for what their stories hold.
  friend bool equal_apart_from_stories(const Document& a, const Document& b);
  // Equal but for their stories and their hyperlinks, which follow a
  // story's text.
  friend bool equal_apart_from_stories_and_hyperlinks(const Document& a, const Document& b);

  PM_OUT_OF_LINE_COPY(Document)
  static constexpr std::string_view type_name = "Document";
  template <class V>
  static void fields(V& v);
};

}  // namespace pm

PM_JSON_EXTERN_RECORD(pm::Document)
