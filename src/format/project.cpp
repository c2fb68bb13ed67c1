#include "format/project.h"

#include <algorithm>
#include <map>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

#include "base/json/mapping.h"
#include "base/json/node.h"
#include "base/json/writer.h"
#include "base/strings.h"
#include "base/utf8.h"
#include "base/zip.h"
#include "doc/document_node.h"
#include "doc/edit/validate.h"
#include "doc/item.h"
#include "doc/story.h"
#include "doc/story_marks.h"
#include "doc/text/story_ops.h"
#include "format/deep_groups.h"

namespace pm {

std::string ProjectError::message() const {
  switch (kind) {
    case Kind::Invalid:
      return cat("not a Pressmere document: ", text);
    case Kind::NewerFormat:
      return cat("document is from a newer Pressmere (format ", format, "); please update");
    case Kind::Write:
      return text;
  }
  return text;
}

namespace {

struct AssetEntryKind {
  std::string_view mime, ext;
  zip::Method method;
};
constexpr AssetEntryKind kAssetKinds[] = {
    // clang-format off
    {"image/png", "png", zip::Method::Store},       {"image/gif", "gif", zip::Method::Store},
    {"image/jpeg", "jpg", zip::Method::Store},      {"image/webp", "webp", zip::Method::Store},
    {"image/tiff", "tif", zip::Method::Deflate},    {"image/svg+xml", "svg", zip::Method::Deflate},
    {"application/pdf", "pdf", zip::Method::Deflate},
};
// clang-format on

AssetEntryKind asset_kind(std::string_view mime) {
  for (const auto& k : kAssetKinds)
    if (k.mime == mime) return k;
  return {mime, "bin", zip::Method::Deflate};
}

void collect_vertical_frame_ids(const json::Value& v, std::set<Id>& ids, int depth) {
  if (depth > 256) return;
  // The walk meets every value of the document: scalars are passed over
  // without a call, and an object's id is looked up only when it has content.
  auto is_container = [](const json::Value& e) { return e.is_array() || e.is_object(); };
  if (v.is_array()) {
    for (const json::Value& e : v.as_array())
      if (is_container(e)) collect_vertical_frame_ids(e, ids, depth + 1);
  } else if (v.is_object()) {
    const json::Value* content = v.find("content");
    const json::Value* id = content ? v.find("id") : nullptr;
    if (id && id->kind() == json::Kind::U64) {
      const json::Value* type = content->find("type");
      const json::Value* options = content->find("options");
      const json::Value* vertical = options ? options->find("vertical") : nullptr;
      if (type && type->is_string() && type->as_string() == "text" && vertical && vertical->is_bool() &&
          vertical->as_bool())
        ids.insert(id->as_u64());
    }
    for (const auto& [k, e] : v.as_object())
      if (is_container(e)) collect_vertical_frame_ids(e, ids, depth + 1);
  }
}

// The tape's counterparts of the two above: whether it holds a story that
// migrate_vertical_frames would change (one without "vertical" whose first
// frame is a vertical text frame).
void collect_vertical_frame_ids(const json::Node& v, std::set<Id>& ids, int depth) {
  if (depth > 256) return;
  auto is_container = [](const json::Node& e) { return e.is_array() || e.is_object(); };
  if (v.is_array()) {
    v.for_each_element([&](const json::Node& e) {
      if (is_container(e)) collect_vertical_frame_ids(e, ids, depth + 1);
      return true;
    });
  } else if (v.is_object()) {
    const std::optional<json::Node> content = v.find("content");
    const std::optional<json::Node> id = content ? v.find("id") : std::nullopt;
    if (id && id->kind() == json::Kind::U64) {
      const auto type = content->find("type");
      const auto options = content->find("options");
      const auto vertical = options ? options->find("vertical") : std::nullopt;
      if (type && type->is_string() && type->as_string() == "text" && vertical &&
          vertical->kind() == json::Kind::Bool && vertical->as_bool())
        ids.insert(id->as_u64());
    }
    v.for_each_member([&](std::string_view, const json::Node& e) {
      if (is_container(e)) collect_vertical_frame_ids(e, ids, depth + 1);
    });
  }
}

bool needs_vertical_migration(const json::Node& root) {
  // Only a frame whose options say "vertical": true can make a story
  // vertical; most files have none, which one pass over the tape tells.
  if (!root.may_hold_true_member("vertical")) return false;
  std::set<Id> ids;
  collect_vertical_frame_ids(root, ids, 0);
  if (ids.empty()) return false;
  const auto stories = root.find("stories");
  if (!stories || !stories->is_object()) return false;
  bool needed = false;
  stories->for_each_member([&](std::string_view, const json::Node& story) {
    if (needed || !story.is_object()) return;
    const auto frames = story.find("frames");
    if (!frames || !frames->is_array()) return;
    std::optional<json::Node> first;
    frames->for_each_element([&](const json::Node& e) {
      first = e;
      return false;
    });
    if (!first || first->kind() != json::Kind::U64 || !ids.count(first->as_u64())) return;
    if (!story.find("vertical")) needed = true;
  });
  return needed;
}

// Endnote references of `story` (and of the stories in its footnotes and
// cells) without an endnote of their own. Only the stories that lack some are
// made writable, in place: the document was just read.
std::size_t missing_endnotes(const Story& story) {
  const std::size_t refs = count_char(story.text, kMarkEndnote);
  std::size_t missing = refs > story.endnotes.size() ? refs - story.endnotes.size() : 0;
  for (const auto& note : story.notes)
    if (note) missing += missing_endnotes(note->text);
  for (const auto& [id, table] : story.tables)
    if (table)
      for (const Cell& cell : table->cells) missing += missing_endnotes(cell.text);
  return missing;
}

void add_missing_endnotes(Story& story) {
  const std::size_t refs = count_char(story.text, kMarkEndnote);
  if (refs > story.endnotes.size())
    story_insert_endnote_entries(story, story.endnotes.size(), refs - story.endnotes.size());
  for (auto& note : story.notes)
    if (note && missing_endnotes(note->text)) add_missing_endnotes(make_mut(note).text);
  for (auto& [id, table] : story.tables)
    if (table)
      for (std::size_t i = 0; i < table->cells.size(); ++i)
        if (missing_endnotes(table->cells[i].text)) add_missing_endnotes(make_mut(table).cells.mut()[i].text);
}

// A reference whose endnote the file does not hold (an older program could
// save one) gets an empty endnote, so that the rest of the document opens;
// a warning names each story that lost its endnotes' text.
void mend_orphan_endnote_references(Document& doc, std::vector<std::string>* warnings) {
  for (auto& [id, story] : doc.stories) {
    if (!story) continue;
    const std::size_t missing = missing_endnotes(*story);
    if (missing == 0) continue;
    add_missing_endnotes(make_mut(story));
    if (warnings)
      warnings->push_back(
          cat("story ", id, ": ", missing,
              " endnote reference(s) had no endnote in the file; each was given an empty one"));
  }
}

// What the reader checks of a document it read, as it would read this one:
// references without their endnotes it mends first.
Result<void> check_reopens(const Document& doc) {
  const bool orphans = std::any_of(doc.stories.begin(), doc.stories.end(), [](const auto& entry) {
    return entry.second && missing_endnotes(*entry.second);
  });
  if (!orphans) return validate_document(doc);
  Document mended = doc;
  mend_orphan_endnote_references(mended, nullptr);
  return validate_document(mended);
}

// Attaches the asset bytes to the document record read (`attach`, which may
// refuse the file), then validates it.
template <class Attach>
Result<Document, ProjectError> finish_document(Result<Document> doc, Attach attach,
                                               std::vector<std::string>* warnings) {
  if (!doc) return Err(ProjectError::invalid(doc.error().message));
  if (auto attached = attach(*doc); !attached) return Err(std::move(attached).error());
  mend_orphan_endnote_references(*doc, warnings);
  if (auto bad = validate_document(*doc); !bad) return Err(ProjectError::invalid(bad.error().message));
  return std::move(*doc);
}

// Reads the document record from the value, then as finish_document.
template <class Attach>
Result<Document, ProjectError> finish_read(json::Value value, Attach attach,
                                           std::vector<std::string>* warnings) {
  return finish_document(json::read<Document>(std::move(value)), attach, warnings);
}

// The assets that get bytes, each from exactly one source: a second source
// for one id is refused, since which bytes are the asset's would be a guess.
class AssetSources {
 public:
  explicit AssetSources(const Document& doc) : doc_(doc) {}
  // Whether `source` feeds an asset of the document; an error for a second
  // source of one id.
  Result<bool, ProjectError> take(Id id, std::string source) {
    if (!doc_.assets.count(id)) return false;
    auto [it, fresh] = seen_.emplace(id, source);
    if (!fresh)
      return Err(ProjectError::invalid(cat(utf8::sanitize(source), " is a second entry for asset ", id,
                                           " after ", utf8::sanitize(it->second))));
    return true;
  }

