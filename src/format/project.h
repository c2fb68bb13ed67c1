#pragma once
// The project file: a ZIP archive holding "mimetype", "meta.json",
// "document.json" and the bytes of each asset, read and written in memory.
// The older single-text form (one JSON text with Base64 "assetData") is read
// only.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/value.h"
#include "base/result.h"
#include "doc/document.h"

namespace pm {

inline constexpr std::string_view kProjectMime = "application/vnd.pressmere+zip";
inline constexpr std::string_view kProjectGenerator = "Pressmere 0.4.1";
inline constexpr std::uint32_t kProjectFormat = 1;

struct ProjectError {
  enum class Kind : std::uint8_t { Invalid, NewerFormat, Write };
  Kind kind = Kind::Invalid;
  std::string text;          // Invalid and Write
  std::uint64_t format = 0;  // NewerFormat: the whole number found

  static ProjectError invalid(std::string t) { return {Kind::Invalid, std::move(t), 0}; }
  static ProjectError newer(std::uint64_t n) { return {Kind::NewerFormat, {}, n}; }
  static ProjectError write(std::string t) { return {Kind::Write, std::move(t), 0}; }
  // "not a Pressmere document: {text}", "document is from a newer Pressmere
  // (format {n}); please update", or the write error's text.
  std::string message() const;
};

// What one project file may hold, read back as written. The largest entry,
// the document's text or one asset's bytes, is the largest text the JSON
// reader takes, and needs no ZIP64 fields; all the entries read from one
// file (that text, "meta.json" and the assets) stay within the total, which
// keeps a forged file from claiming all of memory.
inline constexpr std::uint64_t kMaxProjectEntry = 0xFFFFFFFE;
inline constexpr std::uint64_t kMaxProjectTotal = std::uint64_t{16} << 30;
struct ProjectLimits {
  std::uint64_t max_entry = kMaxProjectEntry;
  std::uint64_t max_total = kMaxProjectTotal;
};

// Refuses (Write) a document the text cannot carry back, naming the field:
// a number that is not finite (the text would hold null), a string that is
// not UTF-8, groups nested deeper than kMaxGroupDepth; otherwise the file
// would not open again. A text or an asset past `limits` is refused too,
// naming its size: the reader would refuse the file.
Result<std::string, ProjectError> write_project(const Document& doc, const ProjectLimits& limits = {});
// Refuses a file rather than open it with an asset missing: an asset entry
// that is damaged or cannot be read whole, or a second entry for one asset.
// Groups an older file nests deeper than kMaxGroupDepth are ungrouped into
// the group that holds them, with a line in `warnings` (when given).
// Entries past `limits` are refused ("entry {name} is too large").
Result<Document, ProjectError> read_project(std::string_view bytes,
                                            std::vector<std::string>* warnings = nullptr,
                                            const ProjectLimits& limits = {});

// The document's pretty JSON text, as "document.json" holds it.
std::string document_to_pretty_json(const Document& doc);

// Gives every story whose first frame is a vertical text frame a "vertical"
// key when it has none. Cannot fail.
void migrate_vertical_frames(json::Value& root);

// The lenient Base64 of "assetData": both alphabets, everything else skipped.
std::string decode_base64_lenient(std::string_view text);

// An asset entry's id: digits only, optionally after one "+"; none otherwise.
std::optional<Id> parse_asset_stem(std::string_view stem);

}  // namespace pm
