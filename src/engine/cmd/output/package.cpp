#include "engine/cmd/output/package.h"

#include <chrono>
#include <ctime>
#include <set>

#include "base/strings.h"
#include "base/utf8.h"
#include "compose/chain.h"
#include "compose/compose_cache.h"
#include "doc/document.h"
#include "engine/args.h"
#include "engine/availability.h"
#include "engine/cmd/output/output.h"
#include "engine/cmd/output/preflight.h"
#include "engine/edit.h"
#include "engine/engine.h"
#include "engine/linked_files.h"
#include "engine/output_files.h"
#include "fonts/font_lists.h"
#include "format/project.h"
#include "idml/export/idml_export.h"
#include "images/picture_kinds.h"
#include "images/sniff.h"
#include "platform/regular_file.h"

namespace pm {

namespace fs = std::filesystem;

namespace {

using json::Object;
using json::Value;

std::string_view as_text(const std::vector<std::uint8_t>& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// "name.ext" → "name (2).ext", "name (3).ext", …
fs::path numbered(const fs::path& file, int n) {
  fs::path out = file.parent_path() / path_from_utf8(cat(utf8_from_path(file.stem()), " (", n, ")"));
  out += file.extension();
  return out;
}

// Writes the bytes as a new file under the name, or under a numbered one
// when anything stands at it (a link that leads nowhere too); an equal file
// (itself, not a link to one) is left as it is. The path used.
Result<fs::path, CommandError> write_unique(const fs::path& wanted, std::string_view bytes) {
  fs::path target = wanted;
  for (int n = 2;; ++n) {
    if (platform::name_is_free(target)) {
      auto made = platform::write_new_file(target, bytes);
      if (made) return target;
      // Taken since it was looked at: the next name.
      if (made.error().fault != platform::FileFault::Taken)
        return Err(CommandError::msg(cat(utf8_from_path(target), ": ", made.error().message)));
    } else if (auto existing = platform::read_own_file(target, platform::kLargeFileLimit);
               existing && *existing == bytes) {
      return target;
    }
    target = numbered(wanted, n);
  }
}

Result<void, CommandError> make_folder(const fs::path& dir) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) return Err(file_error(dir, ec));
  return {};
}

std::string mime_extension(std::string_view mime) {
  const std::string_view ext = picture_extension(mime);
  return ext.empty() ? std::string() : cat(".", ext);
}

}  // namespace

Result<CopiedLinks, CommandError> copy_links(Document& doc, const fs::path& dir,
                                             const std::optional<std::vector<Id>>& ids) {
  std::vector<Id> chosen;
  if (ids) {
    for (Id id : *ids)
      if (!doc.assets.contains(id)) return Err(CommandError::msg(cat("no asset with id ", id)));
    chosen = *ids;
  } else {
    for (const auto& [id, asset] : doc.assets) chosen.push_back(id);
  }
  PM_TRY(make_folder(dir));
  CopiedLinks copied;
  std::set<Id> done;
  for (Id id : chosen) {
    if (!done.insert(id).second) continue;
    Shared<Asset>& slot = doc.assets.at(id);
    if (!slot) continue;
    std::string bytes(as_text(*slot->bytes));
    const std::string name = safe_file_name(slot->name, cat("asset-", id, mime_extension(slot->mime)));
    std::optional<std::string> linked;
    if (bytes.empty() && slot->link) {
      // Only the file on disk holds it, and it is copied only while it is
      // still the asset's kind of file: a link may name any file at all.
      if (auto read = read_linked_file(path_from_utf8(*slot->link), platform::kLargeFileLimit)) {
        const ByteView view(reinterpret_cast<const std::uint8_t*>(read->data()), read->size());
        if (!bytes_of_kind(view, slot->mime)) {
          copied.warnings.push_back(cat(name, ": the linked file ", utf8::sanitize(*slot->link), " is not ",
                                        slot->mime, "; not copied"));
          continue;
        }
        bytes = std::move(*read);
        linked = utf8::sanitize(*slot->link);
      }
    }
    if (bytes.empty()) {
      copied.warnings.push_back(cat(name, ": no file data to copy"));
      continue;
    }
    const fs::path written = PM_TRY(write_unique(dir / path_from_utf8(name), bytes));
    if (linked) copied.read_from.emplace_back(written, std::move(*linked));
    Asset relinked = *slot;
    std::error_code ec;
    const fs::path absolute = fs::absolute(written, ec);
    relinked.link = utf8_from_path(ec ? written : absolute);
    slot = share(std::move(relinked));
    copied.files.push_back(written);
  }
  return copied;
}