 private:
  const Document& doc_;
  std::map<Id, std::string> seen_;
};

// Hands the bytes over to the asset without copying them.
void set_asset_bytes(Document& doc, Id id, Bytes bytes) {
  auto it = doc.assets.find(id);
  if (it == doc.assets.end()) return;
  make_mut(it->second).bytes = share(std::move(bytes));
}

template <class Out>
void decode_base64_into(std::string_view text, Out& out) {
  out.reserve(3 * text.size() / 4);
  std::uint32_t acc = 0;
  int bits = 0;
  for (unsigned char c : text) {
    int v;
    if (c >= 'A' && c <= 'Z')
      v = c - 'A';
    else if (c >= 'a' && c <= 'z')
      v = c - 'a' + 26;
    else if (c >= '0' && c <= '9')
      v = c - '0' + 52;
    else if (c == '+' || c == '-')
      v = 62;
    else if (c == '/' || c == '_')
      v = 63;
    else
      continue;
    acc = (acc << 6) | static_cast<std::uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<typename Out::value_type>((acc >> bits) & 0xFF));
    }
  }
}

// The value reader's refusal of a text nested past its limit.
bool too_deep_to_parse(const Error& e) { return e.message.starts_with("recursion limit exceeded"); }

// The value of an older text whose groups nest past the limit, those groups
// ungrouped; a warning says how many.
Result<json::Value> parse_flattened(std::string_view text, std::vector<std::string>* warnings) {
  auto flat = parse_flattening_deep_groups(text);
  if (!flat) return Err(std::move(flat).error());
  if (warnings && flat->dissolved)
    warnings->push_back(cat("groups nested more than ", kMaxGroupDepth, " deep: ", flat->dissolved,
                            " inner groups were ungrouped into the group that held them"));
  return std::move(flat->value);
}

