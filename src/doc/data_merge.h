#pragma once
// The document's data merge: data sources with their fields and cached rows,
// the placeholders that bind a field to a place in the layout, and the
// options of the merge run.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/cow_vector.h"
#include "base/id.h"
#include "base/json/mapping.h"
#include "base/out_of_line.h"
#include "doc/enums.h"
#include "doc/item_refs.h"

namespace pm {

struct DataField {
  std::string name;  // the column header
  DataFieldKind kind = DataFieldKind::Text;

  friend bool operator==(const DataField&, const DataField&) = default;

  static constexpr std::string_view type_name = "DataField";
  template <class V>
  static void fields(V& v) {
    v("name", &DataField::name, json::required);
    v("kind", &DataField::kind, json::required);
  }
};

// Size and modification time of a linked file when it was last read.
struct Fingerprint {
  std::uint64_t size = 0;
  std::int64_t mtime = 0;  // whole seconds since 1970-01-01 UTC

  friend bool operator==(const Fingerprint&, const Fingerprint&) = default;

  static constexpr std::string_view type_name = "Fingerprint";
  template <class V>
  static void fields(V& v) {
    v("size", &Fingerprint::size, json::required);
    v("mtime", &Fingerprint::mtime, json::required);
  }
};

struct DataSource {
  Id id = 0;
  std::optional<std::string> path;
  std::optional<std::string> relativePath;
  std::string name;
  Delimiter delimiter = Delimiter::Comma;
  std::optional<std::string> sheet;
  std::vector<DataField> fields_;
  // The cached records: one text per field, in field order. Copies of the
  // document share them: a guarded edit copies the record on every keystroke.
  CowVector<std::vector<std::string>> rows;
  std::optional<Fingerprint> fingerprint;
  SourceStatus status = SourceStatus::Ok;
  std::vector<std::string> warnings;

  friend bool operator==(const DataSource&, const DataSource&);

  PM_OUT_OF_LINE_COPY(DataSource)
  static constexpr std::string_view type_name = "DataSource";
  template <class V>
  static void fields(V& v) {
    v("id", &DataSource::id, json::required);
    v("path", &DataSource::path, json::optional).when(json::if_some);
    v("relativePath", &DataSource::relativePath, json::optional).when(json::if_some);
    v("name", &DataSource::name, json::required);
    v("delimiter", &DataSource::delimiter);
    v("sheet", &DataSource::sheet, json::optional).when(json::if_some);
    v("fields", &DataSource::fields_, json::required);
    v("rows", &DataSource::rows, json::required);
    v("fingerprint", &DataSource::fingerprint, json::optional).when(json::if_some);
    v("status", &DataSource::status);
    v("warnings", &DataSource::warnings).when(json::if_not_empty);
  }
};

// The options of a merge run. The texts are kept as written; only the merge
// options command checks them.
struct MergeOptions {
  std::string records = "all";
  std::uint32_t one = 1;
  std::string range;
  std::string perPage = "single";
  std::string arrange = "rows";
  std::array<double, 4> insets{36, 36, 36, 36};
  double columnSpacing = 0;
  double rowSpacing = 0;
  std::string fitting = "fitProportionally";
  bool center = false;
  bool linkImages = true;
  std::optional<std::uint32_t> limit;

  // Field by field; a NaN never equals anything, so such options are written.
  friend bool operator==(const MergeOptions&, const MergeOptions&) = default;

  static constexpr std::string_view type_name = "MergeOptions";
  template <class V>
  static void fields(V& v) {
    v("records", &MergeOptions::records);
    v("one", &MergeOptions::one);
    v("range", &MergeOptions::range);
    v("perPage", &MergeOptions::perPage);
    v("arrange", &MergeOptions::arrange);
    v("insets", &MergeOptions::insets);
    v("columnSpacing", &MergeOptions::columnSpacing);
    v("rowSpacing", &MergeOptions::rowSpacing);
    v("fitting", &MergeOptions::fitting);
    v("center", &MergeOptions::center);
    v("linkImages", &MergeOptions::linkImages);
    v("limit", &MergeOptions::limit, json::optional).when(json::if_some);
  }
};

// One binding of a source's field to a range of story text or a frame.
struct Placeholder {
  Id id = 0;
  Id sourceId = 0;
  std::string field;  // the DataField's name
  PlaceholderRole role = PlaceholderRole::Text;
  PlaceholderAnchor anchor;

  friend bool operator==(const Placeholder&, const Placeholder&) = default;

  static constexpr std::string_view type_name = "Placeholder";
  template <class V>
  static void fields(V& v) {
    v("id", &Placeholder::id, json::required);
    v("sourceId", &Placeholder::sourceId, json::required);
    v("field", &Placeholder::field, json::required);
    v("role", &Placeholder::role, json::required);
    v("anchor", &Placeholder::anchor, json::required);
  }
};

// The options of a new document, which absent keys read as.
inline MergeOptions merge_options_default() { return MergeOptions{}; }
// Field by field; a number that is not a number equals nothing.
inline bool merge_options_equal(const MergeOptions& a, const MergeOptions& b) { return a == b; }

struct DataMerge {
  std::vector<DataSource> sources;
  std::vector<Placeholder> placeholders;
  MergeOptions options;

  // The state of a new document, which the document record leaves out.
  bool empty() const {
    return sources.empty() && placeholders.empty() && merge_options_equal(options, merge_options_default());
  }
  friend bool operator==(const DataMerge&, const DataMerge&);

  PM_OUT_OF_LINE_COPY(DataMerge)
  static constexpr std::string_view type_name = "DataMerge";
  template <class V>
  static void fields(V& v) {
    v("sources", &DataMerge::sources).when(json::if_not_empty);
    v("placeholders", &DataMerge::placeholders).when(json::if_not_empty);
    v("options", &DataMerge::options).when(json::if_not_default);
  }
};

}  // namespace pm

PM_JSON_EXTERN_RECORD(pm::DataField)
PM_JSON_EXTERN_RECORD(pm::Fingerprint)
PM_JSON_EXTERN_RECORD(pm::DataSource)
PM_JSON_EXTERN_RECORD(pm::MergeOptions)
PM_JSON_EXTERN_RECORD(pm::Placeholder)
PM_JSON_EXTERN_RECORD(pm::DataMerge)
