// The package: its entries read from the archive, the designmap with the
// parts it names spliced in, the walk, the document and its check.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "base/json/value.h"
#include "base/json/writer.h"
#include "base/strings.h"
#include "base/utf8.h"
#include "base/zip.h"
#include "doc/edit/options_default.h"
#include "doc/edit/validate.h"
#include "doc/text/outside_text.h"
#include "doc/text/text_unicode.h"
#include "idml/idml_names.h"
#include "idml/import/idml_import.h"
#include "idml/xml_dom_reader.h"

namespace pm {

namespace {

IdmlError package_error(std::string message) { return {IdmlError::Kind::Package, {}, std::move(message)}; }

// The archive reader words a size over the limit as "entry {name} is too
// large"; a package names the limit.
IdmlError entry_error(std::string_view name, std::string message, const IdmlLimits& limits) {
  if (message == cat("entry ", utf8::sanitize(name), " is too large"))
    message = cat(utf8::sanitize(name), " is larger than ", limits.max_entry >> 20, " MiB uncompressed");
  else if (message == "archive expands beyond the size limit")
    message = cat("the package is larger than ", limits.max_package >> 20, " MiB uncompressed");
  return xml_part_error(utf8::sanitize(name), message);
}

// The elements of the package's XML structure below its root, which the
// import leaves out (the text they tag comes all the same): those of the
// backing story's tree but its root, and those tagging text and items in
// stories and spreads. The tree reader bounds the depth.
std::size_t xml_structure_elements(const XmlElement& e, bool in_backing_story, bool below_element) {
  const std::string_view name = xml_local_name(e.name);
  const bool element = name == "XMLElement";
  std::size_t n = element && (!in_backing_story || below_element) ? 1 : 0;
  for (const XmlNode& child : e.children)
    if (const XmlElement* c = child.element())
      n += xml_structure_elements(*c, in_backing_story || name == "XmlStory", below_element || element);
  return n;
}

// Why a part the designmap names is not read, or nothing when it is. Names
// are looked up among the entries, never used as paths: one that is not
// there is skipped, saying what it points at.
std::string_view unreadable_part(std::string_view src, bool in_package) {
  if (src == "designmap.xml" || src == "mimetype") return "not a part";
  if (in_package) return {};
  const std::size_t colon = src.find(':');
  if (colon != std::string_view::npos && colon > 1 && src.find_first_of("/\\") > colon) return "a URL";
  bool outside = src.starts_with('/') || src.starts_with('\\') || colon != std::string_view::npos;
  for (std::size_t start = 0; start <= src.size();) {
    const std::size_t end = std::min(src.find_first_of("/\\", start), src.size());
    if (src.substr(start, end - start) == "..") outside = true;
    start = end + 1;
  }
  return outside ? "outside the package" : "not in the package";
}

}  // namespace

Result<Document, IdmlError> import_idml(std::string_view bytes, IdmlLinkResolver link_loader,
                                        std::vector<std::string>* warnings, const IdmlLimits& bounds) {
  zip::Limits limits;
  limits.max_entry = bounds.max_entry;
  limits.max_total = bounds.max_package;
  limits.max_entries = bounds.max_entries;
  limits.duplicate_names = true;
  limits.max_ratio = bounds.max_ratio;
  limits.ratio_floor = bounds.ratio_floor;
  auto archive = zip::Reader::borrow(bytes, limits);
  if (!archive) {
    std::string message = archive.error().message;
    if (!message.starts_with("invalid Zip archive") && !message.starts_with("unsupported Zip archive"))
      message = cat("invalid Zip archive: ", message);
    return Err(package_error(std::move(message)));
  }
  // Later entries of one name replace earlier ones; each is read once, a
  // piece at a time, and only its tree is kept.
  const std::vector<std::string>& names = archive->names();
  std::unordered_map<std::string_view, std::size_t> entries;
  for (std::size_t i = 0; i < names.size(); ++i)
    if (!names[i].ends_with('/') && !names[i].ends_with('\\')) entries.insert_or_assign(names[i], i);
  std::vector<bool> done(names.size(), false);
  const auto stream = [&](std::size_t entry) -> Result<zip::EntryStream, IdmlError> {
    done[entry] = true;
    auto s = archive->stream_at(entry);
    if (!s) return Err(entry_error(names[entry], s.error().message, bounds));
    return std::move(*s);
  };
  XmlReadLimits read_limits;
  read_limits.max_text = bounds.max_text;
  read_limits.long_text_elements = {"Contents"};  // an embedded picture
  read_limits.max_markup = bounds.max_markup;
  read_limits.max_elements = bounds.max_elements + bounds.elements_per_byte * bytes.size();
  std::uint64_t part_bytes_read = 0;
  std::uint64_t elements = 0;
  std::uint64_t invalid_sequences = 0;
  // The tree of one part, its size counted.
  const auto read_part = [&](std::size_t entry, std::string_view shown) -> Result<XmlElement, IdmlError> {
    zip::EntryStream part = PM_TRY(stream(entry));
    std::optional<std::string> damage;
    auto tree = parse_xml_dom_pieces(
        [&]() -> Result<std::string_view> {
          auto piece = part.next();
          if (!piece) damage = piece.error().message;
          return piece;
        },
        read_limits, &elements, &invalid_sequences);
    if (damage) return Err(entry_error(names[entry], *damage, bounds));
    if (!tree) return Err(xml_part_error(shown, tree.error().message));
    part_bytes_read += part.read();
    return std::move(*tree);
  };
  if (auto mime = entries.find("mimetype"); mime != entries.end()) {
    // Its first bytes decide; a tail of spaces is trimmed, as it would be.
    zip::EntryStream in = PM_TRY(stream(mime->second));
    std::string head;
    bool more = false;
    for (;;) {
      auto piece = in.next();
      if (!piece) return Err(entry_error("mimetype", piece.error().message, bounds));
      if (piece->empty()) break;
      const std::size_t kept =
          std::min<std::size_t>(piece->size(), 4096 - std::min<std::size_t>(head.size(), 4096));
      head.append(piece->substr(0, kept));
      more = more || piece->substr(kept).find_first_not_of(" \t\r\n") != std::string_view::npos;
    }
    const std::string text = std::string(trim_unicode_white_space(utf8::sanitize(head)));
    if (more || text != "application/vnd.adobe.indesign-idml-package")
      return Err(package_error(cat("unexpected mimetype `", text, "`")));
  }
  auto designmap_entry = entries.find("designmap.xml");
  if (designmap_entry == entries.end()) return Err(package_error("missing designmap.xml"));
  auto root = PM_TRY(read_part(designmap_entry->second, "designmap.xml"));
  if (xml_local_name(root.name) != "Document")
    return Err(package_error(cat("designmap root is <", root.name, ">")));

  std::vector<XmlElement> list;
  std::unordered_set<std::string> read_parts;
  std::vector<std::string> skipped;
  for (XmlNode& node : root.children) {
    XmlElement* e = node.element();
    if (!e) continue;
    if (e->name.size() >= 6 && e->name.starts_with("idPkg:")) {
      const auto src = find_xml_attribute(*e, "src");
      if (!src) continue;
      if (!read_parts.insert(std::string(*src)).second) continue;  // named twice: read once
      auto part_entry = entries.find(*src);
      if (const std::string_view why = unreadable_part(*src, part_entry != entries.end()); !why.empty()) {
        skipped.push_back(cat("IDML part ", utf8::sanitize(*src), " skipped: ", why));
        continue;
      }
      XmlElement part = PM_TRY(read_part(part_entry->second, utf8::sanitize(*src)));
      for (XmlNode& child : part.children)
        if (XmlElement* c = child.element()) list.push_back(std::move(*c));
    } else {
      list.push_back(std::move(*e));
    }
  }
  // The entries no part names are read through all the same, so that a
  // damaged or oversized one refuses the package as before.
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (done[i] || names[i].ends_with('/') || names[i].ends_with('\\')) continue;
    zip::EntryStream rest = PM_TRY(stream(i));
    for (;;) {
      auto piece = rest.next();
      if (!piece) return Err(entry_error(names[i], piece.error().message, bounds));
      if (piece->empty()) break;
    }
  }
  std::size_t xml_elements = 0;
  for (const XmlElement& e : list) xml_elements += xml_structure_elements(e, false, false);
  IdmlImportContext ctx = new_import_context(std::move(link_loader));
  ctx.maxParagraphs = std::max(bounds.max_paragraphs,
                               bounds.bytes_per_paragraph ? part_bytes_read / bounds.bytes_per_paragraph : 0);
  if (auto walked = import_designmap(ctx, list); !walked) return Err(std::move(walked.error()));
  for (const auto& [id, story] : ctx.stories)
    if (const std::uint64_t longest = longest_paragraph_bytes(story); longest > kMaxOutsideParagraphBytes)
      return Err(IdmlError{IdmlError::Kind::Invalid, {}, too_long_paragraph_text("the package", longest)});
  if (warnings) {
    warnings->insert(warnings->end(), skipped.begin(), skipped.end());
    const auto left_out = [&](std::size_t n, std::string_view what) {
      if (n > 0) warnings->push_back(cat("IDML import left out ", n, " ", what));
    };
    left_out(ctx.droppedAnchoredTextFrames, "anchored text frame(s)");
    left_out(ctx.droppedTextVariables, "text variable(s)");
    left_out(ctx.droppedUrlHyperlinks, "URL hyperlink(s)");
    left_out(ctx.droppedPageHyperlinks, "page hyperlink(s)");
    left_out(ctx.droppedButtons, "button(s) with their actions");
    left_out(ctx.droppedGeometry, "transform(s) or bound(s) too large to place");
    left_out(xml_elements, "element(s) of the XML structure, whose text is kept");
    if (ctx.footnotesInCells > 0)
      warnings->push_back(cat("IDML import kept ", ctx.footnotesInCells,
                              " footnote(s) in table cells, which are not printed"));
    if (ctx.replacedMarkCharacters > 0)
      warnings->push_back(reserved_marks_warning(ctx.replacedMarkCharacters));
    if (invalid_sequences > 0) warnings->push_back(invalid_utf8_warning(invalid_sequences));
    for (const auto& [kind, read, given] : ctx.renamedRecords)
      warnings->push_back(cat("IDML import named the ", kind, " ", json::to_compact(json::Value(read)), " ",
                              json::to_compact(json::Value(given)),
                              ": its name, not UTF-8 in the package, is another's once mended"));
    for (const std::string& link : ctx.missingLinks)
      warnings->push_back(cat("linked file not found: ", link));
  }
  auto doc = build_document(std::move(ctx), root.attributes);
  if (!doc) return Err(std::move(doc.error()));
  if (auto valid = validate_document(*doc); !valid) return Err(invalid_document_error(valid.error()));
  return doc;
}