Result<Document, ProjectError> read_zip_project(std::string_view bytes, std::vector<std::string>* warnings,
                                                const ProjectLimits& limits) {
  // The caller's bytes outlive the reader: no copy of the archive.
  zip::Limits bounds;
  bounds.max_entry = limits.max_entry;
  bounds.max_total = limits.max_total;
  auto archive = zip::Reader::borrow(bytes, bounds);
  if (!archive) return Err(ProjectError::invalid(archive.error().message));
  if (auto meta = archive->read("meta.json")) {
    if (auto v = json::parse(*meta); v && v->is_object()) {
      const json::Value* version = v->find("version");
      // Compared whole: a number past 32 bits is no format this program
      // knows, not the format its low bits happen to spell.
      if (version && version->kind() == json::Kind::U64 && version->as_u64() > kProjectFormat)
        return Err(ProjectError::newer(version->as_u64()));
    }
  }
  if (!archive->contains("document.json")) return Err(ProjectError::invalid("missing document.json"));
  auto text = archive->read_text("document.json");
  if (!text) return Err(ProjectError::invalid(text.error().message));
  static_assert(zip::Reader::kTextRoom >= json::kParseRoom);
  const auto attach = [&](Document& doc) -> Result<void, ProjectError> {
    // Every name is checked before any entry is inflated: a second entry
    // for an asset refuses the file, and should not cost the first one's
    // inflating to find out.
    AssetSources sources(doc);
    std::vector<std::pair<Id, const std::string*>> used;
    for (const std::string& name : archive->names()) {
      if (name.size() < 7 || name.compare(0, 7, "assets/") != 0) continue;
      std::string_view rest = std::string_view(name).substr(7);
      auto id = parse_asset_stem(rest.substr(0, rest.find('.')));
      if (!id) continue;
      auto taken = sources.take(*id, name);
      if (!taken) return Err(std::move(taken).error());
      if (*taken) used.emplace_back(*id, &name);  // else no such asset: the bytes would be dropped
    }
    for (const auto& [id, name] : used) {
      // An asset that cannot be read whole refuses the file: opening it
      // without its bytes would lose them at the next save.
      auto entry = archive->read_bytes(*name);
      if (!entry) return Err(ProjectError::invalid(entry.error().message));
      set_asset_bytes(doc, id, std::move(*entry));
    }
    return {};
  };
  // An older file whose groups nest past the limit is read again by the
  // flattening reader.
  const auto flattened = [&]() -> Result<Document, ProjectError> {
    auto again = archive->read("document.json");
    if (!again) return Err(ProjectError::invalid(again.error().message));
    auto value = parse_flattened(*again, warnings);
    if (!value) return Err(ProjectError::invalid(value.error().message));
    return finish_read(std::move(*value), attach, warnings);
  };
  // Records are read straight from the parser's tape, without a value tree
  // (whose memory, fresh in a new process, costs more than the reading);
  // texts it does not take, and older ones to migrate, go through the tree.
  {
    std::optional<json::ParsedText> tape = json::parse_tape(text->view(), text->has_room(json::kParseRoom));
    if (tape && !needs_vertical_migration(tape->root())) {
      // The tape holds every value: the text goes before the records come.
      text->release();
      Result<Document> doc = read_document_node(tape->root());
      tape.reset();
      if (doc && find_too_deep_group(*doc)) return flattened();
      return finish_document(std::move(doc), attach, warnings);
    }
  }
  auto value = json::parse_with_room(text->view(), text->has_room(json::kParseRoom));
  text->release();
  if (!value && too_deep_to_parse(value.error())) return flattened();
  if (!value) return Err(ProjectError::invalid(value.error().message));
  migrate_vertical_frames(*value);
  Result<Document> doc = json::read<Document>(std::move(*value));
  if (doc && find_too_deep_group(*doc)) return flattened();
  return finish_document(std::move(doc), attach, warnings);
}