CommandResult handle_links_copy_to(Engine& engine, Value args) {
  const auto dir = json_get_str(args, "dir");
  if (!dir || dir->empty()) return Err(invalid_params_error("links.copyTo", "missing `dir`"));
  std::optional<std::vector<Id>> ids;
  if (const Value* list = json_object_get(args, "assets"); list && list->is_array())
    ids = json_array_u64s(*list);
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    const CopiedLinks copied = PM_TRY(copy_links(doc, path_from_utf8(*dir), ids));
    Object o;
    o.insert_or_assign("copied", Value(static_cast<std::uint64_t>(copied.files.size())));
    json::Array linked;
    for (const auto& [copy, source] : copied.read_from) linked.push_back(Value(source));
    o.insert_or_assign("linked", Value(std::move(linked)));
    json::Array warnings;
    for (const std::string& w : copied.warnings) warnings.push_back(Value(w));
    o.insert_or_assign("warnings", Value(std::move(warnings)));
    return Value(std::move(o));
  });
}

namespace {

struct FontCopy {
  std::string label;  // "Family Style"
  std::optional<fs::path> file;
  bool restricted = false;
};

std::string font_file_name(const FontFace& face) {
  if (!face.source.path.empty()) return safe_file_name(utf8_from_path(face.source.path.filename()), "font");
  const std::string_view head = std::string_view(reinterpret_cast<const char*>(face.data.data()),
                                                 std::min<std::size_t>(face.data.size(), 4));
  const char* ext = head == "OTTO" ? ".otf" : head == "ttcf" ? ".ttc" : ".ttf";
  return safe_file_name(cat(face.family, "-", face.style, ext), cat("font", ext));
}

// The faces that draw the document's text, fallback faces included, each
// font file once.
Result<std::vector<FontCopy>, CommandError> copy_fonts(const Document& doc, ComposeCache& cache,
                                                       const fs::path& dir) {
  std::vector<const FontFace*> faces;
  std::set<const FontFace*> seen;
  const DocumentPass pass(doc);  // each story's chain reads every spread: once for all of them
  for (const auto& [id, story] : doc.stories) {
    if (story->frames.empty()) continue;
    const Shared<ComposedStory> composed = compose_story_cached(cache, doc, id);
    for (const ComposedFrame& frame : composed->frames)
      for (const ComposedLine& line : frame.lines)
        for (const GlyphCluster& g : line.clusters)
          if (g.face && seen.insert(g.face).second) faces.push_back(g.face);
  }
  std::vector<FontCopy> out;
  std::set<const std::uint8_t*> files;
  for (const FontFace* face : faces) {
    FontCopy copy{cat(face->family, " ", face->style), std::nullopt, face_embedding_restricted(*face)};
    if (!copy.restricted && face->data.size() > 0 && files.insert(face->data.data()).second) {
      if (files.size() == 1) PM_TRY(make_folder(dir));
      copy.file = PM_TRY(write_unique(
          dir / path_from_utf8(font_file_name(*face)),
          std::string_view(reinterpret_cast<const char*>(face->data.data()), face->data.size())));
    }
    out.push_back(std::move(copy));
  }
  return out;
}

std::string today_utc() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm tm{};
  gmtime_r(&now, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M UTC", &tm);
  return buf;
}

std::string package_report(std::string_view name, std::string_view instructions, const fs::path& root,
                           const CopiedLinks& links, const std::vector<FontCopy>& fonts,
                           const std::vector<PreflightIssue>& issues, const std::vector<std::string>& notes) {
  auto relative = [&](const fs::path& p) { return utf8_from_path(p.lexically_relative(root)); };
  std::string r = cat("Package of ", name, "\nMade ", today_utc(), "\n");
  if (!instructions.empty()) r += cat("\nInstructions\n", instructions, "\n");
  r += "\nFonts\n";
  if (fonts.empty()) r += "  (none)\n";
  for (const FontCopy& f : fonts) {
    if (f.restricted)
      r += cat("  ", f.label, ": not copied (its licence does not allow it)\n");
    else
      r += cat("  ", f.label, f.file ? cat(": ", relative(*f.file)) : std::string(), "\n");
  }
  r += "\nLinks\n";
  if (links.files.empty()) r += "  (none)\n";
  for (const fs::path& f : links.files) {
    r += cat("  ", relative(f));
    for (const auto& [copy, source] : links.read_from)
      if (copy == f) r += cat(" (copied from ", source, ")");
    r += "\n";
  }
  r += "\nPreflight\n";
  if (issues.empty()) r += "  No errors\n";
  for (const PreflightIssue& i : issues)
    r += cat("  ", i.severity, ": ", i.message, i.page ? cat(" (page ", *i.page + 1, ")") : std::string(),
             "\n");
  if (!notes.empty()) {
    r += "\nNotes\n";
    for (const std::string& n : notes) r += cat("  ", n, "\n");
  }
  return r;
}

bool folder_has_entries(const fs::path& dir) {
  std::error_code ec;
  // Anything but a folder stands in the way, a link that leads nowhere too.
  if (!fs::is_directory(dir, ec)) return !platform::name_is_free(dir);
  return fs::directory_iterator(dir, ec) != fs::directory_iterator();
}

}  // namespace