Result<Document, IdmlError> build_document(IdmlImportContext ctx, const XmlAttributes& root_attributes) {
  std::string title;
  if (auto name = find_xml_attribute(root_attributes, "Name")) {
    std::string_view t = *name;
    while (t.ends_with(".indd")) t.remove_suffix(5);
    title = std::string(t);
  }
  if (title.empty()) title = "Untitled";
  if (ctx.spreads.empty()) return Err(IdmlError{IdmlError::Kind::Invalid, {}, "document has no spreads"});
  Document doc;
  doc.title = std::move(title);
  ctx.settings.lists = std::move(ctx.lists);
  doc.settings = std::move(ctx.settings);
  for (Spread& s : ctx.spreads) doc.spreads.push_back(share(std::move(s)));
  for (Spread& s : ctx.parents) doc.parents.push_back(share(std::move(s)));
  doc.layers = std::move(ctx.layers);
  for (auto& [id, story] : ctx.stories) doc.stories.emplace(id, share(std::move(story)));
  doc.styles = share(std::move(ctx.styles));
  doc.swatches = std::move(ctx.swatches);
  doc.colorGroups = std::move(ctx.colorGroups);
  doc.strokeStyles = std::move(ctx.strokeStyles);
  doc.inks = std::move(ctx.inks);
  doc.conditions = std::move(ctx.conditions);
  doc.sections = std::move(ctx.sections);
  doc.assets = std::move(ctx.assets);
  doc.footnoteOptions = std::move(ctx.footnoteOptions);
  doc.xrefFormats = std::move(ctx.xrefFormats);
  doc.nextId = ctx.lastId;
  const auto now =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
          .count();
  doc.created = now > 0 ? static_cast<std::int64_t>(now) : 0;
  doc.endnoteOptions = endnote_options_default();
  // What this program's writer kept of the document's own records; a value
  // that does not read leaves the field as it is. The index's story is
  // named by the id the package gave it.
  for (const auto& [key, text] : ctx.documentLabels) {
    if (std::find(kIdmlDocumentFieldsInLabel.begin(), kIdmlDocumentFieldsInLabel.end(), key) ==
        kIdmlDocumentFieldsInLabel.end())
      continue;
    auto value = json::parse(text);
    if (!value) continue;
    Document read;
    if (auto set = json::set_by_key(read, key, std::move(*value)); !set || !*set) continue;
    if (key == "endnoteOptions") {
      doc.endnoteOptions = std::move(read.endnoteOptions);
      continue;
    }
    if (key == "inks") {
      const auto said = [](const InkManager& m, const std::string& ink) {
        const bool converts =
            m.allToProcess || std::find(m.toProcess.begin(), m.toProcess.end(), ink) != m.toProcess.end();
        const auto alias =
            std::find_if(m.aliases.begin(), m.aliases.end(), [&](const auto& a) { return a.first == ink; });
        return std::pair{converts, alias == m.aliases.end() ? std::string() : alias->second};
      };
      if (std::all_of(ctx.inkNames.begin(), ctx.inkNames.end(),
                      [&](const std::string& ink) { return said(read.inks, ink) == said(doc.inks, ink); }))
        doc.inks = std::move(read.inks);
      continue;
    }
    if (key == "userWords") {
      doc.userWords = std::move(read.userWords);
      continue;
    }
    if (key == "hyphenationExceptions") {
      doc.hyphenationExceptions = std::move(read.hyphenationExceptions);
      continue;
    }
    if (read.index && read.index->story != 0) {
      char self[24];
      std::snprintf(self, sizeof self, "u%llx", static_cast<unsigned long long>(read.index->story));
      auto it = ctx.storyIds.find(self);
      read.index->story = it == ctx.storyIds.end() ? 0 : it->second;
    }
    doc.index = std::move(read.index);
  }
  doc.textVariables = ctx.textVariables.empty() ? default_text_variables() : std::move(ctx.textVariables);
  return doc;
}

}  // namespace pm