Result<Document, ProjectError> read_text_project(std::string_view bytes, std::vector<std::string>* warnings) {
  auto value = json::parse(bytes);
  if (!value && too_deep_to_parse(value.error())) value = parse_flattened(bytes, warnings);
  if (!value) return Err(ProjectError::invalid(value.error().message));
  migrate_vertical_frames(*value);
  Result<Document> doc = json::read<Document>(json::Value(*value));
  if (doc && find_too_deep_group(*doc)) {
    value = parse_flattened(bytes, warnings);
    if (!value) return Err(ProjectError::invalid(value.error().message));
    migrate_vertical_frames(*value);
    doc = json::read<Document>(json::Value(*value));
  }
  return finish_document(
      std::move(doc),
      [&](Document& doc) -> Result<void, ProjectError> {
        const json::Value* data = value->find("assetData");
        if (!data || !data->is_object()) return {};
        AssetSources sources(doc);
        for (const auto& [key, encoded] : data->as_object()) {
          auto id = parse_asset_stem(key);
          if (!id || !encoded.is_string()) continue;
          auto used = sources.take(*id, cat("assetData \"", key, "\""));
          if (!used) return Err(std::move(used).error());
          if (!*used) continue;
          Bytes decoded;
          decode_base64_into(encoded.as_string(), decoded);
          set_asset_bytes(doc, *id, std::move(decoded));
        }
        return {};
      },
      warnings);
}

}  // namespace

std::optional<Id> parse_asset_stem(std::string_view stem) {
  if (!stem.empty() && stem[0] == '+') stem.remove_prefix(1);
  if (stem.empty()) return std::nullopt;
  Id value = 0;
  for (char c : stem) {
    if (c < '0' || c > '9') return std::nullopt;
    Id d = static_cast<Id>(c - '0');
    if (value > (UINT64_MAX - d) / 10) return std::nullopt;
    value = value * 10 + d;
  }
  return value;
}

std::string decode_base64_lenient(std::string_view text) {
  std::string out;
  decode_base64_into(text, out);
  return out;
}

void migrate_vertical_frames(json::Value& root) {
  std::set<Id> ids;
  collect_vertical_frame_ids(root, ids, 0);
  if (ids.empty() || !root.is_object()) return;
  auto it = root.as_object().find("stories");
  if (it == root.as_object().end() || !it->second.is_object()) return;
  for (auto& [key, story] : it->second.as_object()) {
    if (!story.is_object()) continue;
    const json::Value* frames = story.find("frames");
    if (!frames || !frames->is_array() || frames->as_array().empty()) continue;
    const json::Value& first = frames->as_array().front();
    if (first.kind() != json::Kind::U64 || !ids.count(first.as_u64())) continue;
    if (story.find("vertical")) continue;
    story["vertical"] = json::Value(true);
  }
}

