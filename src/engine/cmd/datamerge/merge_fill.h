#pragma once
// One record written into a document that carries the template's
// placeholders: text values, inline field markers and links. The fill never
// fails: what it cannot do becomes a warning or a missing image.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/id.h"
#include "doc/document.h"

namespace pm {

struct MergeImageCache;

// Which item and story of the written document stand for a template's.
struct MergeIdMaps {
  std::map<Id, Id> items;
  std::map<Id, Id> stories;
  // The first of the document's hyperlinks that can lie over the mapped
  // stories: a record's copies come after the links of the records before.
  std::size_t hyperlinks = 0;
};

struct MissingImage {
  std::string field;
  std::string path;  // the cell as written
  std::uint32_t record = 0;
};

struct FillReport {
  std::vector<MissingImage> missing;
  std::vector<std::string> warnings;
  // Characters of the fields' text that the story keeps for marks, replaced.
  std::size_t replacedMarks = 0;
};

// Every item of the body spreads (groups descended) and every text frame's
// story, each mapped to itself.
MergeIdMaps identity_id_maps(const Document& doc);
// A link cell's destination: a web address, an e-mail address, or none.
std::optional<HyperlinkDest> classify_link(std::string_view text);
// Whether the placeholder's item, or every frame of its story, lies on a
// parent spread.
bool placeholder_target_on_parent(const Document& doc, const PlaceholderAnchor& anchor);

FillReport fill_merge_template(Document& doc, const std::vector<DataField>& fields,
                               const std::vector<std::string>& cells, std::uint32_t record,
                               const MergeOptions& options, const MergeIdMaps& maps,
                               const std::optional<std::filesystem::path>& data_folder,
                               const std::optional<std::filesystem::path>& document_folder,
                               MergeImageCache* images = nullptr);

}  // namespace pm