CommandResult handle_file_package(Engine& engine, Value args) {
  const DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  const auto dir_text = json_get_str(args, "dir");
  if (!dir_text || dir_text->empty()) return Err(invalid_params_error("file.package", "missing `dir`"));
  const fs::path dir = path_from_utf8(*dir_text);
  // A package is a new folder: files already there are never mixed in or replaced.
  if (folder_has_entries(dir))
    return Err(file_error(dir, "a file or a folder that is not empty is already there"));
  const Document& doc = *slot->document;
  auto flag = [&](std::string_view key, bool fallback) {
    const Value* v = json_object_get(args, key);
    return v && v->is_bool() ? v->as_bool() : fallback;
  };
  // The PDF first: it is what most often fails, and then nothing is written.
  std::optional<pdf::ExportedPdf> pdf;
  if (flag("pdf", false)) {
    auto exported = pdf::export_pdf(doc, *engine.cache, pdf::PdfExportOptions{});
    if (!exported) return Err(CommandError::msg(exported.error().message()));
    pdf = std::move(*exported);
  }
  PM_TRY(make_folder(dir));

  const std::string name = safe_file_name(slot->path          ? utf8_from_path(slot->path->stem())
                                          : doc.title.empty() ? std::string("Untitled")
                                                              : doc.title,
                                          "Untitled");

  std::vector<fs::path> files;
  std::vector<std::string> notes;
  Document packaged = doc;  // shares everything until the links change
  const CopiedLinks links = PM_TRY(copy_links(packaged, dir / "Links", std::nullopt));
  notes.insert(notes.end(), links.warnings.begin(), links.warnings.end());

  auto project = write_project(packaged);
  if (!project) return Err(CommandError::msg(project.error().message()));
  const fs::path project_path = dir / path_from_utf8(cat(name, ".pressmere"));
  PM_TRY(write_file_replacing(project_path, *project));
  files.push_back(project_path);
  files.insert(files.end(), links.files.begin(), links.files.end());

  const std::vector<FontCopy> fonts = PM_TRY(copy_fonts(doc, *engine.cache, dir / "Document Fonts"));
  for (const FontCopy& f : fonts)
    if (f.file) files.push_back(*f.file);

  if (flag("idml", true)) {
    // From the relinked copy, so that its links name the files in Links/.
    std::vector<std::string> idml_warnings;
    auto idml = export_idml(share(packaged), true, &idml_warnings);
    const fs::path idml_path = dir / path_from_utf8(cat(name, ".idml"));
    if (!idml) return Err(file_error(idml_path, idml.error().message));
    PM_TRY(write_file_replacing(idml_path, *idml));
    files.push_back(idml_path);
    for (const std::string& w : idml_warnings) notes.push_back(cat("IDML: ", w));
  }

  if (pdf) {
    const fs::path pdf_path = dir / path_from_utf8(cat(name, ".pdf"));
    PM_TRY(write_file_replacing(pdf_path, pdf->bytes));
    files.push_back(pdf_path);
    for (const std::string& w : pdf->warnings) notes.push_back(cat("PDF: ", w));
  }

  const std::string instructions = arg_text(args, "instructions");
  const std::string report = package_report(name, instructions, dir, links, fonts,
                                            preflight_document(doc, *engine.cache, 150), notes);
  const fs::path report_path = dir / "Report.txt";
  PM_TRY(write_file_replacing(report_path, report));
  files.push_back(report_path);

  json::Array file_list;
  for (const fs::path& f : files) file_list.push_back(Value(utf8_from_path(f)));
  json::Array warnings;
  for (const std::string& n : notes) warnings.push_back(Value(n));
  Object o;
  o.insert_or_assign("dir", Value(*dir_text));
  o.insert_or_assign("files", Value(std::move(file_list)));
  o.insert_or_assign("report", Value(report));
  o.insert_or_assign("warnings", Value(std::move(warnings)));
  return Value(std::move(o));
}

}  // namespace pm