std::string document_to_pretty_json(const Document& doc) { return json::to_text(doc); }

namespace {

// The refusal of an entry, or of all of them, past what the reader takes.
ProjectError too_large_to_save(std::string_view what, std::uint64_t size, std::uint64_t limit) {
  return ProjectError::write(cat("cannot save: ", what, " takes ", size, " bytes, more than the ", limit,
                                 " bytes a Pressmere file can hold"));
}

}  // namespace

Result<std::string, ProjectError> write_project(const Document& doc, const ProjectLimits& limits) {
  zip::Writer w;
  std::string failure;  // the first failure stops the writing
  auto add = [&](std::string_view name, std::string_view bytes, zip::Method m) {
    if (!failure.empty()) return;
    if (auto r = w.add(name, bytes, m, 6); !r) failure = r.error().message;
  };
  json::Value meta;
  meta["format"] = json::Value("pressmere");
  meta["generator"] = json::Value(kProjectGenerator);
  meta["version"] = json::Value(kProjectFormat);
  // Groups nested deeper than the reader goes would make a file that does
  // not open again; they are refused before the recursive writer meets them.
  if (const auto deep = find_too_deep_group(doc))
    return Err(ProjectError::write(
        cat("cannot write item ", *deep, ": groups nested more than ", kMaxGroupDepth, " deep")));
  // A value the text cannot hold (a number that is not finite, a string that
  // is not UTF-8, nesting past the reader's limit) would make a file that
  // does not open again: refuse to save instead, naming it.
  // The text is deflated as it is written, never held whole; past the
  // largest entry it is only counted, to say its size.
  zip::DeflatedEntry document(6);
  std::uint64_t text_size = 0;
  json::JsonWriter text(json::JsonWriter::Style::Pretty, [&](std::string_view piece) {
    text_size += piece.size();
    if (text_size <= limits.max_entry) document.write(piece);
  });
  json::write(text, doc);
  text.flush();
  if (const auto& bad = text.first_fault()) {
    std::string where =
        bad->field.empty() ? std::string() : cat(" in field `", bad->field, "` of ", bad->record);
    return Err(ProjectError::write(cat("cannot write ", bad->value, where, " at ", bad->path)));
  }
  // Nor is a document written that the reader's own checks refuse: the file
  // would not open again, and a save would replace one that does.
  if (auto bad = check_reopens(doc); !bad)
    return Err(ProjectError::write(
        cat("the document was not written: it would not open again (", bad.error().message, ")")));
  const std::string meta_text = json::to_compact(meta);
  if (text_size > limits.max_entry)
    return Err(too_large_to_save("the document's text", text_size, limits.max_entry));
  std::uint64_t total = meta_text.size() + text_size;
  for (const auto& [id, asset] : doc.assets) {
    if (!asset || !asset->bytes) continue;
    const std::uint64_t size = asset->bytes->size();
    if (size > limits.max_entry) return Err(too_large_to_save(cat("asset ", id), size, limits.max_entry));
    total += size;
  }
  if (total > limits.max_total)
    return Err(too_large_to_save("the document's text with its assets", total, limits.max_total));
  add("mimetype", kProjectMime, zip::Method::Store);
  add("meta.json", meta_text, zip::Method::Deflate);
  if (failure.empty())
    if (auto r = w.add_deflated("document.json", std::move(document)); !r) failure = r.error().message;
  for (const auto& [id, asset] : doc.assets) {
    if (!asset || !asset->bytes || asset->bytes->empty()) continue;
    AssetEntryKind k = asset_kind(asset->mime);
    const Bytes& b = *asset->bytes;
    add(cat("assets/", id, ".", k.ext), std::string_view(reinterpret_cast<const char*>(b.data()), b.size()),
        k.method);
  }
  if (!failure.empty()) return Err(ProjectError::write(failure));
  auto bytes = w.finish();
  if (!bytes) return Err(ProjectError::write(bytes.error().message));
  return std::move(*bytes);
}

Result<Document, ProjectError> read_project(std::string_view bytes, std::vector<std::string>* warnings,
                                            const ProjectLimits& limits) {
  if (bytes.size() >= 2 && bytes[0] == 'P' && bytes[1] == 'K')
    return read_zip_project(bytes, warnings, limits);
  return read_text_project(bytes, warnings);
}

}  // namespace pm
